// Tests of the cfop command on edition window, run in-process and, where the system's side
// matters (a closed or terminal standard input, a full disk, a memory limit), as a real process:
// exact output and exit codes for argument lists, codes read from standard input, search across
// case and accents, JSON read back strictly, and agreement with the window's search for every
// code of the catalogue. Edition window answers exactly as cfop did before editions existed;
// editions_test.cpp tests edition 2024.
#include "in_process.h"
#include "json.h"
#include "lines.h"
#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/search.h"
#include "run_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

using runprocess::Input;
using runprocess::Result;
using runprocess::Stdin;

const std::string kCfop = LUMETRA_CFOP_EXE;

using clitest::Json;
using clitest::Keys;
using clitest::ParseJson;

// On edition window: options may come anywhere, so the edition goes first.
std::vector<std::string> OnWindow(std::vector<std::string> args)
{
    args.insert(args.begin(), {"--edition", "window"});
    return args;
}

Result Cfop(const std::vector<std::string>& args, const Input& input = {})
{
    return inprocess::Run(OnWindow(args), {.input = input});
}

// The program itself, for what only a process shows.
Result CfopProcess(const std::vector<std::string>& args, const Input& input = {})
{
    return runprocess::Run(kCfop, OnWindow(args), input);
}

const std::string kTryHelp = "Try 'cfop --help' for more information.\n";
// The line for a found code is the code, a tab, the wording and a line break.
const std::string k5102 = "5102\tVenda de mercadoria adquirida ou recebida de terceiros\n";
const std::string k1101 = "1101\tCompra para industrialização\n";

struct Entry
{
    int code;
    std::string text;
};

// Headings have no wording and are left out, which leaves the 546 codes in catalogue order. The
// texts are copied, so the entries do not depend on the visited nodes.
std::vector<Entry> Entries()
{
    std::vector<Entry> entries;
    cfop::VisitTree(cfop::WindowEdition(), [&](const cfop::TreeNode& n) {
        if (n.wording)
            entries.push_back({n.number, std::string(n.wording->text)});
    });
    return entries;
}

struct Node
{
    std::size_t level;
    std::string text;
};

std::vector<Node> TreeNodes()
{
    std::vector<Node> nodes;
    cfop::VisitTree(cfop::WindowEdition(), [&](const cfop::TreeNode& n) {
        nodes.push_back({static_cast<std::size_t>(n.level), std::string(n.text)});
    });
    return nodes;
}

using clitest::Lines;

struct Case
{
    const char* name;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int exitCode;
};

void ExpectRun(const Case& c, const Input& input = {},
               Result (*cfop)(const std::vector<std::string>&, const Input&) = Cfop)
{
    SCOPED_TRACE(c.name);
    const Result r = cfop(c.args, input);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

std::string NotACode(const std::string& quoted)
{
    return "cfop: " + quoted + " is not a code\n";
}

TEST(CfopCommand, ArgumentListsGiveExactOutputAndExitCode)
{
    const Case cases[] = {
        {"four digits", {"5102"}, k5102, "", 0},
        {"dotted form of the official table", {"5.102"}, k5102, "", 0},
        {"blanks around are ignored", {" \t5102 ", "1.101\t"}, k5102 + k1101, "", 0},
        {"one line per code, in the order given, repeats kept",
         {"1101", "5102", "1101"},
         k1101 + k5102 + k1101,
         "",
         0},
        {"hundred heading",
         {"5100"},
         "",
         "cfop: 5100 is a heading of the catalogue (SAÍDA / 5000 / 5100), not a code\n",
         1},
        {"thousand heading in dotted form",
         {"1.000"},
         "",
         "cfop: 1000 is a heading of the catalogue (ENTRADA / 1000), not a code\n",
         1},
        {"hundred without codes is no heading", {"1700"}, "", NotACode("\"1700\""), 1},
        {"numbers and texts that are not codes",
         {"5404", "0000", "9999", "510", "51020", "5,102", "5.10", "51.02", "+5102", "5102.",
          "5.1.02", "1e3", "5 102", "", " ", "\xEF\xBC\x95\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x92",
          "-"},
         "",
         NotACode("\"5404\"") + NotACode("\"0000\"") + NotACode("\"9999\"") + NotACode("\"510\"") +
             NotACode("\"51020\"") + NotACode("\"5,102\"") + NotACode("\"5.10\"") +
             NotACode("\"51.02\"") + NotACode("\"+5102\"") + NotACode("\"5102.\"") +
             NotACode("\"5.1.02\"") + NotACode("\"1e3\"") + NotACode("\"5 102\"") +
             NotACode("\"\"") + NotACode("\" \"") +
             NotACode("\"\xEF\xBC\x95\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x92\"") + NotACode("\"-\""),
         1},
        {"found codes printed, the others reported, exit 1",
         {"5102", "5100", "x", "1101"},
         k5102 + k1101,
         "cfop: 5100 is a heading of the catalogue (SAÍDA / 5000 / 5100), not a code\n" +
             NotACode("\"x\""),
         1},
        {"messages quote control characters and invalid UTF-8 visibly",
         {"a\"b\\c\td\x01", "\xFF\xC3"},
         "",
         NotACode("\"a\\\"b\\\\c\\td\\u0001\"") + NotACode("\"\xEF\xBF\xBD\xEF\xBF\xBD\""),
         1},
        {"-- ends the options",
         {"--", "-5102", "--json"},
         "",
         NotACode("\"-5102\"") + NotACode("\"--json\""),
         1},
        {"unknown option",
         {"5102", "--bogus"},
         "",
         "cfop: unknown option \"--bogus\"\n" + kTryHelp,
         2},
        {"unknown short option", {"-5102"}, "", "cfop: unknown option \"-5102\"\n" + kTryHelp, 2},
        {"search and tree together",
         {"--search", "venda", "--tree"},
         "",
         "cfop: --search and --tree cannot be combined\n" + kTryHelp,
         2},
        {"tree takes no arguments",
         {"--tree", "5102"},
         "",
         "cfop: --tree takes no arguments\n" + kTryHelp,
         2},
        {"search needs a word",
         {"--search"},
         "",
         "cfop: --search needs at least one word\n" + kTryHelp,
         2},
        {"blank words are no words",
         {"--search", " ", "", "\t"},
         "",
         "cfop: --search needs at least one word\n" + kTryHelp,
         2},
        {"search in code order, words in any case",
         {"--search", "DRAWBACK", "Compra"},
         "3127\tCompra para industrialização sob o regime de drawback\n"
         "3217\tCompra para industrialização sob o regime de \"drawback\"\n"
         "7211\tDevolução de compras para industrialização sob o regime de drawback\n",
         "",
         0},
        {"search that matches nothing",
         {"--search", "drawback", "ICMS"},
         "",
         "cfop: no lookup text contains every word searched\n",
         1},
        {"search with invalid UTF-8 matches nothing",
         {"--search", "\xFF"},
         "",
         "cfop: no lookup text contains every word searched\n",
         1},
        {"JSON search that matches nothing", {"--json", "--search", "zzz"}, "[]\n", "", 1},
        {"JSON layout",
         {"x", "--json", "5102"},
         "[\n"
         "  {\"input\": \"x\", \"code\": null, \"kind\": \"invalid\", \"text\": null},\n"
         "  {\"input\": \"5102\", \"code\": 5102, \"kind\": \"code\", \"text\": \"Venda de "
         "mercadoria adquirida ou recebida de terceiros\"}\n"
         "]\n",
         "",
         1},
    };
    // In-process, and once through the program itself: main() and the process's streams give
    // the same bytes and statuses as the runs the other tests make in-process.
    for (const Case& c : cases) {
        ExpectRun(c);
        ExpectRun(c, {}, CfopProcess);
    }
}

TEST(CfopCommand, HelpDescribesEveryOptionAndTheJsonForm)
{
    // The second list combines a code with --tree, which without -h is a usage error. Help must
    // win over it.
    for (const auto& args : {std::vector<std::string>{"--help"}, {"-h", "5100", "--tree"}}) {
        const Result r = Cfop(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.err, "");
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(r.out.rfind("Usage: cfop", 0), 0u) << r.out;
        for (const char* word : {"--search", "--tree", "--json", "--version", "\"kind\"",
                                 "\"input\"", "\"level\"", "Exit status"})
            EXPECT_NE(r.out.find(word), std::string::npos) << word;
    }
}

// --help is put together from the tables of modes and options; help.txt keeps the bytes it has
// always had, for a change to the help to be one on purpose.
TEST(CfopCommand, HelpIsTheTextKeptBeside)
{
    std::ifstream file(LUMETRA_CFOP_HELP_TXT, std::ios::binary);
    ASSERT_TRUE(file) << LUMETRA_CFOP_HELP_TXT;
    const std::string kept{std::istreambuf_iterator<char>(file), {}};
    ASSERT_GT(kept.size(), 4000u);
    const Result r = Cfop({"--help"});
    EXPECT_EQ(r.out, kept);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

TEST(CfopCommand, ReadsOneCodePerLineFromStandardInput)
{
    ExpectRun({"codes, blank lines skipped, CRLF accepted, line numbers in messages",
               {},
               k5102 + k5102 + k1101,
               "cfop: line 6: 5100 is a heading of the catalogue (SAÍDA / 5000 / 5100), not a "
               "code\n" +
                   NotACode("line 7: \"xyz\""),
               1},
              runprocess::Text("5102\n5.102\r\n\n  \t\n 1101 \n5100\nxyz"));
    // The length is explicit because the literal contains a NUL, at which the string would
    // otherwise end. The twelve bytes are \xFF, the NUL, 5102, a line break, 5102 and a line
    // break. An octal escape takes three digits at most, so 5102 is not swallowed by it.
    ExpectRun({"a NUL byte and invalid UTF-8 in a line",
               {},
               k5102,
               NotACode("line 1: \"\xEF\xBF\xBD\\u00005102\""),
               1},
              runprocess::Text(std::string("\xFF\0005102\n5102\n", 12)));
    ExpectRun({"codes on the command line: standard input is not read", {"1101"}, k1101, "", 0},
              runprocess::Text("5102\n"));

    // Every code of the catalogue in one batch, in the dotted form.
    std::string batch;
    std::string expected;
    for (const Entry& e : Entries()) {
        const std::string digits = std::to_string(e.code);
        // Puts the dot after the first digit, so 5102 becomes 5.102, while the expected output
        // keeps the plain number.
        batch += digits.substr(0, 1) + "." + digits.substr(1) + "\n";
        expected += digits + "\t" + e.text + "\n";
    }
    ExpectRun({"the whole catalogue", {}, expected, "", 0}, runprocess::Text(batch));
}

// cfop reads its input in blocks of tens of kilobytes. Lines of every length from 5 to 306
// bytes, a megabyte of them, put codes, blanks, line breaks and CRLF pairs on every side of a
// block's end; then a line longer than a block, and a last line without a line break, whose
// number tells that no line was lost or counted twice.
TEST(CfopCommand, LinesCutByTheReadingBlocksStayWhole)
{
    const std::vector<Entry> entries = Entries();
    std::string input;
    std::string expected;
    long lines = 0;
    for (std::size_t i = 0; input.size() < 1'000'000; ++i) {
        const Entry& e = entries[i % entries.size()];
        // The remainders vary the line independently: odd lines start with a blank, up to 299
        // blanks or tabs follow the code, and one line in three ends in CRLF. For i = 3 that is
        // one blank, the code, three blanks and CRLF, ten bytes in all.
        input += std::string(i % 2, ' ') + std::to_string(e.code) +
                 std::string(i % 300, i % 2 ? ' ' : '\t') + (i % 3 == 0 ? "\r\n" : "\n");
        expected += std::to_string(e.code) + "\t" + e.text + "\n";
        ++lines;
    }
    // Two lines follow the loop: the long one with 1101 is number lines + 1, and the x is number
    // lines + 2, as the expected message says.
    input += std::string(200'000, ' ') + "1101\nx";
    expected += k1101;
    ExpectRun({"a megabyte of codes",
               {},
               expected,
               NotACode("line " + std::to_string(lines + 2) + ": \"x\""),
               1},
              runprocess::Text(input));
}

// cfop keeps at most a MiB of one line of standard input.
constexpr std::size_t kMaxLine = 1024 * 1024;

// Builds the message for an overlong line. The byte count is written out in the text and must
// agree with kMaxLine.
std::string TooLong(long line)
{
    return "cfop: line " + std::to_string(line) +
           ": too long to be a code (more than 1048576 bytes)\n";
}

// Like ExpectRun, for runs whose output may hold megabytes when wrong: a failure shows the start.
void ExpectRunOnLongInput(const Case& c, const Input& input)
{
    SCOPED_TRACE(c.name);
    const Result r = Cfop(c.args, input);
    // Shortens a text to its first 300 bytes and adds the full size, for use in failure messages
    // only.
    const auto start = [](const std::string& text) {
        return text.size() <= 300
                   ? text
                   : text.substr(0, 300) + "... (" + std::to_string(text.size()) + " bytes)";
    };
    // EXPECT_EQ would print both strings in full on a failure. Comparing inside EXPECT_TRUE leaves
    // the message to start().
    EXPECT_TRUE(r.out == c.out) << start(r.out);
    EXPECT_TRUE(r.err == c.err) << start(r.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
}

// A line past the bound is one error, even when a code or only blanks hide in it, and the lines
// after it are still answered with their right numbers. A line at the bound is kept whole.
TEST(CfopCommand, OverlongLineIsOneErrorAndReadingGoesOn)
{
    // Four bytes short of the bound, so that adding 1101 gives exactly kMaxLine bytes. The line
    // break does not count towards the length.
    const std::string blanks(kMaxLine - 4, ' ');
    const std::string zeros(3'000'000, '\0');
    const std::string letters(3'000'000, 'x');
    ExpectRunOnLongInput({"at the bound", {}, k1101 + k5102, "", 0},
                         runprocess::Text(blanks + "1101\n5102\n"));
    // One more blank makes the line kMaxLine + 1 bytes long. Its first MiB ends in 110, and the
    // final 1 falls past the bound. The line must give the length error and no answer.
    ExpectRunOnLongInput(
        {"a byte past the bound, the code in the dropped part", {}, k5102, TooLong(1), 1},
        runprocess::Text(blanks + " 1101\n5102"));
    // A blank line is normally skipped without a word, but one past the bound is still reported.
    ExpectRunOnLongInput({"megabytes of blanks", {}, k5102, TooLong(1), 1},
                         runprocess::Text(std::string(3'000'000, ' ') + "\n5102\n"));
    ExpectRunOnLongInput({"megabytes between codes, and a last line without a line break",
                          {},
                          k5102 + k1101,
                          TooLong(2) + NotACode("line 4: \"xyz\"") + TooLong(5),
                          1},
                         runprocess::Text("5102\n" + zeros + "\n1101\nxyz\n" + letters));
}

// As JSON the line is an input that is not a code, its "input" the kept first MiB.
TEST(CfopCommand, OverlongLineAsJsonIsAnInvalidInput)
{
    // The long line stands between two good codes, so the three objects also show that reading
    // goes on after it.
    const Result r =
        Cfop({"--json"}, runprocess::Text("5102\n" + std::string(3'000'000, '7') + "\n1101"));
    EXPECT_EQ(r.exitCode, 1);
    // With --json the overlong line is reported in the document, so standard error stays empty.
    // The exit code is still 1.
    EXPECT_EQ(r.err, "");
    const Json doc = ParseJson(r.out);
    ASSERT_EQ(doc.size(), 3u);
    EXPECT_EQ(doc[0].at("code").get<double>(), 5102);
    const Json& cut = doc[1];
    EXPECT_EQ(Keys(cut), (std::vector<std::string>{"input", "code", "kind", "text"}));
    const std::string input = cut.at("input").get<std::string>();
    EXPECT_EQ(input.size(), kMaxLine);
    // Finding no other character means the kept part is the start of the line, with no byte of the
    // neighbouring lines mixed in.
    EXPECT_EQ(input.find_first_not_of('7'), std::string::npos);
    EXPECT_TRUE(cut.at("code").is_null());
    EXPECT_EQ(cut.at("kind").get<std::string>(), "invalid");
    EXPECT_TRUE(cut.at("text").is_null());
    EXPECT_EQ(doc[2].at("code").get<double>(), 1101);
}

#if defined(__SANITIZE_ADDRESS__)
#define CFOP_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Set for compilers that report the sanitizer through __has_feature. The test stands in an #if of
// its own because a preprocessor without __has_feature could not parse the call.
#define CFOP_TEST_ASAN 1
#endif
#endif

// cfop answering one code fits in 8 MiB of address space; with 16 it must read a line of 32 MB,
// which it once held whole, to its end and answer the code after it.
TEST(CfopCommand, OverlongLineKeepsMemorySmall)
{
#if defined(_WIN32)
    GTEST_SKIP() << "no ulimit on Windows";
#elif defined(CFOP_TEST_ASAN)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#else
    // ulimit -v counts KiB, so 16384 is 16 MiB. The shell takes kCfop as $0 and the remaining
    // words as $@, and exec replaces the shell, so the limit and the exit code are those of cfop
    // itself. The Cfop helper cannot wrap this, so the edition is written out.
    const Result r = runprocess::Run(
        "/bin/sh", {"-c", "ulimit -v 16384 && exec \"$0\" \"$@\"", kCfop, "--edition", "window"},
        runprocess::Text(std::string(32'000'000, '\0') + "\n5102\n"));
    EXPECT_EQ(r.out, k5102);
    EXPECT_EQ(r.err, TooLong(1));
    EXPECT_EQ(r.exitCode, 1);
#endif
}

TEST(CfopCommand, NoCodeAndNothingToReadIsAUsageError)
{
    // A real process: a closed descriptor, /dev/null and a pseudo-terminal are the system's.
    const std::string nothing = "cfop: no code given, and none on standard input\n" + kTryHelp;
    ExpectRun({"standard input closed", {}, "", nothing, 2}, {Stdin::closed, {}}, CfopProcess);
    ExpectRun({"standard input /dev/null", {}, "", nothing, 2}, {Stdin::devNull, {}}, CfopProcess);
    ExpectRun({"/dev/null with --json", {"--json"}, "", nothing, 2}, {Stdin::devNull, {}},
              CfopProcess);
    ExpectRun({"only blank lines", {}, "", nothing, 2}, runprocess::Text("\n \n\r\n\t\n"));

    Result r;
    try {
        r = CfopProcess({}, {Stdin::terminal, {}});
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what();
    }
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cfop: no code given\n" + kTryHelp);
    EXPECT_EQ(r.exitCode, 2);
}

TEST(CfopCommand, OutputThatCannotBeWrittenFails)
{
    // Writing to /dev/full fails as on a full disk. Output may sit in a buffer until the end of
    // the run, so a late failure has to be noticed as well and must give exit code 2.
    const Result r = runprocess::Run(kCfop, {"--tree"}, {}, "/dev/full");
    EXPECT_EQ(r.err, "cfop: cannot write the output\n");
    EXPECT_EQ(r.exitCode, 2);
}

TEST(CfopCommand, TreeIsTheWindowsTreeIndentedByLevel)
{
    const Result r = Cfop({"--tree"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = Lines(r.out);
    const std::vector<Node> nodes = TreeNodes();
    // Both sizes are asserted, not just expected, because the loop and the fixed indexes below
    // would otherwise read past the end.
    ASSERT_EQ(lines.size(), 594u);
    ASSERT_EQ(nodes.size(), 594u);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(lines[i], std::string(2 * nodes[i].level, ' ') + nodes[i].text) << i;
    // Entries 0 to 2 are the root and its first two headings, so index 3 is the first code. It is
    // on level 3 and is indented by six blanks.
    EXPECT_EQ(lines[3], "      1101 - Compra para industrialização.");
    EXPECT_EQ(lines[593],
              "      7949 - Outra saída de mercadoria ou prestação de serviço não especificado.");
}

// Each query's expected codes are those whose text contains, for every word, one of the
// spellings listed: the catalogue's own forms of the word, found by plain byte search.
struct SearchCase
{
    std::vector<std::string> query;
    // One list for each word of the query. A text must contain at least one spelling from each
    // list: for "icms credito" that is ICMS and either form of crédito.
    std::vector<std::vector<std::string>> spellings;
};

TEST(CfopCommand, SearchIgnoresCaseAndAccents)
{
    const std::vector<std::string> devolucao = {"Devolução", "devolução"};
    // Some queries are one argument holding two words. "icms credito" has two lists and so matches
    // texts with the words apart, while "ajuste sinief" uses one phrase, which is enough to find
    // the same texts in this catalogue.
    const SearchCase cases[] = {
        {{"devolucao"}, {devolucao}},
        {{"DEVOLUÇÃO"}, {devolucao}},
        {{"DeVoLuCaO"}, {devolucao}},
        // Decomposed: c + combining cedilla, a + combining tilde.
        {{"devoluc\xCC\xA7"
          "a\xCC\x83o"},
         {devolucao}},
        {{"areas", "LIVRE"}, {{"Áreas"}, {"Livre"}}},
        {{"ÀREAS"}, {{"Áreas"}}},
        {{"subsequente"}, {{"subseqüente"}}},
        {{"ajuste sinief"}, {{"Ajuste SINIEF", "ajuste sinief"}}},
        {{"icms credito"}, {{"ICMS"}, {"crédito", "Crédito"}}},
        {{"outra", "SAIDA"}, {{"Outra"}, {"saída"}}},
        {{"\"drawback\""}, {{"\"drawback\""}}},
    };
    const std::vector<Entry> entries = Entries();
    for (const SearchCase& c : cases) {
        std::string expected;
        for (const Entry& e : entries) {
            // Plain byte search over the listed spellings, with no folding of case or accents, so
            // the expected result does not depend on the search being tested. Entries come in
            // catalogue order, which must also be the order of the output.
            bool all = true;
            for (const auto& forms : c.spellings) {
                bool any = false;
                for (const std::string& form : forms)
                    any = any || e.text.find(form) != std::string::npos;
                all = all && any;
            }
            if (all)
                expected += std::to_string(e.code) + "\t" + e.text + "\n";
        }
        std::vector<std::string> args = {"--search"};
        args.insert(args.end(), c.query.begin(), c.query.end());
        SCOPED_TRACE(c.query.front());
        // An empty expectation would mean that a spelling no longer occurs in the catalogue, and
        // the case would then prove nothing.
        ASSERT_FALSE(expected.empty());
        const Result r = Cfop(args);
        EXPECT_EQ(r.out, expected);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 0);
    }
}

TEST(CfopCommand, JsonForCodesReadsBack)
{
    // Valid text made of characters that JSON must escape or may easily spoil: quote, backslash,
    // slash, tab, line break, control characters, DEL and an accented letter. It has to read back
    // unchanged.
    const std::string awkward = "x\"\\/\t\n\x01\x1F\x7F é";
    // Ill-formed UTF-8 becomes one U+FFFD per maximal subpart: overlong forms, a surrogate, a
    // value beyond U+10FFFF, truncated sequences; a four-byte character stays as it is.
    const std::string illFormed = "\xC0\xAF|\xE0\x80\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xE2\x82|"
                                  "\xF0\x9F\x98|\xF0\x9F\x98\x80";
    const std::string r2 = "\xEF\xBF\xBD\xEF\xBF\xBD";
    const std::string r3 = r2 + "\xEF\xBF\xBD";
    // Follows illFormed part by part: two replacements for the first sequence, three for each of
    // the next two, four for the value out of range, and one for each truncated sequence. The last
    // character is valid and stays.
    const std::string replaced = r2 + "|" + r3 + "|" + r3 + "|" + r3 +
                                 "\xEF\xBF\xBD|\xEF\xBF\xBD|" + "\xEF\xBF\xBD|\xF0\x9F\x98\x80";
    const Result r =
        Cfop({"--json", "5102", " 5.102 ", "5100", "1.000", awkward, "\xFFz", illFormed});
    EXPECT_EQ(r.exitCode, 1);
    // Inputs that are not codes appear in the document with their kind, so nothing is written to
    // standard error, though the exit code is still 1.
    EXPECT_EQ(r.err, "");
    const Json doc = ParseJson(r.out);
    ASSERT_TRUE(doc.is_array());
    ASSERT_EQ(doc.size(), 7u);

    struct Expected
    {
        std::string input;
        int code; // 0 for null
        std::string kind;
        const char* text; // nullptr for null
    };
    // The input member repeats the argument as typed: " 5.102 " keeps its blanks and its dot
    // although code is 5102. For a heading, text holds its path in the tree.
    const Expected expected[] = {
        {"5102", 5102, "code", "Venda de mercadoria adquirida ou recebida de terceiros"},
        {" 5.102 ", 5102, "code", "Venda de mercadoria adquirida ou recebida de terceiros"},
        {"5100", 5100, "heading", "SAÍDA / 5000 / 5100"},
        {"1.000", 1000, "heading", "ENTRADA / 1000"},
        {awkward, 0, "invalid", nullptr},
        {"\xEF\xBF\xBDz", 0, "invalid", nullptr},
        {replaced, 0, "invalid", nullptr},
    };
    for (std::size_t i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const Json& object = doc[i];
        EXPECT_EQ(Keys(object), (std::vector<std::string>{"input", "code", "kind", "text"}));
        EXPECT_EQ(object.at("input").get<std::string>(), expected[i].input);
        if (expected[i].code == 0)
            EXPECT_TRUE(object.at("code").is_null());
        else
            EXPECT_EQ(object.at("code").get<double>(), expected[i].code);
        EXPECT_EQ(object.at("kind").get<std::string>(), expected[i].kind);
        if (expected[i].text == nullptr)
            EXPECT_TRUE(object.at("text").is_null());
        else
            EXPECT_EQ(object.at("text").get<std::string>(), expected[i].text);
    }
}

TEST(CfopCommand, JsonForTheWholeCatalogueSearchAndTreeReadsBack)
{
    const std::vector<Entry> entries = Entries();
    std::vector<std::string> args = {"--json"};
    for (const Entry& e : entries)
        args.push_back(std::to_string(e.code));
    Result r = Cfop(args);
    EXPECT_EQ(r.exitCode, 0);
    Json doc = ParseJson(r.out);
    ASSERT_EQ(doc.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(doc[i].at("code").get<double>(), entries[i].code);
        EXPECT_EQ(doc[i].at("kind").get<std::string>(), "code");
        EXPECT_EQ(doc[i].at("text").get<std::string>(), entries[i].text);
    }

    r = Cfop({"--search", "drawback", "--json"});
    EXPECT_EQ(r.exitCode, 0);
    doc = ParseJson(r.out);
    ASSERT_EQ(doc.size(), 5u);
    // Search results have no input or kind member, since they do not answer one argument each.
    EXPECT_EQ(Keys(doc[2]), (std::vector<std::string>{"code", "text"}));
    EXPECT_EQ(doc[2].at("code").get<double>(), 3217);
    EXPECT_EQ(doc[2].at("text").get<std::string>(),
              "Compra para industrialização sob o regime de \"drawback\"");

    r = Cfop({"--tree", "--json"});
    EXPECT_EQ(r.exitCode, 0);
    doc = ParseJson(r.out);
    const std::vector<Node> nodes = TreeNodes();
    ASSERT_EQ(doc.size(), nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Json& object = doc[i];
        EXPECT_EQ(Keys(object), (std::vector<std::string>{"level", "code", "text"}));
        EXPECT_EQ(object.at("level").get<double>(), nodes[i].level);
        EXPECT_EQ(object.at("text").get<std::string>(), nodes[i].text);
        // The captions of the roots are words without a number, so their code is null. On the
        // other levels the caption starts with four digits: "1101 - ..." must give 1101, and the
        // heading 1000 must give 1000.
        if (nodes[i].level == 0)
            EXPECT_TRUE(object.at("code").is_null());
        else
            EXPECT_EQ(object.at("code").get<double>(), std::stoi(nodes[i].text.substr(0, 4))) << i;
    }
}

TEST(CfopCommand, JsonFromStandardInputKeepsEachLineAsInput)
{
    // Four lines give three objects, as the blank one is skipped. The CR before a line break is
    // not part of the input, but the blank in front of 5100 is.
    const Result r = Cfop({"--json"}, runprocess::Text("5102\r\n\n 5100\nx"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "");
    const Json doc = ParseJson(r.out);
    ASSERT_EQ(doc.size(), 3u);
    EXPECT_EQ(doc[0].at("input").get<std::string>(), "5102");
    EXPECT_EQ(doc[1].at("input").get<std::string>(), " 5100");
    EXPECT_EQ(doc[1].at("kind").get<std::string>(), "heading");
    EXPECT_EQ(doc[2].at("input").get<std::string>(), "x");
}

// The command must answer each code with exactly the text the window shows for it. One run
// takes all of them, in both written forms: the command keeps no state from one code to the next,
// and a process per code would cost seconds on a busy machine.
TEST(CfopCommand, EveryCodeGivesTheWindowsText)
{
    std::vector<std::string> args;
    std::string expected;
    for (const Entry& e : Entries()) {
        const std::string digits = std::to_string(e.code);
        // Calls the search in the test's own process and takes its text as the reference, so the
        // command is compared with that result and not with the catalogue entry.
        const cfop::TSearchOutcome window = cfop::SearchCode(digits, U',', U'.');
        ASSERT_EQ(window.kind, cfop::soShowText) << digits;
        args.push_back(digits);
        // Each code is passed twice, as 5102 and as 5.102, and both forms must give the same line.
        // That is why the expected line is added twice.
        args.push_back(digits.substr(0, 1) + "." + digits.substr(1));
        expected += digits + "\t" + window.text + "\n";
        expected += digits + "\t" + window.text + "\n";
    }
    // Guards against a catalogue walk that returns too few codes, with which the comparison would
    // still pass. Two forms of 546 codes make 1092 arguments.
    ASSERT_EQ(args.size(), 2u * 546u);
    const Result r = Cfop(args);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.exitCode, 0);
}

} // namespace
