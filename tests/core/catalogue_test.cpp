// Tests of the CFOP catalogue: the embedded table against the data file, the caption rule, the
// tree walk and the catalogue's invariants.
#include "lumetra/cfop/catalogue.h"
#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/utf8.h"

#include "cfop_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Owns its text as a string, so a collected walk can be kept and compared after the visit has
// ended.
struct VisitedNode
{
    int level;
    std::string text;
    // Index of the parent in the same walk, -1 for a direction. The caption of 1101 sits at index
    // 3 and names 2, the index of "1100".
    int parent;

    // Lets whole nodes, and whole vectors of them, be compared member by member in one
    // expectation.
    bool operator==(const VisitedNode&) const = default;
};

// Keeps each node in visiting order. Parent numbers are positions in this very list, so filtering
// or sorting here would break every test that follows them.
std::vector<VisitedNode> Walk()
{
    std::vector<VisitedNode> nodes;
    cfop::VisitTree(cfop::WindowEdition(), [&](const cfop::TreeNode& n) {
        nodes.push_back({n.level, std::string(n.text), n.parent});
    });
    return nodes;
}

// One code with both of its texts, so that the caption can be checked against the lookup text it
// is built from.
struct VisitedEntry
{
    int code;
    std::string lookupText;
    std::string caption;
};

// Keeps the nodes that carry a wording, which leaves the codes and drops directions and headings.
// Positions here count codes alone, so a node's parent index must not be used on this list.
std::vector<VisitedEntry> Entries()
{
    std::vector<VisitedEntry> entries;
    cfop::VisitTree(cfop::WindowEdition(), [&](const cfop::TreeNode& n) {
        if (n.wording)
            entries.push_back({n.number, std::string(n.wording->text), std::string(n.text)});
    });
    return entries;
}

// Walks the whole tree on each call and gives an empty string for an absent code. An empty caption
// would pass a check that it does not end in "..", so callers pair such checks with a positive
// one.
std::string CaptionOf(int code)
{
    for (const auto& e : Entries()) {
        if (e.code == code)
            return e.caption;
    }
    return {};
}

// Decodes UTF-8, failing the test on a malformed sequence.
std::vector<char32_t> CodePoints(std::string_view s)
{
    std::vector<char32_t> out;
    // The step is the length of the decoded sequence, so the loop header has no increment.
    for (std::size_t i = 0; i < s.size();) {
        const cfop::utf8::Decoded d = cfop::utf8::DecodeAt(s, i);
        if (!d.wellFormed) {
            // ADD_FAILURE records the failure and lets the function return what it has so far; the
            // ASSERT macros return without a value and cannot be used in a function that returns
            // one.
            ADD_FAILURE() << "malformed UTF-8 in: " << s;
            return out;
        }
        out.push_back(d.codePoint);
        i += d.length;
    }
    return out;
}

// Counts code points, not bytes: "ç" takes two bytes in UTF-8 but counts as one character.
std::size_t Characters(std::string_view s)
{
    return CodePoints(s).size();
}

// Compares both ways round: each line of the file is found by its code, and the walk yields the
// same lines in the same order with nothing added.
TEST(Catalogue, FindsEveryLineOfTheDataFileWithItsExactText)
{
    const auto data = ReadCatalogueData();
    // Fatal on purpose, since an empty or short file would let the loops below pass without
    // checking much.
    ASSERT_EQ(data.size(), 546u);
    for (const auto& line : data)
        EXPECT_EQ(cfop::FindLookupText(line.code), line.text) << line.code;

    const auto entries = Entries();
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(entries.size(), data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(entries[i].code, data[i].code);
        EXPECT_EQ(entries[i].lookupText, data[i].text);
    }
}

// Spells the expected texts out here, so these checks do not depend on the data file being right.
TEST(Catalogue, QuotedLookupTexts)
{
    EXPECT_EQ(cfop::FindLookupText(1101), "Compra para industrialização");
    EXPECT_EQ(cfop::FindLookupText(2101), "Compra para industrialização");
    EXPECT_EQ(cfop::FindLookupText(3101), "Compra para industrialização");
    EXPECT_EQ(cfop::FindLookupText(1102), "Compra para comercialização");
    EXPECT_EQ(cfop::FindLookupText(3217),
              "Compra para industrialização sob o regime de \"drawback\"");

    const std::string_view t1931 = cfop::FindLookupText(1931);
    EXPECT_EQ(Characters(t1931), 330u);
    EXPECT_TRUE(t1931.ends_with("onde iniciado o serviço. (Ajuste SINIEF 03/04)"));
    const std::string_view t2931 = cfop::FindLookupText(2931);
    // The closing "(Ajuste SINIEF 03/04)" is 21 ASCII characters, hence 21 bytes. Without it the
    // two texts must be equal; the endings differ in letter case, as the checks around this line
    // show.
    EXPECT_EQ(t2931.substr(0, t2931.size() - 21), t1931.substr(0, t1931.size() - 21));
    EXPECT_TRUE(t2931.ends_with("(ajuste sinief 03/04)"));

    // The full official sentence, not cut at 255 characters.
    for (int code : {5931, 6931}) {
        const std::string_view text = cfop::FindLookupText(code);
        EXPECT_EQ(Characters(text), 303u) << code;
        EXPECT_TRUE(text.starts_with("Lançamento efetuado em decorrência da responsabilidade"));
        EXPECT_TRUE(text.ends_with(
            "por transportador não inscrito na unidade da Federação onde iniciado o serviço"));
    }
}

TEST(Catalogue, NumbersThatAreNoCodeGiveNone)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // The lookup takes a floating-point number and must match it exactly. The neighbours of 1101
    // catch rounding and truncation: the one above truncates to 1101, the one below rounds to it.
    // -1101 catches a lost sign, 1000 and 1100 are headings, and NaN, infinities and huge values
    // have no integer to convert to.
    const double numbers[] = {0,
                              -0.0,
                              1000,
                              1100,
                              1112,
                              2601,
                              4101,
                              5404,
                              8000,
                              1101.5,
                              -1101,
                              std::nextafter(1101.0, 0.0),
                              std::nextafter(1101.0, 2000.0),
                              1100.9999999,
                              7950,
                              1e300,
                              -1e300,
                              std::numeric_limits<double>::denorm_min(),
                              kInf,
                              -kInf,
                              std::numeric_limits<double>::quiet_NaN(),
                              -std::numeric_limits<double>::quiet_NaN(),
                              1e19, // beyond every integer type a careless cast could use
                              -9.3e18};
    for (double n : numbers)
        EXPECT_EQ(cfop::FindLookupText(n), "") << n;

    // Every whole number from 0 to 10000 that is no line of the data file.
    std::set<int> codes;
    // The known codes come from the data file, so the table is not used to judge itself.
    for (const auto& line : ReadCatalogueData())
        codes.insert(line.code);
    // Starts one below zero and ends at the first five-digit number, so both borders of the
    // four-digit range are crossed.
    for (int n = -1; n <= 10000; ++n) {
        if (!codes.contains(n)) {
            EXPECT_EQ(cfop::FindLookupText(n), "") << n;
        }
    }
}

TEST(Catalogue, CaptionsFollowTheRule)
{
    // For these six codes the caption ends exactly as the lookup text does; all others get one
    // full stop more, even if the text already has one.
    const std::set<int> withoutAddedFullStop = {1505, 5360, 5413, 5504, 5606, 6504};
    for (const auto& e : Entries()) {
        char code[8];
        std::snprintf(code, sizeof code, "%04d", e.code);
        // For 1101 this joins "1101", " - ", the lookup text and ".", giving "1101 - Compra para
        // industrialização."
        const std::string expected = std::string(code) + " - " + e.lookupText +
                                     (withoutAddedFullStop.contains(e.code) ? "" : ".");
        EXPECT_EQ(e.caption, expected);
    }
}

TEST(Catalogue, CaptionsAtTheEdges)
{
    EXPECT_EQ(CaptionOf(1101), "1101 - Compra para industrialização.");
    // Texts ending in a full stop: two where the rule adds one, one where it adds none.
    for (int code : {1360, 1506, 1605, 2505, 2506}) {
        EXPECT_TRUE(CaptionOf(code).ends_with("..")) << code;
        // Three stops would mean that the rule had added its full stop twice.
        EXPECT_FALSE(CaptionOf(code).ends_with("...")) << code;
    }
    for (int code : {1505, 5360, 5413, 5504, 5606, 6504}) {
        // No stop is added for these codes, so the single one seen here belongs to the lookup text
        // itself.
        EXPECT_TRUE(CaptionOf(code).ends_with(".")) << code;
        EXPECT_FALSE(CaptionOf(code).ends_with("..")) << code;
    }
    // 1505 and 2505 share their lookup text but not their caption's ending.
    EXPECT_EQ(cfop::FindLookupText(1505), cfop::FindLookupText(2505));
    EXPECT_TRUE(CaptionOf(1360).ends_with("transporte.."));
    EXPECT_TRUE(CaptionOf(2505).ends_with("estabelecimento.."));

    const std::string c1931 = CaptionOf(1931);
    // The 330 characters of the lookup text, 7 for "1931 - " and 1 for the added full stop make
    // 338.
    EXPECT_EQ(Characters(c1931), 338u);
    EXPECT_TRUE(c1931.ends_with("(Ajuste SINIEF 03/04)."));

    // This lookup text contains " - " itself. The code must therefore be split off at the first
    // separator, at byte 4 right after the four digits, and not at the last.
    const std::string c5929 = CaptionOf(5929);
    const auto first = c5929.find(" - ");
    EXPECT_EQ(first, 4u);
    EXPECT_NE(c5929.find(" - ", first + 1), std::string::npos);
    EXPECT_TRUE(c5929.ends_with("Emissor de Cupom Fiscal - ECF."));
}

TEST(Catalogue, WalkCountsFirstAndLastNodes)
{
    const auto nodes = Walk();
    ASSERT_EQ(nodes.size(), 594u);
    std::map<int, int> perLevel;
    for (const auto& n : nodes)
        ++perLevel[n.level];
    // The levels are directions, thousands, hundreds and codes: 2 + 6 + 40 + 546 = 594 nodes.
    EXPECT_EQ(perLevel, (std::map<int, int>{{0, 2}, {1, 6}, {2, 40}, {3, 546}}));

    // The first four nodes go straight down one branch, each naming the node before it as parent,
    // which fixes the order as parent first.
    EXPECT_EQ(nodes[0], (VisitedNode{0, "ENTRADA", -1}));
    EXPECT_EQ(nodes[1], (VisitedNode{1, "1000", 0}));
    EXPECT_EQ(nodes[2], (VisitedNode{2, "1100", 1}));
    EXPECT_EQ(nodes[3], (VisitedNode{3, "1101 - Compra para industrialização.", 2}));
    // The last hundred has two codes, so it stands third from the end and its index 591 is the
    // parent of the final node.
    EXPECT_EQ(nodes[591].text, "7900");
    EXPECT_TRUE(nodes[592].text.starts_with("7930 - "));
    EXPECT_EQ(
        nodes[593],
        (VisitedNode{
            3, "7949 - Outra saída de mercadoria ou prestação de serviço não especificado.", 591}));
}

// The headings of the published table, each with the number of codes under it.
const std::vector<std::pair<int, int>> kHundreds = {
    {1100, 17}, {1200, 16}, {1300, 13}, {1400, 12}, {1500, 12}, {1600, 15}, {1900, 30}, {2100, 17},
    {2200, 16}, {2300, 12}, {2400, 10}, {2500, 12}, {2600, 11}, {2900, 29}, {3100, 4},  {3200, 8},
    {3300, 7},  {3500, 4},  {3600, 3},  {3900, 2},  {5100, 27}, {5200, 16}, {5300, 16}, {5400, 13},
    {5500, 12}, {5600, 22}, {5900, 33}, {6100, 29}, {6200, 16}, {6300, 16}, {6400, 12}, {6500, 12},
    {6600, 18}, {6900, 30}, {7100, 5},  {7200, 8},  {7300, 2},  {7500, 4},  {7600, 3},  {7900, 2}};

// Rebuilds the headings and their counts in a single pass over the walk, then compares them with
// the published table. The order of the lists is compared too, not just their content.
TEST(Catalogue, WalkGivesThePublishedHeadingsAndParents)
{
    const auto nodes = Walk();
    const auto entries = Entries();
    std::vector<std::string> directions, thousands;
    std::vector<std::pair<int, int>> hundreds; // heading, entries under it
    std::map<int, int> perThousand;
    // Position in the list of codes; it moves on at level 3 only, while i counts nodes of all
    // levels.
    std::size_t entry = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto& n = nodes[i];
        if (n.level == 0) {
            EXPECT_EQ(n.parent, -1);
            directions.push_back(n.text);
            continue;
        }
        // Checked before the cast below, which would turn -1 into a huge index.
        ASSERT_GE(n.parent, 0);
        ASSERT_LT(static_cast<std::size_t>(n.parent), i) << "a parent comes before its children";
        const auto& parent = nodes[static_cast<std::size_t>(n.parent)];
        EXPECT_EQ(parent.level, n.level - 1);
        if (n.level == 1) {
            thousands.push_back(n.text);
            EXPECT_EQ(parent.text, n.text[0] <= '3' ? "ENTRADA" : "SAÍDA");
        } else if (n.level == 2) {
            // A new hundred starts at 0, and the codes that follow it raise the count through the
            // last element.
            hundreds.emplace_back(std::stoi(n.text), 0);
            EXPECT_EQ(parent.text, n.text.substr(0, 1) + "000");
        } else {
            // Entries come in code order, each under the hundred of its first two digits.
            ASSERT_LT(entry, entries.size());
            EXPECT_EQ(n.text, entries[entry].caption);
            EXPECT_EQ(parent.text, n.text.substr(0, 2) + "00");
            // Counting on the last hundred is right only because the codes come after their own
            // heading and before the next one.
            ++hundreds.back().second;
            // Integer division drops the last three digits: 5102 / 1000 * 1000 is 5000.
            ++perThousand[entries[entry].code / 1000 * 1000];
            ++entry;
        }
    }
    EXPECT_EQ(entry, 546u);
    EXPECT_EQ(directions, (std::vector<std::string>{"ENTRADA", "SAÍDA"}));
    EXPECT_EQ(thousands,
              (std::vector<std::string>{"1000", "2000", "3000", "5000", "6000", "7000"}));
    EXPECT_EQ(hundreds, kHundreds);
    EXPECT_EQ(perThousand,
              (std::map<int, int>{
                  {1000, 115}, {2000, 107}, {3000, 28}, {5000, 139}, {6000, 133}, {7000, 24}}));
}

TEST(Catalogue, EntriesUnderTheHundreds2400And2500)
{
    const auto nodes = Walk();
    std::map<std::string, std::vector<std::string>> codesUnder;
    for (const auto& n : nodes) {
        if (n.level == 3)
            codesUnder[nodes[static_cast<std::size_t>(n.parent)].text].push_back(
                n.text.substr(0, 4));
    }
    EXPECT_EQ(codesUnder["2400"],
              (std::vector<std::string>{"2401", "2403", "2406", "2407", "2408", "2409", "2410",
                                        "2411", "2414", "2415"}));
    // Indexing the map creates an empty list for an unknown heading, so the size must hold before
    // the first element is read.
    ASSERT_EQ(codesUnder["2500"].size(), 12u);
    EXPECT_EQ(codesUnder["2500"].front(), "2501");
}

TEST(Catalogue, WalksAreRepeatableAndUnchangedByLookups)
{
    const auto first = Walk();
    // Mixes codes with numbers that are none, so that failed lookups are also shown to leave the
    // tree as it was.
    for (double code : {1101.0, 5404.0, 7949.0, -1.0})
        cfop::FindLookupText(code);
    EXPECT_EQ(Walk(), first);
    const std::string_view a = cfop::FindLookupText(5102);
    const std::string_view b = cfop::FindLookupText(5102);
    // Compares addresses, not characters: equal text in two separate buffers would fail.
    EXPECT_EQ(a.data(), b.data()) << "lookups hand out the same constant text";
}

TEST(Catalogue, LookupTextInvariants)
{
    // The non-ASCII letters the texts may use. The last check compares this set with the letters
    // met, so an entry no text needs fails as well.
    const std::set<char32_t> allowedLetters = {U'Á', U'à', U'á', U'ã', U'ç', U'é',
                                               U'ê', U'í', U'ó', U'ô', U'ü'};
    const std::u32string_view allowedMarks = U" ,.-()/\"";
    std::set<std::string> distinct;
    std::set<char32_t> lettersUsed;
    int endingInFullStop = 0;
    for (const auto& e : Entries()) {
        const std::string& t = e.lookupText;
        distinct.insert(t);
        // A true result adds 1. The total of 11 is made up of the five codes whose captions end in
        // ".." and the six that get no added stop.
        endingInFullStop += t.ends_with('.');
        const auto cps = CodePoints(t);
        // Must hold before the first and last characters are read below.
        ASSERT_FALSE(cps.empty());
        EXPECT_GE(cps.size(), 25u) << e.code;
        EXPECT_LE(cps.size(), 330u) << e.code;
        EXPECT_TRUE((cps[0] >= U'A' && cps[0] <= U'Z') || cps[0] == U'Á') << e.code;
        EXPECT_NE(cps.back(), U' ') << e.code;
        EXPECT_EQ(t.find("  "), std::string::npos) << e.code;
        for (char32_t c : cps) {
            // Composed form: no combining marks (U+0300..U+036F) after a base letter.
            EXPECT_FALSE(c >= 0x300 && c <= 0x36F) << e.code;
            const bool ascii = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') ||
                               (c >= U'0' && c <= U'9') ||
                               allowedMarks.find(c) != std::u32string_view::npos;
            if (!ascii) {
                // The unary plus turns the character into an integer, so the message shows its
                // code point in hexadecimal.
                EXPECT_TRUE(allowedLetters.contains(c)) << e.code << " U+" << std::hex << +c;
                lettersUsed.insert(c);
            }
        }
    }
    // Fewer than the 546 codes because texts are shared: 1101, 2101 and 3101 all have the same
    // one.
    EXPECT_EQ(distinct.size(), 277u);
    EXPECT_EQ(endingInFullStop, 11);
    EXPECT_EQ(lettersUsed, allowedLetters);
}

} // namespace
