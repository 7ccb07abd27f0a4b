// The rules' versions, embedded from data/nfe-cfop-rules.tsv, and one predicate per version. The
// compiler matches the two: a row of the file without a predicate, or a predicate without a row,
// fails the build, and so do a rule's versions that overlap or leave a gap between them.
#include "lumetra/nfe/rules.h"

#include "lumetra/nfe/table.h"

#include <algorithm>
#include <array>
#include <climits>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

namespace cfop::nfe {
namespace {

constexpr Rule kRules[] = {
#include "nfe_cfop_rules.inc"
};

// What an item's rules look at: the note, the item, its CFOP (four digits), the CFOP's line of
// the NF-e table (nullptr when the table has no such code) and the day checked on.
struct Facts
{
    const Note& note;
    const Item& item;
    int cfop;
    const TableEntry* entry;
    Date day;

    int Digit() const { return cfop / 1000; }
    bool DigitIn(std::initializer_list<int> digits) const
    {
        return std::find(digits.begin(), digits.end(), Digit()) != digits.end();
    }
    // One comparison per code, unrolled: most lookups miss, and every item makes a dozen.
    template <std::size_t N> bool CfopIn(const std::array<int, N>& codes) const
    {
        return [&]<std::size_t... I>(std::index_sequence<I...>)
        {
            return ((cfop == codes[I]) || ...);
        }
        (std::make_index_sequence<N>());
    }
};

template <std::size_t N> constexpr bool AscendingWithoutRepeats(const std::array<int, N>& codes)
{
    return std::adjacent_find(codes.begin(), codes.end(), std::greater_equal<int>()) == codes.end();
}

template <std::size_t N>
constexpr bool AscendingWithoutRepeats(const std::array<std::string_view, N>& codes)
{
    return std::adjacent_find(codes.begin(), codes.end(), std::greater_equal<std::string_view>()) ==
           codes.end();
}

bool Is(const std::optional<int>& field, int value)
{
    return field && *field == value;
}

bool Is(const std::optional<std::string>& field, std::string_view value)
{
    return field && *field == value;
}

template <std::size_t N>
bool IsOneOf(const std::optional<std::string>& field, const std::array<std::string_view, N>& values)
{
    return field && std::binary_search(values.begin(), values.end(), std::string_view(*field));
}

// A return: finNFe 4, or a note of credit (finNFe 5) for a return (tpNFCredito 03 or 06).
constexpr std::array<std::string_view, 2> kCreditForReturn = {"03", "06"};
bool IsReturnForCredit(const Note& note)
{
    return Is(note.finNFe, 4) ||
           (Is(note.finNFe, 5) && IsOneOf(note.tpNFCredito, kCreditForReturn));
}

// An MEI (CRT 4) in an operation within Brazil: the MEI's rules do not look at exports.
bool IsMeiInBrazil(const Note& note)
{
    return Is(note.crt, 4) && note.idDest && *note.idDest != 3;
}

// The codes each rule names, ascending. The source given is where the list is published.

// B25-70: the returns that need no referenced note (NT 2013/005 v1.20).
constexpr std::array kReturnsWithoutReference = {1201, 1202, 1410, 1411, 5921, 6921};
// I08-110: the imports that need no DI (MOC 7.0 Anexo I; NT 2010/007).
constexpr std::array kImportsWithoutDi = {3201, 3202, 3503, 3553};
// I08-120 and I08-130: the imports that need neither IPI nor II (MOC 7.0 Anexo I; NT 2011/004).
constexpr std::array kImportsWithoutIpiOrIi = {3201, 3202, 3211, 3503, 3553};
// I08-140: the codes of other entries a return may use (NT 2026.009 v1.00) and the codes of
// other exits with liquefied gas, NCM 27112100 (same).
constexpr std::array kReturnOtherEntries = {1949, 2949};
constexpr std::array kReturnOtherExits = {5949, 6949};
// I08-141: the codes of an MEI's returns (NT 2024.001 v1.00, NT 2025.002 v1.36).
constexpr std::array kMeiReturnCodes = {1202, 1553, 2202, 2553, 5202, 6202};
// I08-150: the codes of an NFC-e (MOC 7.0 Anexo I, NT 2015.002), with 5910 from 2024-09-02
// (NT 2024.001 v1.10).
constexpr std::array kNfceCodes = {5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5933};
constexpr std::array kNfceCodes2024 = {5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5910, 5933};
// I08-160 and I08-170: the codes of services taxed by ISSQN: 5933 alone in an NFC-e (MOC 7.0
// Anexo I, NT 2015.002), the four from 2024-07-01 (NT 2019.001 v1.62).
constexpr std::array kServiceCodesNfce = {5933};
constexpr std::array kServiceCodes = {1933, 2933, 5933, 6933};
// I08-180 and I08-184: the entries for a cupom fiscal (MOC 7.0 Anexo I).
constexpr std::array kCupomFiscalCodes = {5929, 6929};
// I08-190 and I52-10: the indirect exports (MOC 7.0 Anexo I).
constexpr std::array kIndirectExports = {3503, 7501};
// I29a-10 and I51-10: the imports and exports under drawback (MOC 7.0 Anexo I).
constexpr std::array kDrawbackImports = {3127, 3211};
constexpr std::array kDrawbackExports = {7127, 7211};
// LA11-20: the sales of fuel to a final consumer (MOC 7.0 Anexo I).
constexpr std::array kFuelToConsumer = {5656, 5667};
// N12-40 and N12a-40: the CSTs and CSOSNs of goods not under tax substitution, and the sales an
// NFC-e may give them (MOC 7.0 Anexo I, NT 2015.002), with 5910 from 2024-09-02 (NT 2024.001
// v1.10).
constexpr std::array<std::string_view, 5> kCstWithoutSubstitution = {"00", "20", "40", "41", "90"};
constexpr std::array<std::string_view, 5> kCsosnWithoutSubstitution = {"102", "103", "300", "400",
                                                                       "900"};
constexpr std::array kNfceSales = {5101, 5102, 5103, 5104, 5115};
constexpr std::array kNfceSales2024 = {5101, 5102, 5103, 5104, 5115, 5910};
// N12-44 and N12a-44: the sales of goods under tax substitution (CST 60, CSOSN 500) an NFC-e may
// carry (same sources).
constexpr std::array kNfceSubstitutionSales = {5405, 5656, 5667};
constexpr std::array kNfceSubstitutionSales2024 = {5405, 5656, 5667, 5910};
// N12a-90 and N12a-91: what an MEI may issue (NT 2024.001 v1.20): with CSOSN 102, and with
// CSOSN 900; and in an NFC-e.
constexpr std::array kMeiSales = {5102, 6102};
constexpr std::array kMeiOtherOperations = {
    1202, 1501, 1503, 1504, 1505, 1506, 1553, 1904, 2202, 2501, 2503, 2504, 2505, 2506, 2553, 2904,
    5202, 5501, 5502, 5504, 5505, 5551, 5904, 5933, 6202, 6501, 6502, 6504, 6505, 6551, 6904, 6933};
constexpr std::array kMeiNfceSales = {5102};
// N28-20: the codes of an ICMS exemption for the Zona Franca de Manaus (MOC 7.0 Anexo I). The
// manual lists them out of order (6905 among the 5xxx); they are sorted here.
constexpr std::array kFreeZoneCodes = {1203, 1204, 1208, 1209, 2203, 2204, 2208, 2209, 5109,
                                       5110, 5120, 5151, 5152, 5651, 5652, 5654, 5655, 5658,
                                       5659, 5910, 6109, 6110, 6120, 6122, 6123, 6151, 6152,
                                       6651, 6652, 6654, 6655, 6658, 6659, 6905, 6910, 6923};

static_assert(kFreeZoneCodes.size() == 36, "the manual lists 36 codes");
static_assert(kMeiOtherOperations.size() == 32);
static_assert(
    AscendingWithoutRepeats(kReturnsWithoutReference) &&
        AscendingWithoutRepeats(kImportsWithoutDi) &&
        AscendingWithoutRepeats(kImportsWithoutIpiOrIi) &&
        AscendingWithoutRepeats(kReturnOtherEntries) &&
        AscendingWithoutRepeats(kReturnOtherExits) && AscendingWithoutRepeats(kMeiReturnCodes) &&
        AscendingWithoutRepeats(kNfceCodes) && AscendingWithoutRepeats(kNfceCodes2024) &&
        AscendingWithoutRepeats(kServiceCodesNfce) && AscendingWithoutRepeats(kServiceCodes) &&
        AscendingWithoutRepeats(kCupomFiscalCodes) && AscendingWithoutRepeats(kIndirectExports) &&
        AscendingWithoutRepeats(kDrawbackImports) && AscendingWithoutRepeats(kDrawbackExports) &&
        AscendingWithoutRepeats(kFuelToConsumer) &&
        AscendingWithoutRepeats(kCstWithoutSubstitution) &&
        AscendingWithoutRepeats(kCsosnWithoutSubstitution) && AscendingWithoutRepeats(kNfceSales) &&
        AscendingWithoutRepeats(kNfceSales2024) &&
        AscendingWithoutRepeats(kNfceSubstitutionSales) &&
        AscendingWithoutRepeats(kNfceSubstitutionSales2024) && AscendingWithoutRepeats(kMeiSales) &&
        AscendingWithoutRepeats(kMeiOtherOperations) && AscendingWithoutRepeats(kMeiNfceSales) &&
        AscendingWithoutRepeats(kFreeZoneCodes),
    "binary search needs each list ascending");

// Where the issuer's state may accept what a rule of the NFC-e rejects, by the rule's own
// observation (NT 2023.003): the state, the CFOP, the CST or CSOSN, and what the rejection says.
struct StateCase
{
    std::string_view uf;
    int cfop;
    std::string_view cst;   // or empty
    std::string_view csosn; // or empty
    std::string_view text;
};

// I08-150.
constexpr StateCase kNfceCodeStates[] = {
    {"RS", 5949, "", "900", "the issuer's state, RS, may accept CFOP 5949 with CSOSN 900"},
    {"RS", 5949, "90", "", "the issuer's state, RS, may accept CFOP 5949 with CST 90"},
    {"SP", 5949, "", "900", "the issuer's state, SP, may accept CFOP 5949 with CSOSN 900"},
    {"SP", 5949, "40", "", "the issuer's state, SP, may accept CFOP 5949 with CST 40"},
};
// N12-40.
constexpr StateCase kCstStates[] = {
    {"RS", 5949, "90", "", "the issuer's state, RS, may accept CST 90 with CFOP 5949"},
    {"CE", 5405, "90", "", "the issuer's state, CE, may accept CST 90 with CFOP 5405"},
    {"SP", 5949, "40", "", "the issuer's state, SP, may accept CST 40 with CFOP 5949"},
};
// N12a-40.
constexpr StateCase kCsosnStates[] = {
    {"RS", 5949, "", "900", "the issuer's state, RS, may accept CSOSN 900 with CFOP 5949"},
    {"CE", 5405, "", "900", "the issuer's state, CE, may accept CSOSN 900 with CFOP 5405"},
    {"SP", 5949, "", "900", "the issuer's state, SP, may accept CSOSN 900 with CFOP 5949"},
};

template <std::size_t N> std::string_view MayAccept(const StateCase (&cases)[N], const Facts& f)
{
    for (const StateCase& c : cases) {
        if (Is(f.note.issuerUf, c.uf) && f.cfop == c.cfop &&
            (c.cst.empty() ? Is(f.item.icmsCsosn, c.csosn) : Is(f.item.icmsCst, c.cst)))
            return c.text;
    }
    return {};
}

using ItemTest = bool (*)(const Facts&);
using NoteTest = bool (*)(const Note&, Date);
using StateTest = std::string_view (*)(const Facts&);

// One version's test: exactly one of item and note is set, as the rule is about an item or about
// the whole note. The version is the row of the same id that starts on `from`.
struct Predicate
{
    std::string_view id;
    std::optional<Date> from = std::nullopt;
    ItemTest item = nullptr;
    NoteTest note = nullptr;
    StateTest mayAccept = nullptr; // where a state may accept what the version rejects
    // A version of an NFC-e rule for "55 65": on an NF-e only when printed as DANFE Simplificado
    // Tipo 2 (ide/tpImp 6), by NT 2026.002.
    bool simplifiedNfe = false;
    bool aboutTransport = false; // the rejection names transp/retTransp/CFOP
};

// The tests shared by versions that differ in their dates, models or application only.
bool NfceCodeInvalid(const Facts& f, bool with5910)
{
    return with5910 ? !f.CfopIn(kNfceCodes2024) : !f.CfopIn(kNfceCodes);
}
bool CstNotForSale(const Facts& f, bool with5910)
{
    return IsOneOf(f.item.icmsCst, kCstWithoutSubstitution) &&
           !(with5910 ? f.CfopIn(kNfceSales2024) : f.CfopIn(kNfceSales));
}
bool CstNotForSubstitution(const Facts& f, bool with5910)
{
    return Is(f.item.icmsCst, "60") &&
           !(with5910 ? f.CfopIn(kNfceSubstitutionSales2024) : f.CfopIn(kNfceSubstitutionSales));
}
bool CsosnNotForSale(const Facts& f, bool with5910)
{
    return IsOneOf(f.item.icmsCsosn, kCsosnWithoutSubstitution) &&
           !(with5910 ? f.CfopIn(kNfceSales2024) : f.CfopIn(kNfceSales));
}
bool CsosnNotForSubstitution(const Facts& f, bool with5910)
{
    return Is(f.item.icmsCsosn, "500") &&
           !(with5910 ? f.CfopIn(kNfceSubstitutionSales2024) : f.CfopIn(kNfceSubstitutionSales));
}
bool MeiNfceCodeInvalid(const Facts& f)
{
    return IsMeiInBrazil(f.note) && !f.CfopIn(kMeiNfceSales);
}
bool CupomFiscalReferencesNfce(const Facts& f)
{
    // The model is the access key's 21st and 22nd digits.
    return f.CfopIn(kCupomFiscalCodes) &&
           std::any_of(f.note.referencedKeys.begin(), f.note.referencedKeys.end(),
                       [](const std::string& key) { return key.compare(20, 2, "65") == 0; });
}

constexpr Date kNfceWith5910 = Day(2024, 9, 2);
constexpr Date kSimplified = Day(2026, 8, 3);

constexpr Predicate kPredicates[] = {
    // 321: a return without the note it returns, unless every item is one of the codes that
    // return without one.
    {.id = "B25-70",
     .note =
         [](const Note& n, Date) {
             return Is(n.finNFe, 4) && !n.hasNfRef &&
                    !std::all_of(n.items.begin(), n.items.end(), [](const Item& i) {
                        return i.cfop &&
                               std::binary_search(kReturnsWithoutReference.begin(),
                                                  kReturnsWithoutReference.end(), *i.cfop);
                    });
         }},
    // 770: not in the table, not allowed in a note, or not in force on the day checked.
    {.id = "I08-04",
     .item =
         [](const Facts& f) { return !f.entry || !f.entry->allowed || !InForce(*f.entry, f.day); }},
    // 518: an entrada code on a saída note.
    {.id = "I08-10",
     .item =
         [](const Facts& f) {
             return Is(f.note.tpNF, 1) && f.DigitIn({1, 2, 3});
         }},
    // 519: a saída code on an entrada note.
    {.id = "I08-20",
     .item =
         [](const Facts& f) {
             return Is(f.note.tpNF, 0) && f.DigitIn({5, 6, 7});
         }},
    // 731: a foreign-trade code on a note not marked as such, but for fuel sold abroad.
    {.id = "I08-30",
     .item =
         [](const Facts& f) {
             return f.DigitIn({3, 7}) && f.note.idDest && *f.note.idDest != 3 &&
                    !(f.Digit() == 7 && Is(f.item.combUfCons, "EX"));
         }},
    // 732: an interstate code on a note not marked as interstate.
    {.id = "I08-40",
     .item =
         [](const Facts& f) {
             return f.DigitIn({2, 6}) && f.note.idDest && *f.note.idDest != 2;
         }},
    // 733: an internal code on a note not marked as internal.
    {.id = "I08-50",
     .item =
         [](const Facts& f) {
             return f.DigitIn({1, 5}) && f.note.idDest && *f.note.idDest != 1;
         }},
    // 520: a foreign-trade code with a recipient in Brazil, but for fuel consumed abroad.
    {.id = "I08-60",
     .item =
         [](const Facts& f) {
             return f.DigitIn({3, 7}) && f.note.recipientUf && *f.note.recipientUf != "EX" &&
                    !Is(f.item.combUfCons, "EX");
         }},
    // 523: an interstate code between two parties of one state, but for fuel consumed in another.
    // A recipient known by its idEstrangeiro alone is another party than the issuer.
    {.id = "I08-90",
     .item =
         [](const Facts& f) {
             const Note& n = f.note;
             const bool otherParty =
                 n.recipientId ? *n.issuerId != *n.recipientId : n.recipientHasIdEstrangeiro;
             return f.DigitIn({2, 6}) && n.issuerUf && n.recipientUf &&
                    *n.issuerUf == *n.recipientUf && n.issuerId && otherParty &&
                    !(f.item.combUfCons && *f.item.combUfCons != *n.issuerUf);
         }},
    // 771: a foreign recipient's id on an interstate note, but for fuel code 6667.
    {.id = "I08-94",
     .note =
         [](const Note& n, Date) {
             return Is(n.idDest, 2) && n.recipientHasIdEstrangeiro &&
                    std::none_of(n.items.begin(), n.items.end(),
                                 [](const Item& i) { return i.cfop == 6667; });
         }},
    // 525: an import without its import declaration.
    {.id = "I08-110",
     .item =
         [](const Facts& f) {
             return f.Digit() == 3 && !f.item.hasDi && !f.CfopIn(kImportsWithoutDi);
         }},
    // 597: an import without IPI.
    {.id = "I08-120",
     .item =
         [](const Facts& f) {
             return f.Digit() == 3 && !f.item.hasIpi && !f.CfopIn(kImportsWithoutIpiOrIi);
         }},
    // 599: an import without II.
    {.id = "I08-130",
     .item =
         [](const Facts& f) {
             return f.Digit() == 3 && !f.item.hasIi && !f.CfopIn(kImportsWithoutIpiOrIi);
         }},
    // 327: a return with a code that is no devolução, but for the codes a return may use: 1949
    // and 2949 with finNFe 4 only, until the rule widened.
    {.id = "I08-140",
     .item =
         [](const Facts& f) {
             return IsReturnForCredit(f.note) && f.entry && !f.entry->devolution &&
                    !(Is(f.note.finNFe, 4) && f.CfopIn(kReturnOtherEntries)) &&
                    !(f.CfopIn(kReturnOtherExits) && Is(f.item.ncm, "27112100"));
         }},
    {.id = "I08-140",
     .from = Day(2026, 9, 17),
     .item =
         [](const Facts& f) {
             return IsReturnForCredit(f.note) && f.entry && !f.entry->devolution &&
                    !f.CfopIn(kReturnOtherEntries) &&
                    !(f.CfopIn(kReturnOtherExits) && Is(f.item.ncm, "27112100"));
         }},
    // 1179: an MEI's return with a code an MEI may not return with.
    {.id = "I08-141",
     .from = Day(2026, 8, 3),
     .item =
         [](const Facts& f) {
             return IsMeiInBrazil(f.note) && IsReturnForCredit(f.note) &&
                    !f.CfopIn(kMeiReturnCodes);
         }},
    // 328: a devolução code on a note that is no return. With finNFe 5 the kind of credit
    // decides; without tpNFCredito the rule cannot tell.
    {.id = "I08-144",
     .item =
         [](const Facts& f) {
             const Note& n = f.note;
             if (!f.entry || !f.entry->devolution || !n.finNFe ||
                 (*n.finNFe == 5 && !n.tpNFCredito))
                 return false;
             constexpr std::array<std::string_view, 3> kCreditsForReturn = {"03", "04", "06"};
             return !(*n.finNFe == 2 || *n.finNFe == 4 ||
                      (*n.finNFe == 5 && IsOneOf(n.tpNFCredito, kCreditsForReturn)));
         }},
    // 725: a code an NFC-e may not carry.
    {.id = "I08-150",
     .item = [](const Facts& f) { return NfceCodeInvalid(f, false); },
     .mayAccept = [](const Facts& f) { return MayAccept(kNfceCodeStates, f); }},
    {.id = "I08-150",
     .from = kNfceWith5910,
     .item = [](const Facts& f) { return NfceCodeInvalid(f, true); },
     .mayAccept = [](const Facts& f) { return MayAccept(kNfceCodeStates, f); }},
    {.id = "I08-150",
     .from = kSimplified,
     .item = [](const Facts& f) { return NfceCodeInvalid(f, true); },
     .mayAccept = [](const Facts& f) { return MayAccept(kNfceCodeStates, f); },
     .simplifiedNfe = true},
    // 374: a service code without the ISSQN group.
    {.id = "I08-160",
     .item = [](const Facts& f) { return f.CfopIn(kServiceCodesNfce) && !f.item.hasIssqn; }},
    {.id = "I08-160",
     .from = Day(2024, 7, 1),
     .item = [](const Facts& f) { return f.CfopIn(kServiceCodes) && !f.item.hasIssqn; }},
    // 374: the ISSQN group on a code that is no service.
    {.id = "I08-170",
     .item = [](const Facts& f) { return f.item.hasIssqn && !f.CfopIn(kServiceCodesNfce); }},
    {.id = "I08-170",
     .from = Day(2024, 7, 1),
     .item = [](const Facts& f) { return f.item.hasIssqn && !f.CfopIn(kServiceCodes); }},
    // 375: an entry for a cupom fiscal that references an NFC-e; optional, then mandatory.
    {.id = "I08-180", .item = CupomFiscalReferencesNfce},
    {.id = "I08-180", .from = Day(2026, 12, 14), .item = CupomFiscalReferencesNfce},
    // 701: an entry for a cupom fiscal without the note it refers to, until struck out.
    {.id = "I08-184",
     .item = [](const Facts& f) { return f.CfopIn(kCupomFiscalCodes) && !f.note.hasNfRef; }},
    // 701: an indirect export without the note it refers to.
    {.id = "I08-190",
     .item = [](const Facts& f) { return f.CfopIn(kIndirectExports) && !f.note.hasNfRef; }},
    // 159: an issuer liable only to IBS/CBS (no IE) with a code not open to it, but on a return.
    {.id = "I08-191",
     .from = Day(2026, 11, 16),
     .item =
         [](const Facts& f) {
             return f.note.issuerWithoutIe && f.entry && !f.entry->ibsCbsOnly &&
                    !Is(f.note.finNFe, 4) && !Is(f.note.tpNFCredito, "03");
         }},
    // 334: an import under drawback without its act's number.
    {.id = "I29a-10",
     .item = [](const Facts& f) { return f.CfopIn(kDrawbackImports) && !f.item.hasDiDrawback; }},
    // 338: an export under drawback without its act's number.
    {.id = "I51-10",
     .item =
         [](const Facts& f) { return f.CfopIn(kDrawbackExports) && !f.item.hasExportDrawback; }},
    // 340: an indirect export without its export group, but on a complementary note.
    {.id = "I52-10",
     .item =
         [](const Facts& f) {
             return f.CfopIn(kIndirectExports) && !f.item.hasExportInd && f.note.finNFe &&
                    *f.note.finNFe != 2;
         }},
    // 660: a fuel code without the fuel group, on notes from 2016.
    {.id = "LA01-20",
     .item =
         [](const Facts& f) {
             return f.entry && f.entry->fuel != 0 && !f.item.hasComb && f.day >= Day(2016, 1, 1);
         }},
    // 379: a pump reading (encerrante) on an item that is no sale of fuel to a final consumer.
    {.id = "LA11-20",
     .item = [](const Facts& f) { return f.item.hasEncerrante && !f.CfopIn(kFuelToConsumer); }},
    // 527: an export with ICMS other than "not taxed", but on a return.
    {.id = "N12-10",
     .item =
         [](const Facts& f) {
             const Item& i = f.item;
             return f.Digit() == 7 && f.note.finNFe && *f.note.finNFe != 4 &&
                    ((i.icmsCst && *i.icmsCst != "41") || (i.icmsCsosn && *i.icmsCsosn != "300"));
         }},
    // 382: a CST without tax substitution on a code that is no sale of an NFC-e.
    {.id = "N12-40",
     .item = [](const Facts& f) { return CstNotForSale(f, false); },
     .mayAccept = [](const Facts& f) { return MayAccept(kCstStates, f); }},
    {.id = "N12-40",
     .from = kNfceWith5910,
     .item = [](const Facts& f) { return CstNotForSale(f, true); },
     .mayAccept = [](const Facts& f) { return MayAccept(kCstStates, f); }},
    {.id = "N12-40",
     .from = kSimplified,
     .item = [](const Facts& f) { return CstNotForSale(f, true); },
     .mayAccept = [](const Facts& f) { return MayAccept(kCstStates, f); },
     .simplifiedNfe = true},
    // 382: CST 60 (tax substitution) on a code that is no such sale of an NFC-e.
    {.id = "N12-44", .item = [](const Facts& f) { return CstNotForSubstitution(f, false); }},
    {.id = "N12-44",
     .from = kNfceWith5910,
     .item = [](const Facts& f) { return CstNotForSubstitution(f, true); }},
    {.id = "N12-44",
     .from = kSimplified,
     .item = [](const Facts& f) { return CstNotForSubstitution(f, true); },
     .simplifiedNfe = true},
    // 386: a CSOSN without tax substitution on a code that is no sale of an NFC-e.
    {.id = "N12a-40",
     .item = [](const Facts& f) { return CsosnNotForSale(f, false); },
     .mayAccept = [](const Facts& f) { return MayAccept(kCsosnStates, f); }},
    {.id = "N12a-40",
     .from = kNfceWith5910,
     .item = [](const Facts& f) { return CsosnNotForSale(f, true); },
     .mayAccept = [](const Facts& f) { return MayAccept(kCsosnStates, f); }},
    {.id = "N12a-40",
     .from = kSimplified,
     .item = [](const Facts& f) { return CsosnNotForSale(f, true); },
     .mayAccept = [](const Facts& f) { return MayAccept(kCsosnStates, f); },
     .simplifiedNfe = true},
    // 386: CSOSN 500 (tax substitution) on a code that is no such sale of an NFC-e.
    {.id = "N12a-44", .item = [](const Facts& f) { return CsosnNotForSubstitution(f, false); }},
    {.id = "N12a-44",
     .from = kNfceWith5910,
     .item = [](const Facts& f) { return CsosnNotForSubstitution(f, true); }},
    {.id = "N12a-44",
     .from = kSimplified,
     .item = [](const Facts& f) { return CsosnNotForSubstitution(f, true); },
     .simplifiedNfe = true},
    // 337: an MEI's NF-e with a code an MEI may not use with its CSOSN.
    {.id = "N12a-90",
     .from = Day(2025, 4, 1),
     .item =
         [](const Facts& f) {
             const Item& i = f.item;
             return IsMeiInBrazil(f.note) &&
                    ((Is(i.icmsCsosn, "102") && !f.CfopIn(kMeiSales)) ||
                     (Is(i.icmsCsosn, "900") && !f.CfopIn(kMeiOtherOperations)));
         }},
    // 337: an MEI's NFC-e with another code than 5102.
    {.id = "N12a-91", .from = Day(2025, 4, 1), .item = MeiNfceCodeInvalid},
    {.id = "N12a-91", .from = kSimplified, .item = MeiNfceCodeInvalid, .simplifiedNfe = true},
    // 626: an ICMS exemption for the Zona Franca de Manaus on a code that has none.
    {.id = "N28-20",
     .item =
         [](const Facts& f) { return Is(f.item.motDesIcms, "7") && !f.CfopIn(kFreeZoneCodes); }},
    // 722: the CFOP of the ICMS retained on transport is in no table of the day, or is no
    // transport code.
    {.id = "X16-10",
     .note =
         [](const Note& n, Date day) {
             if (!n.hasTransportCfop)
                 return false;
             const TableEntry* entry = n.transportCfop ? FindTableEntry(*n.transportCfop) : nullptr;
             return !entry || !InForce(*entry, day) || !entry->transport;
         },
     .aboutTransport = true},
};

constexpr std::size_t kVersions = std::size(kRules);
static_assert(kVersions == 52);

constexpr bool SameDay(const std::optional<Date>& a, const std::optional<Date>& b)
{
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

// The first row whose predicate is missing, of another version or of both kinds; kVersions when
// every row has its own. The build's message shows the row (from 0).
constexpr std::size_t FirstRowWithoutItsPredicate()
{
    if (std::size(kPredicates) != kVersions)
        return std::min(std::size(kPredicates), kVersions);
    for (std::size_t i = 0; i < kVersions; ++i) {
        const Predicate& p = kPredicates[i];
        if (p.id != kRules[i].id || !SameDay(p.from, kRules[i].validFrom) ||
            (p.item == nullptr) == (p.note == nullptr) ||
            (p.simplifiedNfe && kRules[i].models != Models::both) || (p.mayAccept && !p.item) ||
            (p.aboutTransport && !p.note))
            return i;
    }
    return kVersions;
}

// The first row that breaks its rule's run of versions: versions of a rule are together, each
// starts the day after the one before it ends, and none ends before it starts.
constexpr std::size_t FirstRowOutOfItsRule()
{
    for (std::size_t i = 0; i < kVersions; ++i) {
        const Rule& r = kRules[i];
        if (r.validFrom && r.validTo && *r.validTo < *r.validFrom)
            return i;
        if (i > 0 && kRules[i - 1].id == r.id) {
            const Rule& before = kRules[i - 1];
            if (!before.validTo || !r.validFrom ||
                std::chrono::sys_days(*before.validTo) + std::chrono::days(1) !=
                    std::chrono::sys_days(*r.validFrom))
                return i;
        } else {
            for (std::size_t j = 0; j < i; ++j) {
                if (kRules[j].id == r.id)
                    return i;
            }
        }
    }
    return kVersions;
}

static_assert(FirstRowWithoutItsPredicate() == kVersions,
              "every version of data/nfe-cfop-rules.tsv has one predicate here, in the same order, "
              "starting on the same day");
static_assert(FirstRowOutOfItsRule() == kVersions,
              "a rule's versions are together, without overlaps or gaps");

constexpr std::size_t CountRules()
{
    std::size_t rules = 0;
    for (std::size_t i = 0; i < kVersions; ++i)
        rules += i == 0 || kRules[i - 1].id != kRules[i].id;
    return rules;
}
static_assert(CountRules() == 37);

// The kinds of note a version applies to, as bits: an NF-e, an NFC-e, an NF-e printed as DANFE
// Simplificado Tipo 2 (an NF-e too). An NFC-e rule's "55 65" takes the NF-e only so printed.
constexpr unsigned kNfe = 1;
constexpr unsigned kNfce = 2;
constexpr unsigned kSimplifiedNfe = 4;

constexpr unsigned KindsOf(std::size_t i)
{
    switch (kRules[i].models) {
    case Models::nfe:
        return kNfe | kSimplifiedNfe;
    case Models::nfce:
        return kNfce;
    case Models::both:
        return kPredicates[i].simplifiedNfe ? kNfce | kSimplifiedNfe
                                            : kNfe | kNfce | kSimplifiedNfe;
    }
    return 0;
}

// The versions' days as day numbers, so that a note's versions are found with two integer
// comparisons each.
constexpr int DayNumber(Date day)
{
    return static_cast<int>(std::chrono::sys_days(day).time_since_epoch().count());
}

struct Span
{
    int from;
    int to;
    unsigned kinds;
};

constexpr auto kSpans = [] {
    std::array<Span, kVersions> spans{};
    for (std::size_t i = 0; i < kVersions; ++i) {
        spans[i] = {kRules[i].validFrom ? DayNumber(*kRules[i].validFrom) : INT_MIN,
                    kRules[i].validTo ? DayNumber(*kRules[i].validTo) : INT_MAX, KindsOf(i)};
    }
    return spans;
}();

// A note whose model cannot be read is of no kind, and gets no rule: the model decides every
// rule. Without ide/mod at all it is read as the NFe element it is, an NF-e.
unsigned KindOf(const Note& note)
{
    const bool modelUnread =
        std::any_of(note.unread.begin(), note.unread.end(),
                    [](const UnreadField& u) { return u.field == Field::mod; });
    if (modelUnread)
        return 0;
    if (Is(note.model, 65))
        return kNfce;
    return Is(note.tpImp, 6) ? kSimplifiedNfe : kNfe;
}

using Applicable = std::array<bool, kVersions>;

template <std::size_t I>
constexpr Rejection Rejected(std::optional<int> item, std::optional<int> cfop)
{
    return {&kRules[I], item, cfop, {}, kRules[I].application, {}};
}

// The rules about the whole note, then those about an item, each in the manual's order. The loop
// over the versions is unrolled at compile time: each call goes to a known predicate, which the
// compiler inlines, instead of through a pointer for every rule of every item.
template <std::size_t... R>
void CheckNote(const Note& note, Date day, const Applicable& applies,
               std::vector<Rejection>& rejections, std::index_sequence<R...>)
{
    const auto check = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
        if constexpr (kPredicates[I].note != nullptr) {
            if (applies[I] && kPredicates[I].note(note, day)) {
                Rejection& r = rejections.emplace_back(Rejected<I>(std::nullopt, std::nullopt));
                if constexpr (kPredicates[I].aboutTransport) {
                    r.cfop = note.transportCfop;
                    r.cfopWritten = note.transportCfopWritten;
                }
            }
        }
    };
    (check(std::integral_constant<std::size_t, R>()), ...);
}

constexpr std::size_t kUnknownCode = [] {
    for (std::size_t i = 0; i < kVersions; ++i) {
        if (kRules[i].id == "I08-04")
            return i;
    }
    return kVersions;
}();
static_assert(kUnknownCode < kVersions && kRules[kUnknownCode].models == Models::both &&
                  !kRules[kUnknownCode].validFrom && !kRules[kUnknownCode].validTo &&
                  (kUnknownCode + 1 == kVersions || kRules[kUnknownCode + 1].id != "I08-04"),
              "I08-04, for a CFOP that is not four digits, has one version, for every note");

// Instantiated per kind of note: the versions of other models are left out at compile time, and
// only the dated ones ask whether they are in force.
template <unsigned Kind, std::size_t... R>
void CheckItem(const Facts& facts, const Applicable& applies, std::vector<Rejection>& rejections,
               std::index_sequence<R...>)
{
    const auto check = [&]<std::size_t I>(std::integral_constant<std::size_t, I>) {
        if constexpr (kPredicates[I].item != nullptr && (kSpans[I].kinds & Kind) != 0) {
            constexpr bool dated = kSpans[I].from != INT_MIN || kSpans[I].to != INT_MAX;
            if ((!dated || applies[I]) && kPredicates[I].item(facts)) {
                Rejection& r = rejections.emplace_back(Rejected<I>(facts.item.number, facts.cfop));
                if constexpr (kPredicates[I].mayAccept != nullptr) {
                    r.stateMayAccept = kPredicates[I].mayAccept(facts);
                    if (!r.stateMayAccept.empty())
                        r.application = Application::optional;
                }
            }
        }
    };
    (check(std::integral_constant<std::size_t, R>()), ...);
}

template <unsigned Kind>
void CheckItems(const Note& note, Date day, const Applicable& applies,
                std::vector<Rejection>& rejections)
{
    for (const Item& item : note.items) {
        if (!item.cfop) {
            // A CFOP that is not four digits is in no table.
            if (item.hasCfop && applies[kUnknownCode]) {
                Rejection& r =
                    rejections.emplace_back(Rejected<kUnknownCode>(item.number, std::nullopt));
                r.cfopWritten = item.cfopWritten;
            }
            continue;
        }
        CheckItem<Kind>(Facts{note, item, *item.cfop, FindTableEntry(*item.cfop), day}, applies,
                        rejections, std::make_index_sequence<kVersions>());
    }
}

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

const Rule* FindRule(std::string_view id, Date day)
{
    const auto it = std::find_if(std::begin(kRules), std::end(kRules), [id, day](const Rule& r) {
        return r.id == id && InForce(r, day);
    });
    return it != std::end(kRules) ? &*it : nullptr;
}

bool InForce(const Rule& rule, Date day)
{
    return (!rule.validFrom || *rule.validFrom <= day) && (!rule.validTo || day <= *rule.validTo);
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

std::string_view ModelsName(Models models)
{
    switch (models) {
    case Models::nfe:
        return "55";
    case Models::nfce:
        return "65";
    case Models::both:
        return "55 65";
    }
    return "";
}

bool IsNfce(const Note& note)
{
    return Is(note.model, 65);
}

Verdict Check(const Note& note, const CheckDay& day)
{
    Verdict verdict{day.today, DayFrom::today, note.unread, {}};
    if (day.given) {
        verdict.day = *day.given;
        verdict.dayFrom = DayFrom::given;
    } else if (note.issueDay) {
        verdict.day = *note.issueDay;
        verdict.dayFrom = DayFrom::issue;
    }
    const unsigned kind = KindOf(note);
    const int dayNumber = DayNumber(verdict.day);
    Applicable applies;
    for (std::size_t i = 0; i < kVersions; ++i)
        applies[i] = kSpans[i].from <= dayNumber && dayNumber <= kSpans[i].to &&
                     (kSpans[i].kinds & kind) != 0;

    constexpr auto kEveryVersion = std::make_index_sequence<kVersions>();
    std::vector<Rejection>& rejections = verdict.rejections;
    CheckNote(note, verdict.day, applies, rejections, kEveryVersion);
    switch (kind) {
    case kNfe:
        CheckItems<kNfe>(note, verdict.day, applies, rejections);
        break;
    case kNfce:
        CheckItems<kNfce>(note, verdict.day, applies, rejections);
        break;
    case kSimplifiedNfe:
        CheckItems<kSimplifiedNfe>(note, verdict.day, applies, rejections);
        break;
    default:
        break; // no kind: no rule applies
    }
    return verdict;
}

std::string FullMessage(const Rejection& rejection)
{
    std::string message(rejection.rule->message);
    if (rejection.rule->namesItem && rejection.item)
        message += " [nItem:" + std::to_string(*rejection.item) + "]";
    return message;
}

} // namespace cfop::nfe
