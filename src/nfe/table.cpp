// The NF-e table of CFOPs, embedded from data/nfe-cfop-table.tsv; the compiler checks its facts.
#include "lumetra/nfe/table.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace cfop::nfe {
namespace {

// Holds the entries in one static array sorted by code, and serves them whole as a span or singly
// through a code-indexed array filled at compile time. The static assertions stop the build if the
// included rows break the order, ranges or counts expected of them. Callers get views and pointers
// into this one array, never copies.
constexpr TableEntry kTable[] = {
#include "nfe_cfop_table.inc"
};

constexpr bool IsWellFormed()
{
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        const TableEntry& e = kTable[i];
        const int first = e.code / 1000;
        // Strictly ascending also rules out duplicates, which would overwrite each other in
        // kIndex. The first-digit test keeps codes within 1000 to 7999, inside its 8000 slots.
        if ((i > 0 && kTable[i - 1].code >= e.code) || first == 4 || first < 1 || first > 7 ||
            e.fuel < 0 || e.fuel > 2 || !e.validFrom.ok() || e.validFrom < Day(2006, 1, 1) ||
            (e.validTo && *e.validTo < e.validFrom))
            return false;
    }
    return true;
}
static_assert(std::size(kTable) == 619, "the same 619 codes as the table in force");
static_assert(IsWellFormed(), "codes ascending, 1xxx-3xxx or 5xxx-7xxx, dates in order");

template <typename Predicate> constexpr int Count(Predicate predicate)
{
    return static_cast<int>(std::count_if(std::begin(kTable), std::end(kTable), predicate));
}
static_assert(Count([](const TableEntry& e) { return !e.allowed; }) == 34);
static_assert(Count([](const TableEntry& e) { return e.devolution; }) == 105);
static_assert(Count([](const TableEntry& e) { return e.fuel != 0; }) == 63);

} // namespace

std::span<const TableEntry> Table()
{
    return kTable;
}

// Every item of every note asks: one step from code to line.
constexpr auto kIndex = [] {
    std::array<std::int16_t, 8000> index{};
    // -1 marks a code without an entry, because 0 is the first entry's place.
    index.fill(-1);
    for (std::size_t i = 0; i < std::size(kTable); ++i)
        index[static_cast<std::size_t>(kTable[i].code)] = static_cast<std::int16_t>(i);
    return index;
}();

const TableEntry* FindTableEntry(int code)
{
    // Tested before the cast, which would turn a negative code into a huge index.
    if (code < 0 || code >= static_cast<int>(kIndex.size()))
        return nullptr;
    const std::int16_t at = kIndex[static_cast<std::size_t>(code)];
    return at < 0 ? nullptr : &kTable[at];
}

} // namespace cfop::nfe
