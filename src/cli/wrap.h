// Word wrapping of the explanatory notes for a terminal.
#pragma once

#include <string>
#include <string_view>

namespace cfopcli {

// The paragraph as lines of at most `width` characters (code points), each ending in a line
// break, broken at blanks only: a word longer than the width gets a line of its own, whole.
// Runs of blanks at a break disappear; inside a line they are kept as published.
std::string WrapParagraph(std::string_view paragraph, int width);

} // namespace cfopcli
