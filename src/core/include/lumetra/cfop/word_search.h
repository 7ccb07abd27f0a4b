// The word search of the catalogue's texts: every word must occur, ignoring case and accents, so
// "devolucao" finds "Devolução". Any bytes are accepted; nothing here depends on a locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cfop {

// The text as the search compares it: ASCII letters in lower case, the Latin-1 letters without
// their accents and in lower case (Á, ç, Ü... become a, c, u), combining accents dropped (so
// decomposed input matches), everything else kept. Invalid UTF-8 becomes U+FFFD.
std::string FoldForSearch(std::string_view text);

// The folded words of a query, split at blanks (tab, line breaks and spaces): one argument may
// hold several words. Empty when the query holds none.
std::vector<std::string> SearchWords(std::string_view query);

// Whether the text contains every folded word (as part of a word, too: "vend" finds "Venda").
bool ContainsEveryWord(std::string_view text, const std::vector<std::string>& words);

} // namespace cfop
