// The window's catalogue operations, answered from edition "window" (see edition.h).
#include "lumetra/cfop/catalogue.h"

#include "lumetra/cfop/edition.h"

namespace cfop {

std::string_view FindLookupText(double value)
{
    const Edition& window = WindowEdition();
    // Range first: converting NaN, an infinity or an out-of-range value to int is undefined.
    if (!(value >= window.wordings.front().code && value <= window.wordings.back().code))
        return {};
    const int code = static_cast<int>(value);
    if (static_cast<double>(code) != value)
        return {};
    const CodeWording* wording = FindWording(window, code);
    return wording ? wording->text : std::string_view();
}

void ForEachTreeNode(const std::function<void(int level, std::string_view text, int parent)>& visit)
{
    VisitTree(WindowEdition(),
              [&visit](const TreeNode& node) { visit(node.level, node.text, node.parent); });
}

void ForEachEntry(const std::function<void(int code, std::string_view lookupText,
                                           std::string_view caption)>& visit)
{
    // The window's tree lists its codes in ascending order, one wording each.
    VisitTree(WindowEdition(), [&visit](const TreeNode& node) {
        if (node.wording)
            visit(node.number, node.wording->text, node.text);
    });
}

} // namespace cfop
