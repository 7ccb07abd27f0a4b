// Tests of the catalogue editions: edition 2024 against its three data files read independently,
// lookups on dates, headings, places and notes, the 2024 tree, dates, and edition window equal to
// the window's catalogue operations node for node.
#include "lumetra/cfop/catalogue.h"
#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/search.h"

#include "cfop_data.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using cfop::Date;
using cfop::Day;

// An open date becomes an empty string, the way the data file writes it, so both sides compare as
// text.
std::string Iso(const std::optional<Date>& day)
{
    return day ? cfop::FormatIsoDate(*day) : std::string();
}

// References and not copies, because the tests compare the addresses of wordings and headings
// inside these editions.
const cfop::Edition& k2024 = cfop::Edition2024();
const cfop::Edition& kWindow = cfop::WindowEdition();

// Walks file and table side by side, so the order of the wordings is tested along with their
// content.
TEST(Edition2024, EveryWordingOfTheDataFileWithItsTextDatesActAndNote)
{
    const auto data = Read2024Wordings();
    // There are 620 wordings for 619 codes, since 7667 has two, one up to 31 January 2026 and one
    // from the next day.
    ASSERT_EQ(data.size(), 620u);
    ASSERT_EQ(k2024.wordings.size(), data.size());
    const auto codeNotes = CodeNotes2024();
    ASSERT_EQ(codeNotes.size(), data.size());

    for (std::size_t i = 0; i < data.size(); ++i) {
        const auto& line = data[i];
        // Adds the code to each failure message from this pass of the loop.
        SCOPED_TRACE(line.code);
        const cfop::CodeWording& w = k2024.wordings[i];
        EXPECT_EQ(w.code, line.code);
        EXPECT_EQ(w.text, line.text);
        EXPECT_EQ(Iso(w.validFrom), line.validFrom);
        EXPECT_EQ(Iso(w.validTo), line.validTo);
        EXPECT_EQ(w.act, line.act);
        // Notes are keyed by code and first day, because the code alone would not tell the two
        // wordings of 7667 apart. A missing key throws, which fails the test.
        EXPECT_EQ(w.note, codeNotes.at({line.code, line.validFrom}));

        // Found on its first day and its last (or far ahead when still in force).
        const Date first = *cfop::ParseIsoDate(line.validFrom);
        // An empty last day means still in force, so a distant day is tried in its place.
        const Date last =
            line.validTo.empty() ? Day(2099, 12, 31) : *cfop::ParseIsoDate(line.validTo);
        // Expects this very element, not merely an equal one, so on its border days 7667 must give
        // the right one of its two wordings.
        for (Date day : {first, last})
            EXPECT_EQ(cfop::FindWording(k2024, line.code, day), &w) << cfop::FormatIsoDate(day);
    }
}

TEST(Edition2024, LookupOnADate)
{
    // Turns a missing wording into "(none)", so that a failed lookup shows up as a difference in
    // text and not as a null dereference.
    const auto text = [](int code, Date day) {
        const cfop::CodeWording* w = cfop::FindWording(k2024, code, day);
        return w ? std::string(w->text) : std::string("(none)");
    };
    EXPECT_EQ(text(7667, Day(2026, 1, 31)),
              "Venda de combustíveis ou lubrificantes a consumidor ou usuário final.");
    EXPECT_EQ(text(7667, Day(2026, 2, 1)),
              "Saída de combustíveis ou lubrificantes a consumidor ou usuário final.");
    // Without a day the lookup gives the last wording of the code, here the one that starts on 1
    // February 2026.
    EXPECT_EQ(cfop::FindWording(k2024, 7667)->act, "Ajuste SINIEF 39/25") << "latest by default";
    EXPECT_EQ(text(7504, Day(2024, 6, 1)),
              "Exportação de mercadoria que foi objeto de formação de lote de exportação.");
    // Before the edition, on no calendar day, and numbers that are no code of 2024.
    EXPECT_EQ(text(5102, Day(2024, 5, 31)), "(none)");
    // A default date names no real day, so it must find nothing even for a code that exists.
    EXPECT_EQ(cfop::FindWording(k2024, 5102, Date{}), nullptr);
    for (int number : {3217, 5100, 5150, 0, -1, 9999, 4101})
        EXPECT_EQ(text(number, Day(2025, 1, 1)), "(none)") << number;
    // 3217 is a code of the window's table only; the window's table is undated.
    EXPECT_NE(cfop::FindWording(kWindow, 3217, Day(1990, 1, 1)), nullptr);
    // In an undated table a day makes no difference: the lookup gives the same element with and
    // without one.
    EXPECT_EQ(cfop::FindWording(kWindow, 3217, Day(2030, 1, 1)), cfop::FindWording(kWindow, 3217));
}

// The lookup answers from an index by code: it must agree with a plain walk over the wordings for
// every number, codes or not, and outside the four digits, in both editions.
TEST(Editions, LookupByCodeAgreesWithTheWordingsForEveryNumber)
{
    // The edition's first day and the two days on either side of the change of wording of 7667.
    const Date days[] = {Day(2024, 6, 1), Day(2026, 1, 31), Day(2026, 2, 1)};
    for (const cfop::Edition* edition : cfop::Editions()) {
        SCOPED_TRACE(edition->name);
        // The plain walk used as the yardstick. With a day it keeps the first wording in force on
        // it; without one it lets later matches replace earlier ones and so ends on the last. A
        // missing bound counts as open.
        const auto expected = [&](int number, std::optional<Date> day) {
            const cfop::CodeWording* found = nullptr;
            for (const cfop::CodeWording& w : edition->wordings) {
                const bool inForce = !day || ((!w.validFrom || *w.validFrom <= *day) &&
                                              (!w.validTo || *day <= *w.validTo));
                if (w.code == number && inForce && (day ? !found : true))
                    found = &w;
            }
            return found;
        };
        // Values outside four digits, up to the limits of int, must be turned away before they
        // reach an index by code.
        std::vector<int> numbers = {std::numeric_limits<int>::min(), -10000, -1, 10000, 10001,
                                    std::numeric_limits<int>::max()};
        for (int n = 0; n <= 9999; ++n)
            numbers.push_back(n);
        int found = 0;
        for (int number : numbers) {
            // Compares addresses, so both ways must arrive at the same element. It is fatal, so a
            // broken index stops at the first bad number and does not report thousands.
            ASSERT_EQ(cfop::FindWording(*edition, number), expected(number, std::nullopt))
                << number;
            for (const Date& day : days)
                ASSERT_EQ(cfop::FindWording(*edition, number, day), expected(number, day))
                    << number << " on " << cfop::FormatIsoDate(day);
            // Adds 1 for each number that has a wording. This counts codes and not wordings, hence
            // 619 for the 2024 edition although it holds 620 wordings.
            found += cfop::FindWording(*edition, number) != nullptr;
        }
        EXPECT_EQ(found, edition == &k2024 ? 619 : 546);
    }
}

// Looks each heading up by number and expects the element at the same position as in the data
// file.
TEST(Edition2024, EveryHeadingWithItsTitlePlaceAndNote)
{
    const auto data = Read2024Headings();
    const auto groupNotes = GroupNotes2024();
    ASSERT_EQ(data.size(), 76u);
    ASSERT_EQ(k2024.headings.size(), data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const cfop::Heading* h = cfop::FindHeading(k2024, data[i].number);
        ASSERT_NE(h, nullptr) << data[i].number;
        EXPECT_EQ(h, &k2024.headings[i]);
        EXPECT_EQ(h->title, data[i].title);
        // In this edition the place of a heading is simply its title; the window edition has no
        // titles and uses a path.
        EXPECT_EQ(h->place, data[i].title);
        EXPECT_EQ(h->note, groupNotes.at(data[i].number));
    }
    EXPECT_EQ(cfop::FindHeading(k2024, 5100)->title, "VENDAS DE PRODUÇÃO PRÓPRIA OU DE TERCEIROS");
    // A number that is a code must not be found as a heading.
    EXPECT_EQ(cfop::FindHeading(k2024, 5102), nullptr);
}

TEST(EditionWindow, HeadingsArePlacedByPathAndThereAreNoNotes)
{
    // The 6 thousands and 40 hundreds of the window's tree; the directions are not headings of
    // their own.
    ASSERT_EQ(kWindow.headings.size(), 46u);
    const cfop::Heading* h5100 = cfop::FindHeading(kWindow, 5100);
    ASSERT_NE(h5100, nullptr);
    EXPECT_EQ(h5100->title, "");
    // The path runs from the direction down to the heading's own number, so a thousand such as
    // 1000 has one step less.
    EXPECT_EQ(h5100->place, "SAÍDA / 5000 / 5100");
    EXPECT_EQ(cfop::FindHeading(kWindow, 1000)->place, "ENTRADA / 1000");
    EXPECT_EQ(cfop::FindHeading(kWindow, 5150), nullptr);
    // The flag must agree with the loops below, which find the note of every heading and wording
    // empty.
    EXPECT_FALSE(kWindow.hasNotes);
    for (const cfop::Heading& h : kWindow.headings)
        EXPECT_EQ(h.note, "") << h.number;
    for (const cfop::CodeWording& w : kWindow.wordings)
        EXPECT_EQ(w.note, "") << w.code;
}

TEST(Editions, NamesAndCoverage)
{
    ASSERT_EQ(cfop::Editions().size(), 2u);
    // The order of the list is tested as well: the 2024 edition comes first.
    EXPECT_EQ(cfop::Editions()[0], &k2024);
    EXPECT_EQ(cfop::FindEdition("2024"), &k2024);
    EXPECT_EQ(cfop::FindEdition("window"), &kWindow);
    // Names are matched with their exact case, and an empty name does not fall back to some
    // default edition.
    EXPECT_EQ(cfop::FindEdition("Window"), nullptr);
    EXPECT_EQ(cfop::FindEdition(""), nullptr);
    EXPECT_FALSE(cfop::Covers(k2024, Day(2024, 5, 31)));
    EXPECT_TRUE(cfop::Covers(k2024, Day(2024, 6, 1)));
    EXPECT_TRUE(cfop::Covers(kWindow, Day(1970, 1, 1)));
    // The window edition has no first or last day, but a date must still exist in the calendar to
    // be covered.
    EXPECT_FALSE(cfop::Covers(kWindow, Day(2026, 2, 30)));
}

TEST(Editions, CodesAreFourDigitsOrTheDottedForm)
{
    // Accepts four ASCII digits, or one digit, a dot and three digits, with ASCII blanks allowed
    // around them. Signs, exponents, hexadecimal forms and digits of other scripts are refused,
    // though number parsers may take some of them.
    const struct
    {
        // A view with an explicit length can hold a zero byte, which a plain C string would end
        // at. Those cases show that the text is read to its full length.
        std::string_view text;
        std::optional<int> number;
    } cases[] = {
        {"5102", 5102},
        {"5.102", 5102},
        {"0000", 0},
        {"0.001", 1},
        {"9999", 9999},
        {" \t5102\r\n", 5102},
        {"\v\f5.102 ", 5102},
        // The grammar, not the table: headings and unknown numbers are codes' numbers too.
        {"5100", 5100},
        {"1.700", 1700},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"510", std::nullopt},
        {"51020", std::nullopt},
        {"5.10", std::nullopt},
        {"5.1020", std::nullopt},
        {"51.02", std::nullopt},
        {"510.2", std::nullopt},
        {".5102", std::nullopt},
        {"5102.", std::nullopt},
        {"5.1.02", std::nullopt},
        {"5,102", std::nullopt},
        {"5 102", std::nullopt},
        {"5.\x31"
         "02",
         5102},
        {"+5102", std::nullopt},
        {"-5102", std::nullopt},
        {"+512", std::nullopt},
        {"1e3", std::nullopt},
        {"0x12", std::nullopt},
        {"a.102", std::nullopt},
        {"5.a02", std::nullopt},
        {"5.10a", std::nullopt},
        {"510a", std::nullopt},
        {std::string_view("5\0"
                          "02",
                          4),
         std::nullopt},
        {std::string_view("5102\0", 5), std::nullopt},
        {"\xC2\xA0"
         "5102",
         std::nullopt}, // no-break space is not a blank
        {"\xEF\xBC\x95\xEF\xBC\x91\xEF\xBC\x90\xEF\xBC\x92", std::nullopt}, // full-width
        {"\xD9\xA5\xD9\xA1\xD9\xA0\xD9\xA2", std::nullopt},                 // Arabic-Indic
    };
    for (const auto& c : cases)
        EXPECT_EQ(cfop::ParseCode(c.text), c.number) << '"' << c.text << '"';

    // Every number in both forms.
    for (int n = 0; n <= 9999; ++n) {
        // Pads to four digits: 7 gets three zeros and becomes "0007", whose dotted form below is
        // "0.007". The range stops at 9999, so the unsigned subtraction cannot wrap.
        const std::string digits =
            std::string(4 - std::to_string(n).size(), '0') + std::to_string(n);
        ASSERT_EQ(cfop::ParseCode(digits), n) << digits;
        ASSERT_EQ(cfop::ParseCode(digits.substr(0, 1) + '.' + digits.substr(1)), n) << digits;
    }
}

TEST(Editions, IsoDates)
{
    // A null second text marks input that must be refused. The leap day exists in 2000, which is
    // divisible by 400, but not in 1900. "+024-06-01" has the right length and dashes, so only a
    // check of each digit refuses it.
    const std::pair<const char*, const char*> cases[] = {
        {"2024-06-01", "2024-06-01"}, {"2024-02-29", "2024-02-29"}, {"2000-02-29", "2000-02-29"},
        {"0001-01-01", "0001-01-01"}, {"9999-12-31", "9999-12-31"}, {"2026-02-30", nullptr},
        {"2023-02-29", nullptr},      {"1900-02-29", nullptr},      {"2024-13-01", nullptr},
        {"2024-00-10", nullptr},      {"2024-01-00", nullptr},      {"2024-6-1", nullptr},
        {"2024-06-01 ", nullptr},     {" 2024-06-01", nullptr},     {"2024/06/01", nullptr},
        {"+024-06-01", nullptr},      {"2024-0a-01", nullptr},      {"", nullptr},
        {"20240601", nullptr},        {"2024-06-011", nullptr},
    };
    for (const auto& [text, expected] : cases) {
        const auto day = cfop::ParseIsoDate(text);
        // Formats the parsed date back, so a day read wrongly shows up as well as one wrongly
        // accepted.
        EXPECT_EQ(day ? cfop::FormatIsoDate(*day) : "(invalid)", expected ? expected : "(invalid)")
            << text;
    }
}

TEST(Dates, InForceFromFirstToLastDayIncluded)
{
    // The last of the three is left empty and stands for a missing bound, on either side of the
    // period.
    const std::optional<Date> from = Day(2024, 6, 1), to = Day(2026, 1, 31), open;
    EXPECT_FALSE(cfop::InPeriod(from, to, Day(2024, 5, 31)));
    EXPECT_TRUE(cfop::InPeriod(from, to, Day(2024, 6, 1)));
    EXPECT_TRUE(cfop::InPeriod(from, to, Day(2026, 1, 31)));
    EXPECT_FALSE(cfop::InPeriod(from, to, Day(2026, 2, 1)));
    EXPECT_TRUE(cfop::InPeriod(from, open, Day(9999, 12, 31)));
    EXPECT_TRUE(cfop::InPeriod(open, to, Day(1, 1, 1)));
    EXPECT_TRUE(cfop::InPeriod(open, open, Day(2024, 6, 1)));
}

// Checks each node against its parent and the data files, then the order of all headings and
// codes.
TEST(Edition2024, TreeOfThousandsGroupsAndCodes)
{
    const auto headings = Read2024Headings();
    const auto wordings = Read2024Wordings();
    std::vector<cfop::TreeNode> nodes;
    cfop::VisitTree(
        k2024, [&](const cfop::TreeNode& n) { nodes.push_back(n); }, Day(2025, 1, 1));
    // Two directions, 76 headings and one node per code. With a day given, 7667 appears once,
    // although the edition holds two wordings of it.
    ASSERT_EQ(nodes.size(), 2u + 76u + 619u);

    std::map<int, std::string> titles;
    for (const auto& h : headings)
        titles[h.number] = h.title;
    std::vector<int> headingOrder, codeOrder;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const cfop::TreeNode& n = nodes[i];
        SCOPED_TRACE(std::string(n.text));
        if (n.level == 0) {
            EXPECT_EQ(n.parent, -1);
            // Directions have no number of their own and carry 0.
            EXPECT_EQ(n.number, 0);
            EXPECT_EQ(n.text, i == 0 ? "ENTRADA" : "SAÍDA");
            continue;
        }
        ASSERT_GE(n.parent, 0);
        ASSERT_LT(static_cast<std::size_t>(n.parent), i);
        const cfop::TreeNode& parent = nodes[static_cast<std::size_t>(n.parent)];
        EXPECT_EQ(parent.level, n.level - 1);
        const std::string number = std::to_string(n.number);
        if (n.level < 3) {
            headingOrder.push_back(n.number);
            EXPECT_EQ(n.wording, nullptr);
            // Captions here are the number, " - " and the title or text, without the full stop
            // that the window's captions may add.
            EXPECT_EQ(n.text, number + " - " + titles.at(n.number));
            if (n.level == 1)
                EXPECT_EQ(parent.text, n.number < 4000 ? "ENTRADA" : "SAÍDA");
            else
                EXPECT_EQ(parent.number, n.number / 1000 * 1000);
            continue;
        }
        codeOrder.push_back(n.number);
        ASSERT_NE(n.wording, nullptr);
        EXPECT_EQ(n.wording->code, n.number);
        EXPECT_EQ(n.text, number + " - " + std::string(n.wording->text));
        // Under the last group whose number is not above the code, in the same thousand.
        int group = 0;
        // The headings ascend, so the last match is the nearest group below the code. Thousands
        // are skipped by the remainder: for 5102, 5000 does not qualify but 5100 does. If nothing
        // matched, group would stay 0 and the check on the parent would fail.
        for (const auto& h : headings) {
            if (h.number % 1000 != 0 && h.number / 1000 == n.number / 1000 && h.number < n.number)
                group = h.number;
        }
        EXPECT_EQ(parent.number, group);
    }
    std::vector<int> expectedHeadings, expectedCodes;
    for (const auto& h : headings)
        expectedHeadings.push_back(h.number);
    for (const auto& w : wordings) {
        // Wordings of one code stand next to each other, so comparing with the last code kept is
        // enough to count 7667 once.
        if (expectedCodes.empty() || expectedCodes.back() != w.code)
            expectedCodes.push_back(w.code);
    }
    EXPECT_EQ(headingOrder, expectedHeadings);
    EXPECT_EQ(codeOrder, expectedCodes);
}

TEST(Edition2024, TreeShowsTheWordingOfTheDay)
{
    // Walks the tree for the given day and returns the caption of 7667, or an empty string if the
    // code was not visited.
    const auto caption7667 = [](std::optional<Date> day) {
        std::string caption;
        cfop::VisitTree(
            k2024,
            [&](const cfop::TreeNode& n) {
                if (n.number == 7667)
                    caption = n.text;
            },
            day);
        return caption;
    };
    EXPECT_EQ(caption7667(Day(2026, 1, 31)),
              "7667 - Venda de combustíveis ou lubrificantes a consumidor ou usuário final.");
    EXPECT_EQ(caption7667(Day(2026, 2, 1)),
              "7667 - Saída de combustíveis ou lubrificantes a consumidor ou usuário final.");
    // Without a day the tree shows the latest wording, just as the lookup does.
    EXPECT_EQ(caption7667(std::nullopt), caption7667(Day(2026, 2, 1)));
    EXPECT_EQ(caption7667(Day(2024, 5, 31)), "") << "no code before the edition";
}

// The window's operations and edition window are one table: same nodes, same entries, and the
// same text for every number the window's search can look up.
TEST(EditionWindow, EqualsTheWindowsCatalogueNodeForNode)
{
    struct Node
    {
        int level;
        std::string text;
        int parent;
        bool operator==(const Node&) const = default;
    };
    // Filled by the two walks, the older one and the one over the edition, and then compared as
    // whole lists.
    std::vector<Node> legacy, edition;
    std::vector<int> headingNumbers;
    // The window's older walks stay tested while they exist.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    cfop::ForEachTreeNode([&](int level, std::string_view text, int parent) {
        legacy.push_back({level, std::string(text), parent});
    });
    cfop::VisitTree(kWindow, [&](const cfop::TreeNode& n) {
        edition.push_back({n.level, std::string(n.text), n.parent});
        if (n.level == 1 || n.level == 2) {
            // In the window edition the caption of a heading is its number alone, so the two must
            // agree.
            EXPECT_EQ(std::to_string(n.number), n.text);
            headingNumbers.push_back(n.number);
        } else if (n.level == 3) {
            EXPECT_EQ(std::to_string(n.number), n.text.substr(0, 4));
        }
    });
    ASSERT_EQ(legacy.size(), 594u);
    // Tests the lists as one condition, so a mismatch is reported without printing hundreds of
    // nodes.
    EXPECT_TRUE(legacy == edition);
    std::vector<int> expectedHeadings;
    for (const cfop::Heading& h : kWindow.headings)
        expectedHeadings.push_back(h.number);
    // The tree must visit the headings in the order in which the edition's table lists them.
    EXPECT_EQ(headingNumbers, expectedHeadings);

    std::size_t i = 0;
    cfop::ForEachEntry([&](int code, std::string_view text, std::string_view) {
        // A fatal failure leaves just this callback, not the test, and the walk goes on. The bound
        // is therefore checked on each call before the element is read.
        ASSERT_LT(i, kWindow.wordings.size());
        EXPECT_EQ(kWindow.wordings[i].code, code);
        EXPECT_EQ(kWindow.wordings[i].text, text);
        ++i;
    });
#pragma GCC diagnostic pop
    EXPECT_EQ(i, 546u);

    // Runs over codes, headings and unused numbers alike. The lookup gives an empty text where the
    // edition has no wording, while the search answers "CFOP Invalida!".
    for (int n = -1; n <= 10000; ++n) {
        const cfop::CodeWording* w = cfop::FindWording(kWindow, n);
        EXPECT_EQ(cfop::FindLookupText(n), w ? w->text : "") << n;
        // Zero is compared for the lookup only; the search is not asked about it here.
        if (n != 0) {
            const cfop::TSearchOutcome outcome = cfop::SearchCode(std::to_string(n), U',', U'.');
            EXPECT_EQ(outcome.text, w ? std::string(w->text) : "CFOP Invalida!") << n;
        }
    }
}

} // namespace
