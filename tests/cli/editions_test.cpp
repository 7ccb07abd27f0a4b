// Tests of the cfop command on edition 2024 (the default) and of the options that choose an
// edition and a date: every code, heading and note of the data files, read here independently of
// the library, through the command's text and JSON output; bad option values; the notes on a
// terminal and off it; the search of the notes. The command runs in-process, but for today's
// date on the local clock and a real terminal, which need the program itself.
#include "lumetra/cfop/utf8.h"

#include "cfop_data.h"
#include "in_process.h"
#include "json.h"
#include "lines.h"
#include "lumetra_version.h"
#include "run_process.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using clitest::Json;
using clitest::Keys;
using clitest::ParseJson;
using runprocess::Result;

// Builds what the command should print from the same rows it feeds in: the data readers yield
// wordings, headings and notes, and each loop appends a code to the arguments and its expected
// line to one string, so a single run answers the whole table in order. Runs go through Cfop(),
// except where the local clock or a terminal's width matters; there the executable in kCfop is
// started. Hard-coded counts and days are asserted before the large comparisons, so an empty or
// half-read data file cannot make them pass. The tests share no state but the two constants here.
const std::string kCfop = LUMETRA_CFOP_EXE;
const std::string kTryHelp = "Try 'cfop --help' for more information.\n";

// Uses the default Setup: empty input, no terminal on standard output, and today's local date. A
// call without --date therefore answers with the wording in force on the day the test runs, so
// tests that rely on a dated text must pass --date.
Result Cfop(const std::vector<std::string>& args)
{
    return inprocess::Run(args);
}

using clitest::Lines;

// The wordings of the data file in force on `day` (ISO dates compare as text).
std::vector<Wording2024> InForce(const std::string& day)
{
    std::vector<Wording2024> wordings;
    for (const auto& w : Read2024Wordings()) {
        // Both ends are inclusive: a wording valid to 2026-01-31 still counts on that day, and its
        // successor starts on 2026-02-01. An empty validTo means no end; it needs its own test
        // because day <= "" is false and would drop the open wordings.
        if (w.validFrom <= day && (w.validTo.empty() || day <= w.validTo))
            wordings.push_back(w);
    }
    return wordings;
}

// The NF-e table's lines by code, read here: CODE, indNFe, indComunica, indTransp, indDevol,
// indRetor, indAnula, indRemes, indComb, indExcIBSCBS, VALID_FROM, VALID_TO.
std::map<int, std::vector<std::string>> NfeTable()
{
    std::map<int, std::vector<std::string>> table;
    // Fields are addressed by column number from here on, so a column added to or moved in the TSV
    // shifts the indexes in ExpectNfeFacts. If a code came twice, the later line would replace the
    // earlier one.
    for (auto& fields : ReadTsv("nfe-cfop-table.tsv", 12))
        table[std::stoi(fields[0])] = fields;
    return table;
}

// Takes one line of NfeTable() as f. The JSON order is not the column order: remessa (column 7) is
// written before anulacao (column 6). Columns 2, 3 and 9 have no member in the JSON and are not
// compared.
void ExpectNfeFacts(const Json& nfe, const std::vector<std::string>& f)
{
    EXPECT_EQ(Keys(nfe), (std::vector<std::string>{"allowed", "devolucao", "retorno", "remessa",
                                                   "anulacao", "fuel", "valid_from", "valid_to"}));
    EXPECT_EQ(nfe.at("allowed"), f[1] == "1");
    EXPECT_EQ(nfe.at("devolucao"), f[4] == "1");
    EXPECT_EQ(nfe.at("retorno"), f[5] == "1");
    EXPECT_EQ(nfe.at("anulacao"), f[6] == "1");
    EXPECT_EQ(nfe.at("remessa"), f[7] == "1");
    // Compared as a number, while the members above are true or false, so a value other than 0 or
    // 1 must come through unchanged.
    EXPECT_EQ(nfe.at("fuel"), std::stoi(f[8]));
    EXPECT_EQ(nfe.at("valid_from"), f[10]);
    // An open end is an empty field in the table but null in the JSON, not an empty string.
    if (f[11].empty())
        EXPECT_TRUE(nfe.at("valid_to").is_null());
    else
        EXPECT_EQ(nfe.at("valid_to"), f[11]);
}

// Every wording of the data file, through the text output and through JSON with its dates, act
// and note, on each day on which some wording starts or ends.
TEST(CfopEditions, EveryCodeOfTheDataFilesWithItsTextDatesAndNote)
{
    // Keyed by code and first day of validity, since two wordings of one code can each have a
    // note.
    const auto notes = CodeNotes2024();
    const auto nfeTable = NfeTable();
    std::set<std::string> days;
    for (const auto& w : Read2024Wordings()) {
        days.insert(w.validFrom);
        if (!w.validTo.empty())
            days.insert(w.validTo);
    }
    // Pins the days the loop visits: the first day of the edition, the last day of the old
    // wordings and the first day of the new ones. With no days the loop would pass without
    // checking anything; a data update that adds a day must be entered here.
    ASSERT_EQ(days, (std::set<std::string>{"2024-06-01", "2026-01-31", "2026-02-01"}));

    for (const std::string& day : days) {
        SCOPED_TRACE(day);
        const auto wordings = InForce(day);
        // The number in force is the same on each of the three days, because a wording that ends
        // is followed by another on the next day.
        ASSERT_EQ(wordings.size(), 619u);
        std::vector<std::string> args = {"--date", day};
        std::string expected;
        for (const auto& w : wordings) {
            args.push_back(std::to_string(w.code));
            expected += std::to_string(w.code) + "\t" + w.text + "\n";
        }
        Result r = Cfop(args);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 0);

        // The dated argument list is reused with two options put in front, so text and JSON are
        // asked about the same codes on the same day.
        args.insert(args.begin(), {"--json", "--note"});
        r = Cfop(args);
        EXPECT_EQ(r.exitCode, 0);
        const Json doc = ParseJson(r.out);
        ASSERT_EQ(doc.size(), wordings.size());
        for (std::size_t i = 0; i < wordings.size(); ++i) {
            const auto& w = wordings[i];
            const Json& o = doc[i];
            SCOPED_TRACE(w.code);
            // Json keeps members in written order, so this checks their order as well as their
            // names.
            EXPECT_EQ(Keys(o),
                      (std::vector<std::string>{"input", "edition", "code", "kind", "text",
                                                "valid_from", "valid_to", "act", "note", "nfe"}));
            EXPECT_EQ(o.at("edition"), "2024");
            EXPECT_EQ(o.at("code"), w.code);
            EXPECT_EQ(o.at("kind"), "code");
            EXPECT_EQ(o.at("text"), w.text);
            EXPECT_EQ(o.at("valid_from"), w.validFrom);
            if (w.validTo.empty())
                EXPECT_TRUE(o.at("valid_to").is_null());
            else
                EXPECT_EQ(o.at("valid_to"), w.validTo);
            EXPECT_EQ(o.at("act"), w.act);
            // at() throws when the notes hold no entry for this wording, so a missing note fails
            // the test instead of being compared as empty.
            EXPECT_EQ(o.at("note"), notes.at({w.code, w.validFrom}));
            // Looked up by code alone: the same NF-e facts are expected on each of the days, even
            // for a code whose wording changed.
            ExpectNfeFacts(o.at("nfe"), nfeTable.at(w.code));
        }
    }
}

// The window's data file, read here, through edition window: every code with its exact text.
TEST(CfopEditions, EveryCodeOfTheWindowsDataFile)
{
    std::vector<std::string> args = {"--edition", "window"};
    std::string expected;
    for (const DataLine& line : ReadCatalogueData()) {
        args.push_back(std::to_string(line.code));
        expected += std::to_string(line.code) + "\t" + line.text + "\n";
    }
    // Two arguments for the option and its value, then 546 codes. Without the count, an empty data
    // file would leave nothing to compare.
    ASSERT_EQ(args.size(), 2u + 546u);
    const Result r = Cfop(args);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

// The texts are spelled out here instead of read from the data file. The second call also covers
// the dotted form of a code, the --date= form, and an option placed after the code.
TEST(CfopEditions, Code7667OnBothSidesOfItsChange)
{
    const Result before = Cfop({"--date", "2026-01-31", "7667"});
    EXPECT_EQ(before.out,
              "7667\tVenda de combustíveis ou lubrificantes a consumidor ou usuário final.\n");
    const Result after = Cfop({"7.667", "--date=2026-02-01"});
    EXPECT_EQ(after.out,
              "7667\tSaída de combustíveis ou lubrificantes a consumidor ou usuário final.\n");
}

std::string Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The Windows function takes the result first and the time second, the reverse of localtime_r.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // YYYY-MM-DD takes 10 characters and a terminator, which fits in 16.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// An in-process run is handed its date by the test, so this one starts the program to see which
// date it picks by itself. Code 7667 is asked because its text depends on the day.
TEST(CfopEditions, TheDefaultDateIsTodayOnTheLocalClock)
{
    const auto r = runprocess::Run(kCfop, {"--json", "7667"});
    const std::string today = Today();
    const auto wordings = InForce(today);
    const auto it = std::find_if(wordings.begin(), wordings.end(),
                                 [](const Wording2024& w) { return w.code == 7667; });
    // Must stop here before it is dereferenced: a clock set before 2024-06-01 gives an empty list.
    ASSERT_NE(it, wordings.end());
    EXPECT_EQ(ParseJson(r.out)[0].at("text"), it->text) << today;
}

// A heading is refused without --note, one error line each and status 1, but answered with it. The
// same arguments are run both ways to show that the option alone makes the difference.
TEST(CfopEditions, EveryHeadingAnswersWithItsTitleAndNote)
{
    const auto notes = GroupNotes2024();
    std::vector<std::string> args;
    std::string expected;
    const auto headings = Read2024Headings();
    for (const auto& h : headings) {
        args.push_back(std::to_string(h.number));
        expected += "cfop: " + std::to_string(h.number) + " is a heading of edition 2024 (" +
                    h.title + "), not a code\n";
    }
    Result r = Cfop(args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, expected);
    EXPECT_EQ(r.exitCode, 1);

    args.insert(args.begin(), {"--json", "--note"});
    r = Cfop(args);
    EXPECT_EQ(r.exitCode, 0) << "with --note a heading is an answer";
    const Json doc = ParseJson(r.out);
    ASSERT_EQ(doc.size(), headings.size());
    for (std::size_t i = 0; i < headings.size(); ++i) {
        // A heading has no validity dates, act or NF-e facts, so those members are left out, not
        // written as null.
        EXPECT_EQ(Keys(doc[i]),
                  (std::vector<std::string>{"input", "edition", "code", "kind", "text", "note"}));
        EXPECT_EQ(doc[i].at("kind"), "heading");
        EXPECT_EQ(doc[i].at("text"), headings[i].title);
        EXPECT_EQ(doc[i].at("note"), notes.at(headings[i].number));
    }
}

TEST(CfopEditions, EditionsDifferWhereTheTablesDo)
{
    // Code 3217 is in edition window alone and 7504 in edition 2024 alone, so each is asked of
    // both. The calls also vary the option's place and its two spellings, with a space and with an
    // equals sign.
    Result r = Cfop({"3217"});
    EXPECT_EQ(r.err, "cfop: \"3217\" is not a code\n");
    EXPECT_EQ(r.exitCode, 1);
    r = Cfop({"--edition", "window", "3217"});
    EXPECT_EQ(r.out, "3217\tCompra para industrialização sob o regime de \"drawback\"\n");
    EXPECT_EQ(r.exitCode, 0);
    r = Cfop({"7504", "--edition=window"});
    EXPECT_EQ(r.err, "cfop: \"7504\" is not a code\n");
    r = Cfop({"7504"});
    EXPECT_EQ(r.out,
              "7504\tExportação de mercadoria que foi objeto de formação de lote de exportação.\n");
}

// A bad value of --edition or --date is one line that says which values are right; the other
// usage errors add the usual hint.
TEST(CfopEditions, BadOptionValuesAreUsageErrors)
{
    // The date messages are assembled from these pieces: the value, the badDate advice, then what
    // the chosen edition covers. A real day that is too early gets the coverage text without the
    // advice.
    const std::string covers = "edition 2024 covers the days from 2024-06-01 on";
    const std::string badDate = ": give a calendar day written YYYY-MM-DD; ";
    const std::string noNotes = " needs notes, and edition window has none; the official notes "
                                "are in edition 2024\n" +
                                kTryHelp;
    // Each err leaves out the leading "cfop: ", which the loop adds. Neighbouring rows differ on
    // purpose: a final --edition lacks a value, while --edition= gives an empty one; 2026-02-30 is
    // well written but no calendar day, 2024-6-1 lacks its zeros, and 2024-05-31 is a real day,
    // one before the edition starts, so its message is different.
    const struct
    {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--edition"}, "--edition needs a value: 2024, window\n"},
        {{"5102", "--edition", "2025"},
         "unknown edition \"2025\"; the editions are 2024, window\n"},
        {{"--edition=", "5102"}, "unknown edition \"\"; the editions are 2024, window\n"},
        {{"--date"}, "--date needs a value: a day written YYYY-MM-DD\n"},
        {{"--date", "2026-02-30", "5102"}, "invalid date \"2026-02-30\"" + badDate + covers + "\n"},
        {{"--date", "2024-6-1", "5102"}, "invalid date \"2024-6-1\"" + badDate + covers + "\n"},
        {{"--date=yesterday", "--edition", "window", "5102"},
         "invalid date \"yesterday\"" + badDate + "edition window covers any day\n"},
        {{"--date", "2024-05-31", "5102"}, covers + ", not 2024-05-31; give a later --date\n"},
        {{"--edition", "window", "--note", "5102"}, "--note" + noNotes},
        {{"--edition", "window", "--search-notes", "venda"}, "--search-notes" + noNotes},
        {{"--note", "--tree"}, "--note and --tree cannot be combined\n" + kTryHelp},
        {{"--search-notes", "x", "--search"},
         "--search-notes and --search cannot be combined\n" + kTryHelp},
        {{"--search-notes"}, "--search-notes needs at least one word\n" + kTryHelp},
    };
    for (const auto& c : cases) {
        std::string command = "cfop";
        for (const std::string& arg : c.args)
            command += " " + arg;
        SCOPED_TRACE(command);
        const Result r = Cfop(c.args);
        // Several cases contain the good code 5102, yet nothing is printed for it: a usage error
        // stops the command before any answer. Status 2 sets it apart from status 1, given for an
        // unknown code.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "cfop: " + c.err);
        EXPECT_EQ(r.exitCode, 2);
    }
    // An old date is fine for the undated window's table.
    EXPECT_EQ(Cfop({"--edition", "window", "--date", "2001-01-01", "5102"}).exitCode, 0);
}

// Paragraph by paragraph as published: the notes file's \n breaks are the only line breaks.
std::vector<std::string> Paragraphs(const std::string& note)
{
    // The added line break closes the last paragraph, so a note splits the same way as the
    // command's output.
    return Lines(note + "\n");
}

TEST(CfopEditions, NotesArePlainLinesOffATerminal)
{
    // The bad "x" stands between two good arguments to show that it stops neither: its error goes
    // to the other stream and only the exit status tells of it.
    const Result r = Cfop({"--note", "5102", "x", "1450"});
    std::vector<std::string> expected = {
        "5102 - Venda de mercadoria adquirida ou recebida de terceiros, ou qualquer venda de "
        "mercadoria efetuada pelo MEI com exceção das saídas classificadas nos códigos 5.501, "
        "5.502, 5.504 e 5.505."};
    for (const auto& p : Paragraphs(CodeNotes2024().at({5102, "2024-06-01"})))
        expected.push_back(p);
    // One empty line separates the two answers; the failed "x" between them leaves no gap of its
    // own.
    expected.push_back("");
    expected.push_back("1450 - SISTEMAS DE INTEGRAÇÃO E PARCERIA RURAL");
    for (const auto& p : Paragraphs(GroupNotes2024().at(1450)))
        expected.push_back(p);
    EXPECT_EQ(Lines(r.out), expected);
    EXPECT_EQ(r.err, "cfop: \"x\" is not a code\n");
    EXPECT_EQ(r.exitCode, 1);
}

TEST(CfopEditions, NotesWrapAtTheTerminalsWidthWithoutBreakingWords)
{
    const std::string note = CodeNotes2024().at({5102, "2024-06-01"});
    const std::string title = "5102 - Venda de mercadoria adquirida ou recebida de terceiros, ou "
                              "qualquer venda de mercadoria efetuada pelo MEI com exceção das "
                              "saídas classificadas nos códigos 5.501, 5.502, 5.504 e 5.505.";
    // The list's type is named because a bare {80, 43} would hold int, not unsigned short.
    for (const unsigned short columns : std::initializer_list<unsigned short>{80, 43}) {
        SCOPED_TRACE(columns);
        Result r;
        try {
            r = runprocess::RunOnTerminal(kCfop, {"--note", "5102"}, columns);
        } catch (const std::runtime_error& e) {
            // Skipping returns from the whole test, so the second width is not tried either.
            GTEST_SKIP() << e.what();
        }
        EXPECT_EQ(r.exitCode, 0);
        const auto lines = Lines(r.out);
        std::size_t widest = 0;
        for (const auto& line : lines) {
            // Width is counted in code points, because accented letters take two bytes in UTF-8: a
            // full line of 80 characters with five of them is 85 bytes long.
            const std::size_t width = cfop::utf8::CountCodePoints(line);
            EXPECT_LE(width, columns) << line;
            widest = std::max(widest, width);
        }
        // The upper bound alone would accept one word per line. The widest line must pass 65 at 80
        // columns and 28 at 43, which leaves room for a long word that had to move down.
        EXPECT_GT(widest, columns - 15u) << "lines are filled, not cut short";

        // Rejoining the lines gives the title and the paragraphs back: no word was broken and
        // none lost. A paragraph ends where the next line cannot continue it: the output's lines
        // are matched against the expected paragraphs in turn.
        std::vector<std::string> expected = {title};
        for (const auto& p : Paragraphs(note))
            expected.push_back(p);
        // Runs on across the paragraphs, so each one starts at the line after the last one used.
        std::size_t line = 0;
        for (const std::string& paragraph : expected) {
            std::string joined;
            // Takes lines until the text is as long as the paragraph, putting back the space lost
            // at each break. For "aa bb cc" wrapped as "aa bb" and "cc", 5 bytes are too few, so a
            // space and "cc" make 8 and the loop stops. A word cut in two would gain a space and
            // no longer match.
            while (line < lines.size() && joined.size() < paragraph.size()) {
                if (!joined.empty())
                    joined += ' ';
                joined += lines[line++];
            }
            EXPECT_EQ(joined, paragraph);
        }
        // Lines left over here would be output beyond the title and the note.
        EXPECT_EQ(line, lines.size());
    }
}

TEST(CfopEditions, SearchOfTheNotes)
{
    // No title mentions the word; the notes of these three do.
    Result r = Cfop({"--search-notes", "desembaraco"});
    // Each result line starts with its four-digit code; the rest is dropped.
    std::string codes;
    for (const auto& line : Lines(r.out))
        codes += line.substr(0, 4) + " ";
    EXPECT_EQ(codes, "5106 6106 7106 ");
    EXPECT_EQ(r.exitCode, 0);
    // The same word in the titles alone finds nothing, which proves that the hits above came from
    // the notes. An empty search result is status 1.
    r = Cfop({"--search", "desembaraco"});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cfop: no lookup text contains every word searched\n");
    EXPECT_EQ(r.exitCode, 1);

    // Words may be split between title and note; JSON carries the note searched.
    r = Cfop({"--search-notes", "--json", "DESEMBARAÇO", "depósito fechado"});
    const Json doc = ParseJson(r.out);
    ASSERT_EQ(doc.size(), 3u);
    EXPECT_EQ(Keys(doc[1]), (std::vector<std::string>{"edition", "code", "text", "valid_from",
                                                      "valid_to", "act", "note"}));
    EXPECT_EQ(doc[1].at("code"),
              6106); // "depósito fechado" in its title, "desembaraço" in its note
    EXPECT_EQ(doc[1].at("text").get<std::string>().find("desembaraço"), std::string::npos);
    EXPECT_NE(doc[1].at("note").get<std::string>().find("desembaraço"), std::string::npos);
}

TEST(CfopEditions, SearchAndTreeOfEdition2024)
{
    Result r = Cfop({"--search", "combustiveis", "consumidor", "--date", "2026-02-01", "--json"});
    Json doc = ParseJson(r.out);
    // doc[0] and doc.back() below need at least one result.
    ASSERT_FALSE(doc.empty());
    EXPECT_EQ(Keys(doc[0]), (std::vector<std::string>{"edition", "code", "text", "valid_from",
                                                      "valid_to", "act"}));
    // The date picks the later wording of 7667, whose act is checked next.
    EXPECT_EQ(doc.back().at("code"), 7667);
    EXPECT_EQ(doc.back().at("act"), "Ajuste SINIEF 39/25");

    r = Cfop({"--tree"});
    const auto lines = Lines(r.out);
    // Two top lines such as ENTRADA, 76 headings and 619 codes, 697 in all. Indentation grows by
    // two spaces a level: none for ENTRADA, two for 1000, six for 1101.
    ASSERT_EQ(lines.size(), 2u + 76u + 619u);
    EXPECT_EQ(lines[0], "ENTRADA");
    EXPECT_EQ(lines[1], "  1000 - ENTRADAS OU AQUISIÇÕES DE SERVIÇOS DO ESTADO");
    EXPECT_EQ(lines[3], "      1101 - Compra para industrialização ou produção rural.");

    r = Cfop({"--tree", "--json"});
    doc = ParseJson(r.out);
    // One JSON object for each text line, in the same order, so doc[0] is ENTRADA, which has no
    // code, and doc[1] is 1000.
    ASSERT_EQ(doc.size(), lines.size());
    EXPECT_EQ(Keys(doc[1]), (std::vector<std::string>{"edition", "level", "code", "text"}));
    EXPECT_TRUE(doc[0].at("code").is_null());
    EXPECT_EQ(doc[1].at("code"), 1000);
}

TEST(CfopEditions, HelpAndVersionNameBothEditions)
{
    const Result help = Cfop({"--help"});
    // The editions are searched with a line break and indent, so that a mention inside a sentence
    // does not count, and the member names with their quotes, so that --note does not pass for
    // "note".
    for (const char* word : {"--edition", "--date", "--note", "--search-notes", "\n  2024 ",
                             "\n  window ", "\"valid_from\"", "\"edition\"", "\"note\""})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    const Result version = Cfop({"--version"});
    EXPECT_EQ(Lines(version.out).size(), 3u);
    // The two strings are joined at compile time, so LUMETRA_VERSION must be a string literal.
    EXPECT_EQ(Lines(version.out)[0], "cfop (Lumetra CFOP) " LUMETRA_VERSION);
    EXPECT_TRUE(Lines(version.out)[1].starts_with("edition 2024: "));
    EXPECT_TRUE(Lines(version.out)[2].starts_with("edition window: "));
}

} // namespace
