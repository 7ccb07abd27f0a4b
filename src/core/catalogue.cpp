// The CFOP catalogue. The entries come from data/cfop.tsv, embedded at build time; everything else
// (tree captions, the 48 headings, the tree's order and parents) is derived from them by the
// compiler, which also checks the catalogue's rules, so a bad data file fails the build.
#include "core/catalogue.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace cfop {
namespace {

struct Entry
{
    int code;
    std::string_view lookupText;
};

constexpr Entry kEntries[] = {
#include "cfop_entries.inc"
};
constexpr std::size_t kEntryCount = std::size(kEntries);

// Eleven lookup texts end in a full stop. The official tree adds none to the captions of these
// six, yet adds a second one to the other five (1360, 1506, 1605, 2505, 2506), so the rule is this
// list, not the text's last character.
constexpr int kCaptionsWithoutAddedFullStop[] = {1505, 5360, 5413, 5504, 5606, 6504};

constexpr std::string_view kEntrada = "ENTRADA";
constexpr std::string_view kSaida = "SAÍDA";
static_assert(kSaida.size() == 6, "texts must be compiled as UTF-8 (g++ default, MSVC /utf-8)");

constexpr std::string_view kCaptionSeparator = " - ";

constexpr int FirstDigit(int code)
{
    return code / 1000;
}
constexpr int Thousand(int code)
{
    return code / 1000 * 1000;
}
constexpr int Hundred(int code)
{
    return code / 100 * 100;
}
constexpr bool IsEntrada(int code)
{
    return FirstDigit(code) <= 3;
}

constexpr bool AddsFullStop(int code)
{
    return std::find(std::begin(kCaptionsWithoutAddedFullStop),
                     std::end(kCaptionsWithoutAddedFullStop),
                     code) == std::end(kCaptionsWithoutAddedFullStop);
}

// --- Rules of the data, checked before anything is derived from it -----------------------------

constexpr bool CodesAreValid()
{
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        const int code = kEntries[i].code;
        const int first = FirstDigit(code);
        const bool knownDirection = (first >= 1 && first <= 3) || (first >= 5 && first <= 7);
        if (code < 1000 || code > 9999 || !knownDirection || code % 100 == 0)
            return false;
        if (i > 0 && kEntries[i - 1].code >= code)
            return false;
    }
    return true;
}
static_assert(kEntryCount == 546);
static_assert(CodesAreValid(), "codes must be ascending, unique, 1xxx-3xxx or 5xxx-7xxx, not xx00");

// The second byte of the composed (NFC) letters Á à á ã ç é ê í ó ô ü, all encoded as C3 xx.
constexpr bool IsAllowedLetterAfterC3(unsigned char b)
{
    constexpr unsigned char kAllowed[] = {0x81, 0xA0, 0xA1, 0xA3, 0xA7, 0xA9,
                                          0xAA, 0xAD, 0xB3, 0xB4, 0xBC};
    return std::find(std::begin(kAllowed), std::end(kAllowed), b) != std::end(kAllowed);
}

constexpr bool IsAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

constexpr bool IsAllowedAscii(char c)
{
    return IsAsciiUpper(c) || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view(" ,.-()/\"").find(c) != std::string_view::npos;
}

// Starts with a capital; no leading, trailing or double blank; nothing but ASCII letters, digits,
// the marks above and the catalogue's eleven accented letters (so no control character and no
// combining mark either).
constexpr bool IsWellFormedLookupText(std::string_view text)
{
    if (text.empty())
        return false;
    const bool capital = IsAsciiUpper(text[0]) || text.substr(0, 2) == "Á";
    if (!capital || text.back() == ' ')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) == 0xC3) {
            if (i + 1 == text.size() ||
                !IsAllowedLetterAfterC3(static_cast<unsigned char>(text[i + 1])))
                return false;
            ++i;
        } else if (!IsAllowedAscii(c) || (c == ' ' && text[i + 1] == ' ')) {
            return false;
        }
    }
    return true;
}

constexpr bool LookupTextsAreWellFormed()
{
    for (const Entry& e : kEntries) {
        if (!IsWellFormedLookupText(e.lookupText))
            return false;
    }
    return true;
}
static_assert(LookupTextsAreWellFormed());

constexpr bool CaptionExceptionsEndInFullStop()
{
    for (int code : kCaptionsWithoutAddedFullStop) {
        const auto it = std::find_if(std::begin(kEntries), std::end(kEntries),
                                     [code](const Entry& e) { return e.code == code; });
        if (it == std::end(kEntries) || !it->lookupText.ends_with('.'))
            return false;
    }
    return true;
}
static_assert(CaptionExceptionsEndInFullStop());

constexpr std::size_t CountInThousand(int thousand)
{
    return static_cast<std::size_t>(
        std::count_if(std::begin(kEntries), std::end(kEntries),
                      [thousand](const Entry& e) { return Thousand(e.code) == thousand; }));
}
static_assert(CountInThousand(1000) == 115 && CountInThousand(2000) == 107 &&
              CountInThousand(3000) == 28 && CountInThousand(5000) == 139 &&
              CountInThousand(6000) == 133 && CountInThousand(7000) == 24);

// --- The derived tree ---------------------------------------------------------------------------

// The numbered headings (thousands and hundreds) in tree order, derived from the codes alone: a
// heading exists exactly when a code lies under it.
constexpr std::size_t kNumberedHeadingCount = [] {
    std::size_t count = 0;
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        const int code = kEntries[i].code;
        const int previous = i == 0 ? 0 : kEntries[i - 1].code;
        count += Thousand(code) != Thousand(previous);
        count += Hundred(code) != Hundred(previous);
    }
    return count;
}();

constexpr std::array<int, kNumberedHeadingCount> kNumberedHeadings = [] {
    std::array<int, kNumberedHeadingCount> headings{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        const int code = kEntries[i].code;
        const int previous = i == 0 ? 0 : kEntries[i - 1].code;
        if (Thousand(code) != Thousand(previous))
            headings[count++] = Thousand(code);
        if (Hundred(code) != Hundred(previous))
            headings[count++] = Hundred(code);
    }
    return headings;
}();

// The catalogue's published grouping; a data file that would add, drop or move a heading fails.
constexpr int kPublishedHeadings[] = {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1900, //
                                      2000, 2100, 2200, 2300, 2400, 2500, 2600, 2900, //
                                      3000, 3100, 3200, 3300, 3500, 3600, 3900,       //
                                      5000, 5100, 5200, 5300, 5400, 5500, 5600, 5900, //
                                      6000, 6100, 6200, 6300, 6400, 6500, 6600, 6900, //
                                      7000, 7100, 7200, 7300, 7500, 7600, 7900};
static_assert(std::equal(kNumberedHeadings.begin(), kNumberedHeadings.end(),
                         std::begin(kPublishedHeadings), std::end(kPublishedHeadings)));

constexpr std::size_t kHeadingCount = 2 + kNumberedHeadingCount;
constexpr std::size_t kNodeCount = kHeadingCount + kEntryCount;
static_assert(kHeadingCount == 48 && kNodeCount == 594);

constexpr std::size_t CaptionSize(const Entry& e)
{
    return 4 + kCaptionSeparator.size() + e.lookupText.size() + (AddsFullStop(e.code) ? 1 : 0);
}

constexpr std::size_t kTextSize = [] {
    std::size_t size = kEntrada.size() + kSaida.size() + 4 * kNumberedHeadingCount;
    for (const Entry& e : kEntries)
        size += CaptionSize(e);
    return size;
}();

// A text inside Tables::chars; offsets keep the tables free of pointers.
struct Span
{
    std::uint32_t offset;
    std::uint32_t size;
};

struct Node
{
    int level;
    int parent;
    Span text;
};

struct Tables
{
    std::array<char, kTextSize> chars{};
    std::array<Span, kEntryCount> captions{};
    std::array<Node, kNodeCount> nodes{};
};

constexpr Tables BuildTables()
{
    Tables t{};
    std::size_t used = 0;
    const auto append = [&](std::string_view s) {
        for (char c : s)
            t.chars[used++] = c;
    };
    const auto appendNumber = [&](int n) {
        for (int divisor = 1000; divisor > 0; divisor /= 10)
            t.chars[used++] = static_cast<char>('0' + n / divisor % 10);
    };
    const auto spanFrom = [&](std::size_t start) {
        return Span{static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(used - start)};
    };

    std::size_t nodeCount = 0;
    const auto addNode = [&](int level, int parent, Span text) {
        t.nodes[nodeCount] = Node{level, parent, text};
        return static_cast<int>(nodeCount++);
    };

    // Codes ascend and ENTRADA's first digits (1-3) precede SAÍDA's (5-7), so walking the entries
    // in code order and opening a heading whenever its number changes yields the tree order.
    int directionNode = -1, thousandNode = -1, hundredNode = -1;
    int previous = 0;
    for (std::size_t i = 0; i < kEntryCount; ++i) {
        const Entry& e = kEntries[i];
        std::size_t start = used;
        if (i == 0 || IsEntrada(e.code) != IsEntrada(previous)) {
            append(IsEntrada(e.code) ? kEntrada : kSaida);
            directionNode = addNode(0, -1, spanFrom(start));
        }
        start = used;
        if (Thousand(e.code) != Thousand(previous)) {
            appendNumber(Thousand(e.code));
            thousandNode = addNode(1, directionNode, spanFrom(start));
        }
        start = used;
        if (Hundred(e.code) != Hundred(previous)) {
            appendNumber(Hundred(e.code));
            hundredNode = addNode(2, thousandNode, spanFrom(start));
        }
        start = used;
        appendNumber(e.code);
        append(kCaptionSeparator);
        append(e.lookupText);
        if (AddsFullStop(e.code))
            append(".");
        t.captions[i] = spanFrom(start);
        addNode(3, hundredNode, t.captions[i]);
        previous = e.code;
    }
    return t;
}

constexpr Tables kTables = BuildTables();

constexpr bool TreeIsWellFormed()
{
    std::array<std::size_t, 4> perLevel{};
    for (std::size_t i = 0; i < kNodeCount; ++i) {
        const Node& n = kTables.nodes[i];
        ++perLevel[static_cast<std::size_t>(n.level)];
        const bool parentOk =
            n.level == 0
                ? n.parent == -1
                : n.parent >= 0 && static_cast<std::size_t>(n.parent) < i &&
                      kTables.nodes[static_cast<std::size_t>(n.parent)].level == n.level - 1;
        // A heading is followed by its first child: no heading is empty.
        const bool hasChild =
            n.level == 3 || (i + 1 < kNodeCount && kTables.nodes[i + 1].level == n.level + 1);
        if (!parentOk || !hasChild)
            return false;
    }
    return perLevel == std::array<std::size_t, 4>{2, 6, 40, 546};
}
static_assert(TreeIsWellFormed());

constexpr std::string_view TextOf(Span s)
{
    return std::string_view(kTables.chars.data() + s.offset, s.size);
}

} // namespace

std::string_view FindLookupText(double value)
{
    // Range first: converting NaN, an infinity or an out-of-range value to int is undefined.
    if (!(value >= kEntries[0].code && value <= kEntries[kEntryCount - 1].code))
        return {};
    const int code = static_cast<int>(value);
    if (static_cast<double>(code) != value)
        return {};
    const auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), code,
                                     [](const Entry& e, int c) { return e.code < c; });
    if (it == std::end(kEntries) || it->code != code)
        return {};
    return it->lookupText;
}

void ForEachTreeNode(const std::function<void(int level, std::string_view text, int parent)>& visit)
{
    for (const Node& n : kTables.nodes)
        visit(n.level, TextOf(n.text), n.parent);
}

void ForEachEntry(const std::function<void(int code, std::string_view lookupText,
                                           std::string_view caption)>& visit)
{
    for (std::size_t i = 0; i < kEntryCount; ++i)
        visit(kEntries[i].code, kEntries[i].lookupText, TextOf(kTables.captions[i]));
}

} // namespace cfop
