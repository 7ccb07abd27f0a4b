// Folding and matching for the word search.
#include "lumetra/cfop/word_search.h"

#include "lumetra/cfop/text.h"
#include "lumetra/cfop/utf8.h"

#include <algorithm>

namespace cfop {
namespace {

constexpr bool IsCombiningAccent(char32_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

// The Latin-1 letters U+00C0 to U+00FF: lower case, and the accented vowels, Ç and Ñ reduced to
// their base letter. Æ, Ð, Þ and ß have no base letter and keep their own (lower-case) form.
constexpr char32_t FoldLatin1(char32_t c)
{
    const char32_t lower = (c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
    if (lower >= 0xE0 && lower <= 0xE5)
        return U'a';
    if (lower == 0xE7)
        return U'c';
    if (lower >= 0xE8 && lower <= 0xEB)
        return U'e';
    if (lower >= 0xEC && lower <= 0xEF)
        return U'i';
    if (lower == 0xF1)
        return U'n';
    if ((lower >= 0xF2 && lower <= 0xF6) || lower == 0xF8)
        return U'o';
    if (lower >= 0xF9 && lower <= 0xFC)
        return U'u';
    if (lower == 0xFD || lower == 0xFF)
        return U'y';
    return lower;
}

} // namespace

std::string FoldForSearch(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    utf8::ForEachCodePoint(text, [&out](char32_t c) {
        if (c >= U'A' && c <= U'Z')
            out += static_cast<char>(c - U'A' + U'a');
        else if (c >= 0xC0 && c <= 0xFF)
            utf8::Append(out, FoldLatin1(c));
        else if (!IsCombiningAccent(c))
            utf8::Append(out, c);
    });
    return out;
}

std::vector<std::string> SearchWords(std::string_view query)
{
    // Folded first: a combining accent between blanks is no word.
    const std::string folded = FoldForSearch(query);
    std::vector<std::string> words;
    std::string_view rest = folded;
    for (;;) {
        const auto start = rest.find_first_not_of(text::kBlanks);
        if (start == std::string_view::npos)
            return words;
        rest.remove_prefix(start);
        const auto end = std::min(rest.find_first_of(text::kBlanks), rest.size());
        words.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end);
    }
}

bool ContainsEveryWord(std::string_view text, const std::vector<std::string>& words)
{
    const std::string folded = FoldForSearch(text);
    return std::all_of(words.begin(), words.end(), [&folded](const std::string& word) {
        return folded.find(word) != std::string::npos;
    });
}

} // namespace cfop
