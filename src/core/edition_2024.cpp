// Edition "2024": the table in force, as restated by Ajuste SINIEF 03/24 from 2024-06-01, with
// its later changes by date, its official headings and its explanatory notes. The data come from
// data/cfop-2024.tsv, cfop-2024-groups.tsv and cfop-2024-notes.tsv, embedded at build time; the
// compiler checks this edition's facts below and matches every note to its wording or heading;
// a check that fails names the code of the first line that breaks it.
#include "core/edition_rules.h"
#include "core/edition_tree.h"

#include <algorithm>

namespace cfop {
namespace {

using detail::NoteKind;

constexpr CodeWording kWordings[] = {
#include "cfop_2024_wordings.inc"
};

constexpr detail::HeadingSource kHeadingSources[] = {
#include "cfop_2024_headings.inc"
};

constexpr detail::NoteSource kNotes[] = {
#include "cfop_2024_notes.inc"
};

constexpr Date kFirstDay = Day(2024, 6, 1);

// Published titles already end in a full stop; the tree adds none.
constexpr bool AddsFullStop(int)
{
    return false;
}

// --- Facts of this edition -----------------------------------------------------------------------

constexpr std::size_t CountCodes()
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < std::size(kWordings); ++i)
        count += i == 0 || kWordings[i - 1].code != kWordings[i].code;
    return count;
}
static_assert(std::size(kWordings) == 620 && CountCodes() == 619);
static_assert(std::size(kHeadingSources) == 76 && std::size(kNotes) == 696);
constexpr int kFirstUnorderedWording = detail::FirstUnorderedWording(kWordings);
static_assert(kFirstUnorderedWording == 0,
              "codes ascending, 1xxx-3xxx or 5xxx-7xxx, each code's wordings in date order without "
              "gap or overlap");

// Every wording from the restatement's first day or later, published with a full stop, by an act.
constexpr int FirstMalformedWording()
{
    for (const CodeWording& w : kWordings) {
        if (*w.validFrom < kFirstDay || !detail::IsCleanText(w.text) || !w.text.ends_with('.') ||
            w.text.find("  ") != std::string_view::npos || !w.act.starts_with("Ajuste SINIEF "))
            return w.code;
    }
    return 0;
}
constexpr int kFirstMalformedWording = FirstMalformedWording();
static_assert(kFirstMalformedWording == 0,
              "a clean text ending in a full stop, from 2024-06-01, by an Ajuste SINIEF");

// The one change since the restatement: 7667's new wording by Ajuste SINIEF 39/25.
static_assert(kWordings[std::size(kWordings) - 1].code == 7949);
constexpr bool Has7667Change()
{
    const auto it = std::find_if(std::begin(kWordings), std::end(kWordings),
                                 [](const CodeWording& w) { return w.code == 7667; });
    return it != std::end(kWordings) && it->validTo == Day(2026, 1, 31) && (it + 1)->code == 7667 &&
           (it + 1)->validFrom == Day(2026, 2, 1) && !(it + 1)->validTo &&
           (it + 1)->act == "Ajuste SINIEF 39/25";
}
static_assert(Has7667Change());

// Official titles are in capitals: no lower-case ASCII letter.
constexpr int FirstMalformedTitle()
{
    for (const detail::HeadingSource& h : kHeadingSources) {
        if (!detail::IsCleanText(h.title) ||
            std::any_of(h.title.begin(), h.title.end(),
                        [](char c) { return c >= 'a' && c <= 'z'; }))
            return h.number;
    }
    return 0;
}
constexpr int kFirstMalformedTitle = FirstMalformedTitle();
static_assert(kFirstMalformedTitle == 0, "a clean title in capitals");
constexpr int kFirstMisfitHeading = detail::FirstMisfitHeading(kWordings, kHeadingSources);
static_assert(kFirstMisfitHeading == 0,
              "every code under a group of its thousand, every heading over a code");
constexpr int kFirstUnmatchedNote = detail::FirstUnmatchedNote(kNotes, kWordings, kHeadingSources);
static_assert(kFirstUnmatchedNote == 0,
              "one note per heading, then one per wording, matched by code and first day");

// --- The derived tree ---------------------------------------------------------------------------

constexpr detail::Sources kSources{kWordings, kHeadingSources, AddsFullStop};
constexpr detail::Sizes kSizes = detail::Measure(kSources);
static_assert(kSizes.nodes == 2 + 76 + 619);

constexpr auto kTables = detail::BuildTables<kSizes>(kSources);
constexpr int kFirstMisplacedNode = detail::FirstMisplacedNode(kTables);
static_assert(kFirstMisplacedNode == 0);

constexpr auto kCaptions = detail::CaptionViews(kTables);
constexpr auto kHeadings = detail::HeadingRecords(kTables, kHeadingSources, kNotes);
constexpr auto kNotedWordings = detail::WithNotes(kWordings, kNotes, kSizes.headings);

constexpr auto kCodeIndex = detail::CodeIndex(kNotedWordings);

constexpr detail::EditionTables kEditionTables{kTables.nodes, kTables.chars.data(), kCaptions,
                                               kCodeIndex};

constexpr Edition kEdition{
    "2024",         "the table in force: Ajuste SINIEF 03/24 (from 2024-06-01) and later changes",
    kFirstDay,      true,
    kNotedWordings, kHeadings,
    &kEditionTables};

} // namespace

const Edition& Edition2024()
{
    return kEdition;
}

} // namespace cfop
