#include "line_reader.h"

#include "output.h"

#include <algorithm>
#include <cstring>

namespace cfopcli {

LineReader::LineReader() : block_(64 * 1024) {}

bool LineReader::Fill()
{
    if (ended_)
        return false;
    // The answers so far go out before cfop waits for more input, so a program that talks to cfop
    // through pipes gets each answer without closing its end first.
    Flush();
    begin_ = 0;
    end_ = ReadInput(block_.data(), block_.size());
    ended_ = end_ == 0;
    return !ended_;
}

bool LineReader::Next(Line& line)
{
    joined_.clear();
    bool split = false; // part of the line is in joined_
    bool cut = false;
    for (;;) {
        if (begin_ == end_ && !Fill()) {
            line = {joined_, cut};
            return split;
        }
        const char* start = block_.data() + begin_;
        const auto* lineBreak = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        const auto length = lineBreak ? static_cast<std::size_t>(lineBreak - start) : end_ - begin_;
        begin_ += lineBreak ? length + 1 : length;
        if (lineBreak && !split && length <= kMaxLineBytes) {
            line = {std::string_view(start, length), false};
            return true;
        }
        // Past the bound the bytes are only looked through for the line break.
        const std::size_t room = kMaxLineBytes - joined_.size();
        joined_.append(start, std::min(length, room));
        cut = cut || length > room;
        split = true;
        if (lineBreak) {
            line = {joined_, cut};
            return true;
        }
    }
}

} // namespace cfopcli
