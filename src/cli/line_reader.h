// Lines of standard input, read in large blocks: each line is a view into the block, so reading
// a line allocates nothing; only a line that a block boundary cuts is joined in a buffer kept from
// line to line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cfopcli {

class LineReader
{
public:
    LineReader();

    // The next line, without its line break; false at the end of the input. A last line without
    // a line break is a line; nothing after the last line break is none. The view holds until the
    // next call.
    bool Next(std::string_view& line);

private:
    bool Fill();

    std::vector<char> block_;
    std::size_t begin_ = 0; // the unread part of the block
    std::size_t end_ = 0;
    bool ended_ = false;
    std::string joined_;
};

} // namespace cfopcli
