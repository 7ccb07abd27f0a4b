// Greedy wrapping: as many words on a line as fit.
#include "wrap.h"

#include "lumetra/cfop/utf8.h"

#include <cstddef>

namespace cfopcli {

std::string WrapParagraph(std::string_view paragraph, int width)
{
    const auto limit = static_cast<std::size_t>(width > 0 ? width : 1);
    std::string out;
    std::string_view line; // the current line, a view into the paragraph
    std::size_t lineWidth = 0;
    std::size_t i = 0;
    const auto endLine = [&] {
        out += line;
        out += '\n';
        line = {};
        lineWidth = 0;
    };
    while (i < paragraph.size()) {
        const std::size_t wordStart = paragraph.find_first_not_of(' ', i);
        if (wordStart == std::string_view::npos)
            break;
        std::size_t wordEnd = paragraph.find(' ', wordStart);
        if (wordEnd == std::string_view::npos)
            wordEnd = paragraph.size();
        const std::string_view word = paragraph.substr(wordStart, wordEnd - wordStart);
        const std::size_t wordWidth = cfop::utf8::CountCodePoints(word);
        const std::size_t blanks = wordStart - i;
        if (!line.empty() && lineWidth + blanks + wordWidth > limit)
            endLine();
        if (line.empty()) {
            line = word;
            lineWidth = wordWidth;
        } else {
            // Extends the view over the blanks and the word, exactly as published.
            line = std::string_view(
                line.data(), static_cast<std::size_t>(paragraph.data() + wordEnd - line.data()));
            lineWidth += blanks + wordWidth;
        }
        i = wordEnd;
    }
    if (!line.empty() || out.empty())
        endLine();
    return out;
}

} // namespace cfopcli
