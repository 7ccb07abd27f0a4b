// Exact amounts of the NF-e: values parsed from the layout's text into whole cents and rates into
// ten-thousandths of a percent, never through floating point, and written back with exactly two
// decimals. A value of the layout (TDec_1302) has at most 13 integer digits, so it is below 10^15
// cents and fits 64 bits; sums are 128-bit, far beyond any number of notes: 10^15 cents times
// 990 items times 10^9 notes is 10^27, and a signed 128-bit integer holds 1.7 x 10^38.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cfop::nfe {

__extension__ typedef __int128 Cents; // a sum of amounts, in cents

// The layout's largest value, 9999999999999.99, in cents.
inline constexpr std::int64_t kMaxAmount = 999'999'999'999'999;

// A value as TDec_1302 writes it: "0", "0.dd" or 1 to 13 digits without a leading zero,
// optionally followed by '.' and exactly two decimals. Anything else is not a value.
std::optional<std::int64_t> ParseAmount(std::string_view text);

// A rate as TDec_0302a04 writes it (pICMS): "0", "0.dd" to "0.dddd", or 1 to 3 digits without a
// leading zero, optionally followed by '.' and two to four decimals; in ten-thousandths.
std::optional<std::int32_t> ParseRate(std::string_view text);

// What the layout allows, for messages: "digits, then '.' and two decimals".
inline constexpr std::string_view kAmountForm =
    "up to 13 digits, then optionally '.' and two decimals";
inline constexpr std::string_view kRateForm =
    "up to 3 digits, then optionally '.' and two to four decimals";

// How numbers are written: the decimal separator and the thousands separator between groups of
// three digits (empty for none). Each may be more than one byte (U+00A0, U+202F).
struct NumberFormat
{
    std::string_view decimal = ".";
    std::string_view thousands = "";
};

// "-1234.56", or "-1.234,56" with {",", "."}: exactly two decimals, a minus for a negative sum.
void AppendAmount(std::string& out, Cents cents, const NumberFormat& format = {});
std::string FormatAmount(Cents cents, const NumberFormat& format = {});

// A rate with two decimals, or three or four where the note wrote them ("18.00", "4.125"):
// nothing is rounded.
std::string FormatRate(std::int32_t tenThousandths, const NumberFormat& format = {});

} // namespace cfop::nfe
