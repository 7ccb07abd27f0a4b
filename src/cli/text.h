// Text handling for the cfop command: any bytes may arrive from the command line or a file, so
// everything here accepts invalid UTF-8 and answers with valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace cfopcli {

// The text with every invalid UTF-8 sequence replaced by U+FFFD (one per maximal ill-formed
// subpart, as Unicode recommends).
std::string ValidUtf8(std::string_view text);

// The text as the search compares it: ASCII letters in lower case, the Latin-1 letters without
// their accents and in lower case (Á, ç, Ü... become a, c, u), combining accents dropped (so
// decomposed input matches), everything else kept. Invalid UTF-8 becomes U+FFFD.
std::string FoldForSearch(std::string_view text);

// Appends the text as a JSON string literal: quotes, backslashes and control characters escaped,
// other characters as they are, invalid UTF-8 as U+FFFD.
void AppendJsonString(std::string& out, std::string_view text);

} // namespace cfopcli
