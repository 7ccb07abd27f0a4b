// Tests of the data checks that the editions assert at compile time: on small tables with one
// fault each, every check names the code of the faulty line (and 0 for a sound table), since that
// code is all a failing build tells about a bad data file.
#include "core/edition_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cfop::CodeWording;
using cfop::Day;
using cfop::detail::HeadingSource;
using cfop::detail::NoteKind;
using cfop::detail::NoteSource;

// A sound line of an undated table: no first day, no last day and an empty act. Adding an act to
// it is one of the faults tested below.
CodeWording Undated(int code)
{
    return CodeWording{code, "Texto.", std::nullopt, std::nullopt, {}};
}

// A sound line of a dated table. Without a last day the wording stays in force, so no later
// wording of the same code may follow it.
CodeWording Dated(int code, cfop::Date from, std::optional<cfop::Date> to = std::nullopt)
{
    return CodeWording{code, "Texto.", from, to, "Ajuste SINIEF 03/24"};
}

// First day shared by wordings and notes; a note fits its wording only if both carry the same day.
const cfop::Date kStart = Day(2024, 6, 1);

struct OrderCase
{
    std::string name;
    std::vector<CodeWording> wordings;
    // Code of the first faulty line, or 0 when the table is sound.
    int expected;
};

TEST(EditionRules, FirstUnorderedWordingNamesTheCodeOutOfLine)
{
    // When two neighbours clash, the later one is named: 1101, 1103, 1102 gives 1102. Last days
    // count as in force, so a wording that ends on 31 January 2026 must be followed by one from 1
    // February. Ending on 30 January leaves a gap, and ending on 1 February makes both valid that
    // day.
    const OrderCase cases[] = {
        {"sound undated", {Undated(1101), Undated(1102), Undated(5101)}, 0},
        {"sound dated, a wording the day after the last",
         {Dated(5101, kStart), Dated(7667, kStart, Day(2026, 1, 31)), Dated(7667, Day(2026, 2, 1))},
         0},
        {"descending", {Undated(1101), Undated(1103), Undated(1102)}, 1102},
        {"undated twice", {Undated(1101), Undated(1101)}, 1101},
        {"a heading's number", {Undated(1101), Undated(1200)}, 1200},
        {"no such thousand", {Undated(1101), Undated(4101)}, 4101},
        {"undated with an act",
         {Undated(1101), CodeWording{1102, "Texto.", {}, {}, "Ajuste"}},
         1102},
        {"undated among dated", {Dated(1101, kStart), Undated(1102)}, 1102},
        {"ends before it starts", {Dated(1101, kStart, Day(2024, 5, 31))}, 1101},
        {"a gap between wordings",
         {Dated(7667, kStart, Day(2026, 1, 30)), Dated(7667, Day(2026, 2, 1))},
         7667},
        {"overlapping wordings",
         {Dated(7667, kStart, Day(2026, 2, 1)), Dated(7667, Day(2026, 2, 1))},
         7667},
        {"a second wording after an open one",
         {Dated(7667, kStart), Dated(7667, Day(2026, 2, 1))},
         7667},
    };
    for (const OrderCase& c : cases)
        EXPECT_EQ(cfop::detail::FirstUnorderedWording(c.wordings), c.expected) << c.name;
}

// Holds bare numbers; the test gives them a fixed title and text, because only the numbers matter
// to this check.
struct HeadingCase
{
    std::string name;
    std::vector<int> headings;
    std::vector<int> codes;
    int expected;
};

TEST(EditionRules, FirstMisfitHeadingNamesTheHeadingOrCodeThatDoesNotFit)
{
    // A group claims the codes from its number up to the next heading: 1150 takes 1151 and 1152
    // but not 1101. A heading that claims none is named itself. A code is named when its thousand
    // is absent, as for 2101, or when the thousand is there but no group precedes the code, as for
    // 2001.
    const HeadingCase cases[] = {
        {"sound", {1000, 1100, 1150, 5000, 5100}, {1101, 1151, 1152, 5101}, 0},
        {"a group with no code under it", {1000, 1100, 1150}, {1101, 1102}, 1150},
        {"a thousand with no code under it", {1000, 1100, 2000}, {1101}, 2000},
        {"headings out of order: the first found claims no code",
         {1000, 1150, 1100},
         {1101, 1151},
         1150},
        {"a code without its thousand", {1000, 1100}, {1101, 2101}, 2101},
        {"a code without a group", {1000, 1100, 2000}, {1101, 2001}, 2001},
    };
    for (const HeadingCase& c : cases) {
        std::vector<HeadingSource> headings;
        for (int number : c.headings)
            headings.push_back({number, "TITULO"});
        // Undated wordings are enough here, as the cases vary numbers and never dates.
        std::vector<CodeWording> wordings;
        for (int code : c.codes)
            wordings.push_back(Undated(code));
        EXPECT_EQ(cfop::detail::FirstMisfitHeading(wordings, headings), c.expected) << c.name;
    }
}

// Only the notes vary from case to case; headings and wordings stay fixed in the test.
struct NoteCase
{
    std::string name;
    std::vector<NoteSource> notes;
    int expected;
};

TEST(EditionRules, FirstUnmatchedNoteNamesTheCodeWhoseNoteIsWrongOrMissing)
{
    const std::vector<HeadingSource> headings = {{1000, "ENTRADAS"}, {1100, "COMPRAS"}};
    const std::vector<CodeWording> wordings = {Dated(1101, kStart), Dated(1102, kStart)};
    const NoteSource g1000{NoteKind::group, 1000, kStart, "Grupo."};
    const NoteSource g1100{NoteKind::group, 1100, kStart, "Grupo."};
    // One line break separates two paragraphs and is sound. Two in a row would leave an empty
    // paragraph, which is a fault.
    const NoteSource c1101{NoteKind::code, 1101, kStart, "Nota.\nOutro parágrafo."};
    const NoteSource c1102{NoteKind::code, 1102, kStart, "Nota."};
    // Notes are expected in table order, headings first and then codes. A missing note is reported
    // under the number that lacks it: without the note of 1100, the next one is for 1101, yet 1100
    // is named. A surplus note has no line to match and is named by its own code, 1103.
    const NoteCase cases[] = {
        {"sound", {g1000, g1100, c1101, c1102}, 0},
        {"a heading's note missing", {g1000, c1101, c1102}, 1100},
        {"a code's note missing", {g1000, g1100, c1102}, 1101},
        {"the last note missing", {g1000, g1100, c1101}, 1102},
        {"a note too many",
         {g1000, g1100, c1101, c1102, {NoteKind::code, 1103, kStart, "N."}},
         1103},
        {"a note of another day",
         {g1000, g1100, {NoteKind::code, 1101, Day(2025, 1, 1), "N."}, c1102},
         1101},
        {"a code's note as a group's",
         {g1000, g1100, {NoteKind::group, 1101, kStart, "N."}, c1102},
         1101},
        {"an empty paragraph",
         {g1000, g1100, {NoteKind::code, 1101, kStart, "N.\n\nM."}, c1102},
         1101},
        {"a blank at the end",
         {g1000, {NoteKind::group, 1100, kStart, "Grupo. "}, c1101, c1102},
         1100},
    };
    for (const NoteCase& c : cases)
        EXPECT_EQ(cfop::detail::FirstUnmatchedNote(c.notes, wordings, headings), c.expected)
            << c.name;
}

} // namespace
