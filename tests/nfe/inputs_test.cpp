// Tests of the source of inputs: synthetic notes written into a temporary folder, read through
// CheckInputs, and what it hands over compared file by file: names and order, each file's notes
// and rejections, the kinds of failure, and the counts; archives written with libarchive, and
// folders that cannot be walked.
#include "archive_writer.h"
#include "lumetra/nfe/inputs.h"
#include "note_template.h"
#include "note_variants.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace cfop::nfe::testing;
using cfop::nfe::CheckCounts;
using cfop::nfe::CheckedFile;
using cfop::nfe::ReadFailure;

class Inputs : public ::testing::Test, public TempFolder
{
protected:
    Inputs() : TempFolder("nfe-inputs") {}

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
        // A fixed day, so that notes without a day of issue are checked alike on every day.
        const cfop::nfe::CheckDay day{std::nullopt, cfop::Day(2026, 6, 1)};
        run.counts = cfop::nfe::CheckInputs(
            views, day, [&run](const CheckedFile& file) { run.files.push_back(file); });
        return run;
    }

    static std::vector<std::string> Names(const Run& run)
    {
        std::vector<std::string> names;
        for (const CheckedFile& file : run.files)
            names.push_back(file.name);
        return names;
    }
};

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

    const Run nothing = Check({Dir() + "/lote/vazia"});
    EXPECT_TRUE(nothing.files.empty());
    EXPECT_EQ(nothing.counts.checked + nothing.counts.rejected + nothing.counts.unreadable, 0);
}

TEST_F(Inputs, BatchesGiveEveryNoteAndAnNfceIsCheckedByItsOwnRules)
{
    const MixedBatch mixed;
    const NoteSpec& second = mixed.rejected;
    const NoteSpec& nfce = mixed.nfce;

    const Run run = Check({Put("lote.xml", mixed.File())});
    ASSERT_EQ(run.files.size(), 1u);
    const std::vector<cfop::nfe::CheckedNote>& notes = run.files[0].notes;
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[0].key, NoteSpec{}.key);
    EXPECT_EQ(notes[1].key, second.key);
    EXPECT_EQ(notes[1].rejections.size(), 1u);
    EXPECT_EQ(notes[2].key, nfce.key);
    EXPECT_TRUE(notes[2].nfce);
    EXPECT_TRUE(notes[2].checked);
    EXPECT_FALSE(notes[2].rejections.empty()); // an entrada code is none of an NFC-e's
    EXPECT_EQ(run.counts.checked, 3);
    EXPECT_EQ(run.counts.nfce, 1);
    EXPECT_EQ(run.counts.rejected, 2);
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
        {"quebrada.xml", "<NFe", ReadFailure::cutShort,
         "cut short at line 1, column 5: the file ends before its elements are closed"},
        {"evento.xml", std::string("<procEventoNFe xmlns=\"") + kNamespace + "\"/>",
         ReadFailure::emptyBatch, "procEventoNFe holds no evento"},
        {"lote.xml", brokenBatch, ReadFailure::noInfNFe, "NFe 2: NFe has no infNFe"},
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
    for (int i = 0; i < 4; ++i) {
        NoteSpec note = Rejected();
        note.key = FakeKey(200 + i);
        Put("lote/" + std::string(1, static_cast<char>('a' + i)) + ".xml", NoteFile(note));
    }
    const std::string after = Put("depois.xml", NoteFile(Rejected()));
    const std::vector<std::string> operands = {Dir() + "/lote", after};
    const std::vector<std::string_view> views(operands.begin(), operands.end());
    const cfop::nfe::CheckDay day{std::nullopt, cfop::Day(2026, 6, 1)};

    std::atomic<bool> cancel{false};
    cfop::nfe::CheckSettings settings;
    settings.cancel = &cancel;
    std::vector<std::string> names;
    const CheckCounts counts = cfop::nfe::CheckInputs(
        views, day,
        [&](const CheckedFile& file) {
            names.push_back(file.name);
            if (names.size() == 2)
                cancel = true;
        },
        settings);
    EXPECT_EQ(names, (std::vector<std::string>{Dir() + "/lote/a.xml", Dir() + "/lote/b.xml"}));
    EXPECT_EQ(counts.checked, 2);
    EXPECT_EQ(counts.rejected, 2);

    names.clear();
    const CheckCounts none = cfop::nfe::CheckInputs(
        views, day, [&](const CheckedFile& file) { names.push_back(file.name); }, settings);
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
}

// What each file handed over came to, one line each: its name, then its rejections per note or
// its failure's kind and message.
std::vector<std::string> Outcomes(const std::vector<CheckedFile>& files)
{
    std::vector<std::string> lines;
    for (const CheckedFile& file : files) {
        std::string line = file.name + ": ";
        if (file.failure) {
            line += "failure " + std::to_string(static_cast<int>(*file.failure)) + " " + file.error;
        } else {
            for (const cfop::nfe::CheckedNote& note : file.notes)
                line += std::to_string(note.rejections.size()) + " rejected;";
        }
        lines.push_back(line);
    }
    return lines;
}

std::string Failure(ReadFailure kind, const std::string& error)
{
    return "failure " + std::to_string(static_cast<int>(kind)) + " " + error;
}

TEST_F(Inputs, ArchivesInEachFormatAreReadEntryByEntryInNameOrder)
{
    const std::string bad = NoteFile(Rejected());
    const std::string good = NoteFile(NoteSpec{});
    // Out of name order on purpose, with a folder, files that are not read, and a zip inside.
    const std::vector<ArchiveEntry> entries = {
        {"2026-12/", ""},           {"2026-12/b.xml", bad},        {"2026-12/sub-2.xml", good},
        {"2026-12/sub/c.XML", bad}, {"2026-12/a.xml", good},       {"leia-me.txt", "not a note"},
        {"2026-11/z.xml", bad},     {"2026-12/sub/d.pdf", "%PDF"},
    };
    const std::vector<std::string> order = {"2026-11/z.xml", "2026-12/a.xml", "2026-12/b.xml",
                                            "2026-12/sub/c.XML", "2026-12/sub-2.xml"};
    const struct
    {
        const char* name;
        ArchiveFormat format;
    } formats[] = {
        {"stored.zip", ArchiveFormat::zipStored}, {"deflated.zip", ArchiveFormat::zipDeflated},
        {"zip64.zip", ArchiveFormat::zip64},      {"month.tar", ArchiveFormat::tar},
        {"month.tar.gz", ArchiveFormat::tarGz},   {"month.tgz", ArchiveFormat::tarGz},
    };
    for (const auto& f : formats) {
        Put(std::string("pasta/") + f.name, WriteArchive(f.format, entries));
        const std::string operand = Put(f.name, WriteArchive(f.format, entries));
        const Run run = Check({operand});
        std::vector<std::string> expected;
        for (const std::string& entry : order)
            expected.push_back(operand + "!/" + entry);
        EXPECT_EQ(Names(run), expected) << f.name;
        EXPECT_EQ(run.counts.checked, 5) << f.name;
        EXPECT_EQ(run.counts.rejected, 3) << f.name;
        EXPECT_EQ(run.counts.unreadable, 0) << f.name;
    }

    // Found in a folder by their names, in name order beside the notes; and an archive of
    // archives, to three levels and no further.
    Put("pasta/nota.xml", bad);
    Put("pasta/nota.xml.gz", "not read");
    const std::string inner = WriteArchive(ArchiveFormat::zipDeflated, {{"n.xml", bad}});
    const std::string second = WriteArchive(ArchiveFormat::zipStored, {{"b.zip", inner}});
    const std::string third = WriteArchive(ArchiveFormat::tarGz, {{"c.zip", second}});
    Put("pasta/x/a.zip", WriteArchive(ArchiveFormat::zipStored,
                                      {{"n.xml", bad}, {"b.zip", inner}, {"c.tgz", third}}));
    const Run run = Check({Dir() + "/pasta"});
    const std::string pasta = Dir() + "/pasta/";
    std::vector<std::string> expected;
    for (const char* archive : {"deflated.zip", "month.tar", "month.tar.gz", "month.tgz"})
        for (const std::string& entry : order)
            expected.push_back(pasta + archive + "!/" + entry);
    expected.push_back(pasta + "nota.xml");
    for (const char* archive : {"stored.zip", "x/a.zip!/b.zip", "zip64.zip"}) {
        if (std::string(archive) != "x/a.zip!/b.zip") {
            for (const std::string& entry : order)
                expected.push_back(pasta + archive + "!/" + entry);
            continue;
        }
        expected.push_back(pasta + "x/a.zip!/b.zip!/n.xml");
        expected.push_back(pasta + "x/a.zip!/c.tgz!/c.zip!/b.zip");
        expected.push_back(pasta + "x/a.zip!/n.xml");
    }
    EXPECT_EQ(Names(run), expected);
    const CheckedFile* tooDeep = nullptr;
    for (const CheckedFile& file : run.files)
        if (file.name.ends_with("c.zip!/b.zip"))
            tooDeep = &file;
    ASSERT_NE(tooDeep, nullptr);
    EXPECT_EQ(tooDeep->failure, ReadFailure::tooDeep);
    EXPECT_EQ(tooDeep->error, "an archive inside 3 archives; not read (3 levels at most)");
    EXPECT_EQ(run.counts.unreadable, 1);
    EXPECT_EQ(run.counts.checked, 6 * 5 + 1 + 2);
}

// Entries far out of name order, more of them than are held at once: read in several passes,
// each still handed over whole and in name order.
TEST_F(Inputs, ArchiveOutOfNameOrderIsReadInPassesWithBoundedMemory)
{
    const std::string note = NoteFile(Rejected()) + std::string(900 * 1024, ' ');
    std::vector<ArchiveEntry> entries;
    std::vector<std::string> expected;
    const std::string operand = Dir() + "/reverse.zip";
    for (int i = 40; i-- > 0;) {
        const std::string name = "n" + std::to_string(100 + i) + ".xml";
        entries.push_back({name, note});
        expected.insert(expected.begin(), operand + "!/" + name);
    }
    Put("reverse.zip", WriteArchive(ArchiveFormat::zipDeflated, entries));
    const Run run = Check({operand});
    EXPECT_EQ(Names(run), expected);
    EXPECT_EQ(run.counts.rejected, 40);
    EXPECT_EQ(run.counts.unreadable, 0);
}

TEST_F(Inputs, ArchiveEntriesThatCannotBeReadAreNamedAndTheOthersRead)
{
    const std::string note = NoteFile(Rejected());
    // A stored entry with one byte of its data changed: its checksum no longer matches.
    std::string damaged =
        WriteArchive(ArchiveFormat::zipStored, {{"a.xml", note}, {"b.xml", note}, {"c.xml", note}});
    const std::size_t second = damaged.find("<", damaged.find("b.xml"));
    damaged[second + 10] ^= 0x01;
    const std::string big = note + std::string(2 * 1024 * 1024, ' ');
    const struct
    {
        const char* name;
        std::string bytes;
        std::vector<std::string> outcomes; // after the archive's name
    } cases[] = {
        {"damaged.zip",
         damaged,
         {"!/a.xml: 1 rejected;",
          "!/b.xml: " +
              Failure(ReadFailure::archiveDamaged, "damaged archive entry: ZIP bad CRC: ") + "*",
          "!/c.xml: 1 rejected;"}},
        {"encrypted.zip",
         WriteArchive(ArchiveFormat::zipDeflated, {{"a.xml", note}}, "fake-password"),
         {"!/a.xml: " + Failure(ReadFailure::encrypted, "encrypted; cfop reads no passwords")}},
        {"big.zip",
         WriteArchive(ArchiveFormat::zipDeflated, {{"big.xml", big}, {"z.xml", note}}),
         {"!/big.xml: " +
              Failure(ReadFailure::tooLarge, "larger than 1 MiB; a real note is well under that"),
          "!/z.xml: 1 rejected;"}},
        {"garbage.zip",
         "PK\x03\x04 but no zip after it",
         {": " + Failure(ReadFailure::archiveDamaged, "not a readable archive: Truncated ZIP file "
                                                      "header")}},
        {"cut.tar.gz",
         WriteArchive(ArchiveFormat::tarGz, {{"a.xml", note}, {"b.xml", big}}).substr(0, 900),
         {"!/a.xml: 1 rejected;",
          "!/b.xml: " +
              Failure(ReadFailure::archiveDamaged, "damaged archive entry: truncated gzip input"),
          // The bytes it needed depend on the size of the note written.
          ": " + Failure(ReadFailure::archiveDamaged, "damaged archive: Truncated input file ") +
              "*"}},
    };
    for (const auto& c : cases) {
        const std::string operand = Put(c.name, c.bytes);
        std::vector<std::string> expected;
        for (const std::string& outcome : c.outcomes)
            expected.push_back(operand + outcome);
        expected.push_back(Dir() + "/depois.xml: 1 rejected;");
        std::vector<std::string> outcomes =
            Outcomes(Check({operand, Put("depois.xml", note)}).files);
        // A trailing '*': the message goes on with what differs from run to run (checksums).
        for (std::size_t i = 0; i < std::min(outcomes.size(), expected.size()); ++i) {
            if (expected[i].ends_with('*') &&
                outcomes[i].starts_with(expected[i].substr(0, expected[i].size() - 1)))
                outcomes[i] = expected[i];
        }
        EXPECT_EQ(outcomes, expected) << c.name;
    }
}

TEST_F(Inputs, AnArchiveOfMoreThanAMillionEntriesIsRefused)
{
    std::vector<ArchiveEntry> entries(1000001);
    for (std::size_t i = 0; i < entries.size(); ++i)
        entries[i].name = std::to_string(i);
    const std::string operand = Put("muitas.zip", WriteArchive(ArchiveFormat::zipStored, entries));
    EXPECT_EQ(Outcomes(Check({operand}).files),
              (std::vector<std::string>{
                  operand + ": " +
                  Failure(ReadFailure::tooManyEntries, "more than 1000000 entries; not read")}));
}

// Links, file descriptors, names of any bytes and paths past the system's limit: Linux's.
#ifndef _WIN32
TEST_F(Inputs, FoldersAndLinksThatCannotBeReadAreNamedAndTheRestRead)
{
    const std::string note = NoteFile(Rejected());
    Put("lote/a.xml", note);
    Put("lote/z.xml", note);
    fs::create_symlink("nao-existe.xml", Path() / "lote/perdido.xml");
    fs::create_symlink("laco.xml", Path() / "lote/laco.xml");
    fs::create_symlink("a.xml", Path() / "lote/b.xml");
    fs::create_symlink(Path() / "lote", Path() / "lote/ligada"); // a folder link is not followed
    // A branch whose path grows past what the system opens: it alone is lost.
    fs::path deep = Path() / "lote/longo";
    fs::create_directories(deep);
    const std::string component(250, 'p');
    std::string shown = Dir() + "/lote/longo";
    {
        const fs::path here = fs::current_path();
        fs::current_path(deep);
        for (int i = 0; i < 20; ++i) {
            fs::create_directory(component);
            fs::current_path(component);
            shown += "/" + component;
        }
        std::ofstream("n.xml") << note;
        fs::current_path(here);
    }
    const Run run = Check({Dir() + "/lote", Dir() + "/lote/a.xml/x"});
    const std::vector<std::string> outcomes = Outcomes(run.files);
    ASSERT_EQ(outcomes.size(), 7u);
    EXPECT_EQ(outcomes[0], Dir() + "/lote/a.xml: 1 rejected;");
    EXPECT_EQ(outcomes[1], Dir() + "/lote/b.xml: 1 rejected;");
    EXPECT_EQ(outcomes[2], Dir() + "/lote/laco.xml: " +
                               Failure(ReadFailure::unreadable,
                                       "cannot open: Too many levels of symbolic links"));
    // The branch is named down to the first folder whose path is too long to be listed.
    EXPECT_TRUE(outcomes[3].starts_with(Dir() + "/lote/longo/" + component + "/"));
    EXPECT_TRUE(outcomes[3].ends_with(": " + Failure(ReadFailure::folderUnreadable,
                                                     "cannot read the folder: File name too long")))
        << outcomes[3];
    EXPECT_EQ(outcomes[4],
              Dir() + "/lote/perdido.xml: " +
                  Failure(ReadFailure::unreadable, "cannot open: No such file or directory"));
    EXPECT_EQ(outcomes[5], Dir() + "/lote/z.xml: 1 rejected;");
    EXPECT_EQ(outcomes[6], Dir() + "/lote/a.xml/x: " +
                               Failure(ReadFailure::unreadable, "cannot open: Not a directory"));
    EXPECT_EQ(run.counts.unreadable, 4);
}

// A folder that cannot be listed at all (here: no file descriptor left to list it with) is one
// failure, not an empty folder; the operands after it are read when descriptors are back.
TEST_F(Inputs, AFolderThatCannotBeListedIsAFailure)
{
    Put("lote/a.xml", NoteFile(Rejected()));
    const int free = dup(0);
    ASSERT_GE(free, 0);
    close(free);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit low = old;
    low.rlim_cur = static_cast<rlim_t>(free);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const Run run = Check({Dir() + "/lote"});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_EQ(Outcomes(run.files),
              (std::vector<std::string>{Dir() + "/lote: " +
                                        Failure(ReadFailure::folderUnreadable,
                                                "cannot read the folder: Too many open files")}));
    EXPECT_EQ(run.counts.unreadable, 1);
}

TEST_F(Inputs, ATreeTooDeepLosesOnlyItsDeepestBranch)
{
    const std::string note = NoteFile(Rejected());
    fs::path path = Path() / "fundo";
    std::string shown = Dir() + "/fundo";
    for (int i = 0; i < 257; ++i) {
        path /= "d";
        shown += "/d";
    }
    fs::create_directories(path);
    std::ofstream(path / "n.xml") << note;
    std::ofstream(path.parent_path() / "n.xml") << note;
    Put("fundo/z.xml", note);
    const Run run = Check({Dir() + "/fundo"});
    EXPECT_EQ(
        Outcomes(run.files),
        (std::vector<std::string>{
            shown + ": " + Failure(ReadFailure::tooDeep, "more than 256 folders deep; not read"),
            shown.substr(0, shown.size() - 2) + "/n.xml: 1 rejected;",
            Dir() + "/fundo/z.xml: 1 rejected;"}));
}

TEST_F(Inputs, NamesAreOpenedByTheirBytesAndShownEscaped)
{
    const std::string note = NoteFile(Rejected());
    Put("lote/S\xC3O.xml", note);      // Latin-1 from an old share
    Put("lote/linha\nnova.xml", note); // a line feed in a name
    Put("lote/S\xC3\x83O.xml", note);  // UTF-8 stays as it is
    const std::string latin = Put("S\xE3O.xml", note);
    const Run run = Check({Dir() + "/lote", latin});
    EXPECT_EQ(Outcomes(run.files),
              (std::vector<std::string>{Dir() + "/lote/S\\xC3O.xml: 1 rejected;",
                                        Dir() + "/lote/S\xC3\x83O.xml: 1 rejected;",
                                        Dir() + "/lote/linha\\x0Anova.xml: 1 rejected;",
                                        Dir() + "/S\\xE3O.xml: 1 rejected;"}));
}
#endif

TEST_F(Inputs, WhatFollowsTheRootUtf16WithoutAMarkAndFilesCutShort)
{
    const std::string note = NoteFile(Rejected());
    std::string utf16le;
    std::string utf16be;
    // "line L, column C" of a byte of the note (ASCII).
    const auto where = [](const std::string& bytes, std::size_t offset) {
        const std::size_t lineStart = bytes.rfind('\n', offset - 1) + 1;
        const auto lines =
            std::count(bytes.begin(), bytes.begin() + static_cast<long>(offset), '\n');
        return "line " + std::to_string(1 + lines) + ", column " +
               std::to_string(offset - lineStart + 1);
    };
    for (const char c : std::string("<?xml version=\"1.0\"?><NFe/>")) {
        utf16le += {c, '\0'};
        utf16be += {'\0', c};
    }
    const struct
    {
        const char* name;
        std::string bytes;
        std::string outcome;
    } cases[] = {
        // cat a.xml b.xml: the second declaration is the first thing out of place.
        {"duas.xml", note + "\n" + note,
         Failure(ReadFailure::malformed,
                 "malformed XML at line 3, column 1: something after the root element")},
        {"texto.xml", note + "\nfim",
         Failure(ReadFailure::malformed, "malformed XML at " + where(note + "\nfim", note.size()) +
                                             ": something after the root element")},
        {"comentario.xml", note + "<!-- fim -->\n", "1 rejected;"},
        {"utf16le.xml", utf16le,
         Failure(ReadFailure::utf16, "not UTF-8 (UTF-16); an NF-e is UTF-8")},
        {"utf16be.xml", utf16be,
         Failure(ReadFailure::utf16, "not UTF-8 (UTF-16); an NF-e is UTF-8")},
        {"cortada.xml", note.substr(0, note.size() - 20),
         Failure(ReadFailure::cutShort, "cut short at " + where(note, note.size() - 20) +
                                            ": the file ends before its elements are closed")},
        {"cortada-tag.xml", note.substr(0, note.size() - 3) + "\n",
         Failure(ReadFailure::cutShort, "cut short at " + where(note, note.size() - 3) +
                                            ": the file ends before its elements are closed")},
        {"trocada.xml", note.substr(0, note.size() - 6) + "</NFX>\n",
         Failure(ReadFailure::malformed,
                 "malformed XML at " + where(note, note.size() - 4) + ": Start-end tags mismatch")},
    };
    for (const auto& c : cases) {
        const std::string operand = Put(c.name, c.bytes);
        EXPECT_EQ(Outcomes(Check({operand}).files),
                  (std::vector<std::string>{operand + ": " + c.outcome}))
            << c.name;
    }
}

} // namespace

// Everything a file handed over holds, on one line, to compare runs with each other.
std::string Described(const CheckedFile& file)
{
    std::string line = file.name + ":";
    if (file.failure)
        line += " failure " + std::to_string(static_cast<int>(*file.failure)) + " " + file.error;
    for (const cfop::nfe::CheckedNote& n : file.notes) {
        line += " [" + n.key + (n.nfce ? " nfce" : "") + (n.checked ? " checked " : " ") +
                cfop::FormatIsoDate(n.day) + " " + std::to_string(static_cast<int>(n.dayFrom)) +
                " " + std::to_string(static_cast<int>(n.authorisation)) + " " +
                std::to_string(n.protocolStatus.value_or(-1));
        for (const cfop::nfe::UnreadField& u : n.unread)
            line += " unread " + std::to_string(static_cast<int>(u.field)) + " " + u.value;
        for (const cfop::nfe::Rejection& r : n.rejections)
            line += " " + std::string(r.rule->id) + "@" + std::to_string(r.item.value_or(0));
        line += "]";
    }
    for (const cfop::nfe::Event& e : file.events)
        line += " event " + e.key + " " + std::to_string(e.type) + " " +
                std::to_string(e.answer.value_or(-1));
    return line;
}

// A month as offices get it, more files than the window of eight jobs holds: folders, a zip with
// a folder, a zip inside and a damaged entry, a zip named as a note, broken files, events, a note
// twice and NFC-e. Returns the operands that name it: two files, the folder and two archives.
std::vector<std::string> PutMonth(const TempFolder& folder)
{
    const auto put = [&folder](const std::string& name, const std::string& bytes) {
        return folder.Put(name, bytes);
    };
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < 70; ++i) {
        NoteSpec note = i % 3 == 0 ? Rejected() : NoteSpec{};
        note.key = FakeKey(1000 + i);
        if (i % 7 == 0) {
            note.mod = "65";
            note.key[21] = '6';
            note.key[22] = '5';
        }
        const std::string name =
            std::string(1, static_cast<char>('a' + i % 5)) + "/" + std::to_string(100 + i) + ".xml";
        const std::string bytes = i % 4 == 0 ? AuthorisedFile(note) : NoteFile(note);
        put("pasta/" + name, bytes);
        entries.push_back({"2026-12/" + name, bytes});
    }
    put("pasta/b/quebrada.xml", "<NFe><infNFe>");
    put("pasta/c/vazia.xml", "");
    put("pasta/d/evento.xml", EventFile(EventSpec{FakeKey(1001)}));
    put("pasta/e/copia.xml", NoteFile(NoteSpec{}));
    put("pasta/e/copia-2.xml", AuthorisedFile(NoteSpec{}));
    const std::vector<ArchiveEntry> inner = {{"x.xml", NoteFile(Rejected())},
                                             {"y.xml", "<nfeProc"}};
    entries.push_back({"2026-12/dentro.zip", WriteArchive(ArchiveFormat::zipDeflated, inner)});
    entries.push_back({"2026-12/evento.xml", EventFile(EventSpec{FakeKey(1004)})});
    entries.push_back({"leia-me.txt", "not a note"});
    put("pasta/mes.zip", WriteArchive(ArchiveFormat::zipDeflated, entries));
    put("pasta/a/zip.xml", WriteArchive(ArchiveFormat::zipStored, inner));
    put("pasta/quebrado.zip", "PK\x03\x04 not really");
    return {put("primeira.xml", NoteFile(Rejected())), folder.Dir() + "/pasta",
            put("nada.xml", "x"), put("mes.tar.gz", WriteArchive(ArchiveFormat::tarGz, entries))};
}

// Whatever the number of jobs, the same files in the same order with the same answers, and the
// same counts: the walk, the archives and the order of handing over are the caller's thread's.
TEST_F(Inputs, EveryNumberOfJobsHandsOverTheSameFilesInTheSameOrder)
{
    std::vector<std::string> operands = PutMonth(*this);
    operands.push_back(Dir() + "/falta.xml");
    const std::vector<std::string_view> views(operands.begin(), operands.end());
    const cfop::nfe::CheckDay day{std::nullopt, cfop::Day(2026, 6, 1)};
    const auto run = [&](unsigned jobs, std::vector<std::string>& lines) {
        cfop::nfe::CheckSettings settings;
        settings.jobs = jobs;
        std::vector<long> totals;
        long progressed = 0;
        settings.progress = [&](const cfop::nfe::Progress& p) {
            progressed = p.files;
            if (p.totalFiles)
                totals.push_back(*p.totalFiles);
        };
        const CheckCounts counts = cfop::nfe::CheckInputs(
            views, day, [&](const CheckedFile& file) { lines.push_back(Described(file)); },
            settings);
        EXPECT_EQ(progressed, static_cast<long>(lines.size()));
        // Once the walk is done and no archive is ahead, the total is known, and right.
        EXPECT_EQ(totals.empty(), jobs == 1);
        EXPECT_EQ(std::count(totals.begin(), totals.end(), static_cast<long>(lines.size())),
                  static_cast<long>(totals.size()));
        return counts;
    };
    std::vector<std::string> one;
    const CheckCounts counts = run(1, one);
    ASSERT_GT(one.size(), 150u);
    EXPECT_EQ(counts.unreadable, 8);
    for (const unsigned jobs : {2U, 3U, 8U}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        std::vector<std::string> lines;
        const CheckCounts n = run(jobs, lines);
        EXPECT_EQ(lines, one);
        EXPECT_EQ(n.checked, counts.checked);
        EXPECT_EQ(n.nfce, counts.nfce);
        EXPECT_EQ(n.rejected, counts.rejected);
        EXPECT_EQ(n.unreadable, counts.unreadable);
    }
}

// A folder of more names than the batches in flight hold has its first names put in order before
// the rest: still handed over in name order, whatever the jobs, a subfolder among them in its
// place. Made in a shuffled order, so that the system's listing is not the name order.
TEST_F(Inputs, ALargeFolderIsHandedOverInNameOrderWithAnyJobs)
{
    std::vector<std::string> names;
    for (int i = 0; i < 700; ++i)
        names.push_back(std::to_string(i * 7919 % 1000) + (i % 3 ? ".xml" : "-b.xml"));
    std::shuffle(names.begin(), names.end(), std::mt19937(7));
    for (const std::string& name : names)
        Put("grande/" + name, name.size() % 2 ? NoteFile(Rejected()) : "x");
    // A folder's files come in its name's place: "5" sorts before "5-b.xml".
    Put("grande/5/dentro.xml", "x");
    names.push_back("5");
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected;
    for (const std::string& name : names)
        expected.push_back(Dir() + "/grande/" + (name == "5" ? "5/dentro.xml" : name));

    const std::string folder = Dir() + "/grande";
    const std::vector<std::string_view> views = {folder};
    const cfop::nfe::CheckDay day{std::nullopt, cfop::Day(2026, 6, 1)};
    for (const unsigned jobs : {1U, 2U, 5U}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs));
        cfop::nfe::CheckSettings settings;
        settings.jobs = jobs;
        std::vector<std::string> handed;
        cfop::nfe::CheckInputs(
            views, day, [&](const CheckedFile& file) { handed.push_back(file.name); }, settings);
        EXPECT_EQ(handed, expected);
    }
}

// With several jobs a cancel stops the workers and the handing over at once: what was handed over
// is the start of what one job hands over, in a folder and in an archive alike.
TEST_F(Inputs, CancelWithSeveralJobsHandsOverAPrefix)
{
    const std::vector<std::string> operands = PutMonth(*this);
    const std::vector<std::string_view> views(operands.begin(), operands.end());
    const cfop::nfe::CheckDay day{std::nullopt, cfop::Day(2026, 6, 1)};
    std::vector<std::string> all;
    cfop::nfe::CheckInputs(views, day,
                           [&](const CheckedFile& file) { all.push_back(Described(file)); });
    // Once in the folder, once in the archive inside it, once in the last operand's archive.
    for (const std::size_t at : {std::size_t{10}, std::size_t{90}, all.size() - 20}) {
        SCOPED_TRACE("cancelled at " + std::to_string(at));
        std::atomic<bool> cancel{false};
        cfop::nfe::CheckSettings settings;
        settings.jobs = 4;
        settings.cancel = &cancel;
        std::vector<std::string> lines;
        const CheckCounts counts = cfop::nfe::CheckInputs(
            views, day,
            [&](const CheckedFile& file) {
                lines.push_back(Described(file));
                if (lines.size() == at)
                    cancel = true;
            },
            settings);
        EXPECT_EQ(lines,
                  std::vector<std::string>(all.begin(), all.begin() + static_cast<long>(at)));
        EXPECT_LE(counts.checked, static_cast<long>(at));
    }
}

// A visitor that throws (a failed write) ends the run there with its exception, the workers
// stopped and joined, whatever is still on its way.
TEST_F(Inputs, AVisitorThatThrowsStopsTheRun)
{
    const std::vector<std::string> operands = PutMonth(*this);
    const std::vector<std::string_view> views(operands.begin(), operands.end());
    const cfop::nfe::CheckDay day{std::nullopt, cfop::Day(2026, 6, 1)};
    for (const std::size_t at : {std::size_t{1}, std::size_t{5}, std::size_t{100}}) {
        SCOPED_TRACE("thrown at " + std::to_string(at));
        cfop::nfe::CheckSettings settings;
        settings.jobs = 8;
        std::size_t handed = 0;
        EXPECT_THROW(cfop::nfe::CheckInputs(
                         views, day,
                         [&](const CheckedFile&) {
                             if (++handed == at)
                                 throw std::runtime_error("disk full");
                         },
                         settings),
                     std::runtime_error);
        EXPECT_EQ(handed, at);
    }
}
