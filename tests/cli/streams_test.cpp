// cfop's standard streams as a real process has them: both in one file, a full disk, a
// non-blocking standard input. Each case is one the program once got wrong: error lines in the
// middle of result lines, a run that read all its input after its output had failed, a lookup
// that took "would block" for the end of its input.
#include "note_template.h"
#include "run_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace cfop::nfe::testing;
using runprocess::Result;

const std::string kCfop = LUMETRA_CFOP_EXE;
const std::string k5102 = "5102\tVenda de mercadoria adquirida ou recebida de terceiros, ou "
                          "qualquer venda de mercadoria efetuada pelo MEI com exceção das saídas "
                          "classificadas nos códigos 5.501, 5.502, 5.504 e 5.505.";
// Standard input's lines are named by their numbers.
std::string NotACode(int line)
{
    return "cfop: line " + std::to_string(line) + ": \"x\" is not a code";
}

class CfopStreams : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ =
            fs::temp_directory_path() / ("cfop-streams-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Put(const std::string& name, const std::string& bytes)
    {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.generic_string();
    }

    fs::path dir_;
};

NoteSpec Rejected()
{
    NoteSpec n;
    n.items = {Item("5102"), Item("1102")};
    return n;
}

TEST_F(CfopStreams, BothInOneFileEveryLineWholeAndInOrder)
{
    // Far more than any buffer on the way: each code's answer, then a message, a thousand times.
    std::string input;
    std::vector<std::string> expected;
    for (int i = 0; i < 3000; ++i) {
        input += "5102\nx\n";
        expected.push_back(k5102);
        expected.push_back(NotACode(2 * i + 2));
    }
    Result r = runprocess::Run(kCfop, {}, runprocess::Text(input), nullptr,
                               runprocess::Stderr::withStdout);
    EXPECT_EQ(r.exitCode, 1);
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos;
         start = end + 1)
        lines.push_back(r.out.substr(start, end - start));
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        ASSERT_EQ(lines[i], expected[i]) << "line " << i + 1;

    // The check: each unreadable file's line between the rejections of the files around it.
    std::vector<std::string> args = {"--check"};
    std::string want;
    // Windows cuts a command line at 32,767 characters: fewer names there.
#ifdef _WIN32
    constexpr int kFiles = 200;
#else
    constexpr int kFiles = 600;
#endif
    int missing = 0;
    for (int i = 0; i < kFiles; ++i) {
        NoteSpec note = Rejected();
        note.key = FakeKey(i + 1); // each a note of its own: the same note twice is a copy
        args.push_back(Put("n" + std::to_string(i) + ".xml", NoteFile(note)));
        want += args.back() +
                ": item 2: CFOP 1102: 518 Rejeição: CFOP de entrada para NF-e de saída (optional: "
                "each state decides)\n";
        if (i % 7 == 0) {
            args.push_back((dir_ / ("missing" + std::to_string(i) + ".xml")).generic_string());
            want += "cfop: " + args.back() + ": cannot open: No such file or directory\n";
            ++missing;
        }
    }
    const std::string notes = std::to_string(kFiles);
    want += "cfop: " + notes + " notes checked (" + notes + " NF-e, 0 NFC-e), " + notes +
            " rejected, " + std::to_string(missing) + " files could not be read\n";
    r = runprocess::Run(kCfop, args, {}, nullptr, runprocess::Stderr::withStdout);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, want);
}

TEST_F(CfopStreams, AFailedWriteStopsTheRunAtOnce)
{
    // Megabytes of codes: the lookup stops reading them at the first write that fails, a
    // block or two in, not at the end.
    std::string input;
    for (int i = 0; i < 1'000'000; ++i)
        input += "5102\n";
    Result r = runprocess::Run(kCfop, {}, runprocess::Text(input), "/dev/full");
    EXPECT_EQ(r.err, "cfop: cannot write the output\n");
    EXPECT_EQ(r.exitCode, 2);
#ifndef _WIN32
    EXPECT_GT(r.inputRead, 0);
    EXPECT_LT(r.inputRead, 1024 * 1024) << "of " << input.size();
#endif

    // The check stops at the first message that finds answers to write before it: nothing of
    // the files after it is written, and there is no summary.
    const std::string first = Put("a.xml", NoteFile(Rejected()));
    const std::string broken = Put("b.xml", "<NFe");
    const std::string later = Put("c.xml", "<NFe");
    r = runprocess::Run(kCfop, {"--check", first, broken, later}, {}, "/dev/full");
    EXPECT_EQ(r.err, "cfop: " + broken +
                         ": cut short at line 1, column 5: the file ends before its elements are "
                         "closed\n"
                         "cfop: cannot write the output\n");
    EXPECT_EQ(r.exitCode, 2);
}

TEST_F(CfopStreams, ANonBlockingStandardInputIsWaitedOn)
{
    const std::vector<std::string> pieces = {"5102\n", "51", "02\nx\n", "5102"};
    Result r;
    try {
        r = runprocess::RunOnNonBlockingPipe(kCfop, {}, pieces, std::chrono::milliseconds(30));
    } catch (const std::runtime_error& e) {
        GTEST_SKIP() << e.what();
    }
    EXPECT_EQ(r.out, k5102 + "\n" + k5102 + "\n" + k5102 + "\n");
    EXPECT_EQ(r.err, NotACode(3) + "\n");
    EXPECT_EQ(r.exitCode, 1);

    // A note on standard input in pieces, as a slow writer sends it.
    const std::string note = NoteFile(Rejected());
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < note.size(); i += note.size() / 4 + 1)
        parts.push_back(note.substr(i, note.size() / 4 + 1));
    r = runprocess::RunOnNonBlockingPipe(kCfop, {"--check", "-"}, parts,
                                         std::chrono::milliseconds(30));
    EXPECT_EQ(r.out, "-: item 2: CFOP 1102: 518 Rejeição: CFOP de entrada para NF-e de saída "
                     "(optional: each state decides)\n");
    EXPECT_EQ(r.err, "cfop: 1 note checked (1 NF-e, 0 NFC-e), 1 rejected\n");
    EXPECT_EQ(r.exitCode, 1);
}

} // namespace
