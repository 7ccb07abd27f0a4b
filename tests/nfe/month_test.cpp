// Tests of what a month holds: files as CheckInputs hands them over, built here directly, added in
// order and resolved at the end; each note's final state, the file it points to, and the counts.
#include "lumetra/nfe/month.h"
#include "lumetra/nfe/summary_format.h"
#include "note_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace cfop::nfe::testing;
using cfop::nfe::Authorisation;
using cfop::nfe::CheckedFile;
using cfop::nfe::CheckedNote;
using cfop::nfe::Event;
using cfop::nfe::Month;
using cfop::nfe::NoteState;

CheckedNote NoteOf(const std::string& key, Authorisation authorisation = Authorisation::notSent,
                   bool rejected = false)
{
    CheckedNote note;
    note.key = key;
    note.authorisation = authorisation;
    note.checked = authorisation != Authorisation::denied;
    if (authorisation == Authorisation::authorised)
        note.protocolStatus = 100;
    if (authorisation == Authorisation::denied)
        note.protocolStatus = 302;
    if (rejected) {
        const cfop::nfe::Rule* rule = cfop::nfe::FindRule("I08-10");
        note.rejections.push_back({rule, 2, 1102, {}, rule->application, {}});
    }
    return note;
}

CheckedFile Notes(const std::string& name, std::vector<CheckedNote> notes)
{
    CheckedFile file;
    file.name = name;
    file.notes = std::move(notes);
    return file;
}

CheckedFile Events(const std::string& name, std::vector<Event> events)
{
    CheckedFile file;
    file.name = name;
    file.events = std::move(events);
    return file;
}

const std::string kKey = NoteSpec{}.key;
const Event kCancellation{kKey, 110111, 135};

// Each note's state and the file it points to (for a copy or a cancellation), file by file.
struct Seen
{
    NoteState state;
    std::uint32_t other = 0;
    bool operator==(const Seen&) const = default;
};

std::vector<std::vector<Seen>> Resolved(const std::vector<CheckedFile>& files,
                                        cfop::nfe::MonthCounts* counts = nullptr)
{
    Month month;
    for (const CheckedFile& file : files)
        month.Add(file);
    month.Resolve();
    // The file a note points to, by its name: each test's files have names of their own.
    std::vector<std::string> names;
    for (const CheckedFile& file : files)
        names.push_back(file.name);
    std::vector<std::vector<Seen>> seen;
    month.ForEachFile([&](const cfop::nfe::MonthFile& file) {
        seen.emplace_back();
        for (const cfop::nfe::MonthNote& note : file.notes) {
            const bool points = note.state == NoteState::copy || note.state == NoteState::cancelled;
            const auto other = std::find(names.begin(), names.end(), note.other) - names.begin();
            EXPECT_EQ(points, !note.other.empty()) << file.name;
            seen.back().push_back({note.state, points ? static_cast<std::uint32_t>(other) : 0});
        }
    });
    if (counts)
        *counts = month.Counts();
    return seen;
}

using States = std::vector<std::vector<Seen>>;

TEST(Month, ARegisteredCancellationCancelsInWhateverOrder)
{
    const Event bySubstitution{kKey, 110112, 155};
    cfop::nfe::MonthCounts counts;
    EXPECT_EQ(Resolved({Notes("a", {NoteOf(kKey, Authorisation::authorised, true)}),
                        Events("b", {kCancellation})},
                       &counts),
              (States{{{NoteState::cancelled, 1}}, {}}));
    EXPECT_EQ(counts.cancelled, 1);
    EXPECT_EQ(counts.checked, 0);
    EXPECT_EQ(counts.rejected, 0); // a cancelled note's rejections are no one's concern
    EXPECT_EQ(counts.events, 1);

    EXPECT_EQ(Resolved({Events("a", {bySubstitution}), Notes("b", {NoteOf(kKey)})}),
              (States{{}, {{NoteState::cancelled, 0}}}));

    // Only the note of its key, in a batch of several.
    EXPECT_EQ(
        Resolved({Notes("lote", {NoteOf(FakeKey(2)), NoteOf(kKey), NoteOf(FakeKey(3))}),
                  Events("e", {kCancellation})}),
        (States{{{NoteState::checked}, {NoteState::cancelled, 1}, {NoteState::checked}}, {}}));
}

// A month resolved, then given more files and resolved again, ends as if resolved once: a note
// checked at first turns out cancelled, or a copy, and nothing is counted twice.
TEST(Month, ResolvedAgainAfterMoreFilesStartsAfresh)
{
    Month month;
    month.Add(Notes("a", {NoteOf(kKey, Authorisation::authorised, true), NoteOf(FakeKey(2))}));
    month.Add(Notes("d", {NoteOf(FakeKey(4), Authorisation::denied)}));
    month.Resolve();
    EXPECT_EQ(month.Counts().checked, 2);
    EXPECT_EQ(month.Counts().rejected, 1);
    EXPECT_EQ(month.Counts().denied, 1);
    month.Add(Events("e", {kCancellation}));
    month.Add(Notes("b", {NoteOf(FakeKey(2), Authorisation::authorised)}));
    month.Resolve();
    std::vector<NoteState> states;
    std::vector<std::string> others;
    month.ForEachFile([&](const cfop::nfe::MonthFile& file) {
        for (const cfop::nfe::MonthNote& note : file.notes) {
            states.push_back(note.state);
            others.emplace_back(note.other);
        }
    });
    EXPECT_EQ(states, (std::vector<NoteState>{NoteState::cancelled, NoteState::copy,
                                              NoteState::denied, NoteState::checked}));
    EXPECT_EQ(others, (std::vector<std::string>{"e", "b", "", ""}));
    const cfop::nfe::MonthCounts& counts = month.Counts();
    EXPECT_EQ(counts.checked, 1);
    EXPECT_EQ(counts.rejected, 0);
    EXPECT_EQ(counts.cancelled, 1);
    EXPECT_EQ(counts.copies, 1);
    EXPECT_EQ(counts.denied, 1);
    EXPECT_EQ(counts.events, 1);
}

TEST(Month, EventsWithoutARegisteredCancellationAreCountedAndLeftAlone)
{
    cfop::nfe::MonthCounts counts;
    EXPECT_EQ(
        Resolved({Notes("a", {NoteOf(kKey, Authorisation::authorised, true)}),
                  Events("refused", {{kKey, 110111, 573}}),
                  Events("sent", {{kKey, 110111, std::nullopt}, {kKey, 110112, std::nullopt}}),
                  Events("correction", {{kKey, 110110, 135}})},
                 &counts),
        (States{{{NoteState::checked}}, {}, {}, {}}));
    EXPECT_EQ(counts.events, 4);
    EXPECT_EQ(counts.checked, 1);
    EXPECT_EQ(counts.rejected, 1);
    EXPECT_EQ(counts.cancelled, 0);
}

TEST(Month, ADeniedNoteIsDeniedWhateverElseIsRead)
{
    cfop::nfe::MonthCounts counts;
    EXPECT_EQ(Resolved({Notes("a", {NoteOf(kKey, Authorisation::denied)}),
                        Events("e", {kCancellation}), Notes("b", {NoteOf(kKey)})},
                       &counts),
              (States{{{NoteState::denied}}, {}, {{NoteState::copy, 0}}}));
    EXPECT_EQ(counts.denied, 1);
    EXPECT_EQ(counts.copies, 1);
    EXPECT_EQ(counts.cancelled + counts.checked, 0);
}

TEST(Month, TheAnsweredCopyStandsAndTheOthersAreCopiesOfIt)
{
    const CheckedNote sent = NoteOf(kKey);
    const CheckedNote authorised = NoteOf(kKey, Authorisation::authorised);
    cfop::nfe::MonthCounts counts;
    EXPECT_EQ(Resolved({Notes("nfe", {sent}), Notes("proc", {authorised}), Notes("again", {sent})},
                       &counts),
              (States{{{NoteState::copy, 1}}, {{NoteState::checked}}, {{NoteState::copy, 1}}}));
    EXPECT_EQ(counts.copies, 2);
    EXPECT_EQ(counts.checked, 1);
    EXPECT_EQ(Resolved({Notes("proc", {authorised}), Notes("nfe", {sent})}),
              (States{{{NoteState::checked}}, {{NoteState::copy, 0}}}));
    // The same nfeProc twice, and the same note twice in one batch: the first stands.
    EXPECT_EQ(Resolved({Notes("proc", {authorised}), Notes("proc-2", {authorised})}),
              (States{{{NoteState::checked}}, {{NoteState::copy, 0}}}));
    EXPECT_EQ(Resolved({Notes("lote", {sent, sent})}),
              (States{{{NoteState::checked}, {NoteState::copy, 0}}}));
    // A copy of a cancelled note is a copy; the note that stands is the cancelled one.
    EXPECT_EQ(
        Resolved({Notes("nfe", {sent}), Events("e", {kCancellation}), Notes("proc", {authorised})}),
        (States{{{NoteState::copy, 2}}, {}, {{NoteState::cancelled, 1}}}));
}

TEST(Month, NotesWithoutAKeyAndNfceAndFailures)
{
    CheckedNote nfce = NoteOf(FakeKey(4));
    nfce.nfce = true;
    CheckedFile broken;
    broken.name = "broken";
    broken.failure = cfop::nfe::ReadFailure::malformed;
    broken.error = "malformed XML";
    cfop::nfe::MonthCounts counts;
    EXPECT_EQ(
        Resolved({Notes("a", {NoteOf(""), NoteOf("")}), broken, Notes("c", {nfce, nfce})}, &counts),
        (States{{{NoteState::checked}, {NoteState::checked}},
                {},
                {{NoteState::checked}, {NoteState::copy, 2}}}));
    EXPECT_EQ(counts.checked, 3);
    EXPECT_EQ(counts.nfce, 1);
    EXPECT_EQ(counts.unreadable, 1);
}

// A month large enough to be summed in several runs gives the same totals and tells the same
// notes in the same order on any number of threads, with or without an issuer asked for: notes of
// three issuers and several lines each, some left out, some not adding up, some not authorised,
// denied, cancelled or copied.
TEST(Month, SummedOnAnyNumberOfThreadsTheSameAsOnOne)
{
    using cfop::nfe::C190Line;
    Month month;
    const char* const issuers[] = {"11111111000191", "22222222000191", "33333333000191"};
    for (int i = 0; i < 5000; ++i) {
        CheckedNote note =
            NoteOf(FakeKey(i % 4000), i % 5 ? Authorisation::authorised : Authorisation::notSent);
        if (i % 211 == 0)
            note = NoteOf(FakeKey(i % 4000), Authorisation::denied);
        if (i % 101 == 0)
            note.authorisation = Authorisation::other;
        std::vector<C190Line> lines(static_cast<std::size_t>(1 + i % 3));
        for (std::size_t l = 0; l < lines.size(); ++l) {
            lines[l].key = {l ? "000" : "060", 5101 + static_cast<int>(l) * 1000, 180000};
            lines[l].totals.items = 1 + i % 7;
            lines[l].totals.values[0] = 100 * i + static_cast<std::int64_t>(l);
            lines[l].totals.values[2] = 18 * i;
        }
        CheckedNote::Sums sums{
            {issuers[i % 3], i % 2 ? "SP" : "RJ"}, cfop::nfe::PackLines(lines), {}, {}};
        if (i % 97 == 0)
            sums.problem = "item 1, vProd: not an amount";
        if (i % 89 == 0)
            sums.mismatch = cfop::nfe::Mismatch{100 * i, 100 * i + 1};
        note.issueDay = cfop::Day(2026, 9, static_cast<unsigned>(1 + i % 28));
        note.sums = std::move(sums);
        month.Add(Notes("n" + std::to_string(i), {note}));
        if (i % 500 == 0)
            month.Add(Events("e" + std::to_string(i), {{FakeKey(i + 7), 110111, 135}}));
    }
    month.Resolve();

    for (const std::string issuer : {"", "22.222.222/0001-91"}) {
        SCOPED_TRACE("issuer \"" + issuer + "\"");
        const auto summed = [&](unsigned jobs) {
            std::string told;
            const cfop::nfe::Summary summary = month.Summarise(
                issuer,
                [&told](const cfop::nfe::SummedNote& note) {
                    told += std::string(note.file) + " " +
                            std::to_string(static_cast<int>(note.outcome)) +
                            (note.mismatch ? " mismatch" : "") + "\n";
                },
                jobs);
            return std::tuple(cfop::nfe::SummaryCsv(summary), summary.notes, summary.leftOut,
                              summary.otherIssuer, summary.notAddingUp, summary.firstDay,
                              summary.lastDay, told);
        };
        const auto one = summed(1);
        EXPECT_GT(std::get<1>(one), 1000);
        EXPECT_GT(std::get<2>(one), 0);
        EXPECT_GT(std::get<4>(one), 0);
        for (const unsigned jobs : {2U, 3U, 8U}) {
            SCOPED_TRACE("jobs " + std::to_string(jobs));
            EXPECT_EQ(summed(jobs), one);
        }
    }
}

} // namespace
