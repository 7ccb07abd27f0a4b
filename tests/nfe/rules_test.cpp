// The rules on synthetic notes: a template note that passes every rule, and variants that change
// one field each, with the exact rejections expected as (item, cStat) pairs. Every rule rejects
// at least once and passes at the edge of each of its exceptions.
#include "nfe/reader.h"
#include "nfe/rules.h"
#include "note_template.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

namespace {

using cfop::nfe::testing::Item;
using cfop::nfe::testing::ItemSpec;
using cfop::nfe::testing::kReference;
using cfop::nfe::testing::NoteFile;
using cfop::nfe::testing::NoteSpec;

// The template numbers items from 1, so 0 cannot be mistaken for one of them.
constexpr int kNote = 0; // the "item" of a rejection about the whole note
using Expected = std::set<std::pair<int, int>>;

// A set ignores the order of the rejections and merges equal pairs, so the order is tested
// separately below. The checks here are EXPECT and not ASSERT because a fatal assertion needs a
// function that returns void. The loop therefore has to cope with an unread file, for which it
// finds nothing.
Expected Rejections(const std::string& file)
{
    const cfop::nfe::ReadResult read = cfop::nfe::ReadNotes(file);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.notes.size(), 1u);
    Expected found;
    for (const cfop::nfe::Note& note : read.notes) {
        for (const cfop::nfe::Rejection& r : cfop::nfe::Check(note))
            found.insert({r.item.value_or(kNote), r.rule->cstat});
    }
    return found;
}

// The export, import and fuel notes the variants start from; each passes every rule.
NoteSpec Export(const std::string& cfop = "7102")
{
    // Several fields must agree for the note to pass: idDest 3 goes with a code of foreign trade
    // (731), the recipient's UF is EX (520), and CST 41 is not taxed (527). A variant that changes
    // one of them should expect that one rejection.
    NoteSpec n;
    n.idDest = "3";
    n.recipientUf = "EX";
    n.recipientId = "<idEstrangeiro>A1234</idEstrangeiro>";
    n.items[0].cfop = cfop;
    n.items[0].icms = "<ICMS40><orig>0</orig><CST>41</CST></ICMS40>";
    return n;
}

NoteSpec Import(const std::string& cfop = "3102")
{
    // Starts from the export for its foreign recipient and idDest, then turns the direction round
    // with tpNF 0. DI, IPI and II are there because an import without them is rejected with 525,
    // 597 and 599. The taxed CST 00 is accepted here, as 527 concerns exports.
    NoteSpec n = Export(cfop);
    n.tpNF = "0";
    n.items[0].prodExtra = "<DI><nDI>1</nDI></DI>";
    n.items[0].impostoExtra = "<IPI><cEnq>999</cEnq></IPI><II><vII>1.00</vII></II>";
    n.items[0].icms = "<ICMS00><orig>1</orig><CST>00</CST></ICMS00>";
    return n;
}

NoteSpec Interstate(const std::string& cfop = "6102")
{
    // Both changes are needed. With idDest left at 1 the code is rejected with 732, and with the
    // recipient left in SP, the issuer's state, with 523.
    NoteSpec n;
    n.idDest = "2";
    n.recipientUf = "RJ";
    n.items[0].cfop = cfop;
    return n;
}

NoteSpec Return(const std::string& cfop = "5202")
{
    // The reference keeps 321 away. tpNF stays 1, so a variant with an entrada code such as 1949
    // has to set it to 0 itself or it also gets 518.
    NoteSpec n;
    n.finNFe = "4";
    n.ideExtra = kReference;
    n.items[0].cfop = cfop;
    return n;
}

std::string Comb(const std::string& inside = "")
{
    // Without an argument this is a fuel group that does not say where the fuel is consumed. The
    // variants put it in prodExtra, after the CFOP.
    return "<comb><cProdANP>210203001</cProdANP>" + inside + "</comb>";
}

// The note is taken by value, so the change touches a copy, and a whole variant fits in one
// expression of the table.
template <typename F> NoteSpec With(NoteSpec n, F change)
{
    change(n);
    return n;
}

struct Variant
{
    const char* name;
    NoteSpec note;
    // Empty when the note must pass every rule. Rejections beyond the listed ones fail the test as
    // well.
    Expected expected;
};

// Built on the first call and shared by the tests that walk it. The reference stays valid because
// the vector is static.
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
                  // The last second before the code starts. With the next variant, at midnight of
                  // September 1st, it fixes the first day as included.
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
                  // The same code as in the variant above, now with a matching direction: 1102
                  // needs tpNF 0.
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
                  // The exception to 731 depends on UFCons: EX lets 7667 through on an internal
                  // note, while SP in the next variant does not.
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
                  n.idDest = "1";
                  // Appended, not assigned, to keep the DI that Import() put there. Without it 525
                  // would be reported too. The rejection shows that consumption abroad does not
                  // excuse an import code.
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
         With(Interstate(), [](NoteSpec& n) { n.idDest = ""; }),
         {}},

        // I08-60 (520): foreign-trade code, recipient in Brazil.
        {"export to a recipient in Brazil",
         With(Export(), [](NoteSpec& n) { n.recipientUf = "SP"; }),
         {{1, 520}}},
        {"fuel for consumption abroad, recipient in Brazil",
         With(Export(),
              [](NoteSpec& n) {
                  // Here the code is still 7102, so for 520 it is the UFCons of EX that makes the
                  // exception, not a particular CFOP.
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
                  // Both parties in SP would give 523, but equal ids make the issuer its own
                  // recipient, which is excepted.
                  n.recipientUf = "SP";
                  n.recipientId = n.issuerId;
              }),
         {}},
        {"interstate fuel consumed in another state",
         With(Interstate("6667"),
              [](NoteSpec& n) {
                  // The parties share a state, so what counts is where the fuel is consumed: RJ
                  // differs from the issuer's SP and passes, while SP in the next variant is
                  // rejected.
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
                  // This replaces the CNPJ, so the note has a foreign recipient alone, which gave
                  // 771 in the variant above.
                  n.recipientId = "<idEstrangeiro>A1234</idEstrangeiro>";
                  // One item with 6667 lifts the rejection from the whole note, though the first
                  // item is still 6102. The empty Comb() supplies the fuel group, so that 660 does
                  // not come into play.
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
                  // finNFe 4 and the reference make this a proper return, so 327, 328 and 321 stay
                  // out of it. With all three groups removed just 525 is left: 3211 is excused
                  // from IPI and II but not from DI.
                  n.finNFe = "4";
                  n.ideExtra = kReference;
                  n.items[0].prodExtra = n.items[0].impostoExtra = "";
              }),
         {{1, 525}}},
        {"3201 return without DI, IPI or II",
         With(Import("3201"),
              [](NoteSpec& n) {
                  // The same note as for 3211, but 3201 is excused from DI as well.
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
                  // With finNFe 4 the variant above passes with 1949. As a note of credit of type
                  // 03 the same code is rejected, so that exception does not carry over.
                  // Overwriting ideExtra also drops the reference, and no 321 follows.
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
                  // Type 06 is treated as a return, so the template's sale code 5102 is wrong for
                  // it. Type 01 in the next variant is not, and the same code passes.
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
                  // finNFe 5 alone does not allow a devolução code. Type 04 does, and type 01 in
                  // the next variant gives 328.
                  n.finNFe = "5";
                  n.ideExtra = "<tpNFCredito>04</tpNFCredito>";
              }),
         {}},
        {"devolução code on a note of credit (01)",
         With(Return(),
              [](NoteSpec& n) {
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
                  // The export group is present so that 340 stays away and the missing reference
                  // is the one thing wrong.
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
                  // The exception needs the code of containers on each item, hence a second item
                  // with 5921. In the next variant a single 5202 beside it brings 321 back.
                  n.ideExtra = "";
                  n.items.push_back(Item("5921"));
              }),
         {}},
        {"return of containers and goods without a note",
         With(Return("5921"),
              [](NoteSpec& n) {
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
                  // The reverse of the 701 variant: the reference is given and the export group is
                  // missing, so 340 stands alone. finNFe 2 then lifts it.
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
                  // First day of the rule. The next variant, one second before that midnight,
                  // passes, so notes issued up to the end of 2015 may lack the group.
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
                  n.items[0].prodExtra = Comb("<encerrante><nBico>1</nBico></encerrante>");
              }),
         {{1, 379}}},
        {"pump reading on 5667",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // The same group as above, so the CFOP alone decides.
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
                  // CSOSN 102 is rejected and 300 in the next variant passes, though both sit in a
                  // group named ICMSSN102. The decision rests on the value of CSOSN, not on the
                  // name of the group.
                  n.items[0].icms = "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>";
              }),
         {{1, 527}}},
        {"export by a small company with CSOSN 300",
         With(Export(),
              [](NoteSpec& n) {
                  n.items[0].icms = "<ICMSSN102><orig>0</orig><CSOSN>300</CSOSN></ICMSSN102>";
              }),
         {}},
        {"export return with CST 00",
         With(Export("7201"),
              [](NoteSpec& n) {
                  // The return and its reference keep 327, 328 and 321 away, so the variant shows
                  // that 7201 may carry the taxed CST that 7102 may not.
                  n.finNFe = "4";
                  n.ideExtra = kReference;
                  n.items[0].icms = "<ICMS00><orig>0</orig><CST>00</CST></ICMS00>";
              }),
         {}},

        // N28-20 (626): the Zona Franca de Manaus exemption on another code.
        {"ZFM exemption on a sale code",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  n.items[0].icms =
                      "<ICMS40><orig>0</orig><CST>40</CST><motDesICMS>7</motDesICMS></ICMS40>";
              }),
         {{1, 626}}},
        {"ZFM exemption on 6109",
         With(Interstate("6109"),
              [](NoteSpec& n) {
                  // Any state but SP would do against 523. The variant differs from the one above
                  // in its code, which is what 626 looks at.
                  n.recipientUf = "AM";
                  n.items[0].icms =
                      "<ICMS40><orig>0</orig><CST>40</CST><motDesICMS>7</motDesICMS></ICMS40>";
              }),
         {}},

        // Several items, several rejections, item numbers as the note gives them.
        {"several items",
         With(NoteSpec{},
              [](NoteSpec& n) {
                  // The missing reference gives 321 for the note. Item 1 is right. Item 2 is an
                  // entrada code on a saída note (518) and no devolução (327). Item 3 is
                  // interstate with idDest 1 (732), between parties in SP (523), and no devolução
                  // (327). The last code is not in the table, so it gets 770 and no rule that
                  // would need to know the code.
                  n.finNFe = "4";
                  n.items = {Item("5202"), Item("1102"), Item("6102"), Item("5100")};
                  // The fourth item calls itself 9, and the rejection must use that number, not
                  // the position.
                  n.items[3].nItem = "9";
              }),
         {{kNote, 321}, {2, 518}, {2, 327}, {3, 732}, {3, 523}, {3, 327}, {9, 770}}},
    };
    return variants;
}

TEST(Rules, EachVariantGivesExactlyItsRejections)
{
    // The name is the only clue to which row failed, so it has to stay distinct within the table.
    for (const Variant& v : Variants())
        EXPECT_EQ(Rejections(NoteFile(v.note)), v.expected) << v.name;
}

TEST(Rules, EveryRuleRejectsSomeVariant)
{
    // Filled from what Check really reports, not from the expected pairs. A new rule without a
    // variant that triggers it fails here, even if the table above is consistent.
    std::set<std::string_view> rejecting;
    for (const Variant& v : Variants()) {
        const auto read = cfop::nfe::ReadNotes(NoteFile(v.note));
        for (const auto& r : cfop::nfe::Check(read.notes.at(0)))
            rejecting.insert(r.rule->id);
    }
    for (const cfop::nfe::Rule& rule : cfop::nfe::Rules())
        EXPECT_TRUE(rejecting.contains(rule.id)) << rule.id;
}

TEST(Rules, RejectionsComeInNoteThenItemOrderWithTheirCfopAndMessage)
{
    // Four rejections are expected: 321 for the note as it has no reference, then 518 and 327 for
    // the entrada code of item 1, then 770 for item 2, whose code has the letter O in place of a
    // zero.
    NoteSpec n;
    n.finNFe = "4";
    n.items = {Item("1102"), Item("51O2")};
    // The notes are temporary and gone after this statement, while the rejections are used below.
    // A rejection must therefore keep its item number and CFOP itself and not refer back to the
    // note.
    const auto rejections = cfop::nfe::Check(cfop::nfe::ReadNotes(NoteFile(n)).notes.at(0));
    ASSERT_EQ(rejections.size(), 4u);
    EXPECT_EQ(rejections[0].rule->id, "B25-70");
    // A rejection of the whole note carries neither an item number nor a code.
    EXPECT_FALSE(rejections[0].item || rejections[0].cfop);
    EXPECT_EQ(cfop::nfe::FullMessage(rejections[0]),
              "Rejeição: NF-e de devolução de mercadoria não possui documento fiscal referenciado");
    EXPECT_EQ(rejections[1].rule->id, "I08-10");
    EXPECT_EQ(rejections[1].cfop, 1102);
    EXPECT_EQ(cfop::nfe::FullMessage(rejections[1]),
              "Rejeição: CFOP de entrada para NF-e de saída");
    EXPECT_EQ(rejections[2].rule->id, "I08-140");
    // This message ends with the item's number, while that of I08-10 does not, though both concern
    // item 1.
    EXPECT_EQ(cfop::nfe::FullMessage(rejections[2]),
              "Rejeição: CFOP inválido para Nota Fiscal de devolução ou de retorno de mercadoria "
              "[nItem:1]");
    EXPECT_EQ(rejections[3].rule->id, "I08-04");
    EXPECT_EQ(rejections[3].item, 2);
    // "51O2" is no number, so there is no code to report, and the item's number is what identifies
    // the place.
    EXPECT_FALSE(rejections[3].cfop);
}

TEST(Rules, NfceIsNotChecked)
{
    NoteSpec n;
    // The note is still read without trouble. IsChecked is what tells a caller that these rules
    // are not meant for model 65, and the same note with 55 shows that the model alone decides.
    n.mod = "65";
    EXPECT_FALSE(cfop::nfe::IsChecked(cfop::nfe::ReadNotes(NoteFile(n)).notes.at(0)));
    n.mod = "55";
    EXPECT_TRUE(cfop::nfe::IsChecked(cfop::nfe::ReadNotes(NoteFile(n)).notes.at(0)));
}

} // namespace
