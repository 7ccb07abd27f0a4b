// The lines of a note and the summer. The formulas, matched to the NF-e's fields:
//   VL_OPR        = vProd + vFrete + vSeg + vOutro + vICMSST + vFCPST + vIPI - vDesc
//                   - vICMSDeson where indDeduzDeson is 1
//   VL_BC_ICMS    = vBC                VL_ICMS    = vICMS + vFCP
//   VL_BC_ICMS_ST = vBCST              VL_ICMS_ST = vICMSST + vFCPST
//   VL_IPI        = IPITrib/vIPI
// The EFD's practical guide (3.1.8, register C190) lists "mercadorias, fretes, seguros, outras
// despesas acessórias, ICMS_ST, FCP_ST e IPI, subtraídos o desconto incondicional e o abatimento
// não tributado e não comercial"; that the abatimento is vICMSDeson where indDeduzDeson is 1 is
// our reading of the field's own definition ("deduz do valor do item"), not a text of the guide.
// ST collected earlier (CST 60, CSOSN 500) is in vICMSSTRet and its kin, which are not read, so it
// never becomes ST of the operation. IBS, CBS and IS stay out of every EFD value.
#include "lumetra/nfe/summary.h"

#include <algorithm>
#include <bit>

namespace cfop::nfe {
namespace {

constexpr std::array<std::string_view, kColumns> kNames = {
    "vl_opr", "vl_bc_icms", "vl_icms", "vl_bc_icms_st", "vl_icms_st", "vl_ipi", "vProd",
    "vDesc",  "vFrete",     "vSeg",    "vOutro",        "vFCP",       "vFCPST", "vICMSDeson",
    "vII",    "vIPIDevol",  "vIBS",    "vCBS",          "vIS"};

constexpr std::array<std::string_view, kColumns> kTitles = {
    "VL_OPR", "VL_BC_ICMS", "VL_ICMS", "VL_BC_ICMS_ST", "VL_ICMS_ST", "VL_IPI", "vProd",
    "vDesc",  "vFrete",     "vSeg",    "vOutro",        "vFCP",       "vFCPST", "vICMSDeson",
    "vII",    "vIPIDevol",  "vIBS",    "vCBS",          "vIS"};

bool IsDigits(std::string_view text, std::size_t count)
{
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<Direction> DirectionOf(int cfop)
{
    switch (cfop / 1000) {
    case 1:
    case 2:
    case 3:
        return Direction::Entradas;
    case 5:
    case 6:
    case 7:
        return Direction::Saidas;
    default:
        return std::nullopt;
    }
}

// Adds one item's amounts to its line, in 64 bits: each value is below 10^15 (ParseAmount), so
// an item's share is below 7 x 10^15 either way and cannot overflow, and the first 1,024 items
// of a line stay below 2^63 without a check (7.2 x 10^18); past them every column is checked,
// and false means the line no longer fits.
bool AddItem(LineTotals& t, const ItemAmounts& a)
{
    using F = ItemField;
    const std::int64_t opr = a[F::vProd] + a[F::vFrete] + a[F::vSeg] + a[F::vOutro] +
                             a[F::vICMSST] + a[F::vFCPST] + a[F::vIPI] - a[F::vDesc] -
                             (a.deductsDeson ? a[F::vICMSDeson] : 0);
    const std::array<std::int64_t, kColumns> share = {opr,
                                                      a[F::vBC],
                                                      a[F::vICMS] + a[F::vFCP],
                                                      a[F::vBCST],
                                                      a[F::vICMSST] + a[F::vFCPST],
                                                      a[F::vIPI],
                                                      a[F::vProd],
                                                      a[F::vDesc],
                                                      a[F::vFrete],
                                                      a[F::vSeg],
                                                      a[F::vOutro],
                                                      a[F::vFCP],
                                                      a[F::vFCPST],
                                                      a[F::vICMSDeson],
                                                      a[F::vII],
                                                      a[F::vIPIDevol],
                                                      a[F::vIBS],
                                                      a[F::vCBS],
                                                      a[F::vIS]};
    if (t.items++ < 1024) {
        for (std::size_t i = 0; i < kColumns; ++i)
            t.values[i] += share[i];
        return true;
    }
    bool overflow = false;
    for (std::size_t i = 0; i < kColumns; ++i)
        overflow |= __builtin_add_overflow(t.values[i], share[i], &t.values[i]);
    return !overflow;
}

// Rule W16-10 as in force for models 55 and 65: vNF = vProd - vDesc - vICMSDeson (where
// indDeduzDeson is 1) + vST + vFCPST + vICMSMonoReten + vFrete + vSeg + vOutro + vII + vIPI +
// vIPIDevol + vServ + PIS-ST and COFINS-ST (where they are part of the total), taken here from
// the items: vProd of the items that make up the total (indTot 1), services' included, which
// the note's total holds as vServ. A vehicle's direct sale (tpOp 2) adds no ST and no returned
// IPI; imports are not under the rule.
std::optional<Mismatch> Reconcile(const Note& note, const NoteAmounts& amounts)
{
    if (!amounts.vNF)
        return std::nullopt;
    for (const Item& item : note.items) {
        if (item.cfop && *item.cfop / 1000 == 3)
            return std::nullopt;
    }
    using F = ItemField;
    Cents sum = 0;
    Cents desonNotDeducted = 0;
    for (const ItemAmounts& a : amounts.items) {
        sum += (a.inTotal ? a[F::vProd] : 0) - a[F::vDesc] + a[F::vICMSMonoReten] + a[F::vFrete] +
               a[F::vSeg] + a[F::vOutro] + a[F::vII] + a[F::vIPI] + a[F::vPISST] + a[F::vCOFINSST];
        if (!a.directSale)
            sum += Cents(a[F::vICMSST]) + a[F::vFCPST] + a[F::vIPIDevol];
        if (a.deductsDeson)
            sum -= a[F::vICMSDeson];
        else
            desonNotDeducted += a[F::vICMSDeson];
    }
    // Before indDeduzDeson, a note could take vICMSDeson off its total or not; the rule
    // accepted both, and so do we.
    if (sum == *amounts.vNF || sum - desonNotDeducted == *amounts.vNF)
        return std::nullopt;
    return Mismatch{*amounts.vNF, sum};
}

std::string ItemProblem(const Item& item, std::string_view what)
{
    return "item " + std::to_string(item.number) + ", " + std::string(what);
}

void Widen(std::optional<std::chrono::year_month_day>& first,
           std::optional<std::chrono::year_month_day>& last,
           const std::optional<std::chrono::year_month_day>& day)
{
    if (!day)
        return;
    if (!first || *day < *first)
        first = day;
    if (!last || *day > *last)
        last = day;
}

// The issuer filter as written in the note: "11.111.111/0001-91" is 11111111000191.
std::string Plain(std::string_view id)
{
    std::string out;
    for (const char c : id) {
        if (c != '.' && c != '/' && c != '-' && c != ' ')
            out += c;
    }
    return out;
}

} // namespace

std::string_view ColumnName(Column column)
{
    return kNames[static_cast<std::size_t>(column)];
}

std::string_view ColumnTitle(Column column)
{
    return kTitles[static_cast<std::size_t>(column)];
}

std::string_view DirectionName(Direction direction)
{
    return direction == Direction::Entradas ? "entradas" : "saídas";
}

void Totals::Add(const Totals& other)
{
    notes += other.notes;
    items += other.items;
    for (std::size_t i = 0; i < kColumns; ++i)
        values[i] += other.values[i];
}

void Totals::Add(const LineTotals& line)
{
    notes += line.notes;
    items += line.items;
    for (std::size_t i = 0; i < kColumns; ++i)
        values[i] += line.values[i];
}

NoteLines LinesOf(const Note& note)
{
    NoteLines result;
    if (!note.amounts) {
        result.problem = "its amounts were not read";
        return result;
    }
    const NoteAmounts& amounts = *note.amounts;
    if (!amounts.problem.empty()) {
        result.problem = amounts.problem;
        return result;
    }
    for (std::size_t i = 0; i < note.items.size() && i < amounts.items.size(); ++i) {
        const Item& item = note.items[i];
        const ItemAmounts& a = amounts.items[i];
        if (!a.hasIcms)
            continue;
        if (!item.cfop || !DirectionOf(*item.cfop)) {
            result.problem = ItemProblem(item, "CFOP: none that a line can carry");
            break;
        }
        const int cfop = *item.cfop;
        const std::int32_t rate = a.rate.value_or(0);
        char code[3];
        if (!a.csosn.empty()) {
            if (!IsDigits(a.csosn, 3)) {
                result.problem =
                    ItemProblem(item, "CSOSN: \"" + a.csosn + "\" is not three digits");
                break;
            }
            code[0] = a.csosn[0];
            code[1] = a.csosn[1];
            code[2] = a.csosn[2];
        } else {
            if (!IsDigits(a.cst, 2)) {
                result.problem = ItemProblem(item, "CST: \"" + a.cst + "\" is not two digits");
                break;
            }
            if (!a.origin) {
                result.problem = ItemProblem(item, "orig: not an origin from 0 to 8");
                break;
            }
            code[0] = static_cast<char>('0' + *a.origin);
            code[1] = a.cst[0];
            code[2] = a.cst[1];
        }
        // Most notes have one or two lines: a look at each, its cheapest fields first.
        C190Line* line = nullptr;
        for (C190Line& l : result.lines) {
            if (l.key.cfop == cfop && l.key.rate == rate && l.key.cstIcms[0] == code[0] &&
                l.key.cstIcms[1] == code[1] && l.key.cstIcms[2] == code[2]) {
                line = &l;
                break;
            }
        }
        if (!line) {
            if (result.lines.empty())
                result.lines.reserve(2);
            line = &result.lines.emplace_back();
            line->key.cstIcms.assign(code, 3);
            line->key.cfop = cfop;
            line->key.rate = rate;
        }
        if (!AddItem(line->totals, a)) {
            result.problem = ItemProblem(item, "its line's sums are beyond what one note can hold");
            break;
        }
    }
    if (!result.problem.empty()) {
        result.lines.clear();
        return result;
    }
    if (result.lines.size() > 1)
        std::sort(result.lines.begin(), result.lines.end(),
                  [](const C190Line& a, const C190Line& b) { return a.key < b.key; });
    result.mismatch = Reconcile(note, amounts);
    return result;
}

namespace {

// A line packed, as numbers of seven bits a byte (the high bit set on every byte but a number's
// last): its CFOP, its rate, the length of its code and the code's bytes, which of its counts and
// sums are not zero (notes, items, then the columns, a bit each), then each of those; signed
// numbers zigzagged (0, -1, 1, -2... as 0, 1, 2, 3...). About 30 bytes for a line of 208.
constexpr std::size_t kLineFields = 2 + kColumns;
static_assert(kLineFields <= 32);
constexpr std::size_t kMaxNumber = 10; // bytes of a 64-bit number

std::int64_t& LineField(LineTotals& totals, std::size_t field)
{
    return field == 0 ? totals.notes : field == 1 ? totals.items : totals.values[field - 2];
}

std::int64_t LineField(const LineTotals& totals, std::size_t field)
{
    return field == 0 ? totals.notes : field == 1 ? totals.items : totals.values[field - 2];
}

char* Put(char* out, std::uint64_t value)
{
    for (; value >= 0x80; value >>= 7)
        *out++ = static_cast<char>(value | 0x80);
    *out++ = static_cast<char>(value);
    return out;
}

// A number, or 0 where the bytes end first.
std::uint64_t Get(const char*& in, const char* end)
{
    // Most are below 128: one byte.
    if (in != end && static_cast<unsigned char>(*in) < 0x80)
        return static_cast<unsigned char>(*in++);
    std::uint64_t value = 0;
    for (unsigned shift = 0; in != end; shift += 7) {
        const auto byte = static_cast<unsigned char>(*in++);
        if (shift < 64)
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (byte < 0x80)
            return value;
    }
    return 0;
}

std::uint64_t Zigzag(std::int64_t value)
{
    return static_cast<std::uint64_t>(value) << 1 ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t Unzigzag(std::uint64_t value)
{
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

} // namespace

PackedLines PackLines(std::span<const C190Line> lines)
{
    PackedLines packed;
    packed.count = static_cast<std::uint32_t>(lines.size());
    std::size_t most = 0;
    for (const C190Line& line : lines)
        most += (4 + kLineFields) * kMaxNumber + line.key.cstIcms.size();
    packed.bytes.resize(most);
    char* out = packed.bytes.data();
    for (const C190Line& line : lines) {
        out = Put(out, static_cast<std::uint32_t>(line.key.cfop));
        out = Put(out, Zigzag(line.key.rate));
        const std::string& code = line.key.cstIcms;
        out = Put(out, code.size());
        out = std::copy(code.begin(), code.end(), out);
        std::uint32_t mask = 0;
        for (std::size_t field = 0; field < kLineFields; ++field)
            mask |= static_cast<std::uint32_t>(LineField(line.totals, field) != 0) << field;
        out = Put(out, mask);
        for (std::size_t field = 0; field < kLineFields; ++field) {
            if (mask >> field & 1)
                out = Put(out, Zigzag(LineField(line.totals, field)));
        }
    }
    packed.bytes.resize(static_cast<std::size_t>(out - packed.bytes.data()));
    return packed;
}

void UnpackLines(std::string_view bytes, std::size_t count, std::vector<C190Line>& lines)
{
    lines.resize(count);
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    for (C190Line& line : lines) {
        line.key.cfop = static_cast<int>(static_cast<std::uint32_t>(Get(in, end)));
        line.key.rate = static_cast<std::int32_t>(Unzigzag(Get(in, end)));
        const auto written = static_cast<std::size_t>(Get(in, end));
        const std::size_t size = std::min(written, static_cast<std::size_t>(end - in));
        line.key.cstIcms.assign(in, size);
        in += size;
        line.totals = LineTotals{};
        line.totals.notes = 0;
        // Only the fields that are not zero are there, lowest first.
        for (auto mask = static_cast<std::uint32_t>(Get(in, end)); mask != 0; mask &= mask - 1) {
            const auto field = static_cast<std::size_t>(std::countr_zero(mask));
            if (field < kLineFields)
                LineField(line.totals, field) = Unzigzag(Get(in, end));
        }
    }
}

Summer::Summer(std::string_view issuer) : issuer_(Plain(issuer)) {}

namespace {

std::uint64_t Packed(const LineKey& key)
{
    // Three digits, as LinesOf makes it.
    const auto cst = static_cast<std::uint64_t>(
        (key.cstIcms[0] - '0') * 100 + (key.cstIcms[1] - '0') * 10 + (key.cstIcms[2] - '0'));
    return (static_cast<std::uint64_t>(key.cfop) * 1000 + cst) * 10'000'000 +
           static_cast<std::uint64_t>(key.rate);
}

LineKey Unpacked(std::uint64_t packed)
{
    LineKey key;
    key.rate = static_cast<std::int32_t>(packed % 10'000'000);
    const std::uint64_t rest = packed / 10'000'000;
    key.cfop = static_cast<int>(rest / 1000);
    const auto cst = static_cast<unsigned>(rest % 1000);
    key.cstIcms = {static_cast<char>('0' + cst / 100), static_cast<char>('0' + cst / 10 % 10),
                   static_cast<char>('0' + cst % 10)};
    return key;
}

} // namespace

Summer::Book& Summer::BookOf(Issuer issuer)
{
    if (last_ && issuer == lastIssuer_)
        return *last_;
    last_ = &books_[issuer];
    lastIssuer_ = std::move(issuer);
    return *last_;
}

Summer::Added Summer::Add(const Note& note)
{
    Added added;
    const std::string_view id = note.issuerId ? std::string_view(*note.issuerId) : "";
    if (!issuer_.empty() && id != issuer_) {
        ++otherIssuer_;
        added.outcome = Outcome::OtherIssuer;
        return added;
    }
    added.lines = LinesOf(note);
    added.outcome = Add(Issuer{std::string(id), note.issuerUf.value_or("")}, note.issueDay,
                        added.lines.lines, !added.lines.mismatch, !added.lines.problem.empty());
    return added;
}

Summer::Outcome Summer::Add(const Issuer& issuer,
                            const std::optional<std::chrono::year_month_day>& issueDay,
                            std::span<const C190Line> lines, bool addsUp, bool leftOut)
{
    if (!issuer_.empty() && issuer.id != issuer_) {
        ++otherIssuer_;
        return Outcome::OtherIssuer;
    }
    if (leftOut) {
        ++leftOut_;
        return Outcome::LeftOut;
    }
    if (!addsUp)
        ++notAddingUp_;

    Book& book = BookOf(issuer);
    cfops_.clear();
    std::array<bool, 2> directions{};
    for (const C190Line& line : lines) {
        book.groups[Packed(line.key)].Add(line.totals);
        if (std::find(cfops_.begin(), cfops_.end(), line.key.cfop) == cfops_.end())
            cfops_.push_back(line.key.cfop);
        directions[static_cast<std::size_t>(*DirectionOf(line.key.cfop))] = true;
    }
    for (const int cfop : cfops_)
        ++book.cfopNotes[cfop];
    for (std::size_t d = 0; d < directions.size(); ++d)
        book.directionNotes[d] += directions[d];
    ++book.notes;
    Widen(book.firstDay, book.lastDay, issueDay);
    return Outcome::Counted;
}

void Summer::Merge(const Summer& other)
{
    for (const auto& [issuer, theirs] : other.books_) {
        Book& mine = books_[issuer];
        for (const auto& [key, totals] : theirs.groups)
            mine.groups[key].Add(totals);
        for (const auto& [cfop, notes] : theirs.cfopNotes)
            mine.cfopNotes[cfop] += notes;
        for (std::size_t d = 0; d < mine.directionNotes.size(); ++d)
            mine.directionNotes[d] += theirs.directionNotes[d];
        mine.notes += theirs.notes;
        Widen(mine.firstDay, mine.lastDay, theirs.firstDay);
        Widen(mine.firstDay, mine.lastDay, theirs.lastDay);
    }
    leftOut_ += other.leftOut_;
    otherIssuer_ += other.otherIssuer_;
    notAddingUp_ += other.notAddingUp_;
}

Summary Summer::Result() const
{
    Summary s;
    using Kind = SummaryRow::Kind;
    for (const auto& [issuer, book] : books_) {
        for (const auto& [packed, totals] : book.groups) {
            const LineKey key = Unpacked(packed);
            SummaryRow& row = s.rows.emplace_back();
            row.kind = Kind::Group;
            row.issuer = issuer;
            row.cfop = key.cfop;
            row.direction = *DirectionOf(row.cfop);
            row.cstIcms = key.cstIcms;
            row.rate = key.rate;
            row.totals = totals;
        }
    }
    // The subtotals, from the groups: a group's CFOP is the leading part of its key.
    struct Subtotals
    {
        std::map<int, Totals> cfops;
        std::array<Totals, 2> directions;
        Totals all;
    };
    std::vector<Subtotals> subtotals;
    subtotals.reserve(books_.size());
    for (const auto& [issuer, book] : books_) {
        Subtotals& sub = subtotals.emplace_back();
        for (const auto& [packed, totals] : book.groups) {
            const int cfop = static_cast<int>(packed / (1000 * 10'000'000ULL));
            sub.cfops[cfop].Add(totals);
            sub.directions[static_cast<std::size_t>(*DirectionOf(cfop))].Add(totals);
            sub.all.Add(totals);
        }
        for (auto& [cfop, totals] : sub.cfops)
            totals.notes = book.cfopNotes.at(cfop);
        for (std::size_t d = 0; d < sub.directions.size(); ++d)
            sub.directions[d].notes = book.directionNotes[d];
        sub.all.notes = book.notes;
    }
    std::size_t i = 0;
    for (const auto& [issuer, book] : books_) {
        for (const auto& [cfop, totals] : subtotals[i++].cfops) {
            SummaryRow& row = s.rows.emplace_back();
            row.kind = Kind::Cfop;
            row.issuer = issuer;
            row.cfop = cfop;
            row.direction = *DirectionOf(cfop);
            row.totals = totals;
        }
    }
    i = 0;
    for (const auto& [issuer, book] : books_) {
        const Subtotals& sub = subtotals[i++];
        for (std::size_t d = 0; d < sub.directions.size(); ++d) {
            if (book.directionNotes[d] == 0)
                continue;
            SummaryRow& row = s.rows.emplace_back();
            row.kind = Kind::Direction;
            row.issuer = issuer;
            row.direction = static_cast<Direction>(d);
            row.totals = sub.directions[d];
        }
    }
    i = 0;
    for (const auto& [issuer, book] : books_) {
        SummaryRow& row = s.rows.emplace_back();
        row.kind = Kind::Issuer;
        row.issuer = issuer;
        row.totals = subtotals[i++].all;
        row.firstDay = book.firstDay;
        row.lastDay = book.lastDay;
        s.notes += book.notes;
        Widen(s.firstDay, s.lastDay, book.firstDay);
        Widen(s.firstDay, s.lastDay, book.lastDay);
    }
    s.leftOut = leftOut_;
    s.otherIssuer = otherIssuer_;
    s.notAddingUp = notAddingUp_;
    return s;
}

std::string MismatchMessage(std::string_view file, std::string_view key, const Mismatch& m)
{
    return std::string(file) + ": note " + std::string(key) + ": vNF " + FormatAmount(m.vNF) +
           " is not the sum of its items, " + FormatAmount(m.sum) +
           " (rule W16-10, cStat 610: Rejeição: Total da NF difere do somatório dos Valores "
           "compõe o valor Total da NF)";
}

} // namespace cfop::nfe
