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
    EXPECT_TRUE(cfop::nfe::Check(batch.notes[0]).empty());
    EXPECT_EQ(cfop::nfe::Check(batch.notes[1]).size(), 1u);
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

    NoteSpec bare;
    bare.ideExtra = "";
    bare.dhEmi = "31/12/2025";
    const auto plain = ReadNotes(NoteFile(bare)).notes.at(0);
    EXPECT_FALSE(plain.issueDay || plain.hasNfRef || plain.tpNFCredito);
    EXPECT_FALSE(plain.items.at(0).hasDi || plain.items.at(0).hasComb ||
                 plain.items.at(0).combUfCons || plain.items.at(0).motDesIcms);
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
        {"NFC-e event root", "<procEventoNFe" + ns + "/>",
         "the root element <procEventoNFe> is not an NF-e (nfeProc, NFe or enviNFe)",
         ReadFailure::notNfe},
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
