// The progress line, in-process on a console whose standard error is a terminal or not and
// whose clock the test sets: when it is drawn, how often, what it says, and that nothing else
// written is ever mixed into it.
#include "command.h"
#include "console.h"
#include "output.h"
#include "progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <utility>
#include <string>

namespace {

using namespace std::chrono_literals;
using cfop::nfe::Progress;
using cfopcli::ProgressLine;

class FakeTerminal final : public cfopcli::Console
{
public:
    bool Out(std::string_view bytes) override
    {
        out += bytes;
        err += bytes; // one terminal for both, when outWidth says so: what the user sees
        return true;
    }
    bool FlushOut() override { return true; }
    void Err(std::string_view bytes) override { err += bytes; }
    std::size_t In(char*, std::size_t) override { return 0; }
    bool InIsTerminal() override { return false; }
    std::optional<int> OutTerminalWidth() override { return outWidth; }
    std::optional<int> ErrTerminalWidth() override { return errWidth; }
    std::chrono::steady_clock::time_point Now() override
    {
        const auto now = std::chrono::steady_clock::time_point{} + clock;
        clock += step;
        return now;
    }

    std::string out;
    std::string err;
    std::optional<int> outWidth;
    std::optional<int> errWidth = 80;
    std::chrono::milliseconds clock{0};
    std::chrono::milliseconds step{0}; // how far each look at the clock moves it
};

Progress Counts(long files, long notes, long rejected)
{
    Progress p;
    p.files = files;
    p.notes = notes;
    p.rejected = rejected;
    return p;
}

TEST(CfopProgress, DrawnAfterASecondAtMostTenTimesASecondAndClearedAtTheEnd)
{
    FakeTerminal terminal;
    const cfopcli::ConsoleBinding binding(terminal);
    ProgressLine line;
    terminal.clock = 999ms;
    line.Update(Counts(1, 1, 0));
    EXPECT_EQ(terminal.err, "");
    terminal.clock = 1000ms;
    line.Update(Counts(2, 3, 1));
    const std::string first = "\rcfop: 2 files, 3 notes read, 1 rejected";
    EXPECT_EQ(terminal.err, first);
    terminal.clock = 1099ms;
    line.Update(Counts(3, 4, 1));
    EXPECT_EQ(terminal.err, first);
    terminal.clock = 1100ms;
    line.Update(Counts(10, 12, 1));
    const std::string second = "\rcfop: 10 files, 12 notes read, 1 rejected";
    EXPECT_EQ(terminal.err, first + second);
    line.Finish();
    const std::string clear = "\r" + std::string(second.size() - 1, ' ') + "\r";
    EXPECT_EQ(terminal.err, first + second + clear);
    // Nothing after the end.
    terminal.clock = 5000ms;
    line.Update(Counts(11, 12, 1));
    line.Finish();
    EXPECT_EQ(terminal.err, first + second + clear);
}

TEST(CfopProgress, NeverWhenStandardErrorIsNoTerminal)
{
    FakeTerminal file;
    file.errWidth = std::nullopt;
    const cfopcli::ConsoleBinding binding(file);
    ProgressLine line;
    for (int i = 0; i < 50; ++i) {
        file.clock += 500ms;
        line.Update(Counts(i, i, 0));
    }
    line.Finish();
    EXPECT_EQ(file.err, "");
}

TEST(CfopProgress, MessagesAndAnswersOnTheTerminalTakeItAwayFirst)
{
    FakeTerminal terminal;
    terminal.outWidth = 80;
    const cfopcli::ConsoleBinding binding(terminal);
    ProgressLine line;
    terminal.clock = 2s;
    line.Update(Counts(1, 1, 0)); // "cfop: 1 file, 1 note read, 0 rejected": 37 columns
    const std::string drawn = "\rcfop: 1 file, 1 note read, 0 rejected";
    const std::string clear = "\r" + std::string(37, ' ') + "\r";
    cfopcli::Complain("a.xml: cannot open");
    EXPECT_EQ(terminal.err, drawn + clear + "cfop: a.xml: cannot open\n");
    terminal.err.clear();
    terminal.clock = 3s;
    line.Update(Counts(2, 1, 0));
    cfopcli::Write("an answer\n");
    cfopcli::Flush();
    EXPECT_EQ(terminal.err, "\rcfop: 2 files, 1 note read, 0 rejected" + std::string("\r") +
                                std::string(38, ' ') + "\ran answer\n");
    // Taken away already: the end draws nothing more.
    terminal.err.clear();
    line.Finish();
    EXPECT_EQ(terminal.err, "");

    // Standard output elsewhere: the answers leave the line where it is.
    FakeTerminal split;
    const cfopcli::ConsoleBinding other(split);
    ProgressLine second;
    split.clock = 2s;
    second.Update(Counts(1, 1, 0));
    cfopcli::Write("an answer\n");
    cfopcli::Flush();
    EXPECT_EQ(split.out, "an answer\n");
    EXPECT_EQ(split.err, drawn + "an answer\n");
}

TEST(CfopProgress, TextOfTheTotalAndCutToTheTerminal)
{
    Progress p = Counts(120, 130, 7);
    EXPECT_EQ(ProgressLine::Text(p, 80), "cfop: 120 files, 130 notes read, 7 rejected");
    p.totalFiles = 3000;
    p.unreadable = 2;
    EXPECT_EQ(ProgressLine::Text(p, 80),
              "cfop: 120 of 3000 files, 130 notes read, 7 rejected, 2 could not be read");
    // One column to spare, so the line never wraps.
    EXPECT_EQ(ProgressLine::Text(p, 21), "cfop: 120 of 3000 fi");
    EXPECT_EQ(ProgressLine::Text(p, 1), "");
}

// With one job the files are read one after another and their total is never known; with more,
// the walk is done before the first is handed over here, and the line says of how many.
TEST(CfopProgress, ACheckThatTakesLongShowsItsProgress)
{
    for (const auto& [jobs, of] : {std::pair{"1", ""}, std::pair{"2", " of 3"}}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        const auto dir = std::filesystem::temp_directory_path() /
                         ("cfop-progress-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        std::vector<std::string> args = {"--check", "--jobs", jobs};
        for (const char* name : {"a.xml", "b.xml", "c.xml"}) {
            args.push_back((dir / name).generic_string());
            std::ofstream(args.back()) << "<NFe";
        }
        FakeTerminal terminal;
        terminal.step = 700ms; // each file takes as long as a look at the clock
        const std::vector<std::string_view> arguments(args.begin(), args.end());
        const int status = cfopcli::RunCfop(arguments, std::chrono::year(2026) / 1 / 1, terminal);
        std::filesystem::remove_all(dir);
        EXPECT_EQ(status, 2);
        const std::string error =
            ": cut short at line 1, column 5: the file ends before its elements are closed\n";
        // Started at 0 ms: the first file at 700 ms shows nothing, the second at 1400 ms does,
        // the third redraws; the line is taken away before the answers, written once every file
        // is read.
        const std::string drawn =
            "\rcfop: 2" + std::string(of) + " files, 0 notes read, 0 rejected, 2 could not be read";
        const std::string clear = "\r" + std::string(drawn.size() - 1, ' ') + "\r";
        EXPECT_EQ(terminal.err,
                  drawn + "\rcfop: 3" + of +
                      " files, 0 notes read, 0 rejected, 3 could not be read" + clear + "cfop: " +
                      args[3] + error + "cfop: " + args[4] + error + "cfop: " + args[5] + error +
                      "cfop: 0 notes checked (0 NF-e, 0 NFC-e), 0 rejected, 3 files could not be "
                      "read\n");
    }
}

} // namespace
