#include "line_reader.h"

#include "output.h"
#include "terminal.h"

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
    end_ = ReadStdin(block_.data(), block_.size());
    ended_ = end_ == 0;
    return !ended_;
}

bool LineReader::Next(std::string_view& line)
{
    joined_.clear();
    bool cut = false; // part of the line is in joined_
    for (;;) {
        if (begin_ == end_ && !Fill()) {
            line = joined_;
            return cut;
        }
        const char* start = block_.data() + begin_;
        const auto* lineBreak = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
        if (lineBreak) {
            const auto length = static_cast<std::size_t>(lineBreak - start);
            begin_ += length + 1;
            if (!cut) {
                line = std::string_view(start, length);
                return true;
            }
            joined_.append(start, length);
            line = joined_;
            return true;
        }
        joined_.append(start, end_ - begin_);
        begin_ = end_;
        cut = true;
    }
}

} // namespace cfopcli
