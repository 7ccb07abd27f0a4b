// The rules on synthetic notes: a template note that passes every rule, and variants that change
// one field each, with the exact rejections expected as (item, cStat) pairs, on the note's day or
// on a day given. Every version of every rule rejects at least once and passes at the edge of
// each of its exceptions and of its dates.
#include "lumetra/cfop/edition.h"
#include "lumetra/nfe/reader.h"
#include "lumetra/nfe/rules.h"
#include "note_template.h"
#include "note_variants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <utility>

namespace {

using cfop::nfe::Date;
using std::chrono::year;

using namespace cfop::nfe::testing;

constexpr int kNote = 0; // the "item" of a rejection about the whole note
using Expected = std::set<std::pair<int, int>>;

// The day a note without dhEmi is checked on.
constexpr Date kToday = year{2026} / 11 / 20;

// The path shared by the tests of this file: read one note, then check it. The optional day
// overrides the note's day of issue, and kToday replaces the clock, so the results do not change
// with the date of the run.
cfop::nfe::Verdict VerdictOf(const std::string& file, std::optional<Date> day = std::nullopt)
{
    const cfop::nfe::ReadResult read = cfop::nfe::ReadNotes(file);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.notes.size(), 1u);
    // The checks above do not stop the function, so a refused file would reach the index below
    // with an empty list. An empty verdict is returned instead, and the failure already recorded
    // is what the reader of the log sees.
    if (read.notes.empty())
        return {};
    return cfop::nfe::Check(read.notes[0], {day, kToday});
}

Expected Rejections(const cfop::nfe::Verdict& verdict)
{
    // A set ignores order and merges equal pairs, so two rejections of one item with the same
    // cStat count as one. Order and number are tested separately, in the test on the sequence of
    // rejections.
    Expected found;
    for (const cfop::nfe::Rejection& r : verdict.rejections)
        found.insert({r.item.value_or(kNote), r.rule->cstat});
    return found;
}

struct Variant
{
    const char* name;
    NoteSpec note;
    Expected expected;
    std::optional<Date> day = std::nullopt; // every note checked as if sent that day
};

// Built once, on the first call, and shared by two tests: one compares each variant's rejections,
// the other asks that each version of a rule is used. Removing a variant can therefore break the
// second test though the first still passes.
const std::vector<Variant>& Variants()
{
    static const std::vector<Variant> variants = {
        {"template", NoteSpec{}, {}},
        {"export", Export(), {}},
        {"import", Import(), {}},
        {"interstate", Interstate(), {}},
        {"return", Return(), {}},

        // I08-04 (770): not in the table, not for an NF-e, not in force that day.
        {"code not in the table",
         With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "5100"; }),
         {{1, 770}}},
        {"code not four digits",
         With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "51O2"; }),
         {{1, 770}}},
        {"code of a communication service",
         With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "5301"; }),
         {{1, 770}}},
        {"code the day before it starts",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // The last second before the code starts. With the next variant, one second
                  // later, this fixes the first day as inclusive.
                  n.items[0].cfop = "5159";
                  n.dhEmi = "2018-08-31T23:59:59-03:00";
              }),
         {{1, 770}}},
        {"code on the day it starts",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  n.items[0].cfop = "5159";
                  n.dhEmi = "2018-09-01T00:00:00-03:00";
              }),
         {}},
        {"day of issue as written, not in UTC",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // 23:00 at -03:00 is 02:00 UTC on the next day, when 5159 would be valid. The
                  // rejection expected proves that the local day counts.
                  n.items[0].cfop = "5159";
                  n.dhEmi = "2018-08-31T23:00:00-03:00"; // already September 1st in UTC
              }),
         {{1, 770}}},

        // I08-10 (518) and I08-20 (519): direction of the code against the note's.
        {"entrada code on a saída note",
         With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "1102"; }),
         {{1, 518}}},
        {"entrada code on an entrada note",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // Code and note must change together: 1102 alone gives 518 and tpNF 0 alone
                  // gives 519, as the neighbouring variants show.
                  n.items[0].cfop = "1102";
                  n.tpNF = "0";
              }),
         {}},
        {"saída code on an entrada note",
         With(NoteSpec{}, [](NoteSpec& n) { n.tpNF = "0"; }),
         {{1, 519}}},

        // I08-30 (731), I08-40 (732), I08-50 (733): scope of the code against idDest.
        {"export code, idDest internal",
         With(Export(), [](NoteSpec& n) { n.idDest = "1"; }),
         {{1, 731}}},
        {"import code, idDest internal",
         With(Import(), [](NoteSpec& n) { n.idDest = "1"; }),
         {{1, 731}}},
        {"fuel consumed abroad, idDest internal",
         With(Export("7667"),
              [](NoteSpec& n) {
                  // The fuel group with UFCons EX lifts 731 from 7667. The next variant keeps the
                  // group but names a Brazilian state, so it is the value and not the group that
                  // exempts.
                  n.idDest = "1";
                  n.items[0].prodExtra = Comb("<UFCons>EX</UFCons>");
              }),
         {}},
        {"fuel consumed in Brazil, idDest internal",
         With(Export("7667"),
              [](NoteSpec& n) {
                  n.idDest = "1";
                  n.items[0].prodExtra = Comb("<UFCons>SP</UFCons>");
              }),
         {{1, 731}}},
        {"import of fuel consumed abroad, idDest internal",
         With(Import(),
              [](NoteSpec& n) {
                  // The group is appended, not assigned, because Import already has its DI in this
                  // text; overwriting it would add a 525. The result shows that consumption abroad
                  // does not exempt an import code.
                  n.idDest = "1";
                  n.items[0].prodExtra += Comb("<UFCons>EX</UFCons>");
              }),
         {{1, 731}}},
        {"interstate code, idDest internal",
         With(Interstate(), [](NoteSpec& n) { n.idDest = "1"; }),
         {{1, 732}}},
        {"interstate code, idDest abroad",
         With(Interstate(), [](NoteSpec& n) { n.idDest = "3"; }),
         {{1, 732}}},
        {"internal code, idDest interstate",
         With(NoteSpec{}, [](NoteSpec& n) { n.idDest = "2"; }),
         {{1, 733}}},
        {"no idDest: the rules that need it do not apply",
         With(Interstate(), [](NoteSpec& n) { n.idDest.reset(); }),
         {}},

        // I08-60 (520): foreign-trade code, recipient in Brazil.
        {"export to a recipient in Brazil",
         With(Export(), [](NoteSpec& n) { n.recipientUf = "SP"; }),
         {{1, 520}}},
        {"fuel for consumption abroad, recipient in Brazil",
         With(Export(),
              [](NoteSpec& n) {
                  // The same note as in the variant before, with the recipient in SP, plus the
                  // fuel consumed abroad: that alone takes the 520 away.
                  n.recipientUf = "SP";
                  n.items[0].prodExtra = Comb("<UFCons>EX</UFCons>");
              }),
         {}},

        // I08-90 (523): interstate code between two parties of one state.
        {"interstate code, both parties in SP",
         With(Interstate(), [](NoteSpec& n) { n.recipientUf = "SP"; }),
         {{1, 523}}},
        {"interstate code, to itself in SP",
         With(Interstate(),
              [](NoteSpec& n) {
                  // The whole id element is copied from the issuer, so both parties are the same
                  // one. A transfer to oneself is exempt from 523 even inside one state.
                  n.recipientUf = "SP";
                  n.recipientId = n.issuerId;
              }),
         {}},
        {"interstate code to a foreign party in SP, known by its idEstrangeiro alone",
         With(Interstate(),
              [](NoteSpec& n) {
                  // A foreign id is no CNPJ or CPF that could equal the issuer's, so the exemption
                  // for a note to oneself must not apply. The 771 comes with it because the note
                  // is interstate, and concerns the note rather than an item.
                  n.recipientUf = "SP";
                  n.recipientId = "<idEstrangeiro>A1234</idEstrangeiro>";
              }),
         {{kNote, 771}, {1, 523}}},
        {"interstate fuel consumed in another state",
         With(Interstate("6667"),
              [](NoteSpec& n) {
                  // Both parties are in SP, but the fuel is consumed in RJ, and the place of
                  // consumption decides. With SP as UFCons in the next variant nothing leaves the
                  // state and 523 returns.
                  n.recipientUf = "SP";
                  n.items[0].prodExtra = Comb("<UFCons>RJ</UFCons>");
              }),
         {}},
        {"interstate fuel consumed in the same state",
         With(Interstate("6667"),
              [](NoteSpec& n) {
                  n.recipientUf = "SP";
                  n.items[0].prodExtra = Comb("<UFCons>SP</UFCons>");
              }),
         {{1, 523}}},

        // I08-94 (771): a foreign recipient on an interstate note, about the whole note.
        {"idEstrangeiro on an interstate note",
         With(Interstate(),
              [](NoteSpec& n) { n.recipientId = "<idEstrangeiro>A1234</idEstrangeiro>"; }),
         {{kNote, 771}}},
        {"idEstrangeiro on an interstate note with 6667",
         With(Interstate(),
              [](NoteSpec& n) {
                  // The note keeps its first item and gets a second one with 6667. A single item
                  // with that code exempts the whole note from 771.
                  n.recipientId = "<idEstrangeiro>A1234</idEstrangeiro>";
                  n.items.push_back(Item("6667", "27101259", Comb()));
              }),
         {}},

        // I08-110 (525), I08-120 (597), I08-130 (599): an import without DI, IPI, II.
        {"import without DI",
         With(Import(), [](NoteSpec& n) { n.items[0].prodExtra = ""; }),
         {{1, 525}}},
        {"import without IPI",
         With(Import(), [](NoteSpec& n) { n.items[0].impostoExtra = "<II><vII>1.00</vII></II>"; }),
         {{1, 597}}},
        {"import without II",
         With(Import(),
              [](NoteSpec& n) { n.items[0].impostoExtra = "<IPI><cEnq>999</cEnq></IPI>"; }),
         {{1, 599}}},
        {"3211 return without DI, IPI or II",
         With(Import("3211"),
              [](NoteSpec& n) {
                  // A return needs finNFe 4 and a referenced note, or 321 and 328 would blur the
                  // result. 3211 is exempt from the IPI and II rules but not from the DI rule, and
                  // as a drawback code it also lacks its nDraw, hence 334.
                  n.finNFe = "4";
                  n.ideExtra = kReference;
                  n.items[0].prodExtra = n.items[0].impostoExtra = "";
              }),
         {{1, 525}, {1, 334}}},
        {"3201 return without DI, IPI or II",
         With(Import("3201"),
              [](NoteSpec& n) {
                  // The same note with 3201 passes, because that code is exempt from all three
                  // rules and is no drawback code.
                  n.finNFe = "4";
                  n.ideExtra = kReference;
                  n.items[0].prodExtra = n.items[0].impostoExtra = "";
              }),
         {}},

        // I08-140 (327): a return whose code is no devolução.
        {"return with a sale code", Return("5102"), {{1, 327}}},
        {"return with 1949", With(Return("1949"), [](NoteSpec& n) { n.tpNF = "0"; }), {}},
        {"note of credit for a return with 1949",
         With(Return("1949"),
              [](NoteSpec& n) {
                  // With finNFe 4 the code 1949 passes, as the variant before shows; as a note of
                  // credit for a return it is refused on the template's day. The same note checked
                  // on 2026-09-17 passes, further down.
                  n.tpNF = "0";
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>03</tpNFCredito>";
              }),
         {{1, 327}}},
        {"return with 5949 of liquefied gas",
         With(Return("5949"), [](NoteSpec& n) { n.items[0].ncm = "27112100"; }),
         {}},
        {"return with 5949 of other goods", Return("5949"), {{1, 327}}},
        {"note of credit for a return (06) with a sale code",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // A note of credit with tpNFCredito 06 is held to the codes of a return, so the
                  // template's sale code is refused. With 01 in the next variant the note is no
                  // return and the same code passes.
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>06</tpNFCredito>";
              }),
         {{1, 327}}},
        {"note of credit of another kind with a sale code",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>01</tpNFCredito>";
              }),
         {}},

        // I08-144 (328): a devolução code on a note that is no return.
        {"devolução code on a normal note",
         With(Return(), [](NoteSpec& n) { n.finNFe = "1"; }),
         {{1, 328}}},
        {"devolução code on a complementary note",
         With(Return(), [](NoteSpec& n) { n.finNFe = "2"; }),
         {}},
        {"devolução code on a note of credit (04)",
         With(Return(),
              [](NoteSpec& n) {
                  // The text assigned here replaces the reference that Return had. No 321 is
                  // expected all the same: that rule looks at finNFe 4, not at notes of credit.
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>04</tpNFCredito>";
              }),
         {}},
        {"devolução code on a note of credit (01)",
         With(Return(),
              [](NoteSpec& n) {
                  // Kind 01 is not one of the returns, so the devolução code is out of place. The
                  // pair 04 and 01 separates the kinds that allow such a code from one that does
                  // not.
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>01</tpNFCredito>";
              }),
         {{1, 328}}},

        // I08-184 and I08-190 (701): a code that needs the note it refers to.
        {"cupom fiscal entry without its note",
         With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "5929"; }),
         {{1, 701}}},
        {"cupom fiscal entry with its note",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  n.items[0].cfop = "5929";
                  n.ideExtra = kReference;
              }),
         {}},
        {"indirect export without its note",
         With(Export("7501"),
              [](NoteSpec& n) {
                  // The export group is given and the reference is not, so 701 stands alone. The
                  // variants for 340 do the reverse, which keeps the two rules on 7501 apart.
                  n.items[0].prodExtra =
                      "<detExport><exportInd><nRE>1</nRE></exportInd></detExport>";
              }),
         {{1, 701}}},

        // B25-70 (321): a return without a referenced note, about the whole note.
        {"return without its note",
         With(Return(), [](NoteSpec& n) { n.ideExtra = ""; }),
         {{kNote, 321}}},
        {"return of containers without a note",
         With(Return("5921"),
              [](NoteSpec& n) {
                  // A second item of the same kind shows that the exemption covers a note with
                  // several items, as long as all their codes are exempt.
                  n.ideExtra = "";
                  n.items.push_back(Item("5921"));
              }),
         {}},
        {"return of containers and goods without a note",
         With(Return("5921"),
              [](NoteSpec& n) {
                  // One item of goods among the containers is enough to bring 321 back: the
                  // exemption holds for the note as a whole, not item by item.
                  n.ideExtra = "";
                  n.items.push_back(Item("5202"));
              }),
         {{kNote, 321}}},

        // I52-10 (340): an indirect export without its export group.
        {"indirect export without its group",
         With(Export("7501"), [](NoteSpec& n) { n.ideExtra = kReference; }),
         {{1, 340}}},
        {"complementary indirect export without its group",
         With(Export("7501"),
              [](NoteSpec& n) {
                  // The complementary note is exempt from the export group. The reference stays,
                  // or 701 would be expected instead.
                  n.ideExtra = kReference;
                  n.finNFe = "2";
              }),
         {}},

        // LA01-20 (660): a fuel code without the fuel group, from 2016.
        {"fuel without its group",
         With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "5656"; }),
         {{1, 660}}},
        {"fuel without its group on 2016-01-01",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // The rule's first day, at its first second; the next variant is one second
                  // earlier and passes. The day given in the text decides, and the time zone of
                  // -02:00 plays no part.
                  n.items[0].cfop = "5656";
                  n.dhEmi = "2016-01-01T00:00:00-02:00";
              }),
         {{1, 660}}},
        {"fuel without its group on 2015-12-31",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  n.items[0].cfop = "5656";
                  n.dhEmi = "2015-12-31T23:59:59-02:00";
              }),
         {}},

        // LA11-20 (379): a pump reading on a code that is no sale of fuel to a consumer.
        {"pump reading on a sale code",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // The pump reading sits inside the fuel group, which a sale code may carry. It
                  // is the encerrante that leads to 379 here, and on 5667 the same group passes.
                  n.items[0].prodExtra = Comb("<encerrante><nBico>1</nBico></encerrante>");
              }),
         {{1, 379}}},
        {"pump reading on 5667",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  n.items[0].cfop = "5667";
                  n.items[0].prodExtra = Comb("<encerrante><nBico>1</nBico></encerrante>");
              }),
         {}},

        // N12-10 (527): an export with taxed ICMS.
        {"export with CST 00",
         With(
             Export(),
             [](NoteSpec& n) { n.items[0].icms = "<ICMS00><orig>0</orig><CST>00</CST></ICMS00>"; }),
         {{1, 527}}},
        {"export by a small company with CSOSN 102",
         With(Export(),
              [](NoteSpec& n) {
                  // For a small company the CSOSN takes the place of the CST, so the export rule
                  // has to read both. 102 is refused and 300 accepted.
                  n.items[0].icms = "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>";
              }),
         {{1, 527}}},
        {"export by a small company with CSOSN 300",
         With(Export(),
              [](NoteSpec& n) {
                  // The element is still called ICMSSN102 while the CSOSN inside is 300. The note
                  // passes, so the rule must go by the code and not by the name of its group.
                  n.items[0].icms = "<ICMSSN102><orig>0</orig><CSOSN>300</CSOSN></ICMSSN102>";
              }),
         {}},
        {"export return with CST 00",
         With(Export("7201"),
              [](NoteSpec& n) {
                  // The same CST 00 that a plain export may not have is accepted on 7201, the
                  // return of an import. finNFe 4 and the reference keep the return rules quiet.
                  n.finNFe = "4";
                  n.ideExtra = kReference;
                  n.items[0].icms = "<ICMS00><orig>0</orig><CST>00</CST></ICMS00>";
              }),
         {}},

        // N28-20 (626): the Zona Franca de Manaus exemption on another code.
        {"ZFM exemption on a sale code",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // The exemption is recognised by motDesICMS 7, and the item still has the
                  // template's sale code, so 626 is expected. The same ICMS group on 6109 passes.
                  n.items[0].icms =
                      "<ICMS40><orig>0</orig><CST>40</CST><motDesICMS>7</motDesICMS></ICMS40>";
              }),
         {{1, 626}}},
        {"ZFM exemption on 6109",
         With(Interstate("6109"),
              [](NoteSpec& n) {
                  n.recipientUf = "AM";
                  n.items[0].icms =
                      "<ICMS40><orig>0</orig><CST>40</CST><motDesICMS>7</motDesICMS></ICMS40>";
              }),
         {}},

        // I08-140 (327) from 2026-09-17: 1949 and 2949 in every return, not only with finNFe 4.
        {"note of credit for a return with 1949, the last day before the change",
         With(Return("1949"),
              [](NoteSpec& n) {
                  // The day given with these two variants overrides the day of issue, so one note
                  // is judged on both sides of the change: 327 on September 16th and nothing on
                  // the 17th.
                  n.tpNF = "0";
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>03</tpNFCredito>";
              }),
         {{1, 327}},
         year{2026} / 9 / 16},
        {"note of credit for a return with 1949, the first day of the change",
         With(Return("1949"),
              [](NoteSpec& n) {
                  n.tpNF = "0";
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>03</tpNFCredito>";
              }),
         {},
         year{2026} / 9 / 17},
        {"return with a sale code after the change",
         Return("5102"),
         {{1, 327}},
         year{2026} / 9 / 17},
        {"return with 6949 of liquefied gas after the change",
         With(Interstate("6949"),
              [](NoteSpec& n) {
                  // The liquefied gas exemption is tied to the NCM 27112100 and survives the
                  // change of version. The next variant differs by the NCM alone and is refused.
                  n.finNFe = "4";
                  n.ideExtra = kReference;
                  n.items[0].ncm = "27112100";
              }),
         {},
         year{2026} / 9 / 17},
        {"return with 6949 of other goods after the change",
         With(Interstate("6949"),
              [](NoteSpec& n) {
                  n.finNFe = "4";
                  n.ideExtra = kReference;
              }),
         {{1, 327}},
         year{2026} / 9 / 17},

        // I08-141 (1179) from 2026-08-03: an MEI's return with a code that is not an MEI's.
        {"MEI's return with 5201 the day before the rule",
         On(Mei(Return("5201")), "2026-08-02"),
         {}},
        {"MEI's return with 5201 on the rule's first day",
         On(Mei(Return("5201")), "2026-08-03"),
         {{1, 1179}}},
        {"MEI's return with 5202", On(Mei(Return("5202")), "2026-08-03"), {}},
        {"MEI's note of credit for a return (06) with 5201",
         With(Mei(Return("5201")),
              [](NoteSpec& n) {
                  // 5201 is a proper devolução code, so 327 does not arise; what is refused is its
                  // use by an MEI. The rule therefore covers notes of credit for returns besides
                  // finNFe 4.
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>06</tpNFCredito>";
              }),
         {{1, 1179}},
         year{2026} / 9 / 1},
        {"MEI's return of an export",
         With(Mei(Export("7201")),
              [](NoteSpec& n) {
                  // An MEI's return of an export passes although 7201 is not among the few codes
                  // open to its domestic returns.
                  n.finNFe = "4";
                  n.ideExtra = kReference;
              }),
         {},
         year{2026} / 9 / 1},
        {"return with 5201 by another issuer than an MEI", On(Return("5201"), "2026-08-03"), {}},

        // I08-150 (725): a code an NFC-e may not carry; 5910 from 2024-09-02; from 2026-08-03 also
        // an NF-e printed as DANFE Simplificado Tipo 2.
        {"NFC-e with 5102", Nfce(), {}},
        {"NFC-e with 5949", Nfce({Item("5949")}), {{1, 725}, {1, 382}}},
        {"NFC-e with 5910 the day before it was allowed",
         On(Nfce({Item("5910")}), "2024-09-01"),
         {{1, 725}, {1, 382}}},
        {"NFC-e with 5910 the day it was allowed", On(Nfce({Item("5910")}), "2024-09-02"), {}},
        {"NFC-e with 5933 and its ISSQN, before 5910",
         On(Nfce({WithIssqn(WithIcms(Item("5933"), ""))}), "2024-09-01"),
         {}},
        {"NFC-e with 5949 the last day before the NF-e version",
         On(Nfce({Item("5949")}), "2026-08-02"),
         {{1, 725}, {1, 382}}},
        {"NF-e Simplificado with 5949 the day before its version",
         On(Simplified({Item("5949")}), "2026-08-02"),
         {}},
        {"NF-e Simplificado with 5949 on its version's first day",
         On(Simplified({Item("5949")}), "2026-08-03"),
         {{1, 725}, {1, 382}}},
        {"NF-e Simplificado with 5910", On(Simplified({Item("5910")}), "2026-08-03"), {}},
        {"NF-e with another DANFE and 5949", On(NoteSpec{}, "2026-08-03"), {}},

        // I08-160 and I08-170 (374): the service codes and the ISSQN group, 5933 in an NFC-e until
        // 2024-06-30, 1933, 2933, 5933 and 6933 in either from 2024-07-01.
        {"NFC-e with 5933 without ISSQN, the last day of 5933 alone",
         On(Nfce({WithIcms(Item("5933"), "")}), "2024-06-30"),
         {{1, 374}}},
        {"NFC-e with 5102 and ISSQN, the last day of 5933 alone",
         On(Nfce({WithIssqn(Item("5102"))}), "2024-06-30"),
         {{1, 374}}},
        {"NF-e with 5933 without ISSQN, the last day of the NFC-e's rule",
         On(With(NoteSpec{}, [](NoteSpec& n) { n.items = {WithIcms(Item("5933"), "")}; }),
            "2024-06-30"),
         {}},
        {"NF-e with 5933 without ISSQN, the first day of the NF-e's rule",
         On(With(NoteSpec{}, [](NoteSpec& n) { n.items = {WithIcms(Item("5933"), "")}; }),
            "2024-07-01"),
         {{1, 374}}},
        {"NF-e with 1933 without ISSQN",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // 1933 is an entrada code, so tpNF must be 0 or 518 would be added. The ICMS
                  // text is emptied because the item is a service, and the ISSQN group it ought to
                  // have in its place is what 374 asks for.
                  n.tpNF = "0";
                  n.items = {WithIcms(Item("1933"), "")};
              }),
         {{1, 374}}},
        {"NF-e with 6933 and its ISSQN",
         With(Interstate(), [](NoteSpec& n) { n.items = {WithIssqn(WithIcms(Item("6933"), ""))}; }),
         {}},
        {"NF-e with 5102 and ISSQN",
         With(NoteSpec{}, [](NoteSpec& n) { n.items = {WithIssqn(Item("5102"))}; }),
         {{1, 374}}},

        // I08-180 (375): an entry for a cupom fiscal that references an NFC-e; optional to
        // 2026-12-13, mandatory from 2026-12-14.
        {"cupom fiscal entry referencing an NFC-e",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // This variant and the next give the same pair but are two versions of the rule,
                  // optional and mandatory. The set of pairs cannot tell them apart; the test that
                  // each version rejects something needs both days.
                  n.items[0].cfop = "5929";
                  n.ideExtra = Referencing(kNfceKey);
              }),
         {{1, 375}},
         year{2026} / 12 / 13},
        {"cupom fiscal entry referencing an NFC-e, mandatory",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // 6929 is an interstate code: without idDest 2 the note would also get 732, and
                  // with a recipient in the issuer's state 523.
                  n.items[0].cfop = "6929";
                  n.idDest = "2";
                  n.recipientUf = "RJ";
                  n.ideExtra = Referencing(kNfceKey);
              }),
         {{1, 375}},
         year{2026} / 12 / 14},
        {"cupom fiscal entry referencing an NF-e",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  n.items[0].cfop = "5929";
                  n.ideExtra = kReference;
              }),
         {},
         year{2026} / 12 / 14},

        // I08-184 (701) ends on 2026-10-04.
        {"cupom fiscal entry without its note, the rule's last day",
         On(With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "5929"; }), "2026-10-04"),
         {{1, 701}}},
        {"cupom fiscal entry without its note, the day after the rule",
         On(With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "5929"; }), "2026-10-05"),
         {}},

        // I08-191 (159) from 2026-11-16: an issuer without IE, a code not open to it.
        {"issuer without IE the day before the rule", On(WithoutIe(NoteSpec{}), "2026-11-15"), {}},
        {"issuer without IE on the rule's first day",
         On(WithoutIe(NoteSpec{}), "2026-11-16"),
         {{1, 159}}},
        {"issuer without IE with a code open to it",
         With(WithoutIe(NoteSpec{}), [](NoteSpec& n) { n.items[0].cfop = "5551"; }),
         {},
         year{2026} / 11 / 16},
        {"issuer with IE", NoteSpec{}, {}, year{2026} / 11 / 16},
        {"issuer without IE, a return", WithoutIe(Return("5202")), {}, year{2026} / 11 / 16},
        {"issuer without IE, a note of credit (03)",
         With(WithoutIe(Return("1949")),
              [](NoteSpec& n) {
                  // Two rules are silent for a reason here. The kind 03 makes the note a return,
                  // which the rule on issuers without IE exempts, and on this day 1949 is allowed
                  // in such a return, so there is no 327.
                  n.tpNF = "0";
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>03</tpNFCredito>";
              }),
         {},
         year{2026} / 11 / 16},
        {"issuer without IE, a note of credit (01)",
         With(WithoutIe(Return("1949")),
              [](NoteSpec& n) {
                  // With kind 01 the note is no return, so the exemption falls away and 159
                  // appears. 1949 is not a devolução code either, which is why no 328 comes with
                  // it.
                  n.tpNF = "0";
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>01</tpNFCredito>";
              }),
         {{1, 159}},
         year{2026} / 11 / 16},

        // I29a-10 (334) and I51-10 (338): drawback without its act's number.
        {"drawback import without nDraw", Import("3127"), {{1, 334}}},
        {"drawback import, an addition without nDraw",
         With(Import("3127"),
              [](NoteSpec& n) {
                  // A DI with an addition is given, so 525 does not apply; the drawback number is
                  // asked of the addition, and its absence alone gives 334.
                  n.items[0].prodExtra = "<DI><nDI>1</nDI><adi><nAdicao>1</nAdicao></adi></DI>";
              }),
         {{1, 334}}},
        {"drawback import with nDraw",
         With(Import("3127"),
              [](NoteSpec& n) {
                  n.items[0].prodExtra = "<DI><nDI>1</nDI><adi><nAdicao>1</nAdicao><nDraw>"
                                         "20269999999</nDraw></adi></DI>";
              }),
         {}},
        {"drawback export without nDraw", Export("7127"), {{1, 338}}},
        {"drawback export with nDraw",
         With(Export("7127"),
              [](NoteSpec& n) {
                  // On the export side the number stands in detExport and not in a DI, and its
                  // rejection without it is 338, not 334.
                  n.items[0].prodExtra = "<detExport><nDraw>20269999999</nDraw></detExport>";
              }),
         {}},

        // N12-40, N12-44 (382), N12a-40, N12a-44 (386): CST and CSOSN against an NFC-e's sales.
        {"NFC-e with 5405 and CST 00", Nfce({Item("5405")}), {{1, 382}}},
        {"NFC-e with 5102 and CST 60", Nfce({WithIcms(Item("5102"), Cst("60"))}), {{1, 382}}},
        {"NFC-e with 5405 and CST 60", Nfce({WithIcms(Item("5405"), Cst("60"))}), {}},
        {"NFC-e with 5405 and CSOSN 102", Nfce({WithIcms(Item("5405"), Csosn("102"))}), {{1, 386}}},
        {"NFC-e with 5102 and CSOSN 500", Nfce({WithIcms(Item("5102"), Csosn("500"))}), {{1, 386}}},
        {"NFC-e with 5102 and CSOSN 102", Nfce({WithIcms(Item("5102"), Csosn("102"))}), {}},
        {"NFC-e with 5102 and CSOSN 101", Nfce({WithIcms(Item("5102"), Csosn("101"))}), {}},
        {"NFC-e with 5910 and CST 60 before 5910",
         On(Nfce({WithIcms(Item("5910"), Cst("60"))}), "2024-09-01"),
         {{1, 725}, {1, 382}}},
        {"NFC-e with 5910 and CSOSN 500 before 5910",
         On(Nfce({WithIcms(Item("5910"), Csosn("500"))}), "2024-09-01"),
         {{1, 725}, {1, 386}}},
        {"NFC-e with 5910 and CSOSN 102 before 5910",
         On(Nfce({WithIcms(Item("5910"), Csosn("102"))}), "2024-09-01"),
         {{1, 725}, {1, 386}}},
        {"NFC-e with 5102 and CST 60 the last day before the NF-e version",
         On(Nfce({WithIcms(Item("5102"), Cst("60"))}), "2026-08-02"),
         {{1, 382}}},
        {"NFC-e with 5405 and CSOSN 102 the last day before the NF-e version",
         On(Nfce({WithIcms(Item("5405"), Csosn("102"))}), "2026-08-02"),
         {{1, 386}}},
        {"NFC-e with 5102 and CSOSN 500 the last day before the NF-e version",
         On(Nfce({WithIcms(Item("5102"), Csosn("500"))}), "2026-08-02"),
         {{1, 386}}},
        {"NFC-e with 5910 and CSOSN 500 from 5910",
         On(Nfce({WithIcms(Item("5910"), Csosn("500"))}), "2024-09-02"),
         {}},
        {"NF-e Simplificado with the NFC-e's faults",
         On(Simplified({WithIcms(Item("5102"), Cst("60")), WithIcms(Item("5405"), Csosn("102")),
                        WithIcms(Item("5102"), Csosn("500"))}),
            "2026-08-03"),
         {{1, 382}, {2, 386}, {3, 386}}},
        {"NF-e with another DANFE and the NFC-e's faults",
         On(With(NoteSpec{},
                 [](NoteSpec& n) {
                     // The same combinations that an NF-e Simplificado is refused for in the
                     // variant before. The day is the same too, so the kind of DANFE is the one
                     // thing that makes them acceptable here.
                     n.items = {WithIcms(Item("5102"), Cst("60")),
                                WithIcms(Item("5405"), Csosn("102"))};
                 }),
            "2026-08-03"),
         {}},

        // N12a-90 (337) from 2025-04-01: an MEI's NF-e, its CSOSN and its codes.
        {"MEI with CSOSN 102 and 5101 the day before the rule",
         On(Mei(With(NoteSpec{},
                     [](NoteSpec& n) { n.items = {WithIcms(Item("5101"), Csosn("102"))}; })),
            "2025-03-31"),
         {}},
        {"MEI with CSOSN 102 and 5101 on the rule's first day",
         On(Mei(With(NoteSpec{},
                     [](NoteSpec& n) { n.items = {WithIcms(Item("5101"), Csosn("102"))}; })),
            "2025-04-01"),
         {{1, 337}}},
        {"MEI with CSOSN 102 and 6102",
         Mei(With(Interstate(),
                  [](NoteSpec& n) { n.items = {WithIcms(Item("6102"), Csosn("102"))}; })),
         {}},
        {"MEI with CSOSN 900 and 5949",
         Mei(With(NoteSpec{},
                  [](NoteSpec& n) { n.items = {WithIcms(Item("5949"), Csosn("900"))}; })),
         {{1, 337}}},
        {"MEI with CSOSN 900 and 5904",
         Mei(With(NoteSpec{},
                  [](NoteSpec& n) { n.items = {WithIcms(Item("5904"), Csosn("900"))}; })),
         {}},
        {"MEI with CSOSN 400 and 5101",
         Mei(With(NoteSpec{},
                  [](NoteSpec& n) { n.items = {WithIcms(Item("5101"), Csosn("400"))}; })),
         {}},
        {"MEI's export with CSOSN 102",
         Mei(With(Export(), [](NoteSpec& n) { n.items[0].icms = Csosn("102"); })),
         {{1, 527}}},

        // N12a-91 (337) from 2025-04-01: an MEI's NFC-e with another code than 5102; from
        // 2026-08-03 also the NF-e Simplificado.
        {"MEI's NFC-e with 5405 the day before the rule",
         On(Mei(Nfce({WithIcms(Item("5405"), Csosn("500"))})), "2025-03-31"),
         {}},
        {"MEI's NFC-e with 5405 on the rule's first day",
         On(Mei(Nfce({WithIcms(Item("5405"), Csosn("500"))})), "2025-04-01"),
         {{1, 337}}},
        {"MEI's NFC-e with 5405 the last day of the NFC-e version",
         On(Mei(Nfce({WithIcms(Item("5405"), Csosn("500"))})), "2026-08-02"),
         {{1, 337}}},
        {"MEI's NFC-e with 5102", Mei(Nfce({WithIcms(Item("5102"), Csosn("102"))})), {}},
        {"MEI's NF-e Simplificado with 5405 the day before its version",
         On(Mei(Simplified({WithIcms(Item("5405"), Csosn("500"))})), "2026-08-02"),
         {}},
        {"MEI's NF-e Simplificado with 5405 on its version's first day",
         On(Mei(Simplified({WithIcms(Item("5405"), Csosn("500"))})), "2026-08-03"),
         {{1, 337}}},

        // X16-10 (722): the CFOP of the ICMS retained on transport, about the whole note.
        {"transport CFOP of a transport service",
         With(NoteSpec{}, [](NoteSpec& n) { n.afterItems = RetainedOnTransport("5353"); }),
         {}},
        {"transport CFOP of a sale",
         With(NoteSpec{}, [](NoteSpec& n) { n.afterItems = RetainedOnTransport("5102"); }),
         {{kNote, 722}}},
        {"transport CFOP in no table",
         With(NoteSpec{}, [](NoteSpec& n) { n.afterItems = RetainedOnTransport("5350"); }),
         {{kNote, 722}}},
        {"transport CFOP not four digits",
         With(NoteSpec{}, [](NoteSpec& n) { n.afterItems = RetainedOnTransport("53S3"); }),
         {{kNote, 722}}},

        // An NFC-e is checked by its own rules and those of both models, never by the NF-e's.
        {"NFC-e with several items and rejections",
         With(Nfce({Item("5102"), Item("5949"), WithIcms(Item("5102"), Cst("60")),
                    WithIssqn(Item("5102")), Item("51O2"), Item("1102")}),
              [](NoteSpec& n) { n.finNFe = "4"; }),
         {{2, 725}, {2, 382}, {3, 382}, {4, 374}, {5, 770}, {6, 725}, {6, 382}}},

        // The day checked: the day given replaces the day of issue; without dhEmi, today.
        {"a code not yet in force on the day given",
         On(With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "5159"; }), "2026-01-01"),
         {{1, 770}},
         year{2018} / 8 / 31},
        {"a rule in force on the day given, not on the day of issue",
         On(With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "5929"; }), "2026-10-04"),
         {},
         year{2026} / 10 / 5},
        {"no dhEmi: today's rules",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // With no day of issue and no day given, kToday applies: 2026-11-20, after the
                  // 701 rule's last day of 2026-10-04. On the template's own day this note would
                  // be refused.
                  n.dhEmi.reset();
                  n.items[0].cfop = "5929";
              }),
         {}},

        // Several items, several rejections, item numbers as the note gives them.
        {"several items",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // Item 1 fits a return and the missing reference gives the 321 of the note. 1102
                  // has the wrong direction and is no return code; 6102 breaks three rules, on
                  // idDest, on the states and on returns. 5100 is in no table and gets 770 alone,
                  // with none of the rules that suppose a known code, under the number 9 that its
                  // nItem states.
                  n.finNFe = "4";
                  n.items = {Item("5202"), Item("1102"), Item("6102"), Item("5100")};
                  n.items[3].nItem = "9";
              }),
         {{kNote, 321}, {2, 518}, {2, 327}, {3, 732}, {3, 523}, {3, 327}, {9, 770}}},
    };
    return variants;
}

TEST(Rules, EachVariantGivesExactlyItsRejections)
{
    for (const Variant& v : Variants()) {
        const cfop::nfe::Verdict verdict = VerdictOf(NoteFile(v.note), v.day);
        // The sets must be equal, so a rejection too many fails like one too few. This is what
        // makes the variants that expect nothing worth having.
        EXPECT_EQ(Rejections(verdict), v.expected) << v.name;
        // A variant may not contain an unreadable field, since that would fail the note by itself
        // and spoil the next check, where passing has to mean the same as having no rejections.
        // CFOPs such as 51O2 are not counted as unread.
        EXPECT_TRUE(verdict.unread.empty()) << v.name;
        EXPECT_EQ(verdict.Passed(), v.expected.empty()) << v.name;
        // The pairs carry a cStat but not a version, so a rejection by an outdated version of the
        // right rule would go unseen. Each rejecting rule is therefore asked whether it was in
        // force on the day used.
        for (const cfop::nfe::Rejection& r : verdict.rejections)
            EXPECT_TRUE(cfop::nfe::InForce(*r.rule, verdict.day)) << v.name << ": " << r.rule->id;
    }
}

TEST(Rules, EveryVersionRejectsSomeVariant)
{
    // Addresses are collected rather than ids, because the versions of one rule share their id and
    // often their cStat. Two versions are two objects, and each has to appear.
    std::set<const cfop::nfe::Rule*> rejecting;
    for (const Variant& v : Variants()) {
        for (const auto& r : VerdictOf(NoteFile(v.note), v.day).rejections)
            rejecting.insert(r.rule);
    }
    // The loop takes references, since the address of a copy would not be in the set. It also
    // relies on Rules() handing out the same objects that the rejections point to. A version
    // without validFrom is printed as valid from the start.
    for (const cfop::nfe::Rule& rule : cfop::nfe::Rules())
        EXPECT_TRUE(rejecting.contains(&rule))
            << rule.id << " from "
            << (rule.validFrom ? cfop::FormatIsoDate(*rule.validFrom) : std::string("the start"));
}

// The day a note is checked on, and where it came from.
TEST(Rules, ChecksOnTheDayGivenElseTheDayOfIssueElseToday)
{
    NoteSpec n;
    // As in the reader's test, this moment is already the next year in UTC. Expecting December
    // 31st checks that the day is passed on to the rules unchanged.
    n.dhEmi = "2025-12-31T23:30:00-03:00";
    cfop::nfe::Verdict v = VerdictOf(NoteFile(n));
    EXPECT_EQ(v.day, year{2025} / 12 / 31);
    EXPECT_EQ(v.dayFrom, cfop::nfe::DayFrom::issue);
    // The note still has its dhEmi, and the day given wins over it. The verdict also records the
    // source of its day, so a caller can say which one was used.
    v = VerdictOf(NoteFile(n), year{2024} / 6 / 1);
    EXPECT_EQ(v.day, year{2024} / 6 / 1);
    EXPECT_EQ(v.dayFrom, cfop::nfe::DayFrom::given);
    n.dhEmi.reset();
    v = VerdictOf(NoteFile(n));
    EXPECT_EQ(v.day, kToday);
    EXPECT_EQ(v.dayFrom, cfop::nfe::DayFrom::today);
    // A date in another form cannot be read, so the day falls back to today as if the field were
    // absent. The difference is in Passed: the unread field fails the note, and no result based on
    // a guessed day can look like a pass.
    n.dhEmi = "10/12/2025";
    v = VerdictOf(NoteFile(n));
    EXPECT_EQ(v.dayFrom, cfop::nfe::DayFrom::today);
    EXPECT_FALSE(v.Passed());
}

// Each rejection names its version; a version in force on a day is found by that day.
TEST(Rules, EachRejectionNamesTheVersionInForce)
{
    NoteSpec n = Nfce({Item("5910")});
    // The verdict is a temporary and is gone after this statement, but the pointer stays usable:
    // it leads to the rule in the shared table, as the comparison with FindRule below confirms.
    const cfop::nfe::Rule* before =
        VerdictOf(NoteFile(n), year{2024} / 9 / 1).rejections.at(0).rule;
    EXPECT_EQ(before->id, "I08-150");
    EXPECT_FALSE(before->validFrom);
    // The last day belongs to the version: the note checked on that very day was rejected by it.
    // The next version starts the day after.
    EXPECT_EQ(before->validTo, year{2024} / 9 / 1);
    EXPECT_EQ(before->models, cfop::nfe::Models::nfce);
    EXPECT_EQ(cfop::nfe::FindRule("I08-150", year{2024} / 9 / 1), before);
    const cfop::nfe::Rule* after = cfop::nfe::FindRule("I08-150", year{2026} / 8 / 3);
    // A fatal check, because the lines below follow the pointer and FindRule returns null when no
    // version is in force.
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->validFrom, year{2026} / 8 / 3);
    EXPECT_FALSE(after->validTo);
    EXPECT_EQ(cfop::nfe::ModelsName(after->models), "55 65");
    // Null is expected on the day after a rule's last day and, in the next line, on the day before
    // a rule's first one. Both ends of the range are therefore tested from outside.
    EXPECT_EQ(cfop::nfe::FindRule("I08-184", year{2026} / 10 / 5), nullptr);
    EXPECT_EQ(cfop::nfe::FindRule("I08-191", year{2026} / 11 / 15), nullptr);
    // Called without a day, FindRule still finds a rule that starts late; the version must be the
    // same object that its first day gives.
    EXPECT_EQ(cfop::nfe::FindRule("I08-191"), cfop::nfe::FindRule("I08-191", year{2026} / 11 / 16));
}

// Where the issuer's state may accept the case, the rejection stays, as optional, and says so.
TEST(Rules, StateMayAcceptIsOptionalInItsStateOnly)
{
    struct Case
    {
        const char* uf;
        const char* cfop;
        std::string icms;
        const char* rule;
        const char* mayAccept; // empty: mandatory, as the rule is
    };
    // One note can break two rules at once: 5949 with CSOSN 900 is refused for its CFOP and for
    // its CSOSN, and both rejections must carry the concession, each naming its own field first.
    // The second half changes the state, the CST or the CFOP, one step away from a case that is
    // accepted, and expects a plain mandatory rejection.
    const Case cases[] = {
        {"RS", "5949", Csosn("900"), "I08-150",
         "the issuer's state, RS, may accept CFOP 5949 with CSOSN 900"},
        {"RS", "5949", Csosn("900"), "N12a-40",
         "the issuer's state, RS, may accept CSOSN 900 with CFOP 5949"},
        {"RS", "5949", Cst("90"), "I08-150",
         "the issuer's state, RS, may accept CFOP 5949 with CST 90"},
        {"RS", "5949", Cst("90"), "N12-40",
         "the issuer's state, RS, may accept CST 90 with CFOP 5949"},
        {"SP", "5949", Csosn("900"), "I08-150",
         "the issuer's state, SP, may accept CFOP 5949 with CSOSN 900"},
        {"SP", "5949", Csosn("900"), "N12a-40",
         "the issuer's state, SP, may accept CSOSN 900 with CFOP 5949"},
        {"SP", "5949", Cst("40"), "I08-150",
         "the issuer's state, SP, may accept CFOP 5949 with CST 40"},
        {"SP", "5949", Cst("40"), "N12-40",
         "the issuer's state, SP, may accept CST 40 with CFOP 5949"},
        {"CE", "5405", Cst("90"), "N12-40",
         "the issuer's state, CE, may accept CST 90 with CFOP 5405"},
        {"CE", "5405", Csosn("900"), "N12a-40",
         "the issuer's state, CE, may accept CSOSN 900 with CFOP 5405"},
        // The same cases in another state, or another CST in the state.
        {"MG", "5949", Csosn("900"), "I08-150", ""},
        {"MG", "5949", Csosn("900"), "N12a-40", ""},
        {"SP", "5949", Cst("90"), "I08-150", ""},
        {"SP", "5949", Cst("90"), "N12-40", ""},
        {"RS", "5949", Cst("40"), "N12-40", ""},
        {"SP", "5405", Cst("90"), "N12-40", ""},
        {"RS", "5405", Csosn("900"), "N12a-40", ""},
        {"CE", "5949", Csosn("900"), "N12a-40", ""},
    };
    for (const Case& c : cases) {
        NoteSpec n = Nfce({WithIcms(Item(c.cfop), c.icms)});
        n.issuerUf = c.uf;
        // The recipient is moved to the issuer's state, so the sale stays inside one state and
        // suits the internal codes tried here.
        n.recipientUf = c.uf;
        const cfop::nfe::Verdict v = VerdictOf(NoteFile(n));
        // Looked up by id because the note has more than one rejection. The verdict is kept in a
        // variable, since the iterator points into its list, and the ASSERT must come before the
        // iterator is followed.
        const auto r =
            std::find_if(v.rejections.begin(), v.rejections.end(),
                         [&](const cfop::nfe::Rejection& x) { return x.rule->id == c.rule; });
        ASSERT_NE(r, v.rejections.end()) << c.uf << " " << c.cfop << " " << c.rule;
        EXPECT_EQ(r->stateMayAccept, c.mayAccept) << c.uf << " " << c.cfop << " " << c.rule;
        // The first character of the text decides: an empty C string starts with its terminator,
        // which is false, and so stands for mandatory.
        EXPECT_EQ(r->application, *c.mayAccept ? cfop::nfe::Application::optional
                                               : cfop::nfe::Application::mandatory)
            << c.uf << " " << c.cfop << " " << c.rule;
        // The concession belongs to the rejection alone. The rule is shared by all the notes, so
        // changing its own application for one state would make it optional everywhere.
        EXPECT_EQ(r->rule->application, cfop::nfe::Application::mandatory);
    }
}

TEST(Rules, RejectionsComeInNoteThenItemOrderWithTheirCfopAndMessage)
{
    NoteSpec n;
    n.finNFe = "4";
    // Four rejections follow in a fixed order: the absent reference for the note, then direction
    // and return code for 1102, then 770 for the unreadable code. The second item gets nothing
    // more, as its direction and kind are unknown.
    n.items = {Item("1102"), Item("51O2")};
    const auto rejections = VerdictOf(NoteFile(n)).rejections;
    ASSERT_EQ(rejections.size(), 4u);
    EXPECT_EQ(rejections[0].rule->id, "B25-70");
    EXPECT_FALSE(rejections[0].item || rejections[0].cfop);
    EXPECT_EQ(cfop::nfe::FullMessage(rejections[0]),
              "Rejeição: NF-e de devolução de mercadoria não possui documento fiscal referenciado");
    EXPECT_EQ(rejections[1].rule->id, "I08-10");
    EXPECT_EQ(rejections[1].cfop, 1102);
    EXPECT_EQ(cfop::nfe::FullMessage(rejections[1]),
              "Rejeição: CFOP de entrada para NF-e de saída");
    EXPECT_EQ(rejections[2].rule->id, "I08-140");
    // This message ends with the item's number and the one before, about the same item, does not.
    // The suffix is part of the rule's own message and is not added to all rejections of an item.
    EXPECT_EQ(cfop::nfe::FullMessage(rejections[2]),
              "Rejeição: CFOP inválido para Nota Fiscal de devolução ou de retorno de mercadoria "
              "[nItem:1]");
    EXPECT_EQ(rejections[3].rule->id, "I08-04");
    EXPECT_EQ(rejections[3].item, 2);
    // The number and the written text exclude each other: the text is filled for a code that could
    // not be read and stays empty for 1102, as checked two lines below.
    EXPECT_FALSE(rejections[3].cfop);
    EXPECT_EQ(rejections[3].cfopWritten, "51O2");
    EXPECT_EQ(rejections[1].cfopWritten, "");

    // The CFOP of the transport, as read or as written, on its rejection about the whole note.
    n = NoteSpec{};
    // The blank in front is kept in the rejection, so the user sees why a code that looks right
    // was refused. The note has no item to name, and the rejection has neither item nor number.
    n.afterItems = RetainedOnTransport(" 5353");
    const auto transport = VerdictOf(NoteFile(n)).rejections;
    ASSERT_EQ(transport.size(), 1u);
    EXPECT_EQ(transport[0].rule->id, "X16-10");
    EXPECT_FALSE(transport[0].item || transport[0].cfop);
    EXPECT_EQ(transport[0].cfopWritten, " 5353");
    n.afterItems = RetainedOnTransport("5102");
    EXPECT_EQ(VerdictOf(NoteFile(n)).rejections.at(0).cfop, 5102);
}

TEST(Rules, TellsNfeFromNfce)
{
    // A plain copy of the note would not be needed here: the temporary result lives until the end
    // of the full expression, and IsNfce is called within it.
    const auto model = [](const NoteSpec& n) {
        return cfop::nfe::IsNfce(cfop::nfe::ReadNotes(NoteFile(n)).notes.at(0));
    };
    EXPECT_TRUE(model(Nfce()));
    EXPECT_FALSE(model(NoteSpec{}));
    EXPECT_FALSE(model(Simplified({Item("5102")})));
    // A note without a model is not taken for an NFC-e; the answer is true for model 65 alone
    // among the cases tried. The Simplificado is printed differently but remains a model 55.
    EXPECT_FALSE(model(With(NoteSpec{}, [](NoteSpec& n) { n.mod.reset(); })));
}

// A field present but not in the layout's form is reported, the note does not pass, and the
// rules that read the field are not applied to it.
TEST(Rules, AFieldNotInItsFormFailsTheNoteAndSkipsItsRules)
{
    struct Case
    {
        const char* name;
        NoteSpec note;
        Expected expected;
    };
    // Each note has exactly one unreadable field and would be rejected if that field were read
    // leniently: idDest 02 read as 2 would be harmless, but an unset direction or purpose must
    // silence 518 and 327. With the model unreadable even 770 is silent, though 5100 is in no
    // table. tpImp 06 and a CRT with a blank must not count as 6 and 4, which would bring in the
    // rules for the Simplificado and for an MEI.
    const Case cases[] = {
        {"idDest with leading zero on an interstate code",
         With(Interstate(), [](NoteSpec& n) { n.idDest = "02"; }),
         {}},
        {"tpNF with a blank on an entrada code",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // Read as 1, this would make the note a saída and give its 1102 item a 518.
                  // Since tpNF is unset, neither of the two direction rules is applied.
                  n.tpNF = " 1";
                  n.items[0].cfop = "1102";
              }),
         {}},
        {"finNFe with a sign on a return",
         With(Return("5102"), [](NoteSpec& n) { n.finNFe = "+4"; }),
         {}},
        {"CST of one digit on an NFC-e", Nfce({WithIcms(Item("5405"), Cst("0"))}), {}},
        {"an unreadable model: no rule applies",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // The model decides which rules apply to a note, so without it none can be
                  // chosen. The note still fails, through the unread field.
                  n.mod = "055";
                  n.items[0].cfop = "5100";
              }),
         {}},
        {"tpImp 06 on an NF-e: not the Simplificado",
         On(With(Simplified({Item("5949")}), [](NoteSpec& n) { n.tpImp = "06"; }), "2026-08-03"),
         {}},
        {"CRT with a blank: not an MEI",
         On(With(Mei(Return("5201")),
                 [](NoteSpec& n) { n.issuerExtra = "<IE>111111111111</IE><CRT>4 </CRT>"; }),
            "2026-08-03"),
         {}},
        {"an access key of 43 digits referenced by a cupom fiscal entry",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // Dropping the first digit leaves 43 of 44. The key cannot be used to find an
                  // NFC-e, so there is no 375, and no 701 either, since the note does contain a
                  // reference.
                  n.items[0].cfop = "5929";
                  n.ideExtra = Referencing(std::string(kNfceKey).substr(1));
              }),
         {}},
        {"dhEmi without its time zone: today's rules, the day-dependent ones too",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // Without a zone the whole value is refused, even though its day looks plain.
                  // The rules of today are used, not those of September 10th, when 5929 without a
                  // reference was still refused.
                  n.dhEmi = "2026-09-10T10:00:00";
                  n.items[0].cfop = "5929"; // its rule ended before today
              }),
         {}},
    };
    for (const Case& c : cases) {
        const cfop::nfe::Verdict v = VerdictOf(NoteFile(c.note));
        EXPECT_EQ(Rejections(v), c.expected) << c.name;
        EXPECT_EQ(v.unread.size(), 1u) << c.name;
        // No rejection and still no pass: this is the difference between a note found correct and
        // one that could not be judged completely.
        EXPECT_FALSE(v.Passed()) << c.name;
    }
}

} // namespace

namespace {

// A note for an item with `cfop`, its direction and scope following the code's first digit, so
// that a list's codes are tried in the note they belong to.
NoteSpec ForCode(const std::string& cfop)
{
    NoteSpec n;
    // The codes starting with 1, 2 and 3 are entradas and need tpNF 0; the others get 1. Example:
    // 2202 gives tpNF 0 here and idDest 2 with a recipient in RJ in the next switch.
    switch (cfop[0]) {
    case '1':
    case '2':
    case '3':
        n.tpNF = "0";
        break;
    default:
        n.tpNF = "1";
        break;
    }
    // The first digit also gives the scope. 2 and 6 are interstate, 3 and 7 foreign with a
    // recipient in EX known by its idEstrangeiro, and 1 and 5 keep the template's internal note.
    switch (cfop[0]) {
    case '2':
    case '6':
        n.idDest = "2";
        n.recipientUf = "RJ";
        break;
    case '3':
    case '7':
        n.idDest = "3";
        n.recipientUf = "EX";
        n.recipientId = "<idEstrangeiro>A1234</idEstrangeiro>";
        break;
    default:
        break;
    }
    n.items[0].cfop = cfop;
    return n;
}

// One list of codes with the note to try them in. A rule can have several entries, for different
// days or because different codes are exempt under different conditions, such as an NCM or a
// CSOSN.
struct CodeList
{
    const char* rule;
    std::vector<int> codes; // as the manual or technical note gives them
    bool listedHold;        // the rule holds for the listed codes (else for the others)
    // A function pointer, so the builders in the table are lambdas without captures, or ForCode
    // itself. The note must be one the rule applies to, so that the code is the only thing that
    // decides.
    NoteSpec (*note)(const std::string& cfop);
    std::optional<Date> day = std::nullopt;
};

const std::vector<CodeList>& CodeLists()
{
    static const std::vector<CodeList> lists = {
        {"B25-70",
         {1201, 1202, 1410, 1411, 5921, 6921},
         false,
         [](const std::string& c) {
             // The note is a return and gets no reference, which is the fault this rule looks for;
             // just the listed codes may go without one.
             return With(ForCode(c), [](NoteSpec& n) { n.finNFe = "4"; });
         }},
        {"I08-110",
         {3201, 3202, 3503, 3553},
         false,
         [](const std::string& c) {
             return With(ForCode(c), [](NoteSpec& n) { n.items[0].prodExtra = ""; });
         }},
        {"I08-120", {3201, 3202, 3211, 3503, 3553}, false, ForCode},
        {"I08-130", {3201, 3202, 3211, 3503, 3553}, false, ForCode},
        {"I08-140",
         {1949, 2949},
         false,
         [](const std::string& c) {
             // The reference is not needed by the rule under test, but makes the note an ordinary
             // return. The NCM is left alone, so the exemption for liquefied gas does not come
             // into play here and has an entry of its own.
             return With(ForCode(c), [](NoteSpec& n) {
                 n.finNFe = "4";
                 n.ideExtra = kReference;
             });
         }},
        {"I08-140",
         {5949, 6949},
         false,
         [](const std::string& c) {
             return With(ForCode(c), [](NoteSpec& n) {
                 n.finNFe = "4";
                 n.ideExtra = kReference;
                 // With this NCM the codes 5949 and 6949 become acceptable in a return, while
                 // their neighbours in the table stay refused.
                 n.items[0].ncm = "27112100";
             });
         }},
        {"I08-141",
         {1202, 2202, 5202, 6202, 1553, 2553},
         false,
         [](const std::string& c) {
             return Mei(With(ForCode(c), [](NoteSpec& n) {
                 // 1179 is about returns by an MEI, so both halves are needed: the purpose set
                 // here and the issuer changed by the enclosing Mei.
                 n.finNFe = "4";
                 n.ideExtra = kReference;
             }));
         }},
        {"I08-150",
         {5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5933},
         false,
         [](const std::string& c) { return Nfce({WithIcms(Item(c), "")}); },
         year{2024} / 9 / 1},
        {"I08-150",
         {5101, 5102, 5103, 5104, 5115, 5405, 5656, 5667, 5933, 5910},
         false,
         [](const std::string& c) { return Nfce({WithIcms(Item(c), "")}); }},
        {"I08-160",
         {5933},
         true,
         [](const std::string& c) { return Nfce({WithIcms(Item(c), "")}); },
         year{2024} / 6 / 30},
        {"I08-160", {1933, 2933, 5933, 6933}, true, ForCode},
        {"I08-170",
         {5933},
         false,
         [](const std::string& c) { return Nfce({WithIssqn(WithIcms(Item(c), ""))}); },
         year{2024} / 6 / 30},
        {"I08-170",
         {1933, 2933, 5933, 6933},
         false,
         [](const std::string& c) {
             // ISSQN is added to whichever code is tried. The four service codes are the ones that
             // may have it, so the rule is silent for them and holds for their neighbours.
             return With(ForCode(c), [](NoteSpec& n) { n.items[0] = WithIssqn(n.items[0]); });
         }},
        {"I08-180",
         {5929, 6929},
         true,
         [](const std::string& c) {
             // The reference is to an NFC-e for all the codes, which is harmless except on 5929
             // and 6929.
             return With(ForCode(c), [](NoteSpec& n) { n.ideExtra = Referencing(kNfceKey); });
         }},
        {"I08-184", {5929, 6929}, true, ForCode},
        {"I08-190", {3503, 7501}, true, ForCode},
        {"I29a-10", {3127, 3211}, true, ForCode},
        {"I51-10", {7127, 7211}, true, ForCode},
        {"I52-10", {3503, 7501}, true, ForCode},
        {"LA11-20",
         {5656, 5667},
         false,
         [](const std::string& c) {
             // Each code gets a pump reading in a full fuel group, so the CFOP alone decides
             // whether the rule holds.
             return With(ForCode(c), [](NoteSpec& n) {
                 n.items[0].prodExtra = Comb("<encerrante><nBico>1</nBico></encerrante>");
             });
         }},
        {"N12-40",
         {5101, 5102, 5103, 5104, 5115, 5910},
         false,
         [](const std::string& c) { return Nfce({Item(c)}); }},
        {"N12-44",
         {5405, 5656, 5667, 5910},
         false,
         [](const std::string& c) { return Nfce({WithIcms(Item(c), Cst("60"))}); }},
        {"N12a-40",
         {5101, 5102, 5103, 5104, 5115, 5910},
         false,
         [](const std::string& c) { return Nfce({WithIcms(Item(c), Csosn("102"))}); }},
        {"N12a-44",
         {5405, 5656, 5667, 5910},
         false,
         [](const std::string& c) { return Nfce({WithIcms(Item(c), Csosn("500"))}); }},
        {"N12a-90",
         {5102, 6102},
         false,
         [](const std::string& c) {
             // The allowed codes of an MEI depend on its CSOSN. With 102 there are two; the next
             // entry tries 900 under the same rule with its longer list.
             return Mei(With(ForCode(c), [](NoteSpec& n) { n.items[0].icms = Csosn("102"); }));
         }},
        // As NT 2024.001 lists them: returns and remessas, then exports' own codes.
        {"N12a-90",
         {1202, 1904, 2202, 2904, 5202, 5904, 6202, 6904, 1501, 1503, 1504,
          1505, 1506, 1553, 2501, 2503, 2504, 2505, 2506, 2553, 5501, 5502,
          5504, 5505, 5551, 5933, 6501, 6502, 6504, 6505, 6551, 6933},
         false,
         [](const std::string& c) {
             return Mei(With(ForCode(c), [](NoteSpec& n) { n.items[0].icms = Csosn("900"); }));
         }},
        {"N12a-91",
         {5102},
         false,
         [](const std::string& c) { return Mei(Nfce({WithIcms(Item(c), Csosn("102"))})); }},
        // As the manual lists them, 6905 among the 5xxx codes.
        {"N28-20",
         {1203, 1204, 1208, 1209, 2203, 2204, 2208, 2209, 5109, 5110, 5120, 5151,
          5152, 5651, 5652, 5654, 5655, 5658, 5659, 5910, 6905, 6109, 6110, 6120,
          6122, 6123, 6151, 6152, 6651, 6652, 6654, 6655, 6658, 6659, 6910, 6923},
         false,
         [](const std::string& c) {
             // The Manaus exemption is claimed on each code tried: the listed codes may carry it
             // and the neighbours may not.
             return With(ForCode(c), [](NoteSpec& n) {
                 n.items[0].icms =
                     "<ICMS40><orig>0</orig><CST>40</CST><motDesICMS>7</motDesICMS></ICMS40>";
             });
         }},
    };
    return lists;
}

// Asks about one rule by its id and ignores the others. That matters because the notes built for
// the lists may well break further rules, for instance when a neighbour is no code of a return.
// Any version of the rule in force that day counts.
bool Holds(const char* rule, const NoteSpec& note, std::optional<Date> day)
{
    const auto rejections = VerdictOf(NoteFile(note), day).rejections;
    return std::any_of(rejections.begin(), rejections.end(),
                       [rule](const cfop::nfe::Rejection& r) { return r.rule->id == rule; });
}

// Every code of each list, and the nearest codes of the NF-e table on either side of each that
// are of the same thousand and not listed: the listed ones are exempted (or affected), the
// neighbours not.
TEST(Rules, EachCodeListIsTheSourcesList)
{
    // A guard against a code lost in the longest list. It looks at the last entry, so N28-20 must
    // stay at the end of the table of lists, or this number must follow whichever list comes last.
    EXPECT_EQ(CodeLists().back().codes.size(), 36u);
    const auto table = cfop::nfe::Table();
    for (const CodeList& list : CodeLists()) {
        // A linear search, because the lists keep the order of their sources and are not sorted:
        // 6905 stands between 5910 and 6109.
        const auto listed = [&list](int code) {
            return std::find(list.codes.begin(), list.codes.end(), code) != list.codes.end();
        };
        for (const int code : list.codes) {
            // Example: in the B25-70 list the listed codes are exempt, so the rule must not hold
            // for 5921; in the I08-184 list it must hold for 5929.
            EXPECT_EQ(Holds(list.rule, list.note(std::to_string(code)), list.day), list.listedHold)
                << list.rule << " " << code;
            const auto at = std::find_if(table.begin(), table.end(),
                                         [code](const auto& e) { return e.code == code; });
            // Each listed code must exist in the NF-e table, or it would have no neighbours to
            // look for. The check is fatal because the walks below start from this position.
            ASSERT_NE(at, table.end()) << code;
            // The iterator is moved back inside the loop and compared with the beginning first, so
            // it does not step in front of the first entry. Going by neighbours supposes that the
            // table is ordered by code.
            for (auto before = at; before != table.begin();) {
                --before;
                // Integer division leaves the first digit, 5 for 5102. A code of another thousand
                // has another direction or scope, so it says nothing about the edge of this list
                // and ends the walk.
                if (before->code / 1000 != code / 1000)
                    break;
                // Listed neighbours are stepped over. From 5104 in the N12-40 list the walk passes
                // 5103, 5102 and 5101 and tries the first unlisted code below them, if the
                // thousand has one.
                if (!listed(before->code)) {
                    // The opposite of what is expected of the listed codes. This finds a code left
                    // out of the test's list or wrongly added to the rule's, which trying the
                    // listed codes alone would not show.
                    EXPECT_NE(Holds(list.rule, list.note(std::to_string(before->code)), list.day),
                              list.listedHold)
                        << list.rule << " " << before->code << ", before " << code;
                    break;
                }
            }
            // The same walk upwards. Here the thousand is part of the loop's condition, and the
            // end of the table is tested first so that the entry is not read past it.
            for (auto after = at + 1; after != table.end() && after->code / 1000 == code / 1000;
                 ++after) {
                if (!listed(after->code)) {
                    EXPECT_NE(Holds(list.rule, list.note(std::to_string(after->code)), list.day),
                              list.listedHold)
                        << list.rule << " " << after->code << ", after " << code;
                    // One unlisted code on each side is enough, and keeps the test short: each
                    // trial builds, reads and checks a whole note.
                    break;
                }
            }
        }
    }

    // The CSTs and CSOSNs of N12-40 and N12a-40, and a neighbour of each list.
    for (const char* cst : {"00", "20", "40", "41", "90"})
        EXPECT_TRUE(Holds("N12-40", Nfce({WithIcms(Item("5405"), Cst(cst))}), std::nullopt)) << cst;
    // 5405 is outside the codes that N12-40 accepts, so the CST alone decides here. These CSTs do
    // not make the rule hold; whether another rule objects to them is not asked, since Holds looks
    // at one id.
    for (const char* cst : {"10", "30", "51", "60", "70"})
        EXPECT_FALSE(Holds("N12-40", Nfce({WithIcms(Item("5405"), Cst(cst))}), std::nullopt))
            << cst;
    for (const char* csosn : {"102", "103", "300", "400", "900"})
        EXPECT_TRUE(Holds("N12a-40", Nfce({WithIcms(Item("5405"), Csosn(csosn))}), std::nullopt))
            << csosn;
    // The same for the CSOSN rule. 500 is the code that goes with 5405 in the variants above, and
    // 101, 201 and 202 are simply not in the rule's list.
    for (const char* csosn : {"101", "201", "202", "500"})
        EXPECT_FALSE(Holds("N12a-40", Nfce({WithIcms(Item("5405"), Csosn(csosn))}), std::nullopt))
            << csosn;
}

} // namespace
