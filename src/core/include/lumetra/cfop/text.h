// The few character classes the core and cfop read text with, written once. ASCII only and
// independent of any locale: a user's locale must not change what is a digit or a blank.
#pragma once

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace cfop::text {

// Space, tab, line feed, carriage return, vertical tab and form feed: what separates words and
// surrounds a code.
inline constexpr std::string_view kBlanks = " \t\n\r\v\f";

constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool IsBlank(char c)
{
    return kBlanks.find(c) != std::string_view::npos;
}

// At least one character, and only digits.
constexpr bool IsDigits(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

// The number a run of digits writes, or std::nullopt for anything else. At most as many digits as
// every value of `unsigned` has, so that no text can overflow it.
constexpr std::optional<unsigned> ParseDigits(std::string_view text)
{
    if (!IsDigits(text) || text.size() > std::numeric_limits<unsigned>::digits10)
        return std::nullopt;
    unsigned value = 0;
    for (char c : text)
        value = value * 10 + static_cast<unsigned>(c - '0');
    return value;
}

// A-Z to a-z, every other byte as it is (UTF-8 sequences included).
constexpr char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return ToLowerAscii(x) == ToLowerAscii(y); });
}

// The text without the blanks around it.
constexpr std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

} // namespace cfop::text
