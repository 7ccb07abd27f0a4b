// The code search and its number conversion. The conversion validates the text itself and computes
// the value with std::from_chars, never with strtod: the GUI toolkit switches the C library's
// numeric locale to the user's, and the separators here are the user's own anyway.
#include "lumetra/cfop/search.h"

#include "lumetra/cfop/catalogue.h"
#include "lumetra/cfop/text.h"
#include "lumetra/cfop/utf8.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace cfop {
namespace {

// The longest number, in bytes after trimming. The program began as a Lazarus (Free Pascal)
// program, whose conversion copies the text into a short string of at most 255 bytes and
// refuses anything longer; the limit stays so that every text gets the answer it always got.
constexpr std::size_t kMaxNumberBytes = 255;

constexpr bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
using text::IsDigit;

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlankOrControl(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(s.back()))
        s.remove_suffix(1);
    return s;
}

// Where a separator occurs in UTF-8 text. Surrogates and values beyond U+10FFFF have no UTF-8
// form, so they occur in no text.
std::size_t FindIn(std::string_view text, const utf8::Encoded& separator)
{
    return separator.size == 0 ? std::string_view::npos : text.find(separator.view());
}

// A number that passed the grammar: its sign, its text without the sign (digits with at most one
// point, then an optional exponent: exactly what std::from_chars reads) and its decimal magnitude.
struct ScannedNumber
{
    bool negative = false;
    std::string_view unsignedText;
    // A value other than zero lies in [10^(magnitude-1), 10^magnitude). Only its sign is ever
    // needed, so an exponent beyond 10^15 saturates: the value is far outside a double's range
    // either way, and the exponent's digits may run on for the whole 255 bytes.
    std::int64_t magnitude = 0;
};

// Checks a trimmed number of at most kMaxNumberBytes bytes: sign, integer digits, "." and fraction
// digits (at least one digit in all), then "e" or "E", a sign and exponent digits. Computes no
// value, only where its first significant digit stands.
std::optional<ScannedNumber> ScanNumber(std::string_view s)
{
    ScannedNumber number;
    std::size_t i = 0;
    const std::size_t n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-'))
        number.negative = s[i++] == '-';
    const std::size_t start = i;
    const auto skipDigits = [&] {
        const std::size_t from = i;
        while (i < n && IsDigit(s[i]))
            ++i;
        return i - from;
    };

    std::size_t digitCount = skipDigits();
    std::size_t point = i; // where the point stands, or would stand
    if (i < n && s[i] == '.') {
        ++i;
        digitCount += skipDigits();
    }
    if (digitCount == 0)
        return std::nullopt;
    const std::string_view mantissa = s.substr(start, i - start);
    point -= start;

    std::int64_t exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            negativeExponent = s[i++] == '-';
        if (i == n || !IsDigit(s[i]))
            return std::nullopt;
        constexpr std::int64_t kSaturated = 1'000'000'000'000'000;
        for (; i < n && IsDigit(s[i]); ++i) {
            if (exponent < kSaturated)
                exponent = exponent * 10 + (s[i] - '0');
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != n)
        return std::nullopt;

    number.unsignedText = s.substr(start);
    const std::size_t first = mantissa.find_first_of("123456789"); // none: the number is zero
    if (first != std::string_view::npos) {
        // The place of the first significant digit: 1 just before the point, 0 just after it.
        const auto place = static_cast<std::int64_t>(point) - static_cast<std::int64_t>(first);
        number.magnitude = exponent + (first < point ? place : place + 1);
    }
    return number;
}

// The value of a number that passed the grammar, correctly rounded by std::from_chars. A value
// beyond a double's range becomes infinity, one below its smallest subnormal zero, by sign.
std::optional<double> ParseNumber(std::string_view s)
{
    const auto number = ScanNumber(s);
    if (!number)
        return std::nullopt;
    const char* const first = number->unsignedText.data();
    const char* const last = first + number->unsignedText.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        value = number->magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc() || end != last)
        return std::nullopt; // never: the grammar above is a subset of what from_chars reads
    return number->negative ? -value : value;
}

std::optional<double> TryStrToFloat(std::string_view text, char32_t decimalSeparator,
                                    char32_t thousandsSeparator)
{
    const utf8::Encoded decimal = utf8::Encode(decimalSeparator);
    if (thousandsSeparator != decimalSeparator &&
        FindIn(text, utf8::Encode(thousandsSeparator)) != std::string_view::npos)
        return std::nullopt;
    if (decimalSeparator != U'.' && text.find('.') != std::string_view::npos)
        return std::nullopt;

    // Only the first separator becomes the point; a second one makes the number invalid. Code
    // texts are short, so the copy stays in the string's own small buffer.
    std::string number(text);
    const std::size_t at = FindIn(number, decimal);
    if (at != std::string::npos)
        number.replace(at, decimal.size, 1, '.');

    const std::string_view trimmed = Trim(number);
    if (trimmed.size() > kMaxNumberBytes)
        return std::nullopt;
    return ParseNumber(trimmed);
}

std::string InvalidFloatMessage(std::string_view text)
{
    // Concatenated, never formatted: the text may hold %s, %1 or NUL bytes and must appear as is.
    constexpr std::string_view kSuffix = "\" is an invalid float";
    std::string message;
    message.reserve(text.size() + 1 + kSuffix.size());
    message += '"';
    message += text;
    message += kSuffix;
    return message;
}

} // namespace

EConvertError::EConvertError(std::string message)
    : message_(std::make_shared<const std::string>(std::move(message)))
{
}

double StrToFloat(std::string_view text, char32_t decimalSeparator, char32_t thousandsSeparator)
{
    if (const auto value = TryStrToFloat(text, decimalSeparator, thousandsSeparator))
        return *value;
    throw EConvertError(InvalidFloatMessage(text));
}

TSearchOutcome SearchCode(std::string_view codeText, char32_t decimalSeparator,
                          char32_t thousandsSeparator)
{
    if (Trim(codeText).empty())
        return {soShowText, "Digite uma CFOP"};
    // The conversion gets the text as read, blanks included: its separator checks see them.
    const auto value = TryStrToFloat(codeText, decimalSeparator, thousandsSeparator);
    if (!value)
        return {soConvertError, InvalidFloatMessage(codeText)};
    if (*value == 0)
        return {soKeepText, {}};
    const std::string_view lookupText = FindLookupText(*value);
    return {soShowText,
            lookupText.empty() ? std::string("CFOP Invalida!") : std::string(lookupText)};
}

} // namespace cfop
