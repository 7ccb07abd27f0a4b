// Reading files: each envelope, both layouts, the events and each note's protocol, and the files
// that are no NF-e, each refused with one message that says what is wrong.
#include "lumetra/nfe/reader.h"
#include "lumetra/nfe/rules.h"
#include "note_template.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace cfop::nfe::testing;
using cfop::nfe::ReadFailure;
using cfop::nfe::ReadNotes;

// Four envelopes are read here: a bare note file, a signed note after a declaration, an authorised
// note and a batch of two. An empty error text is the sign of success and the optional failure
// stays unset with it. The ASSERT on the error comes before the notes are touched, because a
// refused file leaves the list empty.
TEST(Reader, ReadsEachEnvelope)
{
    NoteSpec first;
    NoteSpec second;
    // The second note differs from the first in its key and its number of items, so a batch
    // returned in the wrong order, or one note returned twice, fails the key comparisons further
    // down.
    second.key = "35260911111111000191550010000000031000000030";
    second.items = {Item("5102"), Item("1102")};

    const auto alone = ReadNotes(NoteFile(first));
    ASSERT_EQ(alone.error, "");
    EXPECT_FALSE(alone.failure);
    ASSERT_EQ(alone.notes.size(), 1u);
    EXPECT_EQ(alone.notes[0].key, first.key);

    NoteSpec signedNote = second;
    const auto signedAlone = ReadNotes(kDeclaration + NFeXml(signedNote, true));
    ASSERT_EQ(signedAlone.error, "");
    // The size is not asserted for this file, so at(0) is used: on an empty list it throws, which
    // the framework reports as a failure, where brackets would be undefined behaviour.
    EXPECT_EQ(signedAlone.notes.at(0).items.size(), 2u);

    const auto authorised = ReadNotes(AuthorisedFile(second));
    ASSERT_EQ(authorised.error, "");
    ASSERT_EQ(authorised.notes.size(), 1u);
    EXPECT_EQ(authorised.notes[0].key, second.key);
    EXPECT_EQ(authorised.notes[0].items.at(1).cfop, 1102);

    const auto batch = ReadNotes(BatchFile({first, second}));
    ASSERT_EQ(batch.error, "");
    EXPECT_FALSE(batch.failure);
    ASSERT_EQ(batch.notes.size(), 2u);
    EXPECT_EQ(batch.notes[0].key, first.key);
    EXPECT_EQ(batch.notes[1].key, second.key);
    // The first member is a day that would override the notes' own day; left unset, each note is
    // judged on its day of issue. The second is the fallback for a note without one, fixed so that
    // the result does not depend on the clock.
    const cfop::nfe::CheckDay day{std::nullopt, std::chrono::year{2026} / 11 / 20};
    EXPECT_TRUE(cfop::nfe::Check(batch.notes[0], day).Passed());
    // The one rejection comes from the 1102 item: it is an entrada code on a note whose tpNF is
    // the template's 1. The 5102 item beside it is accepted.
    EXPECT_EQ(cfop::nfe::Check(batch.notes[1], day).rejections.size(), 1u);
}

TEST(Reader, ReadsTheFieldsTheRulesNeed)
{
    NoteSpec n;
    n.version = "3.10";
    n.tpNF = "0";
    n.idDest = "2";
    n.finNFe = "5";
    // Half past eleven at night at -03:00 is already 02:30 on January 1st in UTC. The day expected
    // below is December 31st, so the reader has to take the date as written and must not convert
    // it.
    n.dhEmi = "2025-12-31T23:30:00-03:00";
    n.ideExtra = std::string("<tpNFCredito>03</tpNFCredito>") + kReference;
    // The empty idEstrangeiro still counts as present, while the recipient's id is the CPF's text.
    // An element's presence and its value are two separate facts in the note.
    n.recipientId = "<CPF>11111111111</CPF><idEstrangeiro/>";
    n.items[0].ncm = "27112100";
    n.items[0].nItem = "x";
    // DI, exportInd and encerrante are empty elements: the flags checked below record that an
    // element is there, whatever it holds. UFCons is different, since its text is kept in
    // combUfCons.
    n.items[0].prodExtra = "<DI/><detExport><exportInd/></detExport><comb><UFCons>EX</UFCons>"
                           "<encerrante/></comb>";
    // An ICMS group carries either a CST or a CSOSN. With the CSOSN given, icmsCst must stay unset
    // rather than become an empty string, because the rules tell the two regimes apart by which
    // one is set.
    n.items[0].icms = "<ICMSSN900><CSOSN>900</CSOSN><motDesICMS>7</motDesICMS></ICMSSN900>";
    n.items[0].impostoExtra = "<IPI/><II/>";
    const auto read = ReadNotes(NoteFile(n));
    ASSERT_EQ(read.error, "");
    const cfop::nfe::Note& note = read.notes.at(0);
    EXPECT_EQ(note.version, "3.10");
    EXPECT_EQ(note.model, 55);
    EXPECT_EQ(note.tpNF, 0);
    EXPECT_EQ(note.idDest, 2);
    EXPECT_EQ(note.finNFe, 5);
    EXPECT_EQ(note.tpNFCredito, "03");
    EXPECT_EQ(note.issueDay, std::chrono::year{2025} / 12 / 31);
    EXPECT_TRUE(note.hasNfRef);
    EXPECT_EQ(note.issuerUf, "SP");
    EXPECT_EQ(note.issuerId, "11111111000191");
    EXPECT_EQ(note.recipientId, "11111111111");
    EXPECT_TRUE(note.recipientHasIdEstrangeiro);
    const cfop::nfe::Item& item = note.items.at(0);
    EXPECT_EQ(item.number, 1); // nItem unreadable: the position
    EXPECT_EQ(item.ncm, "27112100");
    EXPECT_TRUE(item.hasDi && item.hasExportInd && item.hasComb && item.hasEncerrante);
    EXPECT_TRUE(item.hasIpi && item.hasIi);
    EXPECT_EQ(item.combUfCons, "EX");
    EXPECT_EQ(item.icmsCsosn, "900");
    EXPECT_FALSE(item.icmsCst);
    EXPECT_EQ(item.motDesIcms, "7");

    // The nItem "x" is not listed as unread: the item's position replaces it, so it does not stop
    // the note from passing, unlike a bad value in one of the fields the rules read.
    EXPECT_TRUE(note.unread.empty());

    NoteSpec bare;
    bare.ideExtra = "";
    bare.dhEmi.reset();
    bare.tpImp.reset();
    // Emptying this piece takes away both the IE and the CRT of the issuer, which is why
    // issuerWithoutIe turns true and crt is unset below.
    bare.issuerExtra = "";
    // The note is copied out on purpose of lifetime: ReadNotes returns a temporary that dies at
    // the end of this statement, so a reference to its first note would dangle.
    const auto plain = ReadNotes(NoteFile(bare)).notes.at(0);
    EXPECT_FALSE(plain.issueDay || plain.hasNfRef || plain.tpNFCredito || plain.tpImp || plain.crt);
    EXPECT_TRUE(plain.issuerWithoutIe);
    EXPECT_FALSE(plain.hasTransportCfop);
    EXPECT_FALSE(plain.items.at(0).hasDi || plain.items.at(0).hasComb ||
                 plain.items.at(0).combUfCons || plain.items.at(0).motDesIcms ||
                 plain.items.at(0).hasIssqn);
    // An absent optional field is no error. It is left unset and unread stays empty, so absent and
    // unreadable remain distinct; the rules fail a note for the second and not for the first.
    EXPECT_TRUE(plain.unread.empty());
}

TEST(Reader, ReadsTheFieldsOfTheNewerRules)
{
    NoteSpec n;
    n.mod = "65";
    n.tpImp = "6";
    n.issuerExtra = "<IE>111111111111</IE><CRT>4</CRT>";
    // Two NFref groups with one key each: both keys must be collected, in the order of the file,
    // rather than the first one alone.
    n.ideExtra = "<NFref><refNFe>35260911111111000191650010000000011000000010</refNFe></NFref>"
                 "<NFref><refNFe>35260911111111000191550010000000021000000020</refNFe></NFref>";
    // The first adi has no nDraw and the second has one, and hasDiDrawback is still expected: one
    // addition with the number is enough. The nDraw under detExport feeds its own flag, so import
    // and export drawback cannot be mistaken for each other.
    n.items[0].prodExtra = "<DI><nDI>1</nDI><adi><nAdicao>1</nAdicao></adi><adi><nAdicao>2"
                           "</nAdicao><nDraw>20269999999</nDraw></adi></DI>"
                           "<detExport><nDraw>20269999998</nDraw></detExport>";
    n.items[0].impostoExtra = "<ISSQN><vBC>1.00</vBC></ISSQN>";
    n.afterItems = "<transp><retTransp><CFOP>5353</CFOP></retTransp></transp>";
    const auto read = ReadNotes(NoteFile(n));
    ASSERT_EQ(read.error, "");
    const cfop::nfe::Note& note = read.notes.at(0);
    EXPECT_EQ(note.model, 65);
    EXPECT_EQ(note.tpImp, 6);
    EXPECT_EQ(note.crt, 4);
    EXPECT_FALSE(note.issuerWithoutIe);
    ASSERT_EQ(note.referencedKeys.size(), 2u);
    // The model sits at offset 20 of the key: 35 takes 2 digits, 2609 takes 4 and 11111111000191
    // takes 14, and the next two are 65. The rule on entries that reference an NFC-e depends on
    // this part of the key.
    EXPECT_EQ(note.referencedKeys[0].substr(20, 2), "65");
    EXPECT_TRUE(note.hasTransportCfop);
    EXPECT_EQ(note.transportCfop, 5353);
    const cfop::nfe::Item& item = note.items.at(0);
    EXPECT_TRUE(item.hasDi && item.hasDiDrawback && item.hasExportDrawback && item.hasIssqn);
    EXPECT_FALSE(item.hasExportInd);
    EXPECT_TRUE(note.unread.empty());

    // The same note again with the drawback numbers gone. An adi without nDraw and a detExport
    // holding just exportInd must leave both drawback flags false, although the DI and detExport
    // elements are still there.
    n.items[0].prodExtra = "<DI><adi><nAdicao>1</nAdicao></adi></DI><detExport><exportInd/>"
                           "</detExport>";
    // An IE element without text counts as no IE. This is the opposite of idEstrangeiro, whose
    // empty element counts as present, so the two must not be read by one shared presence test.
    n.issuerExtra = "<IE></IE>";
    const auto without = ReadNotes(NoteFile(n)).notes.at(0);
    EXPECT_TRUE(without.issuerWithoutIe);
    EXPECT_FALSE(without.items.at(0).hasDiDrawback || without.items.at(0).hasExportDrawback);
}

// Each field the rules read, present but not in the layout's form: reported with its value as
// written (shown safely) and left unset.
TEST(Reader, ReportsEachFieldNotInTheLayoutsForm)
{
    using cfop::nfe::Field;
    struct Case
    {
        Field field;
        std::string value;
        std::string shown; // when it differs from the value
    };
    // The forms are exact: a sign, a blank, a leading zero or an extra digit makes a value
    // unreadable even where a number could be parsed, as in "02" or "+2", and so does a number
    // outside the allowed ones, such as model 57. The dates fail for a letter O in the day,
    // February 30th, hour 24, a blank for the T, Z or -0300 for the zone, and a leading plus.
    // Values are shown up to 40 characters: the 43-digit key is cut and gets dots, the 39-digit
    // one is whole, and a line break becomes a question mark.
    const Case cases[] = {
        {Field::mod, "055", ""},
        {Field::mod, "57", ""},
        {Field::mod, "", ""},
        {Field::tpNF, "2", ""},
        {Field::tpNF, "01", ""},
        {Field::idDest, " 2 ", ""},
        {Field::idDest, "02", ""},
        {Field::idDest, "+2", ""},
        {Field::idDest, "4", ""},
        {Field::idDest, "0", ""},
        {Field::finNFe, "7", ""},
        {Field::finNFe, "-1", ""},
        {Field::tpImp, "7", ""},
        {Field::tpImp, "1\n", "1?"},
        {Field::dhEmi, "2026-09-10", ""},
        {Field::dhEmi, "2026-09-1OT10:00:00-03:00", ""},
        {Field::dhEmi, "2026-02-30T10:00:00-03:00", ""},
        {Field::dhEmi, "2026-09-10T24:00:00-03:00", ""},
        {Field::dhEmi, "2026-09-10 10:00:00-03:00", ""},
        {Field::dhEmi, "2026-09-10T10:00:00Z", ""},
        {Field::dhEmi, "2026-09-10T10:00:00-0300", ""},
        {Field::dhEmi, "+2026-09-10T10:00:00-03:00", ""},
        {Field::refNFe, "3526091111111100019165001000000001100000001",
         "3526091111111100019165001000000001100000..."},
        {Field::refNFe, "352609111111110001916500100000000110000", ""},
        {Field::crt, "04", ""},
        {Field::crt, "5", ""},
        {Field::cst, "0", ""},
        {Field::cst, " 00", ""},
        {Field::cst, "000", ""},
        {Field::csosn, "90", ""},
        {Field::csosn, "0102", ""},
        {Field::csosn, std::string(50, '9'), std::string(40, '9') + "..."},
    };
    for (const Case& c : cases) {
        NoteSpec n;
        // Each case puts its value in the one place of the template that holds its field and
        // leaves the rest valid. A field added to the table without a branch here would leave the
        // note untouched, and the comparison of unread below would then fail.
        switch (c.field) {
        case Field::mod:
            n.mod = c.value;
            break;
        case Field::tpNF:
            n.tpNF = c.value;
            break;
        case Field::idDest:
            n.idDest = c.value;
            break;
        case Field::finNFe:
            n.finNFe = c.value;
            break;
        case Field::tpImp:
            n.tpImp = c.value;
            break;
        case Field::dhEmi:
            n.dhEmi = c.value;
            break;
        case Field::refNFe:
            n.ideExtra = "<NFref><refNFe>" + c.value + "</refNFe></NFref>";
            break;
        case Field::crt:
            // This replaces the issuer's whole extra text, so the IE goes too. That does no harm
            // here, because an absent IE is not reported among the unread fields.
            n.issuerExtra = "<CRT>" + c.value + "</CRT>";
            break;
        case Field::cst:
            n.items[0].icms = "<ICMS00><CST>" + c.value + "</CST></ICMS00>";
            break;
        case Field::csosn:
            n.items[0].icms = "<ICMSSN102><CSOSN>" + c.value + "</CSOSN></ICMSSN102>";
            break;
        }
        const auto read = ReadNotes(NoteFile(n));
        ASSERT_EQ(read.error, "") << c.value;
        const cfop::nfe::Note& note = read.notes.at(0);
        // CST and CSOSN belong to an item, so their report carries item number 1; the other fields
        // belong to the note and carry no number. The comparison is with the complete list, so a
        // second, unexpected report fails as well.
        const bool ofItem = c.field == Field::cst || c.field == Field::csosn;
        const std::vector<cfop::nfe::UnreadField> expected = {
            {c.field, ofItem ? std::optional<int>(1) : std::nullopt,
             c.shown.empty() ? c.value : c.shown}};
        EXPECT_EQ(note.unread, expected)
            << cfop::nfe::FieldName(c.field) << " \"" << c.value << "\"";
        // Each of these holds in all the cases: the field is either unset, because it is the one
        // under test, or has the template's own value. What they forbid is a bad value such as 57
        // being both reported and kept.
        EXPECT_FALSE(note.model && note.model != 55);
        EXPECT_FALSE(note.idDest && note.idDest != 1);
        EXPECT_FALSE(note.items.at(0).icmsCst && note.items.at(0).icmsCst != "00");
        // No exception for a template value is needed here, since the template item carries a CST
        // and the CSOSN cases are all malformed.
        EXPECT_FALSE(note.items.at(0).icmsCsosn);
        EXPECT_TRUE(!note.issueDay || c.field != Field::dhEmi);
        EXPECT_TRUE(note.referencedKeys.empty());
    }

    // A CFOP not in the layout's form is kept as written, for the rejection that shows it.
    for (const std::string cfop : {"51O2", "510", "05102", "0102", " 5102", "5102 "}) {
        // A bad CFOP takes another path than the fields above. The flag hasCfop tells it from an
        // absent one, the number stays unset, and the text is kept with its blanks, so " 5102" is
        // not trimmed into a valid code. "0102" has four digits and is refused for its leading
        // zero.
        NoteSpec n;
        n.items[0].cfop = cfop;
        const cfop::nfe::ReadResult read = ReadNotes(NoteFile(n));
        const cfop::nfe::Item& item = read.notes.at(0).items.at(0);
        EXPECT_TRUE(item.hasCfop) << cfop;
        EXPECT_FALSE(item.cfop) << cfop;
        EXPECT_EQ(item.cfopWritten, cfop);
    }
}

// The first occurrence of `from` in `text` replaced by `to`.
std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to)
{
    // When the text is not found the check fails but the function goes on: a fatal ASSERT cannot
    // be used in a function that returns a value. The npos test is therefore needed, since replace
    // at that position would throw.
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Where an element is repeated the first one counts, as pugixml's lookups by name find it: the
// reader walks each parent's children once instead, and must still read what a lookup reads.
TEST(Reader, TakesTheFirstOfRepeatedElements)
{
    NoteSpec n;
    // These follow the template's own tpNF and idDest, both 1, so a reader that lets the last
    // occurrence win would report 0 and 2 below.
    n.ideExtra = std::string("<tpNF>0</tpNF><idDest>2</idDest>") + kReference;
    n.issuerUf = "RJ";
    // Two rules meet here: a CNPJ is preferred even though a CPF stands before it, and of two
    // CNPJs the first counts. That gives 33333333000191.
    n.recipientId = "<CPF>11111111111</CPF><CNPJ>33333333000191</CNPJ><CNPJ>44444444000191</CNPJ>";
    n.items = {Item("5102"), Item("5405")};
    // This adds a second ICMS group after the template's, with CST 41. The CST expected is still
    // the template's 00.
    n.items[0].impostoExtra = "<ICMS><ICMS40><CST>41</CST></ICMS40></ICMS>";
    // The remaining repeats lie where the template has no slot for extra text, so they are spliced
    // into the finished XML. Each splice must match text that is really in the file, which the
    // helper checks.
    std::string xml = NoteFile(n);
    // The issuer's first address has no UF: the UF is that of the first address that has one.
    xml = ReplacedOnce(xml, "<xMun>SAO PAULO</xMun>",
                       "<xMun>SAO PAULO</xMun></enderEmit><enderEmit>");
    // A second prod and imposto in an item are not read; other elements between the items are no
    // items, nor is an element of another prefix.
    xml = ReplacedOnce(xml, "</imposto></det>",
                       "</imposto><prod><CFOP>6102</CFOP><DI/></prod><imposto><II/></imposto></det>"
                       "<infAdProd/><nfe:det nItem=\"9\"/>");

    const auto read = ReadNotes(xml);
    ASSERT_EQ(read.error, "");
    const cfop::nfe::Note& note = read.notes.at(0);
    EXPECT_EQ(note.tpNF, 1);
    EXPECT_EQ(note.idDest, 1);
    EXPECT_TRUE(note.hasNfRef);
    EXPECT_EQ(note.issuerUf, "RJ");
    EXPECT_EQ(note.recipientId, "33333333000191"); // the CNPJ before any CPF
    ASSERT_EQ(note.items.size(), 2u);
    EXPECT_EQ(note.items[0].cfop, 5102);
    // The second prod holds a DI and the second imposto an II. Both flags being false shows that
    // flags, like values, come from the first element alone and are not gathered over the repeats.
    EXPECT_FALSE(note.items[0].hasDi || note.items[0].hasIi);
    EXPECT_EQ(note.items[0].icmsCst, "00");
    EXPECT_EQ(note.items[1].number, 2);
    EXPECT_EQ(note.items[1].cfop, 5405);
}

// Used by the two tests of refused files, for notes and for events. The bytes are a std::string
// and not a C string because some of the files contain NUL bytes, which would end a C string
// early.
struct BadFile
{
    const char* name;
    std::string bytes;
    std::string error; // empty: any message of a malformed file
    ReadFailure kind;
};

// The kind tells the files apart as the message does.
TEST(Reader, RefusesWhatIsNoNfeWithOneMessageAndItsKind)
{
    const std::string note = NFeXml(NoteSpec{});
    const std::string ns = std::string(" xmlns=\"") + kNamespace + "\"";
    // Columns count characters from 1. In the third case the opening tag with its namespace takes
    // 48 columns, ide 5 and the three letters 3, so the wrong end tag starts at 57 and its name at
    // 59; counted in bytes it would be 61. The two literals with NUL bytes give their length, 6
    // and 8, or the string would stop at the NUL. The UTF-16 file also holds NULs, so its kind has
    // to be found before the NUL check. A note's place is named for batches alone.
    const BadFile cases[] = {
        {"empty", "", "empty file", ReadFailure::empty},
        {"malformed, with line and column",
         "<?xml version=\"1.0\"?>\n<NFe" + ns + ">\n  <infNFe></NFe>",
         "malformed XML at line 3, column 13: Start-end tags mismatch", ReadFailure::malformed},
        {"column in characters", "<NFe" + ns + "><ide>ção</id></NFe>",
         "malformed XML at line 1, column 59: Start-end tags mismatch", ReadFailure::malformed},
        {"truncated", note.substr(0, note.size() / 2), "", ReadFailure::cutShort},
        {"not UTF-8", "<NFe" + ns + "><xNome>S\xC3O PAULO</xNome></NFe>",
         "not UTF-8 (line 1, column 57)", ReadFailure::notUtf8},
        {"UTF-16", std::string("\xFF\xFE<\0N\0", 6), "not UTF-8 (UTF-16); an NF-e is UTF-8",
         ReadFailure::utf16},
        {"declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + note,
         "declares the encoding \"ISO-8859-1\"; an NF-e is UTF-8", ReadFailure::wrongEncoding},
        {"DOCTYPE", "<!DOCTYPE NFe [<!ENTITY x \"y\">]>" + note, "has a DOCTYPE, which no NF-e has",
         ReadFailure::doctype},
        {"wrong root", "<nota" + ns + "/>",
         "the root element <nota> is not an NF-e (nfeProc, NFe or enviNFe)", ReadFailure::notNfe},
        {"answer to a batch of events", "<retEnvEvento" + ns + "/>",
         "the root element <retEnvEvento> is not an NF-e (nfeProc, NFe or enviNFe)",
         ReadFailure::notNfe},
        {"namespace prefix", "<nfe:nfeProc xmlns:nfe=\"" + std::string(kNamespace) + "\"/>",
         "the root element <nfe:nfeProc> has the namespace prefix \"nfe\"; an NF-e is written "
         "without one (the authorisers refuse prefixes)",
         ReadFailure::namespacePrefix},
        {"namespace prefix on a note", "<p:NFe xmlns:p=\"" + std::string(kNamespace) + "\"/>",
         "the root element <p:NFe> has the namespace prefix \"p\"; an NF-e is written without one "
         "(the authorisers refuse prefixes)",
         ReadFailure::namespacePrefix},
        {"no namespace", "<NFe><infNFe versao=\"4.00\"/></NFe>",
         "the root element <NFe> is not in the namespace http://www.portalfiscal.inf.br/nfe",
         ReadFailure::wrongNamespace},
        {"no infNFe", "<NFe" + ns + "><Signature/></NFe>", "NFe has no infNFe",
         ReadFailure::noInfNFe},
        {"nfeProc without NFe", "<nfeProc" + ns + "><protNFe/></nfeProc>", "nfeProc holds no NFe",
         ReadFailure::emptyBatch},
        {"empty batch", "<enviNFe" + ns + "><idLote>1</idLote></enviNFe>", "enviNFe holds no NFe",
         ReadFailure::emptyBatch},
        // A bad note of a batch is named by its place in it.
        {"batch with a note without infNFe", "<enviNFe" + ns + ">" + note + "<NFe/></enviNFe>",
         "NFe 2: NFe has no infNFe", ReadFailure::noInfNFe},
        {"batch whose first note is bad", "<enviNFe" + ns + "><NFe/>" + note + "</enviNFe>",
         "NFe 1: NFe has no infNFe", ReadFailure::noInfNFe},
        {"batch whose third note has an old layout",
         "<enviNFe" + ns + ">" + note + note + "<NFe><infNFe versao=\"2.00\"/></NFe></enviNFe>",
         "NFe 3: layout version \"2.00\" is not read (4.00 and 3.10 are)",
         ReadFailure::unsupportedLayout},
        {"layout 2.00", "<NFe" + ns + "><infNFe versao=\"2.00\"/></NFe>",
         "layout version \"2.00\" is not read (4.00 and 3.10 are)", ReadFailure::unsupportedLayout},
        {"no layout version", "<NFe" + ns + "><infNFe/></NFe>",
         "infNFe has no versao (layout 4.00 or 3.10)", ReadFailure::unsupportedLayout},
        {"NUL byte", "<NFe" + ns + std::string(">\0</NFe>", 8),
         "not an XML text (a NUL byte at line 1, column 49)", ReadFailure::nulByte},
        {"over the size limit", std::string(cfop::nfe::kMaxFileBytes + 1, ' '),
         "larger than 1 MiB; a real note is well under that", ReadFailure::tooLarge},
    };
    for (const BadFile& c : cases) {
        const auto read = ReadNotes(c.bytes);
        // A refusal is for the whole file: in the batches above some notes are good, and still
        // none may be returned beside the error.
        EXPECT_TRUE(read.notes.empty()) << c.name;
        EXPECT_EQ(read.failure, c.kind) << c.name;
        // Where the template's length decides the column, as for the note cut in half, only the
        // start of the message is compared; the other messages are compared in full.
        if (c.error.empty())
            EXPECT_TRUE(read.error.starts_with(c.kind == ReadFailure::cutShort
                                                   ? "cut short at line 1, column "
                                                   : "malformed XML at line 1, column "))
                << c.name << ": " << read.error;
        else
            EXPECT_EQ(read.error, c.error) << c.name;
    }
}

TEST(Reader, AcceptsAByteOrderMarkAndANoteAtTheSizeLimit)
{
    const std::string note = NoteFile(NoteSpec{});
    EXPECT_EQ(ReadNotes("\xEF\xBB\xBF" + note).error, "");
    std::string padded = note;
    // Line breaks are put in just before the root element, where XML allows blank space, until the
    // file has exactly the limit's size. Together with the refused file of one byte more, this
    // fixes the limit as inclusive.
    padded.insert(padded.find("<NFe"), cfop::nfe::kMaxFileBytes - note.size(), '\n');
    ASSERT_EQ(padded.size(), cfop::nfe::kMaxFileBytes);
    EXPECT_EQ(ReadNotes(padded).error, "");
}

TEST(Reader, ShowsValuesOfTheFileShortAndOnOneLine)
{
    const std::string ns = std::string(" xmlns=\"") + kNamespace + "\"";
    // The line feed is written as a character reference because an XML parser turns a plain line
    // break in an attribute into a blank. The value is cut after 40 characters: 4 for the version,
    // 1 for the question mark that replaces the line feed, and 35 of the 60 letters.
    EXPECT_EQ(
        ReadNotes("<NFe" + ns + "><infNFe versao=\"4.00&#10;" + std::string(60, 'x') + "\"/></NFe>")
            .error,
        "layout version \"4.00?" + std::string(35, 'x') + "...\" is not read (4.00 and 3.10 are)");
}

TEST(Reader, ReadsTheEventsOfEachEnvelope)
{
    EventSpec correction;
    correction.type = "110110";
    correction.key = FakeKey(2);

    const auto answered = ReadNotes(EventFile(EventSpec{}));
    ASSERT_EQ(answered.error, "");
    EXPECT_TRUE(answered.notes.empty());
    ASSERT_EQ(answered.events.size(), 1u);
    EXPECT_EQ(answered.events[0].key, NoteSpec{}.key);
    EXPECT_EQ(answered.events[0].type, 110111);
    EXPECT_EQ(answered.events[0].answer, 135);

    // EventXml starts with "<evento", 7 characters. They are cut off and written again with the
    // namespace, which the root element must declare when the event is not inside an envelope.
    const auto alone = ReadNotes(kDeclaration + std::string("<evento xmlns=\"") + kNamespace +
                                 "\"" + EventXml(correction).substr(7));
    ASSERT_EQ(alone.error, "");
    ASSERT_EQ(alone.events.size(), 1u);
    EXPECT_EQ(alone.events[0].key, correction.key);
    EXPECT_EQ(alone.events[0].type, 110110);
    // An event read without a retEvento has no answer, and that is not an error. Inside
    // procEventoNFe the same absence is refused, as a later test shows.
    EXPECT_FALSE(alone.events[0].answer);

    const auto batch = ReadNotes(EventBatchFile({EventSpec{}, correction}));
    ASSERT_EQ(batch.error, "");
    ASSERT_EQ(batch.events.size(), 2u);
    EXPECT_EQ(batch.events[1].type, 110110);
    EXPECT_FALSE(batch.events[0].answer); // sent, not answered: cancels nothing
}

TEST(Reader, OnlyARegisteredCancellationCancels)
{
    using cfop::nfe::Cancels;
    using cfop::nfe::Event;
    const std::string key = NoteSpec{}.key;
    // Cancelling takes both an event type and an answer from fixed sets: two types with three
    // answers. Any other answer, or none at all, leaves the note standing.
    for (const int type : {110111, 110112}) {
        for (const int answer : {135, 136, 155})
            EXPECT_TRUE(Cancels(Event{key, type, answer})) << type << " " << answer;
        for (const int answer : {573, 580, 650, 100})
            EXPECT_FALSE(Cancels(Event{key, type, answer})) << type << " " << answer;
        EXPECT_FALSE(Cancels(Event{key, type, std::nullopt})) << type;
    }
    // The answer 135 cancels when the type is 110111, so these cases show that the answer alone
    // does not decide: the type must match too.
    for (const int type : {110110, 210200, 210240, 110140})
        EXPECT_FALSE(Cancels(Event{key, type, 135})) << type;
}

TEST(Reader, RefusesAnEventWithoutWhatEveryEventHas)
{
    const std::string ns = std::string(" xmlns=\"") + kNamespace + "\"";
    const std::string event = EventFile(EventSpec{});
    const auto without = [&event](const std::string& element) {
        std::string bytes = event;
        const std::size_t at = bytes.find("<" + element + ">");
        // The end lies behind the closing tag, whose length is the name plus 3 for the two
        // characters before it and the one after: 11 for tpEvento. The first occurrence is
        // removed, which is the event's own and not its answer's.
        const std::size_t end = bytes.find("</" + element + ">", at) + element.size() + 3;
        return bytes.erase(at, end - at);
    };
    // The first `from` (the event's) or the last (its answer's) made `to`.
    const auto replaced = [&event](const std::string& from, const std::string& to, bool last) {
        std::string bytes = event;
        // The event comes before its answer in the file, so find reaches the event's text and
        // rfind the answer's. If the text is in neither, replace throws and the test fails instead
        // of passing on an unchanged file.
        return bytes.replace(last ? bytes.rfind(from) : bytes.find(from), from.size(), to);
    };
    // Six characters, but not six digits: a check of the length alone would let it through. The
    // five-digit type below covers the other half of the rule.
    EventSpec second;
    second.type = "11011X";
    // The kinds are finer than the messages' subject: an envelope without any evento is an empty
    // batch, an event lacking a part is a bad event, and an answer whose key differs from the
    // event's is a mismatch, the same kind as for a note and its protocol.
    const BadFile cases[] = {
        {"procEventoNFe without evento", "<procEventoNFe" + ns + "/>",
         "procEventoNFe holds no evento", ReadFailure::emptyBatch},
        {"envEvento without evento", "<envEvento" + ns + "><idLote>1</idLote></envEvento>",
         "envEvento holds no evento", ReadFailure::emptyBatch},
        {"no answer", "<procEventoNFe" + ns + ">" + EventXml(EventSpec{}) + "</procEventoNFe>",
         "procEventoNFe has no answer (retEvento)", ReadFailure::badEvent},
        {"no infEvento", "<evento" + ns + "><Signature/></evento>", "evento has no infEvento",
         ReadFailure::badEvent},
        {"no chNFe",
         "<evento" + ns + "><infEvento><tpEvento>110111</tpEvento></infEvento></evento>",
         "the event has no chNFe (the note's access key)", ReadFailure::badEvent},
        {"no tpEvento", without("tpEvento"), "the event has no tpEvento", ReadFailure::badEvent},
        {"tpEvento of five digits", replaced(">110111<", ">11011<", false),
         "tpEvento \"11011\" is not an event type (six digits)", ReadFailure::badEvent},
        {"answer without cStat", replaced("<cStat>135</cStat>", "", true),
         "the answer (retEvento) has no cStat", ReadFailure::badEvent},
        {"answer for another note",
         replaced("<chNFe>" + NoteSpec{}.key, "<chNFe>" + FakeKey(9), true),
         "the answer (retEvento) is for note " + FakeKey(9) + ", not for " + NoteSpec{}.key,
         ReadFailure::protocolMismatch},
        {"a bad event in a batch", EventBatchFile({EventSpec{}, second}),
         "evento 2: tpEvento \"11011X\" is not an event type (six digits)", ReadFailure::badEvent},
    };
    for (const BadFile& c : cases) {
        const auto read = ReadNotes(c.bytes);
        // One bad event refuses the file: in the batch case the first event is complete and must
        // not be returned either.
        EXPECT_TRUE(read.notes.empty() && read.events.empty()) << c.name;
        EXPECT_EQ(read.failure, c.kind) << c.name;
        EXPECT_EQ(read.error, c.error) << c.name;
    }
}

TEST(Reader, TheProtocolTellsWhetherTheNoteWasAuthorised)
{
    using cfop::nfe::Authorisation;
    const struct
    {
        std::string cStat;
        Authorisation authorisation;
    } cases[] = {
        {"100", Authorisation::authorised}, {"150", Authorisation::authorised},
        {"110", Authorisation::denied},     {"301", Authorisation::denied},
        {"302", Authorisation::denied},     {"303", Authorisation::denied},
        {"204", Authorisation::other},      {"", Authorisation::notSent},
    };
    // Reading succeeds whatever the cStat says, for a denied note as well. What the status means
    // is decided afterwards by AuthorisationOf, and an empty status counts as not sent.
    for (const auto& c : cases) {
        const auto read = ReadNotes(AuthorisedFile(NoteSpec{}, c.cStat));
        ASSERT_EQ(read.error, "") << c.cStat;
        EXPECT_EQ(cfop::nfe::AuthorisationOf(read.notes.at(0)), c.authorisation) << c.cStat;
    }
    EXPECT_EQ(cfop::nfe::AuthorisationOf(ReadNotes(NoteFile(NoteSpec{})).notes.at(0)),
              Authorisation::notSent);
    EXPECT_EQ(cfop::nfe::AuthorisationOf(ReadNotes(BatchFile({NoteSpec{}})).notes.at(0)),
              Authorisation::notSent);

    std::string other = AuthorisedFile(NoteSpec{});
    // The last occurrence of the key is the protocol's, since protNFe follows the note. A key has
    // 44 digits and is replaced by another of that length, so the file stays well formed and only
    // the two keys disagree.
    other.replace(other.rfind(NoteSpec{}.key), 44, FakeKey(7));
    const auto mismatch = ReadNotes(other);
    EXPECT_EQ(mismatch.failure, ReadFailure::protocolMismatch);
    EXPECT_EQ(mismatch.error,
              "the protocol (protNFe) is for note " + FakeKey(7) + ", not for " + NoteSpec{}.key);
}

} // namespace

namespace {

// A field's value is all its text: comments and processing instructions between its pieces are
// left out, CDATA is text, in the fields the rules read, the events' and the amounts alike.
TEST(Reader, AFieldsValueIsAllItsText)
{
    const struct
    {
        const char* written;
        std::optional<int> cfop;
        const char* cfopWritten;
    } cases[] = {
        {"11<!--x-->02", 1102, ""},
        {"<![CDATA[1102]]>", 1102, ""},
        {"1<![CDATA[10]]>2", 1102, ""},
        {"11<?pi x?>02", 1102, ""},
        {"<!--a-->1<!--b-->1<?c?>0<![CDATA[]]>2<!--d-->", 1102, ""},
        {"11<!--x-->020", std::nullopt, "11020"}, // joined first, then found to be no CFOP
        {"<!--only a comment-->", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        NoteSpec n;
        // The NCM is split between plain text and CDATA for all the cases, and the CST and the
        // issuer's UF below by a comment and a processing instruction, so the joining is tried on
        // note and item fields at once.
        n.items = {Item(c.written, "6109<![CDATA[1000]]>")};
        n.items[0].icms = "<ICMS00><orig>0</orig><CST>0<!--x-->0</CST></ICMS00>";
        n.issuerUf = "S<?x?>P";
        const auto read = ReadNotes(NoteFile(n));
        ASSERT_EQ(read.error, "");
        const cfop::nfe::Note& note = read.notes.at(0);
        const cfop::nfe::Item& item = note.items.at(0);
        EXPECT_EQ(item.cfop, c.cfop);
        // The text as written is filled in only when the joined text is no CFOP. For 11020 it
        // shows the joined text and not its first piece; for the field holding just a comment the
        // text is empty, so this stays empty too.
        EXPECT_EQ(item.cfopWritten, c.cfopWritten);
        EXPECT_EQ(item.ncm, "61091000");
        EXPECT_EQ(item.icmsCst, "00");
        EXPECT_EQ(note.issuerUf, "SP");
        EXPECT_TRUE(note.unread.empty());
    }

    EventSpec event;
    event.type = "1101<!--x-->11";
    event.answer = "<![CDATA[135]]>";
    const auto events = ReadNotes(EventFile(event));
    ASSERT_EQ(events.error, "");
    EXPECT_EQ(events.events.at(0).type, 110111);
    EXPECT_EQ(events.events.at(0).answer, 135);

    NoteSpec withAmounts;
    withAmounts.items[0].prodExtra = "<vProd>10<!--x-->0.00</vProd><indTot><![CDATA[1]]></indTot>";
    // Amounts are read on request, so the option is set here. Without it the value() below could
    // find nothing and would throw.
    const auto amounts = ReadNotes(NoteFile(withAmounts), cfop::nfe::ReadOptions{.amounts = true});
    ASSERT_EQ(amounts.error, "");
    const cfop::nfe::NoteAmounts& read = amounts.notes.at(0).amounts.value();
    EXPECT_EQ(read.problem, "");
    // The pieces join to 100.00, kept as the whole number 10000, that is, in hundredths. Reading
    // just the piece before the comment would give 10, or 1000 in this unit.
    EXPECT_EQ(read.items.at(0)[cfop::nfe::ItemField::vProd], 10000);
}

} // namespace
