// Parsing and writing exact amounts: digit by digit, by the layout's patterns.
#include "lumetra/nfe/amount.h"

namespace cfop::nfe {
namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Integer digits then '.' and between minDecimals and maxDecimals decimals, scaled to
// maxDecimals; the integer part has no leading zero unless it is "0" alone. The layout's "0"
// has no decimals, so "0" and "0.00" are both zero and "00" or "01" are not numbers. One pass:
// amounts and rates are read by the hundred thousand.
std::optional<std::int64_t> ParseDecimal(std::string_view text, std::size_t maxInteger,
                                         std::size_t minDecimals, std::size_t maxDecimals)
{
    const std::size_t size = text.size();
    std::size_t i = 0;
    std::int64_t value = 0;
    for (; i < size && IsDigit(text[i]); ++i) {
        if (i == maxInteger)
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    if (i == 0 || (i > 1 && text[0] == '0'))
        return std::nullopt;
    std::size_t decimals = 0;
    if (i < size) {
        if (text[i] != '.')
            return std::nullopt;
        decimals = size - i - 1;
        if (decimals < minDecimals || decimals > maxDecimals)
            return std::nullopt;
        for (++i; i < size; ++i) {
            if (!IsDigit(text[i]))
                return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
    }
    for (; decimals < maxDecimals; ++decimals)
        value *= 10;
    return value;
}

void AppendGrouped(std::string& out, std::string_view digits, std::string_view thousands)
{
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(thousands);
        out += digits[i];
    }
}

} // namespace

std::optional<std::int64_t> ParseAmount(std::string_view text)
{
    // The form every amount takes, "d...d.dd", read in one pass; the rest by the general rule.
    const std::size_t size = text.size();
    if (size >= 4 && size <= 16 && text[size - 3] == '.' && (size == 4 || text[0] != '0')) {
        std::uint64_t value = 0; // unsigned: a text that is not digits wraps, harmlessly
        bool digits = true;
        for (std::size_t i = 0; i < size; ++i) {
            if (i == size - 3)
                continue;
            const auto digit = static_cast<unsigned>(text[i] - '0');
            digits &= digit <= 9;
            value = value * 10 + digit;
        }
        if (digits)
            return static_cast<std::int64_t>(value);
        return std::nullopt;
    }
    return ParseDecimal(text, 13, 2, 2);
}

std::optional<std::int32_t> ParseRate(std::string_view text)
{
    const std::optional<std::int64_t> value = ParseDecimal(text, 3, 2, 4);
    if (!value)
        return std::nullopt;
    return static_cast<std::int32_t>(*value); // below 10^7
}

void AppendAmount(std::string& out, Cents cents, const NumberFormat& format)
{
    // Digits from the least significant, of the magnitude as unsigned: the most negative value
    // has no positive counterpart.
    __extension__ typedef unsigned __int128 Magnitude;
    const bool negative = cents < 0;
    Magnitude magnitude =
        negative ? Magnitude(0) - static_cast<Magnitude>(cents) : static_cast<Magnitude>(cents);
    char digits[48];
    std::size_t start = sizeof digits;
    do {
        digits[--start] = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0 || sizeof digits - start < 3);
    const std::string_view all(digits + start, sizeof digits - start);
    if (negative)
        out += '-';
    AppendGrouped(out, all.substr(0, all.size() - 2), format.thousands);
    out.append(format.decimal);
    out.append(all.substr(all.size() - 2));
}

std::string FormatAmount(Cents cents, const NumberFormat& format)
{
    std::string out;
    AppendAmount(out, cents, format);
    return out;
}

std::string FormatRate(std::int32_t tenThousandths, const NumberFormat& format)
{
    const std::int32_t whole = tenThousandths / 10000;
    std::int32_t fraction = tenThousandths % 10000;
    int decimals = 4;
    while (decimals > 2 && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    std::string out;
    AppendGrouped(out, std::to_string(whole), format.thousands);
    out.append(format.decimal);
    std::string digits = std::to_string(fraction);
    out.append(static_cast<std::size_t>(decimals) - digits.size(), '0');
    out += digits;
    return out;
}

} // namespace cfop::nfe
