// Reading the amounts of a note: one walk over each item's prod, imposto and impostoDevol and
// over total/ICMSTot, each value parsed exactly. The first of each name counts, as everywhere
// the reader reads a field; the first value that is not an amount becomes the note's problem.
#include "nfe/amounts_reader.h"

#include "nfe/xml_value.h"

#include "core/utf8.h"
#include "nfe/amount.h"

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
    return ((name[I] == expected[I]) && ...);
}

template <std::size_t N> bool Is(const char* name, const char (&expected)[N])
{
    return Is(name, expected, std::make_index_sequence<N>());
}

// A value inside a message: short and on one line.
std::string Shown(std::string_view text)
{
    std::string out;
    for (const char c : text.substr(0, 30))
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    out = utf8::Sanitized(out);
    return text.size() > 30 ? out + "..." : out;
}

struct ItemReader
{
    ItemAmounts& item;
    std::string& problem;
    int number;
    std::bitset<kItemFields> seen;

    void Fail(const char* field, std::string_view text, std::string_view form)
    {
        if (problem.empty())
            problem = "item " + std::to_string(number) + ", " + field + ": \"" + Shown(text) +
                      "\" is not " + (form == kRateForm ? "a rate" : "an amount") + " (" +
                      std::string(form) + ")";
    }

    void Amount(ItemField field, const pugi::xml_node& node, const char* name)
    {
        const auto index = static_cast<std::size_t>(field);
        if (seen[index])
            return;
        seen[index] = true;
        const detail::XmlValue value(node);
        const std::string_view text = value.View();
        if (const std::optional<std::int64_t> cents = ParseAmount(text))
            item.values[index] = *cents;
        else
            Fail(name, text, kAmountForm);
    }

    void Product(const pugi::xml_node& prod)
    {
        for (pugi::xml_node f = prod.first_child(); f; f = f.next_sibling()) {
            const char* name = f.name();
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
                    item.directSale = detail::XmlValue(f.child("tpOp")).View() == "2";
            } else if (Is(name, "indTot")) {
                item.inTotal = detail::XmlValue(f).View() != "0";
            }
        }
    }

    void Icms(const pugi::xml_node& group)
    {
        item.hasIcms = true;
        bool origin = false;
        bool code = false;
        bool rate = false;
        bool deduct = false;
        for (pugi::xml_node f = group.first_child(); f; f = f.next_sibling()) {
            const char* name = f.name();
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
                if (!std::exchange(origin, true)) {
                    const std::string_view text = detail::XmlValue(f).View();
                    if (text.size() == 1 && text[0] >= '0' && text[0] <= '8')
                        item.origin = text[0] - '0';
                }
            } else if (Is(name, "CST") || Is(name, "CSOSN")) {
                if (!std::exchange(code, true))
                    (name[2] == 'T' ? item.cst : item.csosn) = detail::XmlValue(f).View();
            } else if (Is(name, "pICMS")) {
                if (!std::exchange(rate, true)) {
                    const std::string_view text = detail::XmlValue(f).View();
                    item.rate = ParseRate(text);
                    if (!item.rate)
                        Fail(name, text, kRateForm);
                }
            } else if (Is(name, "indDeduzDeson")) {
                if (!std::exchange(deduct, true))
                    item.deductsDeson = detail::XmlValue(f).View() == "1";
            }
        }
    }

    // PISST or COFINSST: its value counts only where the note says it is part of the total.
    void ContributionSt(const pugi::xml_node& group, ItemField field, const char* value,
                        const char* included)
    {
        if (detail::XmlValue(group.child(included)).View() != "1")
            return;
        if (const pugi::xml_node v = group.child(value))
            Amount(field, v, value);
    }

    void Taxes(const pugi::xml_node& imposto)
    {
        bool icms = false;
        for (pugi::xml_node tax = imposto.first_child(); tax; tax = tax.next_sibling()) {
            const char* name = tax.name();
            if (Is(name, "ICMS")) {
                if (!std::exchange(icms, true)) {
                    pugi::xml_node group = tax.first_child();
                    while (group && group.type() != pugi::node_element)
                        group = group.next_sibling();
                    if (group)
                        Icms(group);
                }
            } else if (Is(name, "IPI")) {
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
                ContributionSt(tax, ItemField::vPISST, "vPIS", "indSomaPISST");
            } else if (Is(name, "COFINSST")) {
                ContributionSt(tax, ItemField::vCOFINSST, "vCOFINS", "indSomaCOFINSST");
            }
        }
    }

    void Det(const pugi::xml_node& det)
    {
        bool product = false;
        bool taxes = false;
        bool returned = false;
        for (pugi::xml_node part = det.first_child(); part; part = part.next_sibling()) {
            const char* name = part.name();
            if (Is(name, "prod")) {
                if (!std::exchange(product, true))
                    Product(part);
            } else if (Is(name, "imposto")) {
                if (!std::exchange(taxes, true))
                    Taxes(part);
            } else if (Is(name, "impostoDevol")) {
                if (!std::exchange(returned, true)) {
                    if (const pugi::xml_node v = part.child("IPI").child("vIPIDevol"))
                        Amount(ItemField::vIPIDevol, v, "vIPIDevol");
                }
            }
        }
    }
};

} // namespace

void ReadAmounts(const pugi::xml_node& infNFe, Note& note)
{
    NoteAmounts& amounts = note.amounts.emplace();
    amounts.items.reserve(note.items.size());
    bool total = false;
    for (pugi::xml_node part = infNFe.first_child(); part; part = part.next_sibling()) {
        const char* name = part.name();
        if (Is(name, "det")) {
            const std::size_t index = amounts.items.size();
            const int number =
                index < note.items.size() ? note.items[index].number : static_cast<int>(index + 1);
            ItemReader{amounts.items.emplace_back(), amounts.problem, number, {}}.Det(part);
        } else if (Is(name, "total") && !std::exchange(total, true)) {
            if (const pugi::xml_node v = part.child("ICMSTot").child("vNF")) {
                const detail::XmlValue value(v);
                const std::string_view text = value.View();
                amounts.vNF = ParseAmount(text);
                if (!amounts.vNF && amounts.problem.empty())
                    amounts.problem = "vNF: \"" + Shown(text) + "\" is not an amount (" +
                                      std::string(kAmountForm) + ")";
            }
        }
    }
}

} // namespace cfop::nfe::detail
