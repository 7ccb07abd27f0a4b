// Tests of cfop --summary on synthetic notes (obviously fake numbers) written to a temporary
// folder: which notes stand (cancelled before and after, denied, copies, NFC-e), each format's
// exact output (JSON and CSV read back), --issuer, a malformed amount, a note that does not add
// up, --check --summary in one run, the user's number format, and random notes whose totals the
// test adds up itself in exact integers, for one job and for four.
#include "in_process.h"
#include "json.h"
#include "lines.h"
#include "note_template.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
// `__extension__` keeps GCC and Clang from warning about a type outside ISO C++ under pedantic
// flags. std::to_string has no overload for it, which is why the random test builds its digits by
// hand.
__extension__ typedef __int128 Big; // sums past 64 bits, as the totals reach them
using namespace cfop::nfe::testing;
using clitest::Json;
using clitest::Lines;
using clitest::ParseJson;

// Every test gets a folder of its own under a random name. Several tests pass the whole folder to
// the program, so a file left by another test or a parallel process would change their counts and
// messages.
class CfopSummary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ =
            fs::temp_directory_path() / ("cfop-summary-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the bytes unchanged, in binary mode so that Windows does not turn "\n" into "\r\n",
    // and returns the path with forward slashes, the form the expected messages are built from.
    std::string Put(const std::string& name, const std::string& bytes)
    {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed and flushed at the end of this statement, so the file
        // is complete before its path reaches a run.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.generic_string();
    }

    // The same forward-slash form as Put returns, so a test can write Dir() + "/name" and match
    // the path in a message.
    std::string Dir() const { return dir_.generic_string(); }

    fs::path dir_;
};

// An item of one unit at `vProd`, ICMS 00 at 18% on it (the tax written as given).
ItemSpec Sold(const std::string& cfop, const std::string& vProd, const std::string& vICMS,
              const std::string& icms = "")
{
    ItemSpec item;
    item.cfop = cfop;
    // The quantity is 1, so the unit price and the item's value are the same number and agree.
    item.prodExtra = "<uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>" + vProd + "</vUnCom><vProd>" +
                     vProd + "</vProd><indTot>1</indTot>";
    // Nothing is calculated here: the caller passes a vICMS that fits 18%, such as 18.00 for
    // 100.00. When `icms` is given it replaces the whole block and vICMS goes unused.
    item.icms = icms.empty() ? "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>" + vProd +
                                   "</vBC><pICMS>18.00</pICMS><vICMS>" + vICMS + "</vICMS></ICMS00>"
                             : icms;
    return item;
}

// The note with its total: vNF as given.
std::string WithTotal(std::string xml, const std::string& vNF)
{
    // Inserts the total just before the closing tag. The tag must be in the xml: find would
    // otherwise return npos and insert would throw. The total's own vProd stays 0.00 whatever the
    // items hold; only vNF is meant to be compared with them.
    xml.insert(xml.find("</infNFe>"),
               "<total><ICMSTot><vProd>0.00</vProd><vNF>" + vNF + "</vNF></ICMSTot></total>");
    return xml;
}

// The number decides the key, so two notes made with one number are the same note to the program,
// and an event made with FakeKey of that number refers to it.
NoteSpec Note(int number, std::vector<ItemSpec> items)
{
    NoteSpec n;
    n.key = FakeKey(number);
    n.items = std::move(items);
    return n;
}

// With cStat "302" the same file is a denied note; the other callers keep "100".
std::string Authorised(const NoteSpec& n, const std::string& vNF, const std::string& cStat = "100")
{
    return WithTotal(AuthorisedFile(n, cStat), vNF);
}

// A small RFC 4180 reader: fields split on commas, quotes doubled inside quoted fields.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text)
{
    // Starts with one row holding one empty field, so rows.back().back() is valid from the first
    // character on.
    std::vector<std::vector<std::string>> rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // The doubled quote has to be tested before the single one, which would end the field.
            // Reading "a""b" in quotes gives a"b: the first of the pair is skipped by ++i and the
            // second is kept.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                rows.back().back() += text[++i];
            else if (c == '"')
                quoted = false;
            else
                rows.back().back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Only a CR LF outside quotes ends a record. Inside quotes both characters are data,
            // and a lone LF stays in its field, so output with bare LF line ends would come back
            // as too few rows.
            ++i;
            rows.emplace_back(1);
        } else {
            rows.back().back() += c;
        }
    }
    // The CR LF after the last record has already opened another row, with one empty field.
    // "a,b\r\n" would otherwise read as two rows; an empty text gives none.
    if (rows.back().size() == 1 && rows.back()[0].empty())
        rows.pop_back();
    return rows;
}

// The groups of a --summary --json answer, as "CFOP CST RATE: notes items vl_opr vl_icms".
std::vector<std::string> Groups(const Json& array)
{
    // Entries of other kinds are passed over and the array's order is kept, so a comparison with
    // this list also checks the sorting. Amounts are taken as strings, which keeps "110.00"
    // distinct from 110.
    std::vector<std::string> out;
    for (const Json& o : array) {
        if (o["kind"] == "group")
            out.push_back(std::to_string(o["cfop"].get<int>()) + " " +
                          o["cst_icms"].get<std::string>() + " " +
                          o["aliq_icms"].get<std::string>() + ": " +
                          std::to_string(o["notes"].get<int>()) + " " +
                          std::to_string(o["items"].get<int>()) + " " +
                          o["vl_opr"].get<std::string>() + " " + o["vl_icms"].get<std::string>());
    }
    return out;
}

// The file names matter: a-event.xml sorts before the note it cancels and g-event.xml after its
// own, so a cancellation has to work in both reading orders.
TEST_F(CfopSummary, SumsOnlyTheNotesThatStand)
{
    // Cancelled by an event read before the note and by one read after it, denied, a copy of
    // note 1 as sent, an NFC-e: only notes 1 and the NFC-e are summed.
    Put("a-event.xml", EventFile({.key = FakeKey(2)}));
    Put("b-1.xml", Authorised(Note(1, {Sold("5102", "100.00", "18.00")}), "100.00"));
    // In byte order this name comes before b-1.xml, as '-' precedes '.', yet the authorised file
    // is the one expected to be summed and this one to be reported as the copy.
    Put("b-1-sent.xml", WithTotal(NoteFile(Note(1, {Sold("5102", "100.00", "18.00")})), "100.00"));
    Put("c-2.xml", Authorised(Note(2, {Sold("5102", "200.00", "36.00")}), "200.00"));
    Put("d-3.xml", Authorised(Note(3, {Sold("5102", "300.00", "54.00")}), "300.00"));
    Put("e-4.xml", Authorised(Note(4, {Sold("5102", "400.00", "72.00")}), "400.00", "302"));
    NoteSpec nfce = Note(5, {Sold("5102", "10.00", "1.80")});
    nfce.mod = "65";
    Put("f-5.xml", Authorised(nfce, "10.00"));
    Put("g-event.xml", EventFile({.key = FakeKey(3)}));

    const auto r = inprocess::Run({"--summary", "--json", Dir()});
    // Notes that are cancelled, denied or copies are explained on standard error but do not count
    // as a failure.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::string d = Dir();
    // The messages follow the order of the notes' files: the line for d-3.xml comes before the one
    // for e-4.xml, although the event that cancels it is in a file read after both.
    EXPECT_EQ(Lines(r.err), (std::vector<std::string>{
                                "cfop: " + d + "/b-1-sent.xml: note " + FakeKey(1) +
                                    ": a copy of the note in " + d + "/b-1.xml, not summed",
                                "cfop: " + d + "/c-2.xml: note " + FakeKey(2) +
                                    ": cancelled (event in " + d + "/a-event.xml), not summed",
                                "cfop: " + d + "/d-3.xml: note " + FakeKey(3) +
                                    ": cancelled (event in " + d + "/g-event.xml), not summed",
                                "cfop: " + d + "/e-4.xml: note " + FakeKey(4) +
                                    ": denied (cStat 302), not summed",
                                "cfop: 2 notes summed (issued 2026-09-10 to 2026-09-10)",
                            }));
    const Json array = ParseJson(r.out);
    // 100.00 + 10.00 and 18.00 + 1.80. The NFC-e falls into the same group because issuer, CFOP,
    // CST and rate are the same; any of the other notes getting through would raise the sums by at
    // least 100.00.
    EXPECT_EQ(Groups(array), (std::vector<std::string>{"5102 000 18.00: 2 2 110.00 19.80"}));
    ASSERT_EQ(array.back()["kind"], "issuer");
    EXPECT_EQ(array.back()["notes"], 2);
}

TEST_F(CfopSummary, WritesTheExactJsonCsvAndText)
{
    // Two CFOPs, the second at two rates, and an entrada: every kind of subtotal.
    NoteSpec n = Note(1, {Sold("5102", "100.00", "18.00"), Sold("6102", "50.00", "6.00"),
                          Sold("6102", "25.00", "1.00")});
    // Replaces the 18% block Sold wrote, so that the rate fits the tax: 12% of 50.00 is 6.00, and
    // below 4% of 25.00 is 1.00.
    n.items[1].icms = "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>50.00</vBC>"
                      "<pICMS>12.00</pICMS><vICMS>6.00</vICMS></ICMS00>";
    n.items[2].icms = "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>25.00</vBC>"
                      "<pICMS>4.00</pICMS><vICMS>1.00</vICMS></ICMS00>";
    // 175.00 is 100.00 + 50.00 + 25.00, so no mismatch entry gets in front of the groups and the
    // fixed indexes below hold.
    const std::string file = Put("n.xml", Authorised(n, "175.00"));

    const auto json = inprocess::Run({"--summary", "--json", file});
    EXPECT_EQ(json.exitCode, 0);
    const Json array = ParseJson(json.out);
    // The fields are asked for with contains because not all kinds have them: the issuer entry has
    // neither. In JSON all groups come first and the subtotals after them, unlike the text, where
    // each CFOP's total follows its own groups.
    std::vector<std::string> kinds;
    for (const Json& o : array)
        kinds.push_back(o["kind"].get<std::string>() +
                        (o.contains("cfop") ? " " + std::to_string(o["cfop"].get<int>()) : "") +
                        (o.contains("direction") ? " " + o["direction"].get<std::string>() : ""));
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"group 5102", "group 6102", "group 6102", "cfop 5102",
                                        "cfop 6102", "direction saídas", "issuer"}));
    // The rates are ordered as numbers: 4.00 comes before 12.00, though its item is the later one
    // in the note and "12.00" would sort first as text.
    EXPECT_EQ(Groups(array), (std::vector<std::string>{"5102 000 18.00: 1 1 100.00 18.00",
                                                       "6102 000 4.00: 1 1 25.00 1.00",
                                                       "6102 000 12.00: 1 1 50.00 6.00"}));
    // A vector comparison, so the order of the keys is checked as well as their names.
    EXPECT_EQ(clitest::Keys(array[0]),
              (std::vector<std::string>{
                  "kind",       "issuer", "uf",     "cfop",       "cst_icms", "aliq_icms",
                  "notes",      "items",  "vl_opr", "vl_bc_icms", "vl_icms",  "vl_bc_icms_st",
                  "vl_icms_st", "vl_ipi", "vProd",  "vDesc",      "vFrete",   "vSeg",
                  "vOutro",     "vFCP",   "vFCPST", "vICMSDeson", "vII",      "vIPIDevol",
                  "vIBS",       "vCBS",   "vIS"}));
    // By the list of kinds above, index 3 is the subtotal of CFOP 5102, 4 that of 6102 (50.00 +
    // 25.00) and 6 the issuer's total (18.00 + 6.00 + 1.00 of tax).
    EXPECT_EQ(array[3]["notes"], 1);
    EXPECT_EQ(array[4]["vl_opr"], "75.00");
    EXPECT_EQ(array[4]["notes"], 1); // one note, though two lines
    EXPECT_EQ(array[6]["first_day"], "2026-09-10");
    EXPECT_EQ(array[6]["vl_icms"], "25.00");

    const auto csv = inprocess::Run({"--summary", "--csv", file});
    EXPECT_EQ(csv.exitCode, 0);
    const auto rows = ReadCsv(csv.out);
    // The header and the seven entries the JSON has. It is an ASSERT because rows[7] is read
    // below.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0][0], "kind");
    EXPECT_EQ(rows[0].back(), "last_day");
    // Kinds differ in the fields they use, but each row must keep the header's full width, or the
    // columns after a gap would shift.
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), rows[0].size());
    // Only the first eleven columns are compared. Column 9 is VL_OPR, the one read again from the
    // issuer's row below.
    EXPECT_EQ((std::vector<std::string>(rows[1].begin(), rows[1].begin() + 11)),
              (std::vector<std::string>{"group", "11111111000191", "SP", "saídas", "5102", "000",
                                        "18.00", "1", "1", "100.00", "100.00"}));
    EXPECT_EQ(rows[7][0], "issuer");
    EXPECT_EQ(rows[7][9], "175.00");

    const auto text = inprocess::Run({"--summary", file});
    EXPECT_EQ(text.exitCode, 0);
    // The whole text is compared, padding included. The six VL_ values are printed even at 0.00,
    // while vDesc, vFrete and the others that JSON lists do not appear. The note counts once in
    // every total, however many items it adds.
    EXPECT_EQ(text.out, "issuer 11111111000191 (SP)\n"
                        "  CFOP 5102  CST_ICMS 000  ALIQ_ICMS 18.00  notes 1  items 1\n"
                        "      VL_OPR        100.00  VL_BC_ICMS    100.00  VL_ICMS        18.00\n"
                        "      VL_BC_ICMS_ST   0.00  VL_ICMS_ST      0.00  VL_IPI          0.00\n"
                        "      vProd         100.00\n"
                        "  total CFOP 5102  notes 1  items 1\n"
                        "      VL_OPR        100.00  VL_BC_ICMS    100.00  VL_ICMS        18.00\n"
                        "      VL_BC_ICMS_ST   0.00  VL_ICMS_ST      0.00  VL_IPI          0.00\n"
                        "      vProd         100.00\n"
                        "  CFOP 6102  CST_ICMS 000  ALIQ_ICMS 4.00  notes 1  items 1\n"
                        "      VL_OPR         25.00  VL_BC_ICMS     25.00  VL_ICMS         1.00\n"
                        "      VL_BC_ICMS_ST   0.00  VL_ICMS_ST      0.00  VL_IPI          0.00\n"
                        "      vProd          25.00\n"
                        "  CFOP 6102  CST_ICMS 000  ALIQ_ICMS 12.00  notes 1  items 1\n"
                        "      VL_OPR         50.00  VL_BC_ICMS     50.00  VL_ICMS         6.00\n"
                        "      VL_BC_ICMS_ST   0.00  VL_ICMS_ST      0.00  VL_IPI          0.00\n"
                        "      vProd          50.00\n"
                        "  total CFOP 6102  notes 1  items 2\n"
                        "      VL_OPR         75.00  VL_BC_ICMS     75.00  VL_ICMS         7.00\n"
                        "      VL_BC_ICMS_ST   0.00  VL_ICMS_ST      0.00  VL_IPI          0.00\n"
                        "      vProd          75.00\n"
                        "  total saídas  notes 1  items 3\n"
                        "      VL_OPR        175.00  VL_BC_ICMS    175.00  VL_ICMS        25.00\n"
                        "      VL_BC_ICMS_ST   0.00  VL_ICMS_ST      0.00  VL_IPI          0.00\n"
                        "      vProd         175.00\n"
                        "total issuer 11111111000191 (SP)  notes 1  items 3  issued 2026-09-10 to "
                        "2026-09-10\n"
                        "      VL_OPR        175.00  VL_BC_ICMS    175.00  VL_ICMS        25.00\n"
                        "      VL_BC_ICMS_ST   0.00  VL_ICMS_ST      0.00  VL_IPI          0.00\n"
                        "      vProd         175.00\n"
                        "notes counted 1, issued 2026-09-10 to 2026-09-10\n");
    // A wide terminal takes more values a line.
    const auto wide = inprocess::Run({"--summary", file}, {.width = 200});
    EXPECT_EQ(Lines(wide.out)[2], "      VL_OPR        100.00  VL_BC_ICMS    100.00  VL_ICMS  "
                                  "      18.00  VL_BC_ICMS_ST   0.00  VL_ICMS_ST      0.00  "
                                  "VL_IPI          0.00  vProd         100.00");
}

// The user's locale as Linux gives it; Windows' regional settings are the system's own.
#ifndef _WIN32
TEST_F(CfopSummary, WritesNumbersAsTheUsersLocaleDoes)
{
    // Opened only to learn whether the system has the locale, and freed at once. The runs take
    // theirs from the environment.
    const locale_t br = newlocale(LC_NUMERIC_MASK, "pt_BR.UTF-8", nullptr);
    if (br == nullptr)
        GTEST_SKIP() << "the locale pt_BR.UTF-8 is not installed (scripts/locales)";
    freelocale(br);
    const std::string file =
        Put("n.xml", Authorised(Note(1, {Sold("5102", "1234.56", "222.22")}), "1234.56"));
    const char* before = std::getenv("LC_ALL");
    // Copied because setenv may invalidate the string getenv returned. After this `before` serves
    // only to tell a variable that was unset from one that was empty.
    const std::string saved = before ? before : "";
    // LC_ALL outranks LC_NUMERIC and LANG, so the result does not depend on what else the user has
    // set. The runs happen in this process, so the old value is put back for the tests that
    // follow.
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    const auto text = inprocess::Run({"--summary", file});
    const auto json = inprocess::Run({"--summary", "--json", file});
    if (before)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    // The rate is written in the locale's form too, and 1234.56 takes both separators: a point for
    // the thousands and a comma for the decimals.
    EXPECT_EQ(Lines(text.out)[1], "  CFOP 5102  CST_ICMS 000  ALIQ_ICMS 18,00  notes 1  items 1");
    EXPECT_EQ(Lines(text.out)[2],
              "      VL_OPR        1.234,56  VL_BC_ICMS    1.234,56  VL_ICMS         222,22");
    // JSON and CSV stay in the one form scripts read.
    EXPECT_EQ(ParseJson(json.out)[0]["vl_opr"], "1234.56");
}
#endif

TEST_F(CfopSummary, KeepsTheNotesOfTheIssuerAsked)
{
    // Differs from note 1 in issuer, state and CFOP, so a note of the wrong issuer would show up
    // in the groups as well as in the counts.
    NoteSpec other = Note(2, {Sold("1102", "70.00", "12.60")});
    other.issuerId = "<CNPJ>33333333000191</CNPJ>";
    other.issuerUf = "MG";
    Put("a.xml", Authorised(Note(1, {Sold("5102", "100.00", "18.00")}), "100.00"));
    Put("b.xml", Authorised(other, "70.00"));

    const auto all = inprocess::Run({"--summary", "--json", Dir()});
    std::vector<std::string> issuers;
    for (const Json& o : ParseJson(all.out)) {
        if (o["kind"] == "issuer")
            issuers.push_back(o["issuer"].get<std::string>() + " " + o["uf"].get<std::string>());
    }
    EXPECT_EQ(issuers, (std::vector<std::string>{"11111111000191 SP", "33333333000191 MG"}));

    // The bare and the punctuated spelling of one CNPJ must select the same notes.
    for (const std::string written : {"33333333000191", "33.333.333/0001-91"}) {
        const auto one = inprocess::Run({"--summary", "--json", "--issuer", written, Dir()});
        EXPECT_EQ(one.exitCode, 0);
        const Json array = ParseJson(one.out);
        EXPECT_EQ(Groups(array), (std::vector<std::string>{"1102 000 18.00: 1 1 70.00 12.60"}));
        // The other issuer's note is only counted in the closing line; it gets no message of its
        // own and the exit code stays 0.
        EXPECT_EQ(Lines(one.err), (std::vector<std::string>{
                                      "cfop: 1 note summed (issued 2026-09-10 to 2026-09-10), 1 "
                                      "of another issuer"}));
    }
    const auto bad = inprocess::Run({"--summary", "--issuer", "3333", Dir()});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(bad.err,
              "cfop: invalid --issuer value \"3333\": give a CNPJ (14 characters) or a CPF "
              "(11 digits), with or without dots, slashes and dashes\n");
    // Without --summary the option is refused as a usage error, even though its value is well
    // formed.
    EXPECT_EQ(inprocess::Run({"--check", "--issuer", "33333333000191", Dir()}).exitCode, 2);
}

TEST_F(CfopSummary, LeavesOutANoteWithAMalformedAmount)
{
    // Item 1 is sound and only item 2 has a decimal comma. The note must be left out whole: the
    // group below expects 10.00, not 110.00 with item 1 added.
    const std::string bad =
        Put("a.xml",
            Authorised(Note(1, {Sold("5102", "100.00", "18.00"), Sold("5102", "1,50", "0.27")}),
                       "101.50"));
    Put("b.xml", Authorised(Note(2, {Sold("5102", "10.00", "1.80")}), "10.00"));
    const auto r = inprocess::Run({"--summary", "--json", Dir()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Lines(r.err),
              (std::vector<std::string>{
                  "cfop: " + bad + ": note " + FakeKey(1) +
                      ": item 2, vProd: \"1,50\" is not an amount (up to 13 digits, then "
                      "optionally '.' and two decimals); left out of the totals",
                  "cfop: 1 note summed (issued 2026-09-10 to 2026-09-10), 1 left out"}));
    EXPECT_EQ(Groups(ParseJson(r.out)),
              (std::vector<std::string>{"5102 000 18.00: 1 1 10.00 1.80"}));
}

TEST_F(CfopSummary, ReportsANoteThatDoesNotAddUpAndSumsIt)
{
    // The total says 99.00 and the one item 100.00. The note is reported and the exit code is 1,
    // but its items are still summed.
    const std::string file =
        Put("a.xml", Authorised(Note(1, {Sold("5102", "100.00", "18.00")}), "99.00"));
    const auto r = inprocess::Run({"--summary", "--json", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(Lines(r.err)[0],
              "cfop: " + file + ": note " + FakeKey(1) +
                  ": vNF 99.00 is not the sum of its items, 100.00 (rule W16-10, cStat 610: "
                  "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da "
                  "NF)");
    const Json array = ParseJson(r.out);
    // The mismatch entry comes before the groups. Comparing the dump checks the order and types of
    // its fields: cstat is a number, the amounts are strings. The path goes in unescaped, which
    // works because Put returns no backslashes.
    EXPECT_EQ(array[0].dump(),
              R"({"kind":"mismatch","file":")" + file + R"(","key":")" + FakeKey(1) +
                  R"(","rule":"W16-10","cstat":610,"vNF":"99.00","sum":"100.00"})");
    EXPECT_EQ(Groups(array), (std::vector<std::string>{"5102 000 18.00: 1 1 100.00 18.00"}));
    // --check alone stays the check of the CFOP rules.
    const auto check = inprocess::Run({"--check", file});
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out, "");
}

TEST_F(CfopSummary, ChecksAndSumsInOneRun)
{
    // The second item's entrada code is a rejection of the check, and still a line of the totals.
    const std::string file =
        Put("a.xml",
            Authorised(Note(1, {Sold("5102", "100.00", "18.00"), Sold("1102", "10.00", "1.80")}),
                       "110.00"));
    // The two separate runs supply the expected text, so this test checks only how a combined run
    // joins them: the check's output, an empty line, then the summary's.
    const auto check = inprocess::Run({"--check", file});
    const auto summary = inprocess::Run({"--summary", file});
    const auto both = inprocess::Run({"--check", "--summary", file});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(both.exitCode, 1); // the check's status, the worse
    EXPECT_EQ(both.out, check.out + "\n" + summary.out);
    EXPECT_EQ(both.err, check.err + summary.err);
    // The other order of the options is the same run.
    EXPECT_EQ(inprocess::Run({"--summary", "--check", file}).out, both.out);

    const auto json = inprocess::Run({"--check", "--summary", "--json", file});
    const Json array = ParseJson(json.out);
    ASSERT_GE(array.size(), 2u);
    EXPECT_EQ(array[0]["rule"],
              ParseJson(inprocess::Run({"--check", "--json", file}).out)[0]["rule"]);
    // The check's entries come first and have no "kind", which is how a reader of the combined
    // array tells them from the summary's.
    EXPECT_FALSE(array[0].contains("kind"));
    EXPECT_EQ(array.back()["kind"], "issuer");

    const auto csv = inprocess::Run({"--check", "--summary", "--csv", file});
    const std::string checkCsv = inprocess::Run({"--check", "--csv", file}).out;
    // An empty CR LF line parts the two tables, each of which keeps its own header.
    EXPECT_EQ(csv.out, checkCsv + "\r\n" + inprocess::Run({"--summary", "--csv", file}).out);
}

// Random notes of random items: the totals per CFOP and CST equal the sums the test makes of
// the same numbers in exact integers, whatever the number of jobs.
TEST_F(CfopSummary, TotalsAreTheExactSumsOfRandomNotes)
{
    // A fixed seed, and plain remainders instead of the library's distributions, whose results
    // differ between implementations: the notes are the same on every platform, so a failure can
    // be repeated.
    std::mt19937_64 random(20261231);
    const std::vector<std::string> cfops = {"5102", "5405", "6102", "1202", "2102"};
    struct Expected
    {
        long notes = 0, items = 0;
        Big vProd = 0, vICMS = 0;
    };
    std::map<std::string, Expected> expected; // "CFOP CST"
    const auto text = [](std::uint64_t cents) {
        std::string digits = std::to_string(cents / 100);
        // Adding 100 and dropping the first digit keeps the leading zero: 1205 cents give "12",
        // then 105 becomes "05", so "12.05".
        const std::string decimals = std::to_string(100 + cents % 100).substr(1);
        return digits + "." + decimals;
    };
    for (int note = 1; note <= 60; ++note) {
        NoteSpec n = Note(note, {});
        std::map<std::string, bool> inNote;
        std::uint64_t vNF = 0;
        const int items = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < items; ++i) {
            const std::string cfop = cfops[random() % cfops.size()];
            // Now and then the layout's largest value, to reach far past 64 bits in a sum.
            const std::uint64_t vProd =
                random() % 7 == 0 ? 999'999'999'999'999ULL : random() % 10'000'000;
            const std::uint64_t vICMS = random() % 100'000;
            const bool simples = random() % 2 == 0;
            // The keys as cst_icms shows them: origin 0 in front of CST 00 makes "000", while the
            // CSOSN 102 stands as it is.
            const std::string cst = simples ? "102" : "000";
            n.items.push_back(
                Sold(cfop, text(vProd), text(vICMS),
                     simples ? "<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>"
                             : "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>" +
                                   text(vProd) + "</vBC><pICMS>18.00</pICMS><vICMS>" + text(vICMS) +
                                   "</vICMS></ICMS00>"));
            Expected& e = expected[cfop + " " + cst];
            e.items += 1;
            e.vProd += vProd;
            // The CSOSN block carries no vICMS, so the amount drawn for it never reaches the file
            // and must not be expected.
            e.vICMS += simples ? 0 : vICMS;
            // A note with several items in one group counts there once, while `items` grows with
            // each of them.
            if (!inNote[cfop + " " + cst]) {
                inNote[cfop + " " + cst] = true;
                e.notes += 1;
            }
            vNF += vProd;
        }
        // vNF as the items add up where it fits the layout; else any, only reported.
        Put("n" + std::to_string(1000 + note) + ".xml",
            Authorised(n, text(vNF <= 999'999'999'999'999ULL ? vNF : 1)));
    }
    const auto format = [](Big cents) {
        std::string digits;
        // digits.empty() forces one pass even for zero, so 5 cents give "0.05" and not ".05".
        for (Big v = cents / 100; v > 0 || digits.empty(); v /= 10)
            digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
        const int rest = static_cast<int>(cents % 100);
        return digits + "." + (rest < 10 ? "0" : "") + std::to_string(rest);
    };
    for (const std::string jobs : {"1", "4"}) {
        const auto r = inprocess::Run({"--summary", "--json", "--jobs", jobs, Dir()});
        std::map<std::string, Expected> got;
        for (const Json& o : ParseJson(r.out)) {
            if (o["kind"] != "group")
                continue;
            // Starts from zero for each number of jobs, so both runs are held against the same
            // expected sums.
            Expected& g =
                got[std::to_string(o["cfop"].get<int>()) + " " + o["cst_icms"].get<std::string>()];
            g.notes += o["notes"].get<long>();
            g.items += o["items"].get<long>();
            EXPECT_EQ(o["vProd"], o["vl_opr"]);
            // The items have no discount or freight, so VL_OPR equals vProd, and the CST 00 block
            // was written with vProd as its base. The CSOSN block has no base at all.
            EXPECT_EQ(o["vl_bc_icms"], o["cst_icms"] == "000" ? o["vProd"] : Json("0.00"));
            // Parsed back exactly: digits, a point, two decimals.
            const std::string vProd = o["vProd"].get<std::string>();
            const std::string vICMS = o["vl_icms"].get<std::string>();
            // Each amount is paired with the sum it belongs to. Dropping the point turns "12.05"
            // into 1205 cents, which is right only with exactly two decimals; any other form would
            // show as a wrong sum.
            for (const auto& [s, sum] : {std::pair{vProd, &g.vProd}, std::pair{vICMS, &g.vICMS}}) {
                Big v = 0;
                for (const char c : s) {
                    if (c != '.')
                        v = v * 10 + (c - '0');
                }
                *sum += v;
            }
        }
        // Must come before the loop, since got[key] adds an empty entry for a missing key. With
        // equal sizes, a group under an unexpected key means an expected one is missing, and that
        // one then compares as zeros.
        ASSERT_EQ(got.size(), expected.size()) << "--jobs " << jobs;
        for (const auto& [key, e] : expected) {
            const Expected& g = got[key];
            EXPECT_EQ(g.notes, e.notes) << key << ", --jobs " << jobs;
            EXPECT_EQ(g.items, e.items) << key << ", --jobs " << jobs;
            // Compared as text so that a failure prints readable amounts.
            EXPECT_EQ(format(g.vProd), format(e.vProd)) << key << ", --jobs " << jobs;
            EXPECT_EQ(format(g.vICMS), format(e.vICMS)) << key << ", --jobs " << jobs;
        }
    }
}

} // namespace
