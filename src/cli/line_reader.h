// Lines of standard input, read in large blocks: each line is a view into the block, so reading
// a line allocates nothing; only a line that a block boundary cuts is joined in a buffer kept from
// line to line. That buffer holds at most kMaxLineBytes, so no input, however long its lines,
// makes cfop grow without bound.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cfopcli {

// The most of one line that is kept. A code is a few characters, but lines padded with blanks
// far beyond a reading block have always been answered, so the bound is generous.
inline constexpr std::size_t kMaxLineBytes = 1024 * 1024;

struct Line
{
    std::string_view text; // without the line break; its first kMaxLineBytes when cut
    bool cut = false;      // the line was longer than kMaxLineBytes and the rest was dropped
};

class LineReader
{
public:
    LineReader();

    // The next line; false at the end of the input. A last line without a line break is a line;
    // nothing after the last line break is none. The view holds until the next call.
    bool Next(Line& line);

private:
    bool Fill();

    std::vector<char> block_;
    std::size_t begin_ = 0; // the unread part of the block
    std::size_t end_ = 0;
    bool ended_ = false;
    std::string joined_;
};

} // namespace cfopcli
