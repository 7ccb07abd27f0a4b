// The operations every edition answers, on the tables its source file derived at compile time.
#include "lumetra/cfop/edition.h"

#include "core/edition_tree.h"
#include "lumetra/cfop/text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace cfop {

std::span<const Edition* const> Editions()
{
    // Static, because the span returned only points at the array.
    static const std::array<const Edition*, 2> editions = {&Edition2024(), &WindowEdition()};
    return editions;
}

const Edition* FindEdition(std::string_view name)
{
    for (const Edition* edition : Editions()) {
        if (edition->name == name)
            return edition;
    }
    return nullptr;
}

// There is no upper bound: an edition without a first day covers every valid day, and an invalid
// day is covered by none.
bool Covers(const Edition& edition, Date day)
{
    return day.ok() && (!edition.firstDay || *edition.firstDay <= day);
}

// Null when the code is out of range, has no wording, or has none in force on the day.
const CodeWording* FindWording(const Edition& edition, int code, std::optional<Date> day)
{
    if (code < 0 || static_cast<std::size_t>(code) >= detail::kCodeNumbers)
        return nullptr;
    // The table is indexed by the code itself; the slot says where the code's run of wordings
    // starts and how long it is.
    const detail::CodeSlot slot = edition.tables->codeIndex[static_cast<std::size_t>(code)];
    if (slot.count == 0)
        return nullptr;
    const auto wordings = edition.wordings.subspan(slot.first, slot.count);
    // Without a day the last wording of the run answers, whatever its dates.
    if (!day)
        return &wordings.back();
    if (!Covers(edition, *day))
        return nullptr;
    const auto it =
        std::ranges::find_if(wordings, [&](const CodeWording& w) { return InForce(w, *day); });
    return it == wordings.end() ? nullptr : &*it;
}

// A binary search, so the headings must stay in ascending order of number. It stops at the first
// number not below the one sought, hence the comparison after it.
const Heading* FindHeading(const Edition& edition, int number)
{
    const auto it = std::ranges::lower_bound(edition.headings, number, {}, &Heading::number);
    return it == edition.headings.end() || it->number != number ? nullptr : &*it;
}

void VisitTree(const Edition& edition, const std::function<void(const TreeNode&)>& visit,
               std::optional<Date> day)
{
    const detail::EditionTables& t = *edition.tables;
    const bool covered = !day || Covers(edition, *day);
    // A code without a wording that day is left out, which moves the visiting position of every
    // later node: parents are mapped from table position to visiting position.
    std::vector<int> positions(t.nodes.size(), -1);
    int visited = 0;
    for (std::size_t i = 0; i < t.nodes.size(); ++i) {
        const detail::NodeData& n = t.nodes[i];
        // A parent must stand before its children in the table, or its position would still be -1,
        // which marks a root.
        const int parent = n.parent < 0 ? -1 : positions[static_cast<std::size_t>(n.parent)];
        // Levels below 3 are visited whatever the day, even if no code under them is shown.
        if (n.level < 3) {
            positions[i] = visited++;
            visit(TreeNode{n.level, n.number,
                           std::string_view(t.chars + n.text.offset, n.text.size), parent,
                           nullptr});
            continue;
        }
        const auto first = static_cast<std::size_t>(n.firstWording);
        const auto count = static_cast<std::size_t>(n.wordingCount);
        // The last wording, as in FindWording: first 10 and count 3 give 12.
        std::size_t shown = first + count - 1;
        if (day) {
            const auto codeWordings = edition.wordings.subspan(first, count);
            const auto it = std::ranges::find_if(
                codeWordings, [&](const CodeWording& w) { return InForce(w, *day); });
            if (!covered || it == codeWordings.end())
                continue;
            shown = first + static_cast<std::size_t>(it - codeWordings.begin());
        }
        // If node 3 of nodes 0 to 4 is left out, node 4 gets position 3.
        positions[i] = visited++;
        // Captions and wordings share one index, so their tables must keep the same order.
        visit(TreeNode{3, n.number, t.captions[shown], parent, &edition.wordings[shown]});
    }
}

// Takes "5.102" or "5102", blanks around it allowed, and gives 5102 for both; whether an edition
// has the code is not checked.
std::optional<int> ParseCode(std::string_view text)
{
    text = text::TrimBlanks(text);
    // The size is tested before any character is read, and the digits before ParseDigits' result
    // is dereferenced.
    if (text.size() == 5 && text[1] == '.' && text::IsDigit(text[0]) &&
        text::IsDigits(text.substr(2)))
        return static_cast<int>(*text::ParseDigits(text.substr(0, 1)) * 1000 +
                                *text::ParseDigits(text.substr(2)));
    if (text.size() == 4 && text::IsDigits(text))
        return static_cast<int>(*text::ParseDigits(text));
    return std::nullopt;
}

} // namespace cfop
