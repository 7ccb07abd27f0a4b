// Totals per CFOP: the analytic lines of one note as the EFD ICMS/IPI's register C190 has them
// (one per CST_ICMS, CFOP and ALIQ_ICMS), the note's own total checked against its items (rule
// W16-10 of the authorisation, cStat 610), and a summer that adds notes up by issuer, CFOP, CST
// and rate, with subtotals per CFOP, per direction and per issuer. Every sum is exact (amount.h).
//
// The caller decides which notes count (leaving out cancelled and denied notes and copies) and
// reads them with ReadOptions::amounts. Summers can run in parallel, one per worker, and be
// merged at the end: the result is the same whatever the split and the order of the notes.
#pragma once

#include "lumetra/nfe/amount.h"
#include "lumetra/nfe/note.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cfop::nfe {

// The values of a line: the register's own, then the NF-e sums they are made of, by field name.
enum class Column : std::uint8_t
{
    VL_OPR,
    VL_BC_ICMS,
    VL_ICMS,
    VL_BC_ICMS_ST,
    VL_ICMS_ST,
    VL_IPI,
    vProd,
    vDesc,
    vFrete,
    vSeg,
    vOutro,
    vFCP,
    vFCPST,
    vICMSDeson,
    vII,
    vIPIDevol,
    vIBS,
    vCBS,
    vIS,
    Count
};

inline constexpr std::size_t kColumns = static_cast<std::size_t>(Column::Count);

// Each column's name in JSON and CSV ("vl_opr", ..., "vProd", ...) and in the text table
// ("VL_OPR", ..., "vProd", ...).
std::string_view ColumnName(Column column);
std::string_view ColumnTitle(Column column);

// One note's line: its columns in 64 bits, since a note's sums fit (amount.h: each value is below
// 10^15 cents, and the layout's 990 items of eight of them stay below 2^63); a note whose line
// would not fit has a problem instead of lines.
struct LineTotals
{
    std::int64_t notes = 1;
    std::int64_t items = 0;
    std::array<std::int64_t, kColumns> values{};

    std::int64_t operator[](Column column) const
    {
        return values[static_cast<std::size_t>(column)];
    }
    bool operator==(const LineTotals&) const = default;
};

struct Totals
{
    std::int64_t notes = 0;
    std::int64_t items = 0;
    std::array<Cents, kColumns> values{};

    Cents operator[](Column column) const { return values[static_cast<std::size_t>(column)]; }
    Cents& operator[](Column column) { return values[static_cast<std::size_t>(column)]; }
    void Add(const Totals& other);
    void Add(const LineTotals& line);
    bool operator==(const Totals&) const = default;
};

struct LineKey
{
    std::string cstIcms; // origin and CST ("000", "260"), or the CSOSN ("101")
    int cfop = 0;
    std::int32_t rate = 0; // ALIQ_ICMS in ten-thousandths; 0 where the item has no pICMS
    auto operator<=>(const LineKey&) const = default;
};

struct C190Line
{
    LineKey key;
    LineTotals totals;
};

// A note whose own total is not the sum of its items by rule W16-10.
struct Mismatch
{
    Cents vNF;
    Cents sum;
};

struct NoteLines
{
    std::vector<C190Line> lines;      // in key order
    std::optional<Mismatch> mismatch; // set when the note's vNF is not its items' sum
    // Why the note has no lines: an amount that is not one, an item without a CFOP or an ICMS
    // code ("item 2, vProd: ..."). Empty when the lines were made.
    std::string problem;
};

// The lines of one note read with its amounts; items with no ICMS group (services under ISSQN)
// have none.
NoteLines LinesOf(const Note& note);

// A note's lines packed, as a month keeps them: a few bytes a line (most of a line's counts and
// sums are zero, and the others small) instead of the 208 of a C190Line. Packed where the notes
// are read, a month of them is a fraction of the memory, and the thread that keeps them copies
// a fraction of the bytes.
struct PackedLines
{
    std::uint32_t count = 0; // lines
    std::string bytes;
};

PackedLines PackLines(std::span<const C190Line> lines);

// The lines `bytes` packs, `count` of them, into `lines` (whose room is reused). Bytes that end
// too soon give lines of zeros rather than a read past their end.
void UnpackLines(std::string_view bytes, std::size_t count, std::vector<C190Line>& lines);

enum class Direction : std::uint8_t
{
    Entradas,
    Saidas
};                                                   // CFOP 1, 2, 3 / 5, 6, 7
std::string_view DirectionName(Direction direction); // "entradas", "saídas"

struct Issuer
{
    std::string id; // emit/CNPJ or emit/CPF as written
    std::string uf; // emit/enderEmit/UF
    auto operator<=>(const Issuer&) const = default;
};

struct SummaryRow
{
    enum class Kind : std::uint8_t
    {
        Group,
        Cfop,
        Direction,
        Issuer
    };
    Kind kind = Kind::Group;
    Issuer issuer;
    Direction direction = Direction::Saidas; // of the CFOP for groups and CFOP subtotals
    int cfop = 0;                            // groups and CFOP subtotals
    std::string cstIcms;                     // groups
    std::int32_t rate = 0;                   // groups
    Totals totals;
    std::optional<std::chrono::year_month_day> firstDay, lastDay; // issuer subtotals
};

struct Summary
{
    // The groups by issuer, CFOP, CST_ICMS and rate, then the subtotals per CFOP, per direction
    // and per issuer, each in that order.
    std::vector<SummaryRow> rows;
    std::optional<std::chrono::year_month_day> firstDay, lastDay; // of the notes counted
    std::int64_t notes = 0;                                       // counted
    std::int64_t leftOut = 0;     // not counted: a problem with their amounts
    std::int64_t otherIssuer = 0; // not counted: another issuer than the one asked for
    std::int64_t notAddingUp = 0; // counted, but their vNF is not their items' sum
};

class Summer
{
public:
    // Only the notes this CNPJ or CPF issued, when given (dots, slashes and dashes ignored).
    explicit Summer(std::string_view issuer = {});

    enum class Outcome : std::uint8_t
    {
        Counted,
        LeftOut,
        OtherIssuer
    };
    struct Added
    {
        Outcome outcome = Outcome::Counted;
        NoteLines lines; // for the caller's report of a problem or a mismatch
    };
    Added Add(const Note& note);

    // The same for a note whose lines were made already (LinesOf), as a source of inputs keeps
    // them: its issuer, its day of issue, its lines or why it has none, and whether it adds up.
    Outcome Add(const Issuer& issuer, const std::optional<std::chrono::year_month_day>& issueDay,
                std::span<const C190Line> lines, bool addsUp, bool leftOut);

    // Adds what another summer (with the same issuer) has added.
    void Merge(const Summer& other);

    Summary Result() const;

private:
    // One issuer's totals. Groups are keyed by CFOP, CST and rate packed into one number in that
    // order, which sorts as the keys do and compares at once. The subtotals' sums are the groups'
    // and are added up once, in Result(); only their counts of notes are kept as notes come, a
    // note counting once in each subtotal it has lines in.
    struct Book
    {
        std::map<std::uint64_t, Totals> groups;
        std::map<int, std::int64_t> cfopNotes;
        std::array<std::int64_t, 2> directionNotes{}; // entradas, saídas
        std::int64_t notes = 0;
        std::optional<std::chrono::year_month_day> firstDay, lastDay;
    };

    Book& BookOf(Issuer issuer);

    std::string issuer_;
    std::map<Issuer, Book> books_;
    Book* last_ = nullptr; // the last note's issuer's: most notes follow one of the same issuer
    Issuer lastIssuer_;
    std::vector<int> cfops_; // one note's CFOPs, the vector kept for the next
    std::int64_t leftOut_ = 0;
    std::int64_t otherIssuer_ = 0;
    std::int64_t notAddingUp_ = 0;
};

// "FILE: note KEY: vNF 100.00 is not the sum of its items, 99.00 (rule W16-10, cStat 610)".
std::string MismatchMessage(std::string_view file, std::string_view key, const Mismatch& m);

} // namespace cfop::nfe
