// Edition "window": the table the Lumetra CFOP window carries. The entries come from
// data/cfop.tsv, embedded at build time; the headings, the tree and its captions are derived from
// them by the compiler, which also checks this edition's facts below, so a bad data file fails the
// build with the code of its first bad line.
#include "core/edition_rules.h"
#include "core/edition_tree.h"
#include "lumetra/cfop/text.h"

#include <algorithm>
#include <iterator>

namespace cfop {
namespace {

using detail::Thousand;

constexpr detail::UndatedEntry kEntries[] = {
#include "cfop_entries.inc"
};
constexpr auto kWordings = detail::Undated(kEntries);

// Eleven lookup texts end in a full stop. The official tree adds none to the captions of these
// six, yet adds a second one to the other five (1360, 1506, 1605, 2505, 2506), so the rule is this
// list, not the text's last character.
constexpr int kCaptionsWithoutAddedFullStop[] = {1505, 5360, 5413, 5504, 5606, 6504};

constexpr bool AddsFullStop(int code)
{
    return std::find(std::begin(kCaptionsWithoutAddedFullStop),
                     std::end(kCaptionsWithoutAddedFullStop),
                     code) == std::end(kCaptionsWithoutAddedFullStop);
}

// --- Rules of the data, checked before anything is derived from it -----------------------------

static_assert(kWordings.size() == 546);
constexpr int kFirstUnorderedWording = detail::FirstUnorderedWording(kWordings);
static_assert(kFirstUnorderedWording == 0,
              "codes must be ascending, unique, 1xxx-3xxx or 5xxx-7xxx, not xx00");

// The second byte of the composed (NFC) letters Á à á ã ç é ê í ó ô ü, all encoded as C3 xx.
constexpr bool IsAllowedLetterAfterC3(unsigned char b)
{
    constexpr unsigned char kAllowed[] = {0x81, 0xA0, 0xA1, 0xA3, 0xA7, 0xA9,
                                          0xAA, 0xAD, 0xB3, 0xB4, 0xBC};
    return std::find(std::begin(kAllowed), std::end(kAllowed), b) != std::end(kAllowed);
}

constexpr bool IsAsciiUpper(char c)
{
    return c >= 'A' && c <= 'Z';
}

constexpr bool IsAllowedAscii(char c)
{
    return IsAsciiUpper(c) || (c >= 'a' && c <= 'z') || text::IsDigit(c) ||
           std::string_view(" ,.-()/\"").find(c) != std::string_view::npos;
}

// Starts with a capital; no leading, trailing or double blank; nothing but ASCII letters, digits,
// the marks above and the catalogue's eleven accented letters (so no control character and no
// combining mark either).
constexpr bool IsWellFormedLookupText(std::string_view text)
{
    if (text.empty())
        return false;
    const bool capital = IsAsciiUpper(text[0]) || text.substr(0, 2) == "Á";
    if (!capital || text.back() == ' ')
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) == 0xC3) {
            if (i + 1 == text.size() ||
                !IsAllowedLetterAfterC3(static_cast<unsigned char>(text[i + 1])))
                return false;
            ++i;
        } else if (!IsAllowedAscii(c) || (c == ' ' && text[i + 1] == ' ')) {
            return false;
        }
    }
    return true;
}

constexpr int FirstMalformedLookupText()
{
    for (const CodeWording& w : kWordings) {
        if (!IsWellFormedLookupText(w.text))
            return w.code;
    }
    return 0;
}
constexpr int kFirstMalformedLookupText = FirstMalformedLookupText();
static_assert(kFirstMalformedLookupText == 0,
              "a capital first; only ASCII letters, digits, blanks, the marks ,.-()/\" and the "
              "catalogue's accented letters; no double or trailing blank");

constexpr int FirstExceptionWithoutFullStop()
{
    for (int code : kCaptionsWithoutAddedFullStop) {
        const auto it = std::find_if(kWordings.begin(), kWordings.end(),
                                     [code](const CodeWording& w) { return w.code == code; });
        if (it == kWordings.end() || !it->text.ends_with('.'))
            return code;
    }
    return 0;
}
constexpr int kFirstExceptionWithoutFullStop = FirstExceptionWithoutFullStop();
static_assert(kFirstExceptionWithoutFullStop == 0,
              "each code whose caption takes no added full stop exists and ends in one");

constexpr std::size_t CountInThousand(int thousand)
{
    return static_cast<std::size_t>(
        std::count_if(kWordings.begin(), kWordings.end(),
                      [thousand](const CodeWording& w) { return Thousand(w.code) == thousand; }));
}
static_assert(CountInThousand(1000) == 115 && CountInThousand(2000) == 107 &&
              CountInThousand(3000) == 28 && CountInThousand(5000) == 139 &&
              CountInThousand(6000) == 133 && CountInThousand(7000) == 24);

// --- The derived headings and tree --------------------------------------------------------------

constexpr auto kHeadingSources =
    detail::DeriveHeadings<detail::CountDerivedHeadings(kWordings)>(kWordings);

// The catalogue's published grouping; a data file that would add, drop or move a heading fails.
constexpr int kPublishedHeadings[] = {1000, 1100, 1200, 1300, 1400, 1500, 1600, 1900, //
                                      2000, 2100, 2200, 2300, 2400, 2500, 2600, 2900, //
                                      3000, 3100, 3200, 3300, 3500, 3600, 3900,       //
                                      5000, 5100, 5200, 5300, 5400, 5500, 5600, 5900, //
                                      6000, 6100, 6200, 6300, 6400, 6500, 6600, 6900, //
                                      7000, 7100, 7200, 7300, 7500, 7600, 7900};
// Names the first heading that the codes add or drop: the smaller of the two where the lists part.
constexpr int FirstUnpublishedHeading()
{
    const std::size_t derived = kHeadingSources.size(), published = std::size(kPublishedHeadings);
    for (std::size_t i = 0; i < std::max(derived, published); ++i) {
        if (i >= derived)
            return kPublishedHeadings[i];
        if (i >= published)
            return kHeadingSources[i].number;
        if (kHeadingSources[i].number != kPublishedHeadings[i])
            return std::min(kHeadingSources[i].number, kPublishedHeadings[i]);
    }
    return 0;
}
constexpr int kFirstUnpublishedHeading = FirstUnpublishedHeading();
static_assert(kFirstUnpublishedHeading == 0, "the codes make the published headings");
constexpr int kFirstMisfitHeading = detail::FirstMisfitHeading(kWordings, kHeadingSources);
static_assert(kFirstMisfitHeading == 0);

constexpr detail::Sources kSources{kWordings, kHeadingSources, AddsFullStop};
constexpr detail::Sizes kSizes = detail::Measure(kSources);
static_assert(kSizes.headings == 46 && kSizes.nodes == 594);

constexpr auto kTables = detail::BuildTables<kSizes>(kSources);
constexpr int kFirstMisplacedNode = detail::FirstMisplacedNode(kTables);
static_assert(kFirstMisplacedNode == 0);

constexpr auto kCaptions = detail::CaptionViews(kTables);
constexpr auto kHeadings = detail::HeadingRecords(kTables, kHeadingSources);

constexpr auto kCodeIndex = detail::CodeIndex(kWordings);

constexpr detail::EditionTables kEditionTables{kTables.nodes, kTables.chars.data(), kCaptions,
                                               kCodeIndex};

constexpr Edition kEdition{
    "window",
    "the table of the Lumetra CFOP window: the official table as it stood around 2005",
    std::nullopt,
    false,
    kWordings,
    kHeadings,
    &kEditionTables};

} // namespace

const Edition& WindowEdition()
{
    return kEdition;
}

} // namespace cfop
