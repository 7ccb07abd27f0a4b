// A program's output as its lines, for comparing line by line; a last line without its line
// break is marked, so that a missing final newline shows in a failure.
#pragma once

#include <string>
#include <vector>

namespace clitest {

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start) + "<no newline>");
    return lines;
}

} // namespace clitest
