// Tests of what a month holds: files as CheckInputs hands them over, built here directly, added in
// order and resolved at the end; each note's final state, the file it points to, and the counts.
#include "lumetra/nfe/month.h"
#include "note_template.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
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

} // namespace
