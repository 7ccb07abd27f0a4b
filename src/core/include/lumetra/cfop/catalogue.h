// The built-in CFOP catalogue: the lookup text of a code, and the walks over its entries and over
// the tree of headings and entries, as the window shows them: edition "window" of edition.h.
// Constant data, compiled into the program; safe from any thread.
//
// The walks are edition.h's VisitTree(WindowEdition(), ...) in an older form, and stay only for
// the programs written against them: cfop::VisitTree gives the same nodes in the same order, with
// the code, the wording and the parent of each.
#pragma once

#include <functional>
#include <string_view>

namespace cfop {

// The lookup text of the code equal to `value`, or an empty view when no code equals it (fractions,
// headings such as 1100, numbers outside the table, negative values, NaN and infinities).
std::string_view FindLookupText(double value);

// Visits the 594 tree nodes in tree order: direction headings at level 0, thousand headings at
// level 1, hundred headings at level 2 and entries (their tree captions) at level 3. `parent` is
// the visiting position (from 0) of the node's parent, which is always visited first; -1 at level
// 0.
[[deprecated("use cfop::VisitTree(cfop::WindowEdition(), ...) of core/edition.h")]] void
ForEachTreeNode(const std::function<void(int level, std::string_view text, int parent)>& visit);

// Visits the 546 entries in ascending code order.
[[deprecated("use cfop::VisitTree(cfop::WindowEdition(), ...) of core/edition.h: the nodes with "
             "a wording")]] void
ForEachEntry(const std::function<void(int code, std::string_view lookupText,
                                      std::string_view caption)>& visit);

} // namespace cfop
