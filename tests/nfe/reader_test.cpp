// Reading files: each envelope, both layouts, and the files that are no NF-e, each refused with
// one message that says what is wrong.
#include "nfe/reader.h"
#include "nfe/rules.h"
#include "note_template.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace cfop::nfe::testing;
using cfop::nfe::ReadFailure;
using cfop::nfe::ReadNotes;

TEST(Reader, ReadsEachEnvelope)
{
    NoteSpec first;
    NoteSpec second;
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
    const cfop::nfe::CheckDay day{std::nullopt, std::chrono::year{2026} / 11 / 20};
    EXPECT_TRUE(cfop::nfe::Check(batch.notes[0], day).Passed());
    EXPECT_EQ(cfop::nfe::Check(batch.notes[1], day).rejections.size(), 1u);
}

TEST(Reader, ReadsTheFieldsTheRulesNeed)
{
    NoteSpec n;
    n.version = "3.10";
    n.tpNF = "0";
    n.idDest = "2";
    n.finNFe = "5";
    n.dhEmi = "2025-12-31T23:30:00-03:00";
    n.ideExtra = std::string("<tpNFCredito>03</tpNFCredito>") + kReference;
    n.recipientId = "<CPF>11111111111</CPF><idEstrangeiro/>";
    n.items[0].ncm = "27112100";
    n.items[0].nItem = "x";
    n.items[0].prodExtra = "<DI/><detExport><exportInd/></detExport><comb><UFCons>EX</UFCons>"
                           "<encerrante/></comb>";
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

    EXPECT_TRUE(note.unread.empty());

    NoteSpec bare;
    bare.ideExtra = "";
    bare.dhEmi.reset();
    bare.tpImp.reset();
    bare.issuerExtra = "";
    const auto plain = ReadNotes(NoteFile(bare)).notes.at(0);
    EXPECT_FALSE(plain.issueDay || plain.hasNfRef || plain.tpNFCredito || plain.tpImp || plain.crt);
    EXPECT_TRUE(plain.issuerWithoutIe);
    EXPECT_FALSE(plain.hasTransportCfop);
    EXPECT_FALSE(plain.items.at(0).hasDi || plain.items.at(0).hasComb ||
                 plain.items.at(0).combUfCons || plain.items.at(0).motDesIcms ||
                 plain.items.at(0).hasIssqn);
    EXPECT_TRUE(plain.unread.empty());
}

TEST(Reader, ReadsTheFieldsOfTheNewerRules)
{
    NoteSpec n;
    n.mod = "65";
    n.tpImp = "6";
    n.issuerExtra = "<IE>111111111111</IE><CRT>4</CRT>";
    n.ideExtra = "<NFref><refNFe>35260911111111000191650010000000011000000010</refNFe></NFref>"
                 "<NFref><refNFe>35260911111111000191550010000000021000000020</refNFe></NFref>";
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
    EXPECT_EQ(note.referencedKeys[0].substr(20, 2), "65");
    EXPECT_TRUE(note.hasTransportCfop);
    EXPECT_EQ(note.transportCfop, 5353);
    const cfop::nfe::Item& item = note.items.at(0);
    EXPECT_TRUE(item.hasDi && item.hasDiDrawback && item.hasExportDrawback && item.hasIssqn);
    EXPECT_FALSE(item.hasExportInd);
    EXPECT_TRUE(note.unread.empty());

    n.items[0].prodExtra = "<DI><adi><nAdicao>1</nAdicao></adi></DI><detExport><exportInd/>"
                           "</detExport>";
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
        const bool ofItem = c.field == Field::cst || c.field == Field::csosn;
        const std::vector<cfop::nfe::UnreadField> expected = {
            {c.field, ofItem ? std::optional<int>(1) : std::nullopt,
             c.shown.empty() ? c.value : c.shown}};
        EXPECT_EQ(note.unread, expected)
            << cfop::nfe::FieldName(c.field) << " \"" << c.value << "\"";
        EXPECT_FALSE(note.model && note.model != 55);
        EXPECT_FALSE(note.idDest && note.idDest != 1);
        EXPECT_FALSE(note.items.at(0).icmsCst && note.items.at(0).icmsCst != "00");
        EXPECT_FALSE(note.items.at(0).icmsCsosn);
        EXPECT_TRUE(!note.issueDay || c.field != Field::dhEmi);
        EXPECT_TRUE(note.referencedKeys.empty());
    }

    // A CFOP not in the layout's form is kept as written, for the rejection that shows it.
    for (const std::string cfop : {"51O2", "510", "05102", "0102", " 5102", "5102 "}) {
        NoteSpec n;
        n.items[0].cfop = cfop;
        const cfop::nfe::Item& item = ReadNotes(NoteFile(n)).notes.at(0).items.at(0);
        EXPECT_TRUE(item.hasCfop) << cfop;
        EXPECT_FALSE(item.cfop) << cfop;
        EXPECT_EQ(item.cfopWritten, cfop);
    }
}

// The first occurrence of `from` in `text` replaced by `to`.
std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Where an element is repeated the first one counts, as pugixml's lookups by name find it: the
// reader walks each parent's children once instead, and must still read what a lookup reads.
TEST(Reader, TakesTheFirstOfRepeatedElements)
{
    NoteSpec n;
    n.ideExtra = std::string("<tpNF>0</tpNF><idDest>2</idDest>") + kReference;
    n.issuerUf = "RJ";
    n.recipientId = "<CPF>11111111111</CPF><CNPJ>33333333000191</CNPJ><CNPJ>44444444000191</CNPJ>";
    n.items = {Item("5102"), Item("5405")};
    n.items[0].impostoExtra = "<ICMS><ICMS40><CST>41</CST></ICMS40></ICMS>";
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
    EXPECT_FALSE(note.items[0].hasDi || note.items[0].hasIi);
    EXPECT_EQ(note.items[0].icmsCst, "00");
    EXPECT_EQ(note.items[1].number, 2);
    EXPECT_EQ(note.items[1].cfop, 5405);
}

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
    const BadFile cases[] = {
        {"empty", "", "empty file", ReadFailure::empty},
        {"malformed, with line and column",
         "<?xml version=\"1.0\"?>\n<NFe" + ns + ">\n  <infNFe></NFe>",
         "malformed XML at line 3, column 13: Start-end tags mismatch", ReadFailure::malformed},
        {"column in characters", "<NFe" + ns + "><ide>ção</id></NFe>",
         "malformed XML at line 1, column 59: Start-end tags mismatch", ReadFailure::malformed},
        {"truncated", note.substr(0, note.size() / 2), "", ReadFailure::malformed},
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
        {"NFC-e event root", "<procEventoNFe" + ns + "/>",
         "the root element <procEventoNFe> is not an NF-e (nfeProc, NFe or enviNFe)",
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
        {"batch with a note without infNFe", "<enviNFe" + ns + ">" + note + "<NFe/></enviNFe>",
         "NFe has no infNFe", ReadFailure::noInfNFe},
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
        EXPECT_TRUE(read.notes.empty()) << c.name;
        EXPECT_EQ(read.failure, c.kind) << c.name;
        if (c.error.empty())
            EXPECT_TRUE(read.error.starts_with("malformed XML at line 1, column "))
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
    padded.insert(padded.find("<NFe"), cfop::nfe::kMaxFileBytes - note.size(), '\n');
    ASSERT_EQ(padded.size(), cfop::nfe::kMaxFileBytes);
    EXPECT_EQ(ReadNotes(padded).error, "");
}

TEST(Reader, ShowsValuesOfTheFileShortAndOnOneLine)
{
    const std::string ns = std::string(" xmlns=\"") + kNamespace + "\"";
    EXPECT_EQ(
        ReadNotes("<NFe" + ns + "><infNFe versao=\"4.00&#10;" + std::string(60, 'x') + "\"/></NFe>")
            .error,
        "layout version \"4.00?" + std::string(35, 'x') + "...\" is not read (4.00 and 3.10 are)");
}

} // namespace
