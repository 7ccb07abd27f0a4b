// Reading the amounts of a note from the nodes the reader's own walk over each item's prod,
// imposto and impostoDevol hands over, and from total/ICMSTot, each value parsed exactly. The
// first of each name counts, as everywhere the reader reads a field; the first value that is
// not an amount becomes the note's problem.
#include "nfe/amounts_reader.h"

#include "lumetra/cfop/utf8.h"
#include "lumetra/nfe/amount.h"
#include "nfe/xml_value.h"

#include <bitset>
#include <string>
#include <string_view>
#include <utility>

namespace cfop::nfe::detail {
namespace {

// Whether a node's name is `expected`: unrolled comparisons that stop at the first difference
// (so a shorter name is never read past its end), cheaper than strcmp on every node of every
// item. N counts the terminating NUL.
template <std::size_t N, std::size_t... I>
bool Is(const char* name, const char (&expected)[N], std::index_sequence<I...>)
{
    // The NUL is compared too, so a longer name that starts alike does not match: "vBCST" against
    // "vBC" fails at the fourth place, 'S' against NUL.
    return ((name[I] == expected[I]) && ...);
}

template <std::size_t N> bool Is(const char* name, const char (&expected)[N])
{
    // "vProd" makes N 6 and the indices 0 to 5, the last being the NUL.
    return Is(name, expected, std::make_index_sequence<N>());
}

// A value inside a message: short and on one line.
std::string Shown(std::string_view text)
{
    // The cut counts bytes and can split a UTF-8 character, so the text is sanitized after it, not
    // before. Control characters such as a line break become '?'.
    std::string out;
    for (const char c : text.substr(0, 30))
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    out = utf8::Sanitized(out);
    // The uncut length decides: 30 bytes are shown whole, 31 as the first 30 and "...".
    return text.size() > 30 ? out + "..." : out;
}

} // namespace

void ItemAmountsReader::Fail(const char* field, std::string_view text, std::string_view form)
{
    // problem_ refers to the caller's string, so a problem recorded before this one stays. The
    // form picks the wording and is also printed: "1,50" in item 3's vProd gives: item 3, vProd:
    // "1,50" is not an amount, then the form in parentheses.
    if (problem_.empty())
        problem_ = "item " + std::to_string(number_) + ", " + field + ": \"" + Shown(text) +
                   "\" is not " + (form == kRateForm ? "a rate" : "an amount") + " (" +
                   std::string(form) + ")";
}

void ItemAmountsReader::Amount(ItemField field, const pugi::xml_node& node, const char* name)
{
    // One index serves both seen_ and item_.values, so each ItemField used here must lie below
    // kItemFields.
    const auto index = static_cast<std::size_t>(field);
    if (seen_[index])
        return;
    // Marked before parsing: when the first value is bad, a later element of the same name does
    // not replace it, and item_.values keeps what it held.
    seen_[index] = true;
    const detail::XmlValue value(node);
    const std::string_view text = value.View();
    // Amounts are kept in cents: "12.34" is stored as 1234 and "12" as 1200, while "12.3" is
    // refused.
    if (const std::optional<std::int64_t> cents = ParseAmount(text))
        item_.values[index] = *cents;
    else
        Fail(name, text, kAmountForm);
}

void ItemAmountsReader::ReadProductField(const pugi::xml_node& f, const char* name)
{
    if (name[0] == 'v') {
        if (Is(name, "vProd"))
            Amount(ItemField::vProd, f, name);
        else if (Is(name, "vFrete"))
            Amount(ItemField::vFrete, f, name);
        else if (Is(name, "vSeg"))
            Amount(ItemField::vSeg, f, name);
        else if (Is(name, "vDesc"))
            Amount(ItemField::vDesc, f, name);
        else if (Is(name, "vOutro"))
            Amount(ItemField::vOutro, f, name);
        else if (Is(name, "veicProd"))
            item_.directSale = detail::XmlValue(f.child("tpOp")).View() == "2";
    } else if (Is(name, "indTot")) {
        // Only an exact "0" takes the item out of the total; other text leaves it in.
        item_.inTotal = detail::XmlValue(f).View() != "0";
    }
}

bool ItemAmountsReader::IcmsGroup()
{
    // std::exchange returns the old flag, so the first call sees false and carries on. For a later
    // group the caller gets false and must not pass its fields to IcmsField.
    if (std::exchange(icms_, true))
        return false;
    item_.hasIcms = true;
    return true;
}

void ItemAmountsReader::ReadIcmsField(const pugi::xml_node& f, const char* name)
{
    if (name[0] == 'v') {
        if (Is(name, "vBC"))
            Amount(ItemField::vBC, f, name);
        else if (Is(name, "vICMS"))
            Amount(ItemField::vICMS, f, name);
        else if (Is(name, "vFCP"))
            Amount(ItemField::vFCP, f, name);
        else if (Is(name, "vBCST"))
            Amount(ItemField::vBCST, f, name);
        else if (Is(name, "vICMSST"))
            Amount(ItemField::vICMSST, f, name);
        else if (Is(name, "vFCPST"))
            Amount(ItemField::vFCPST, f, name);
        else if (Is(name, "vICMSDeson"))
            Amount(ItemField::vICMSDeson, f, name);
        else if (Is(name, "vICMSMonoReten"))
            Amount(ItemField::vICMSMonoReten, f, name);
    } else if (Is(name, "orig")) {
        // The flag is set even if the value is then rejected, so a second orig is not consulted.
        // Text such as "9" or "10" leaves item_.origin unchanged and reports no problem.
        if (!std::exchange(origin_, true)) {
            const detail::XmlValue value(f);
            const std::string_view text = value.View();
            if (text.size() == 1 && text[0] >= '0' && text[0] <= '8')
                item_.origin = text[0] - '0';
        }
    } else if (Is(name, "pICMS")) {
        if (!std::exchange(rate_, true)) {
            const detail::XmlValue value(f);
            const std::string_view text = value.View();
            // ParseRate gives ten-thousandths: "18.00" is read as 1800 and scaled to 180000.
            // "18.5" has too few decimals, so the rate stays empty and Fail reports it.
            item_.rate = ParseRate(text);
            if (!item_.rate)
                Fail(name, text, kRateForm);
        }
    } else if (Is(name, "indDeduzDeson")) {
        if (!std::exchange(deduct_, true))
            item_.deductsDeson = detail::XmlValue(f).View() == "1";
    }
}

void ItemAmountsReader::IcmsCode(const char* name, std::string_view text)
{
    // The third letter tells CST from CSOSN. Both share code_, so whichever comes first is kept
    // and the other ignored.
    if (!std::exchange(code_, true))
        (name[2] == 'T' ? item_.cst : item_.csosn).assign(text);
}

// PISST or COFINSST: its value counts only where the note says it is part of the total.
void ItemAmountsReader::ContributionSt(const pugi::xml_node& group, ItemField field,
                                       const char* value, const char* included)
{
    // Returning here leaves the field unseen and its value unparsed, so a malformed amount outside
    // the total raises no problem.
    if (detail::XmlValue(group.child(included)).View() != "1")
        return;
    if (const pugi::xml_node v = group.child(value))
        Amount(field, v, value);
}

void ItemAmountsReader::Tax(const pugi::xml_node& tax, const char* name)
{
    // In pugixml, child() on an empty node gives another empty node, so the chained lookups below
    // need no checks between steps. A missing element leaves its amount untouched and is no
    // problem.
    if (Is(name, "IPI")) {
        if (const pugi::xml_node v = tax.child("IPITrib").child("vIPI"))
            Amount(ItemField::vIPI, v, "vIPI");
    } else if (Is(name, "II")) {
        if (const pugi::xml_node v = tax.child("vII"))
            Amount(ItemField::vII, v, "vII");
    } else if (Is(name, "IBSCBS")) {
        const pugi::xml_node g = tax.child("gIBSCBS");
        if (const pugi::xml_node v = g.child("vIBS"))
            Amount(ItemField::vIBS, v, "vIBS");
        if (const pugi::xml_node v = g.child("gCBS").child("vCBS"))
            Amount(ItemField::vCBS, v, "vCBS");
    } else if (Is(name, "IS")) {
        if (const pugi::xml_node v = tax.child("vIS"))
            Amount(ItemField::vIS, v, "vIS");
    } else if (Is(name, "PISST")) {
        // The value's element is vPIS, not vPISST, and that is the name a problem message shows.
        ContributionSt(tax, ItemField::vPISST, "vPIS", "indSomaPISST");
    } else if (Is(name, "COFINSST")) {
        ContributionSt(tax, ItemField::vCOFINSST, "vCOFINS", "indSomaCOFINSST");
    }
}

void ItemAmountsReader::Returned(const pugi::xml_node& impostoDevol)
{
    // The flag counts the group, not the amount: if the first impostoDevol has no vIPIDevol, a
    // second one is still ignored.
    if (std::exchange(returned_, true))
        return;
    if (const pugi::xml_node v = impostoDevol.child("IPI").child("vIPIDevol"))
        Amount(ItemField::vIPIDevol, v, "vIPIDevol");
}

void ReadTotal(const pugi::xml_node& total, NoteAmounts& amounts)
{
    if (const pugi::xml_node v = total.child("ICMSTot").child("vNF")) {
        const detail::XmlValue value(v);
        const std::string_view text = value.View();
        // A bad vNF leaves the optional empty, while a missing one leaves it as it was. The
        // message is written only if no earlier problem is recorded.
        amounts.vNF = ParseAmount(text);
        if (!amounts.vNF && amounts.problem.empty())
            amounts.problem =
                "vNF: \"" + Shown(text) + "\" is not an amount (" + std::string(kAmountForm) + ")";
    }
}

} // namespace cfop::nfe::detail
