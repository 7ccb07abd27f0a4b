// cfop's option parser, in-process: what each argument list asks for, and the usage error with
// its message where it asks for something wrong. The process tests (cli_test, editions_test) see
// the same messages through a real run; these cases pin what they cannot see: the parsed values,
// the order in which the checks meet a user, and the day that stands in for today.
#include "in_process.h"
#include "options.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

using cfopcli::Mode;
using cfopcli::Options;
using cfopcli::ParseOptions;
using cfopcli::UsageError;

constexpr cfop::Date kToday = std::chrono::year(2026) / 12 / 15;
const std::string kTryHelp = "Try 'cfop --help' for more information.\n";

std::variant<Options, UsageError> Parse(const std::vector<std::string_view>& args,
                                        cfop::Date today = kToday)
{
    return ParseOptions(args, today);
}

std::string Trace(const std::vector<std::string_view>& args)
{
    std::string command = "cfop";
    for (std::string_view arg : args)
        (command += ' ') += arg;
    return command;
}

TEST(CfopOptions, WhatAnArgumentListAsksFor)
{
    const auto day = [](int y, unsigned m, unsigned d) {
        return cfop::Date(std::chrono::year(y), std::chrono::month(m), std::chrono::day(d));
    };
    const struct
    {
        std::vector<std::string_view> args;
        Mode mode;
        std::string_view edition;
        cfop::Date day;
        bool json;
        bool notes;
        std::vector<std::string_view> operands;
    } cases[] = {
        {{}, Mode::lookup, "2024", kToday, false, false, {}},
        {{"5102", "--json", "1.101"}, Mode::lookup, "2024", kToday, true, false, {"5102", "1.101"}},
        {{"--note", "5100"}, Mode::lookup, "2024", kToday, false, true, {"5100"}},
        // One character is an operand, even "-"; after "--" everything is.
        {{"-", "--", "--json", "--tree", "-h"},
         Mode::lookup,
         "2024",
         kToday,
         false,
         false,
         {"-", "--json", "--tree", "-h"}},
        // Values in both forms; a value may look like an option, the last one given counts.
        {{"--edition", "2024", "--edition=window", "5102"},
         Mode::lookup,
         "window",
         kToday,
         false,
         false,
         {"5102"}},
        {{"--date", "2024-06-01", "x"}, Mode::lookup, "2024", day(2024, 6, 1), false, false, {"x"}},
        {{"--date=2026-02-01"}, Mode::lookup, "2024", day(2026, 2, 1), false, false, {}},
        {{"--edition", "window", "--date", "1999-01-01"},
         Mode::lookup,
         "window",
         day(1999, 1, 1),
         false,
         false,
         {}},
        // A mode given twice is given once.
        {{"--tree", "--json", "--tree"}, Mode::tree, "2024", kToday, true, false, {}},
        {{"venda", "--search", "--search"}, Mode::search, "2024", kToday, false, false, {"venda"}},
        {{"--search-notes", "--", "-x", "ajuste"},
         Mode::searchNotes,
         "2024",
         kToday,
         false,
         false,
         {"-x", "ajuste"}},
        // Files to check; "-" is standard input.
        {{"--check", "a.xml", "-", "--json"},
         Mode::check,
         "2024",
         kToday,
         true,
         false,
         {"a.xml", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Trace(c.args));
        const auto parsed = Parse(c.args);
        const auto* options = std::get_if<Options>(&parsed);
        if (!options) {
            ADD_FAILURE() << std::get<UsageError>(parsed).Text();
            continue;
        }
        EXPECT_EQ(options->mode, c.mode);
        EXPECT_EQ(options->edition->name, c.edition);
        EXPECT_EQ(options->day, c.day);
        EXPECT_EQ(options->json, c.json);
        EXPECT_EQ(options->notes, c.notes);
        EXPECT_EQ(options->operands, c.operands);
    }
}

TEST(CfopOptions, HelpAndVersionWinOverEverythingButAMalformedOption)
{
    const struct
    {
        std::vector<std::string_view> args;
        Mode mode;
    } cases[] = {
        {{"--help"}, Mode::help},
        {{"-h", "--version"}, Mode::help},
        {{"--version", "--help"}, Mode::help},
        {{"--version"}, Mode::version},
        {{"--edition", "bogus", "--date", "2-3", "--tree", "--search", "--help"}, Mode::help},
        {{"--note", "--tree", "--version"}, Mode::version},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Trace(c.args));
        const auto parsed = Parse(c.args, cfop::Date{}); // even today's day does not matter
        ASSERT_TRUE(std::holds_alternative<Options>(parsed));
        EXPECT_EQ(std::get<Options>(parsed).mode, c.mode);
    }
}

TEST(CfopOptions, WrongRequestsExitWithTheirMessage)
{
    const std::string noNotes = " needs notes, and edition window has none; the official notes "
                                "are in edition 2024\n" +
                                kTryHelp;
    const std::string noChoice = " cannot be combined: each note is checked on its own day of "
                                 "issue against the NF-e table\n" +
                                 kTryHelp;
    const struct
    {
        std::vector<std::string_view> args;
        std::string message;
        cfop::Date today = kToday;
    } cases[] = {
        // A malformed option stops the loop, before --help is seen.
        {{"--bogus", "--help"}, "unknown option \"--bogus\"\n" + kTryHelp},
        {{"--help", "--json=1"}, "unknown option \"--json=1\"\n" + kTryHelp},
        {{"--editions=2024"}, "unknown option \"--editions=2024\"\n" + kTryHelp},
        {{"-\xFF"}, "unknown option \"-\xEF\xBF\xBD\"\n" + kTryHelp},
        {{"--help", "--edition"}, "--edition needs a value: 2024, window\n"},
        {{"--help", "--date"}, "--date needs a value: a day written YYYY-MM-DD\n"},
        // A value may look like an option: this --help is the date.
        {{"--date", "--help"},
         "invalid date \"--help\": give a calendar day written YYYY-MM-DD; edition 2024 covers "
         "the days from 2024-06-01 on\n"},
        // Then the edition, then the date against that edition.
        {{"--date", "x", "--edition", "y"},
         "unknown edition \"y\"; the editions are 2024, window\n"},
        {{"--date", "2024-02-30", "--edition", "window"},
         "invalid date \"2024-02-30\": give a calendar day written YYYY-MM-DD; edition window "
         "covers any day\n"},
        {{"--tree", "--search"},
         "edition 2024 covers the days from 2024-06-01 on, not 2024-05-31 (today); give a later "
         "--date\n",
         std::chrono::year(2024) / 5 / 31},
        // Then the combinations, naming the options in the order given.
        {{"--tree", "--search", "--search-notes"},
         "--tree and --search cannot be combined\n" + kTryHelp},
        {{"--search", "x", "--note"}, "--note and --search cannot be combined\n" + kTryHelp},
        {{"--edition", "window", "--note", "--tree"},
         "--note and --tree cannot be combined\n" + kTryHelp},
        {{"--edition", "window", "--note"}, "--note" + noNotes},
        {{"--edition", "window", "--search-notes", "x"}, "--search-notes" + noNotes},
        {{"--tree", "5102"}, "--tree takes no arguments\n" + kTryHelp},
        {{"--tree", "--", ""}, "--tree takes no arguments\n" + kTryHelp},
        // Words are what remains after the blanks.
        {{"--search", "", " \t\n"}, "--search needs at least one word\n" + kTryHelp},
        {{"--search-notes"}, "--search-notes needs at least one word\n" + kTryHelp},
        // A note carries its own day and the check its own table: no edition is chosen; a day
        // given for every note is one of the calendar, whatever an edition covers.
        {{"--check", "a.xml", "--tree"}, "--check and --tree cannot be combined\n" + kTryHelp},
        {{"x", "--search", "--check"}, "--search and --check cannot be combined\n" + kTryHelp},
        {{"--check", "a.xml", "--edition", "2024"}, "--check and --edition" + noChoice},
        {{"--date=2026-02-30", "--check", "a.xml"},
         "invalid date \"2026-02-30\": give a calendar day written YYYY-MM-DD\n"},
        {{"--check", "--note", "a.xml"}, "--check and --note" + noChoice},
        {{"--check", "--json"},
         "--check needs a file, a folder, or - for standard input\n" + kTryHelp},
        // The forms of the check's output exclude each other, in whatever order given.
        {{"--check", "a.xml", "--csv", "--json"},
         "--json and --csv cannot be combined\n" + kTryHelp},
        {{"--json", "--csv", "--tree"}, "--json and --csv cannot be combined\n" + kTryHelp},
        {{"--csv", "--tree"}, "--csv and --tree cannot be combined\n" + kTryHelp},
        {{"--csv", "5102"}, "--csv is only for --check and --summary\n" + kTryHelp},
        {{"--jobs", "2", "5102"}, "--jobs is only for --check and --summary\n" + kTryHelp},
        // A --jobs value is read only where it is taken: here the refusal comes first.
        {{"--jobs", "0", "--search", "x"}, "--jobs and --search cannot be combined\n" + kTryHelp},
        {{"--check", "a.xml", "--jobs"},
         "--jobs needs a value: the number of files to read at a time\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Trace(c.args));
        const auto parsed = Parse(c.args, c.today);
        const auto* error = std::get_if<UsageError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->Text(), "cfop: " + c.message);
        // A whole run prints that alone, and fails with the usage error's status.
        const auto r = inprocess::Run({c.args.begin(), c.args.end()}, {.today = c.today});
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "cfop: " + c.message);
        EXPECT_EQ(r.exitCode, cfopcli::kExitUsage);
    }
}

TEST(CfopOptions, JobsAndCsvForTheCheck)
{
    const auto check = [](const std::vector<std::string_view>& args) {
        SCOPED_TRACE(Trace(args));
        const auto parsed = Parse(args);
        EXPECT_TRUE(std::holds_alternative<Options>(parsed));
        return std::holds_alternative<Options>(parsed) ? std::get<Options>(parsed) : Options{};
    };
    // Not given: 0, for as many as the processors (the run asks the system, not the parser).
    EXPECT_EQ(check({"--check", "a.xml"}).jobs, 0u);
    EXPECT_FALSE(check({"--check", "a.xml"}).csv);
    EXPECT_EQ(check({"--check", "--jobs", "3", "a.xml"}).jobs, 3u);
    EXPECT_EQ(check({"--jobs=1", "--check", "a.xml"}).jobs, 1u);
    EXPECT_EQ(check({"--jobs", "1", "--jobs", "1024", "--check", "a.xml"}).jobs, 1024u);
    const Options csv = check({"--csv", "--check", "a.xml", "--jobs", "8"});
    EXPECT_TRUE(csv.csv);
    EXPECT_FALSE(csv.json);
    EXPECT_EQ(csv.jobs, 8u);
    EXPECT_EQ(csv.mode, Mode::check);

    const std::string range = ": give a number of files to read at a time, from 1 to 1024\n";
    for (const std::string_view bad :
         {"0", "-1", "+2", "1025", "4294967297", "", " 2", "2 ", "2x", "0x10", "1.5", "١"}) {
        const std::vector<std::string_view> args = {"--check", "a.xml", "--jobs", bad};
        SCOPED_TRACE(Trace(args));
        const auto parsed = Parse(args);
        const auto* error = std::get_if<UsageError>(&parsed);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->Text(), "cfop: invalid --jobs value \"" + std::string(bad) + "\"" + range);
    }
}

TEST(CfopOptions, TheDayDefaultsToTodayOnlyWhereTheEditionCoversIt)
{
    const cfop::Date early = std::chrono::year(2020) / 1 / 1;
    EXPECT_TRUE(std::holds_alternative<UsageError>(Parse({"5102"}, early)));
    const auto window = Parse({"--edition", "window", "5102"}, early);
    ASSERT_TRUE(std::holds_alternative<Options>(window));
    EXPECT_EQ(std::get<Options>(window).day, early);
    // A given day replaces today, also when today would not be covered.
    EXPECT_TRUE(std::holds_alternative<Options>(Parse({"--date", "2024-06-01", "5102"}, early)));
}

} // namespace
