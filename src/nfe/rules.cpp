// The rules, embedded from data/nfe-cfop-rules.tsv, and one predicate per rule. The compiler
// matches the two: a row of the file without a predicate, or a predicate without a row, fails
// the build.
#include "nfe/rules.h"

#include "nfe/table.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

namespace cfop::nfe {
namespace {

constexpr Rule kRules[] = {
#include "nfe_cfop_rules.inc"
};

// What an item's rules look at: the note, the item, its CFOP (four digits) and the CFOP's line
// of the NF-e table (nullptr when the table has no such code).
struct Facts
{
    const Note& note;
    const Item& item;
    int cfop;
    const TableEntry* entry;

    int Digit() const { return cfop / 1000; }
    bool DigitIn(std::initializer_list<int> digits) const
    {
        return std::find(digits.begin(), digits.end(), Digit()) != digits.end();
    }
    bool CfopIn(std::initializer_list<int> codes) const
    {
        return std::find(codes.begin(), codes.end(), cfop) != codes.end();
    }
};

bool Is(const std::optional<int>& field, int value)
{
    return field && *field == value;
}

bool Is(const std::optional<std::string>& field, std::string_view value)
{
    return field && *field == value;
}

bool IsOneOf(const std::optional<std::string>& field,
             std::initializer_list<std::string_view> values)
{
    return field && std::find(values.begin(), values.end(), *field) != values.end();
}

// A return: finNFe 4, or a note of credit (finNFe 5) for a return (tpNFCredito 03 or 06).
bool IsReturnForCredit(const Note& note)
{
    return Is(note.finNFe, 4) || (Is(note.finNFe, 5) && IsOneOf(note.tpNFCredito, {"03", "06"}));
}

using ItemTest = bool (*)(const Facts&);
using NoteTest = bool (*)(const Note&);

// Exactly one of the two is set: a rule is about an item or about the whole note.
struct Predicate
{
    std::string_view id;
    ItemTest item;
    NoteTest note;
};

constexpr Predicate kPredicates[] = {
    // 321: a return without the note it returns, unless every item is one of the codes that
    // return without one.
    {"B25-70", nullptr,
     [](const Note& n) {
         return Is(n.finNFe, 4) && !n.hasNfRef &&
                !std::all_of(n.items.begin(), n.items.end(), [](const Item& i) {
                    return i.cfop && (*i.cfop == 1201 || *i.cfop == 1202 || *i.cfop == 1410 ||
                                      *i.cfop == 1411 || *i.cfop == 5921 || *i.cfop == 6921);
                });
     }},
    // 770: not in the table, not allowed in an NF-e, or not in force on the day of issue.
    {"I08-04",
     [](const Facts& f) {
         return !f.entry || !f.entry->allowed ||
                (f.note.issueDay && !InForce(*f.entry, *f.note.issueDay));
     },
     nullptr},
    // 518: an entrada code on a saída note.
    {"I08-10",
     [](const Facts& f) {
         return Is(f.note.tpNF, 1) && f.DigitIn({1, 2, 3});
     },
     nullptr},
    // 519: a saída code on an entrada note.
    {"I08-20",
     [](const Facts& f) {
         return Is(f.note.tpNF, 0) && f.DigitIn({5, 6, 7});
     },
     nullptr},
    // 731: a foreign-trade code on a note not marked as such, but for fuel sold abroad.
    {"I08-30",
     [](const Facts& f) {
         return f.DigitIn({3, 7}) && f.note.idDest && *f.note.idDest != 3 &&
                !(f.Digit() == 7 && Is(f.item.combUfCons, "EX"));
     },
     nullptr},
    // 732: an interstate code on a note not marked as interstate.
    {"I08-40",
     [](const Facts& f) {
         return f.DigitIn({2, 6}) && f.note.idDest && *f.note.idDest != 2;
     },
     nullptr},
    // 733: an internal code on a note not marked as internal.
    {"I08-50",
     [](const Facts& f) {
         return f.DigitIn({1, 5}) && f.note.idDest && *f.note.idDest != 1;
     },
     nullptr},
    // 520: a foreign-trade code with a recipient in Brazil, but for fuel consumed abroad.
    {"I08-60",
     [](const Facts& f) {
         return f.DigitIn({3, 7}) && f.note.recipientUf && *f.note.recipientUf != "EX" &&
                !Is(f.item.combUfCons, "EX");
     },
     nullptr},
    // 523: an interstate code between two parties of one state, but for fuel consumed in another.
    {"I08-90",
     [](const Facts& f) {
         const Note& n = f.note;
         return f.DigitIn({2, 6}) && n.issuerUf && n.recipientUf && *n.issuerUf == *n.recipientUf &&
                n.issuerId && n.recipientId && *n.issuerId != *n.recipientId &&
                !(f.item.combUfCons && *f.item.combUfCons != *n.issuerUf);
     },
     nullptr},
    // 771: a foreign recipient's id on an interstate note, but for fuel code 6667.
    {"I08-94", nullptr,
     [](const Note& n) {
         return Is(n.idDest, 2) && n.recipientHasIdEstrangeiro &&
                std::none_of(n.items.begin(), n.items.end(),
                             [](const Item& i) { return i.cfop == 6667; });
     }},
    // 525: an import without its import declaration.
    {"I08-110",
     [](const Facts& f) {
         return f.Digit() == 3 && !f.item.hasDi && !f.CfopIn({3201, 3202, 3503, 3553});
     },
     nullptr},
    // 597: an import without IPI.
    {"I08-120",
     [](const Facts& f) {
         return f.Digit() == 3 && !f.item.hasIpi && !f.CfopIn({3201, 3202, 3211, 3503, 3553});
     },
     nullptr},
    // 599: an import without II.
    {"I08-130",
     [](const Facts& f) {
         return f.Digit() == 3 && !f.item.hasIi && !f.CfopIn({3201, 3202, 3211, 3503, 3553});
     },
     nullptr},
    // 327: a return with a code that is not a devolução, but for the codes a return may use.
    {"I08-140",
     [](const Facts& f) {
         return IsReturnForCredit(f.note) && f.entry && !f.entry->devolution &&
                !(Is(f.note.finNFe, 4) && f.CfopIn({1949, 2949})) &&
                !(f.CfopIn({5949, 6949}) && Is(f.item.ncm, "27112100"));
     },
     nullptr},
    // 328: a devolução code on a note that is no return. With finNFe 5 the kind of credit
    // decides; without tpNFCredito the rule cannot tell.
    {"I08-144",
     [](const Facts& f) {
         const Note& n = f.note;
         if (!f.entry || !f.entry->devolution || !n.finNFe || (*n.finNFe == 5 && !n.tpNFCredito))
             return false;
         return !(*n.finNFe == 2 || *n.finNFe == 4 ||
                  (*n.finNFe == 5 && IsOneOf(n.tpNFCredito, {"03", "04", "06"})));
     },
     nullptr},
    // 701: an entry for a cupom fiscal without the note it refers to.
    {"I08-184",
     [](const Facts& f) {
         return f.CfopIn({5929, 6929}) && !f.note.hasNfRef;
     },
     nullptr},
    // 701: an indirect export without the note it refers to.
    {"I08-190",
     [](const Facts& f) {
         return f.CfopIn({3503, 7501}) && !f.note.hasNfRef;
     },
     nullptr},
    // 340: an indirect export without its export group, but on a complementary note.
    {"I52-10",
     [](const Facts& f) {
         return f.CfopIn({3503, 7501}) && !f.item.hasExportInd && f.note.finNFe &&
                *f.note.finNFe != 2;
     },
     nullptr},
    // 660: a fuel code without the fuel group, on notes from 2016.
    {"LA01-20",
     [](const Facts& f) {
         return f.entry && f.entry->fuel != 0 && !f.item.hasComb && f.note.issueDay &&
                *f.note.issueDay >= Day(2016, 1, 1);
     },
     nullptr},
    // 379: a pump reading (encerrante) on an item that is no sale of fuel to a final consumer.
    {"LA11-20",
     [](const Facts& f) {
         return f.item.hasEncerrante && !f.CfopIn({5656, 5667});
     },
     nullptr},
    // 527: an export with ICMS other than "not taxed", but on a return.
    {"N12-10",
     [](const Facts& f) {
         const Item& i = f.item;
         return f.Digit() == 7 && f.note.finNFe && *f.note.finNFe != 4 &&
                ((i.icmsCst && *i.icmsCst != "41") || (i.icmsCsosn && *i.icmsCsosn != "300"));
     },
     nullptr},
    // 626: an ICMS exemption for the Zona Franca de Manaus on a code that has none.
    {"N28-20",
     [](const Facts& f) {
         return Is(f.item.motDesIcms, "7") &&
                !f.CfopIn({1203, 1204, 1208, 1209, 2203, 2204, 2208, 2209, 5109, 5110, 5120, 5151,
                           5152, 5651, 5652, 5654, 5655, 5658, 5659, 5910, 6905, 6109, 6110, 6120,
                           6122, 6123, 6151, 6152, 6651, 6652, 6654, 6655, 6658, 6659, 6910, 6923});
     },
     nullptr},
};

// Rows and predicates in the same order, one for one, each predicate of one kind.
constexpr bool PredicatesMatchRules()
{
    if (std::size(kPredicates) != std::size(kRules))
        return false;
    for (std::size_t i = 0; i < std::size(kRules); ++i) {
        if (kPredicates[i].id != kRules[i].id ||
            (kPredicates[i].item == nullptr) == (kPredicates[i].note == nullptr))
            return false;
    }
    return true;
}
static_assert(std::size(kRules) == 22);
static_assert(PredicatesMatchRules(),
              "every rule of data/nfe-cfop-rules.tsv has one predicate here, in the same order");

} // namespace

std::span<const Rule> Rules()
{
    return kRules;
}

const Rule* FindRule(std::string_view id)
{
    const auto it = std::find_if(std::begin(kRules), std::end(kRules),
                                 [id](const Rule& r) { return r.id == id; });
    return it != std::end(kRules) ? &*it : nullptr;
}

std::string_view ApplicationName(Application application)
{
    return application == Application::mandatory ? "mandatory" : "optional";
}

std::string_view ApplicationDescription(Application application)
{
    return application == Application::mandatory ? "mandatory: every state applies it"
                                                 : "optional: each state decides";
}

bool IsChecked(const Note& note)
{
    return !Is(note.model, 65);
}

namespace {

// The rules about the whole note, then those about an item, each in the manual's order. The loop
// over the rules is unrolled at compile time: each call goes to a known predicate, which the
// compiler inlines, instead of through a pointer for every rule of every item.
template <std::size_t... R>
void CheckNote(const Note& note, std::vector<Rejection>& rejections, std::index_sequence<R...>)
{
    const auto check = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
        if constexpr (kPredicates[I].note != nullptr) {
            if (kPredicates[I].note(note))
                rejections.push_back({&kRules[I], std::nullopt, std::nullopt});
        }
    };
    (check(std::integral_constant<std::size_t, R>()), ...);
}

template <std::size_t... R>
void CheckItem(const Facts& facts, std::vector<Rejection>& rejections, std::index_sequence<R...>)
{
    const auto check = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
        if constexpr (kPredicates[I].item != nullptr) {
            if (kPredicates[I].item(facts))
                rejections.push_back({&kRules[I], facts.item.number, facts.cfop});
        }
    };
    (check(std::integral_constant<std::size_t, R>()), ...);
}

} // namespace

std::vector<Rejection> Check(const Note& note)
{
    constexpr auto kEveryRule = std::make_index_sequence<std::size(kRules)>();
    std::vector<Rejection> rejections;
    CheckNote(note, rejections, kEveryRule);
    static const Rule* const kUnknownCode = FindRule("I08-04");
    for (const Item& item : note.items) {
        if (!item.cfop) {
            // A CFOP that is not four digits is in no table.
            if (item.hasCfop)
                rejections.push_back({kUnknownCode, item.number, std::nullopt});
            continue;
        }
        CheckItem(Facts{note, item, *item.cfop, FindTableEntry(*item.cfop)}, rejections,
                  kEveryRule);
    }
    return rejections;
}

std::string FullMessage(const Rejection& rejection)
{
    std::string message(rejection.rule->message);
    if (rejection.rule->namesItem && rejection.item)
        message += " [nItem:" + std::to_string(*rejection.item) + "]";
    return message;
}

} // namespace cfop::nfe
