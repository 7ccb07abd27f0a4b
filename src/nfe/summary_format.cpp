// Writing the summary as JSON, CSV and text.
#include "lumetra/nfe/summary_format.h"

#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/utf8.h"

#include <algorithm>

namespace cfop::nfe {
namespace {

using Kind = SummaryRow::Kind;

std::string_view KindName(Kind kind)
{
    switch (kind) {
    case Kind::Group:
        return "group";
    case Kind::Cfop:
        return "cfop";
    case Kind::Direction:
        return "direction";
    case Kind::Issuer:
        return "issuer";
    }
    // Reached only by a value outside the four kinds; the empty name then goes into the output as
    // it is.
    return "";
}

// The names and titles are looked up by this same number without a range check, so i must stay
// below kColumns.
Column ColumnAt(std::size_t i)
{
    return static_cast<Column>(i);
}

// A missing day becomes an empty string, which leaves an empty field in the CSV.
std::string Day(const std::optional<std::chrono::year_month_day>& day)
{
    return day ? FormatIsoDate(*day) : std::string();
}

// Quotes a field only if it holds a comma, a quote or a line break, doubling the quotes inside:
// a"b is written as "a""b", while ab stays bare.
void AppendCsvField(std::string& out, std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(field);
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

// Writes one object per row, in the order of summary.rows. Which fields follow the issuer depends
// on the kind, so a reader has to look at "kind" first.
void AddSummaryJson(JsonArray& array, const Summary& summary)
{
    for (const SummaryRow& row : summary.rows) {
        JsonObject object = array.Object();
        object.String("kind", KindName(row.kind))
            .String("issuer", row.issuer.id)
            .String("uf", row.issuer.uf);
        switch (row.kind) {
        case Kind::Group:
            object.Number("cfop", row.cfop)
                .String("cst_icms", row.cstIcms)
                .String("aliq_icms", FormatRate(row.rate));
            break;
        case Kind::Cfop:
            object.Number("cfop", row.cfop);
            break;
        case Kind::Direction:
            object.String("direction", DirectionName(row.direction));
            break;
        case Kind::Issuer:
            object.Day("first_day", row.firstDay).Day("last_day", row.lastDay);
            break;
        }
        object.Number("notes", row.totals.notes).Number("items", row.totals.items);
        // Amounts go out as strings, zeros included, so a reader that keeps numbers as floating
        // point does not round the cents.
        for (std::size_t i = 0; i < kColumns; ++i)
            object.String(ColumnName(ColumnAt(i)), FormatAmount(row.totals.values[i]));
        array.Add();
    }
}

// Shares an array format with the summary rows: the kind "mismatch" tells the two apart. The rule
// and cStat are the ones MismatchMessage puts in its text, so the two change together.
void AddMismatchJson(JsonArray& array, std::string_view file, std::string_view key,
                     const Mismatch& mismatch)
{
    array.Object()
        .String("kind", "mismatch")
        .String("file", file)
        .String("key", key)
        .String("rule", "W16-10")
        .Number("cstat", 610)
        .String("vNF", FormatAmount(mismatch.vNF))
        .String("sum", FormatAmount(mismatch.sum));
    array.Add();
}

// Every record has the same number of fields: nine leading ones, the kColumns amounts and two
// days. What a kind lacks is left empty rather than dropped, and the order of the writes below
// must match the header's.
std::string SummaryCsv(const Summary& summary)
{
    std::string out = "kind,issuer,uf,direction,cfop,cst_icms,aliq_icms,notes,items";
    for (std::size_t i = 0; i < kColumns; ++i) {
        out += ',';
        out.append(ColumnName(ColumnAt(i)));
    }
    out += ",first_day,last_day\r\n";
    for (const SummaryRow& row : summary.rows) {
        const bool group = row.kind == Kind::Group;
        const bool hasCfop = group || row.kind == Kind::Cfop;
        out.append(KindName(row.kind));
        out += ',';
        AppendCsvField(out, row.issuer.id);
        out += ',';
        AppendCsvField(out, row.issuer.uf);
        out += ',';
        // An issuer's total covers both directions, so its field stays empty.
        if (row.kind != Kind::Issuer)
            out.append(DirectionName(row.direction));
        out += ',';
        if (hasCfop)
            out += std::to_string(row.cfop);
        out += ',';
        // Two fields are filled here, the code and the rate; for other kinds the single comma
        // separates two empty ones. The comma before the notes comes with the next statement.
        if (group)
            out += row.cstIcms + ',' + FormatRate(row.rate);
        else
            out += ',';
        out += ',' + std::to_string(row.totals.notes) + ',' + std::to_string(row.totals.items);
        for (std::size_t i = 0; i < kColumns; ++i) {
            out += ',';
            AppendAmount(out, row.totals.values[i]);
        }
        // Summer::Result sets the days on issuer rows only, so the other kinds end in two empty
        // fields.
        out += ',' + Day(row.firstDay) + ',' + Day(row.lastDay) + "\r\n";
    }
    return out;
}

namespace {

// Summer::Add books a note without an issuer id under an empty one, which would otherwise leave a
// blank heading.
std::string IssuerName(const Issuer& issuer)
{
    std::string name = issuer.id.empty() ? std::string("(no CNPJ or CPF)") : issuer.id;
    if (!issuer.uf.empty())
        name += " (" + issuer.uf + ")";
    return name;
}

std::string Counts(const Totals& totals)
{
    return "notes " + std::to_string(totals.notes) + "  items " + std::to_string(totals.items);
}

// Lays out amounts in cells of one width for the whole text. The constructor measures every row
// before the first is written, so Row may only be given totals from that same summary. The number
// format is held by reference and must outlive the table.
class TextTable
{
public:
    TextTable(const Summary& summary, const NumberFormat& format, std::size_t width)
        : format_(format)
    {
        for (std::size_t i = 0; i < kColumns; ++i)
            titleWidth_ = std::max(titleWidth_, ColumnTitle(ColumnAt(i)).size());
        for (const SummaryRow& row : summary.rows) {
            for (const Cents value : row.totals.values)
                valueWidth_ = std::max(valueWidth_, Width(FormatAmount(value, format_)));
        }
        const std::size_t cell = titleWidth_ + 1 + valueWidth_;
        // The sizes are unsigned: a width below the indent has to give 0 here, not wrap round to a
        // huge number.
        const std::size_t room = width > kIndent ? width - kIndent : 0;
        // n cells take n * cell + (n - 1) * kGap, hence the gap added on both sides of the
        // division. With titles of 13 and values of 10 a cell is 24; a width of 80 leaves 74, and
        // 76 / 26 gives 2 cells. A cell wider than the room still gets a line to itself.
        perLine_ = std::max<std::size_t>(1, (room + kGap) / (cell + kGap));
    }

    // The heading of a row, then its values under it.
    void Row(std::string_view heading, const Totals& totals)
    {
        out_.append(heading);
        out_ += '\n';
        std::size_t inLine = 0;
        for (std::size_t i = 0; i < kColumns; ++i) {
            const Column column = ColumnAt(i);
            // The columns up to VL_IPI are shown even at zero, the later ones only when they hold
            // something. This rests on the order of Column's values.
            if (column > Column::VL_IPI && totals[column] == 0)
                continue;
            // The break comes before the cell that needs it, not after a full line, so skipped
            // columns at the end leave no blank line.
            if (inLine == perLine_) {
                out_ += '\n';
                inLine = 0;
            }
            out_.append(inLine == 0 ? kIndent : kGap, ' ');
            const std::string_view title = ColumnTitle(column);
            const std::string value = FormatAmount(totals[column], format_);
            out_.append(title);
            // Pads between title and value so that values align on the right: with widths 13 and
            // 10, "vDesc" and "12.50" get 24 - 5 - 5 = 14 spaces. The measured maximums keep this
            // at 1 or more; a wider value would wrap the unsigned count.
            out_.append(titleWidth_ + 1 + valueWidth_ - title.size() - Width(value), ' ');
            out_.append(value);
            ++inLine;
        }
        out_ += '\n';
    }

    void Line(std::string_view text)
    {
        out_.append(text);
        out_ += '\n';
    }

    // Moves the text out, so it is the last call on a table.
    std::string Take() { return std::move(out_); }

private:
    static constexpr std::size_t kIndent = 6;
    static constexpr std::size_t kGap = 2;

    // A separator may be more than one byte (U+00A0): widths count characters.
    static std::size_t Width(std::string_view text) { return utf8::CountCodePoints(text); }

    const NumberFormat& format_;
    std::size_t titleWidth_ = 0;
    // The least width, kept when no value is wider or there are no rows.
    std::size_t valueWidth_ = 4;
    std::size_t perLine_ = 1;
    std::string out_;
};

} // namespace

std::string SummaryText(const Summary& summary, const NumberFormat& format, std::size_t width)
{
    TextTable table(summary, format, width);
    // Rows come as groups, CFOP subtotals, direction subtotals and issuer subtotals, each sorted
    // by issuer: walked side by side, issuer by issuer.
    std::vector<const SummaryRow*> groups, cfops, directions, issuers;
    for (const SummaryRow& row : summary.rows) {
        switch (row.kind) {
        case Kind::Group:
            groups.push_back(&row);
            break;
        case Kind::Cfop:
            cfops.push_back(&row);
            break;
        case Kind::Direction:
            directions.push_back(&row);
            break;
        case Kind::Issuer:
            issuers.push_back(&row);
            break;
        }
    }
    // These positions are not reset between issuers: each list is walked once. A row out of step
    // with the issuers' order would stop its loop and be left out of the text, with those after
    // it.
    std::size_t g = 0, c = 0, d = 0;
    for (const SummaryRow* issuer : issuers) {
        const Issuer& who = issuer->issuer;
        table.Line("issuer " + IssuerName(who));
        // The CFOP subtotals lead: the groups of 5102 are written, then its total, then those of
        // the next CFOP. Groups must therefore be in CFOP order within an issuer.
        for (; c < cfops.size() && cfops[c]->issuer == who; ++c) {
            for (;
                 g < groups.size() && groups[g]->issuer == who && groups[g]->cfop == cfops[c]->cfop;
                 ++g) {
                const SummaryRow& row = *groups[g];
                table.Row("  CFOP " + std::to_string(row.cfop) + "  CST_ICMS " + row.cstIcms +
                              "  ALIQ_ICMS " + FormatRate(row.rate, format) + "  " +
                              Counts(row.totals),
                          row.totals);
            }
            // The notes here can be fewer than the groups' notes added up: a note with lines in
            // two groups of one CFOP counts once in its subtotal.
            table.Row("  total CFOP " + std::to_string(cfops[c]->cfop) + "  " +
                          Counts(cfops[c]->totals),
                      cfops[c]->totals);
        }
        for (; d < directions.size() && directions[d]->issuer == who; ++d)
            table.Row("  total " + std::string(DirectionName(directions[d]->direction)) + "  " +
                          Counts(directions[d]->totals),
                      directions[d]->totals);
        std::string heading = "total issuer " + IssuerName(who) + "  " + Counts(issuer->totals);
        // Widen sets both days together, so a first day means there is a last one too.
        if (issuer->firstDay)
            heading += "  issued " + Day(issuer->firstDay) + " to " + Day(issuer->lastDay);
        table.Row(heading, issuer->totals);
    }
    std::string period = "notes counted " + std::to_string(summary.notes);
    if (summary.firstDay)
        period += ", issued " + Day(summary.firstDay) + " to " + Day(summary.lastDay);
    // These notes are part of the number counted above; the ones left out and those of other
    // issuers, below, are not.
    if (summary.notAddingUp > 0)
        period += "; " + std::to_string(summary.notAddingUp) +
                  " of them with a vNF that is not the sum of their items";
    if (summary.leftOut > 0)
        period += "; left out for their amounts " + std::to_string(summary.leftOut);
    if (summary.otherIssuer > 0)
        period += "; issued by others " + std::to_string(summary.otherIssuer);
    table.Line(period);
    return table.Take();
}

} // namespace cfop::nfe
