// The code search and its number conversion. The conversion validates the text itself and computes
// the value with std::from_chars, never with strtod: the GUI toolkit switches the C library's
// numeric locale to the user's, and the separators here are the user's own anyway.
#include "core/search.h"

#include "core/catalogue.h"
#include "core/utf8.h"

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

constexpr std::size_t kMaxNumberBytes = 255;

constexpr bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
constexpr bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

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

// Reads a trimmed number of at most kMaxNumberBytes bytes: sign, integer digits, "." and fraction
// digits (at least one digit in all), then "e" or "E", a sign and exponent digits.
std::optional<double> ParseNumber(std::string_view s)
{
    std::size_t i = 0;
    const std::size_t n = s.size();
    bool negative = false;
    if (i < n && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';

    // Significant digits without leading zeros, and the power of ten that scales them as an
    // integer: value = digits x 10^scale.
    char digits[kMaxNumberBytes + 8];
    std::size_t digitCount = 0;
    std::int64_t scale = 0;
    bool anyDigit = false;
    const auto readDigits = [&](bool fraction) {
        for (; i < n && IsDigit(s[i]); ++i) {
            anyDigit = true;
            if (fraction)
                --scale;
            if (digitCount > 0 || s[i] != '0')
                digits[digitCount++] = s[i];
        }
    };
    readDigits(false);
    if (i < n && s[i] == '.') {
        ++i;
        readDigits(true);
    }
    if (!anyDigit)
        return std::nullopt;

    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s[i] == '+' || s[i] == '-'))
            negativeExponent = s[i++] == '-';
        if (i == n || !IsDigit(s[i]))
            return std::nullopt;
        // Saturates: beyond 10^15 every value is far outside a double's range either way, and
        // the exponent's digits may run on for the whole 255 bytes.
        constexpr std::int64_t kSaturated = 1'000'000'000'000'000;
        std::int64_t exponent = 0;
        for (; i < n && IsDigit(s[i]); ++i) {
            if (exponent < kSaturated)
                exponent = exponent * 10 + (s[i] - '0');
        }
        scale += negativeExponent ? -exponent : exponent;
    }
    if (i != n)
        return std::nullopt;

    const double zero = negative ? -0.0 : 0.0;
    if (digitCount == 0)
        return zero;
    while (digits[digitCount - 1] == '0') {
        --digitCount;
        ++scale;
    }

    // The value lies in [10^(magnitude-1), 10^magnitude).
    const std::int64_t magnitude = static_cast<std::int64_t>(digitCount) + scale;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (magnitude > 310)
        return negative ? -kInfinity : kInfinity;
    if (magnitude < -330)
        return zero;

    // Now the scale has at most four digits: the whole number fits a small buffer.
    std::size_t length = digitCount;
    digits[length++] = 'e';
    const auto written = std::to_chars(digits + length, digits + sizeof digits, scale);
    length = static_cast<std::size_t>(written.ptr - digits);

    double value = 0;
    const auto [end, error] =
        std::from_chars(digits, digits + length, value, std::chars_format::scientific);
    if (error == std::errc::result_out_of_range)
        value = magnitude > 0 ? kInfinity : 0.0;
    else if (error != std::errc() || end != digits + length)
        return std::nullopt;
    return negative ? -value : value;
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
