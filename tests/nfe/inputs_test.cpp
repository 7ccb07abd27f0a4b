// Tests of the source of inputs: synthetic notes written into a temporary folder, read through
// CheckInputs, and what it hands over compared file by file: names and order, each file's notes
// and rejections, the kinds of failure, and the counts.
#include "nfe/inputs.h"
#include "note_template.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace cfop::nfe::testing;
using cfop::nfe::CheckCounts;
using cfop::nfe::CheckedFile;
using cfop::nfe::ReadFailure;

class Inputs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("nfe-inputs-" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes a file under the temporary folder and returns its path as an operand names it.
    std::string Put(const std::string& name, const std::string& bytes)
    {
        const fs::path path = dir_ / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path.generic_string();
    }

    std::string Dir() const { return dir_.generic_string(); }

    // Every file handed over, copied, in the order handed over.
    struct Run
    {
        std::vector<CheckedFile> files;
        CheckCounts counts;
    };

    static Run Check(const std::vector<std::string>& operands)
    {
        const std::vector<std::string_view> views(operands.begin(), operands.end());
        Run run;
        run.counts = cfop::nfe::CheckInputs(
            views, [&run](const CheckedFile& file) { run.files.push_back(file); });
        return run;
    }

    static std::vector<std::string> Names(const Run& run)
    {
        std::vector<std::string> names;
        for (const CheckedFile& file : run.files)
            names.push_back(file.name);
        return names;
    }

    fs::path dir_;
};

// A note whose second item has an entrada code: one rejection, I08-10.
NoteSpec Rejected()
{
    NoteSpec n;
    n.items = {Item("5102"), Item("1102")};
    return n;
}

TEST_F(Inputs, OperandsInOrderAndEachFolderInNameOrder)
{
    const std::string rejected = NoteFile(Rejected());
    const std::string first = Put("primeira.xml", NoteFile(NoteSpec{}));
    Put("lote/b.xml", rejected);
    Put("lote/a.xml", rejected);
    Put("lote/sub/c.XML", rejected);
    Put("lote/sub-2.xml", rejected); // after the folder sub, as a listing of lote shows them
    Put("lote/leia-me.txt", "not a note");
    Put("lote/vazia/d.xml.bak", "<NFe");
    const std::string last = Put("sem-extensao", rejected); // an operand is read whatever its name

    const Run run = Check({first, Dir() + "/lote", last});
    EXPECT_EQ(Names(run), (std::vector<std::string>{
                              first, Dir() + "/lote/a.xml", Dir() + "/lote/b.xml",
                              Dir() + "/lote/sub/c.XML", Dir() + "/lote/sub-2.xml", last}));
    EXPECT_EQ(run.counts.checked, 6);
    EXPECT_EQ(run.counts.rejected, 5);
    EXPECT_EQ(run.counts.unreadable, 0);

    ASSERT_EQ(run.files.size(), 6u);
    EXPECT_FALSE(run.files[0].failure);
    ASSERT_EQ(run.files[0].notes.size(), 1u);
    EXPECT_TRUE(run.files[0].notes[0].checked);
    EXPECT_TRUE(run.files[0].notes[0].rejections.empty());
    const cfop::nfe::CheckedNote& note = run.files[1].notes.at(0);
    EXPECT_EQ(note.key, NoteSpec{}.key);
    ASSERT_EQ(note.rejections.size(), 1u);
    EXPECT_EQ(note.rejections[0].rule->id, "I08-10");
    EXPECT_EQ(note.rejections[0].item, 2);
    EXPECT_EQ(note.rejections[0].cfop, 1102);
    // The day of issue travels with the note: the CFOP's wording is looked up on it.
    EXPECT_EQ(note.issueDay,
              std::chrono::year_month_day(std::chrono::year(2026) / std::chrono::September / 10));

    const Run nothing = Check({Dir() + "/lote/vazia"});
    EXPECT_TRUE(nothing.files.empty());
    EXPECT_EQ(nothing.counts.checked + nothing.counts.rejected + nothing.counts.unreadable, 0);
}

TEST_F(Inputs, BatchesGiveEveryNoteAndAnNfceIsNotChecked)
{
    NoteSpec second = Rejected();
    second.key = "35260911111111000191550010000000031000000030";
    NoteSpec nfce;
    nfce.mod = "65";
    nfce.key = "35260911111111000191650010000000041000000040";
    nfce.items = {Item("1102")};

    const Run run = Check({Put("lote.xml", BatchFile({NoteSpec{}, second, nfce}))});
    ASSERT_EQ(run.files.size(), 1u);
    const std::vector<cfop::nfe::CheckedNote>& notes = run.files[0].notes;
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].key, NoteSpec{}.key);
    EXPECT_EQ(notes[1].key, second.key);
    EXPECT_EQ(notes[1].rejections.size(), 1u);
    EXPECT_EQ(notes[2].key, nfce.key);
    EXPECT_FALSE(notes[2].checked);
    EXPECT_TRUE(notes[2].rejections.empty()); // its entrada code is not judged
    EXPECT_EQ(run.counts.checked, 2);
    EXPECT_EQ(run.counts.rejected, 1);
}

// Each file that gives no notes is one failure with its kind and message, and the files after it
// are still read whole: a short note after one over the limit is not mixed with what the shared
// buffer held before.
TEST_F(Inputs, EachFailureHasItsKindAndTheFilesAfterItAreRead)
{
    const std::string note = NoteFile(Rejected());
    std::string brokenBatch = BatchFile({Rejected()});
    brokenBatch.insert(brokenBatch.rfind("</enviNFe>"), "<NFe/>");
    const struct
    {
        const char* name;
        std::string bytes; // unused for the missing file
        ReadFailure kind;
        std::string error;
    } cases[] = {
        {"nao-existe.xml", "", ReadFailure::unreadable, "cannot open: No such file or directory"},
        {"vazia.xml", "", ReadFailure::empty, "empty file"},
        {"grande.xml", note + std::string(1024 * 1024, ' '), ReadFailure::tooLarge,
         "larger than 1 MiB; a real note is well under that"},
        {"quebrada.xml", "<NFe", ReadFailure::malformed,
         "malformed XML at line 1, column 4: Error parsing start element tag"},
        {"evento.xml", std::string("<procEventoNFe xmlns=\"") + kNamespace + "\"/>",
         ReadFailure::notNfe,
         "the root element <procEventoNFe> is not an NF-e (nfeProc, NFe or enviNFe)"},
        {"lote.xml", brokenBatch, ReadFailure::noInfNFe, "NFe has no infNFe"},
    };
    std::vector<std::string> operands;
    for (const auto& c : cases) {
        operands.push_back(c.kind == ReadFailure::unreadable ? Dir() + "/" + c.name
                                                             : Put(c.name, c.bytes));
        operands.push_back(Put(std::string("depois-") + c.name, note));
    }

    const Run run = Check(operands);
    ASSERT_EQ(run.files.size(), operands.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CheckedFile& failed = run.files[2 * i];
        EXPECT_EQ(failed.name, operands[2 * i]);
        EXPECT_EQ(failed.failure, cases[i].kind) << cases[i].name;
        EXPECT_EQ(failed.error, cases[i].error) << cases[i].name;
        EXPECT_TRUE(failed.notes.empty()) << cases[i].name; // nothing of a batch's first note

        const CheckedFile& after = run.files[2 * i + 1];
        EXPECT_FALSE(after.failure) << after.name << ": " << after.error;
        ASSERT_EQ(after.notes.size(), 1u) << after.name;
        EXPECT_EQ(after.notes[0].rejections.size(), 1u) << after.name;
    }
    EXPECT_EQ(run.counts.unreadable, static_cast<long>(std::size(cases)));
    EXPECT_EQ(run.counts.checked, static_cast<long>(std::size(cases)));
    EXPECT_EQ(run.counts.rejected, static_cast<long>(std::size(cases)));
}

// A cancel set while a folder is read stops the run before the next file: nothing more is
// handed over, no later operand is read, and the counts are those of what was handed over. A
// cancel set from the start reads nothing.
TEST_F(Inputs, CancelStopsBeforeTheNextFile)
{
    const std::string rejected = NoteFile(Rejected());
    for (const char* name : {"a.xml", "b.xml", "c.xml", "d.xml"})
        Put(std::string("lote/") + name, rejected);
    const std::string after = Put("depois.xml", rejected);
    const std::vector<std::string> operands = {Dir() + "/lote", after};
    const std::vector<std::string_view> views(operands.begin(), operands.end());

    std::atomic<bool> cancel{false};
    std::vector<std::string> names;
    const CheckCounts counts = cfop::nfe::CheckInputs(views,
                                                      [&](const CheckedFile& file) {
                                                          names.push_back(file.name);
                                                          if (names.size() == 2)
                                                              cancel = true;
                                                      },
                                                      {&cancel});
    EXPECT_EQ(names, (std::vector<std::string>{Dir() + "/lote/a.xml", Dir() + "/lote/b.xml"}));
    EXPECT_EQ(counts.checked, 2);
    EXPECT_EQ(counts.rejected, 2);

    names.clear();
    const CheckCounts none = cfop::nfe::CheckInputs(
        views, [&](const CheckedFile& file) { names.push_back(file.name); }, {&cancel});
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(none.checked + none.unreadable, 0);
}

TEST_F(Inputs, StandardInputIsNamedWithADash)
{
    const std::string note = Put("nota.xml", NoteFile(Rejected()));
    ASSERT_NE(std::freopen(note.c_str(), "rb", stdin), nullptr);
    // Read once: a second "-" finds the stream at its end.
    const Run run = Check({"-", note, "-"});
    EXPECT_EQ(Names(run), (std::vector<std::string>{"-", note, "-"}));
    ASSERT_EQ(run.files.size(), 3u);
    EXPECT_EQ(run.files[0].notes.at(0).rejections.size(), 1u);
    EXPECT_EQ(run.files[2].failure, ReadFailure::empty);
    EXPECT_EQ(run.counts.checked, 2);
    // Windows does not remove a file that is still open, and the folder goes at the test's end.
#ifdef _WIN32
    EXPECT_NE(std::freopen("NUL", "rb", stdin), nullptr);
#else
    EXPECT_NE(std::freopen("/dev/null", "rb", stdin), nullptr);
#endif
}

} // namespace
