// Reading and writing days as YYYY-MM-DD.
#include "lumetra/cfop/date.h"

#include "lumetra/cfop/text.h"

#include <cstdlib>
#include <ctime>

namespace cfop {
namespace {

// Writes the lowest `width` decimal digits, zeros on the left: 7 at width 2 gives "07". The width
// may be at most 4, the buffer's size, and higher digits are dropped, so the caller checks the
// range.
void AppendPadded(std::string& out, unsigned value, unsigned width)
{
    char digits[4] = {};
    for (unsigned i = width; i > 0; --i, value /= 10)
        digits[i - 1] = static_cast<char>('0' + value % 10);
    out.append(digits, width);
}

} // namespace

std::optional<Date> ParseIsoDate(std::string_view text)
{
    // The length comes first, so that the fixed positions below lie inside the text; "2024-3-05"
    // has nine characters and is refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = text::ParseDigits(text.substr(0, 4));
    const auto month = text::ParseDigits(text.substr(5, 2));
    const auto day = text::ParseDigits(text.substr(8, 2));
    if (!year || !month || !day)
        return std::nullopt;
    const Date date = Day(static_cast<int>(*year), *month, *day);
    // Three numbers may still name no day of the calendar, as 2023-02-29 does.
    if (!date.ok())
        return std::nullopt;
    return date;
}

void AppendIsoDate(std::string& out, Date day)
{
    const int year = static_cast<int>(day.year());
    // Four digits would cut such a year short, so it is written whole; ParseIsoDate does not read
    // that form back.
    if (year >= 0 && year <= 9999)
        AppendPadded(out, static_cast<unsigned>(year), 4);
    else
        out += std::to_string(year);
    out += '-';
    AppendPadded(out, static_cast<unsigned>(day.month()), 2);
    out += '-';
    AppendPadded(out, static_cast<unsigned>(day.day()), 2);
}

std::string FormatIsoDate(Date day)
{
    std::string out;
    AppendIsoDate(out, day);
    return out;
}

Date LocalToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // tm_year counts from 1900 and tm_mon from 0: 124 and 2 are March 2024.
    return std::chrono::year{local.tm_year + 1900} /
           std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)} /
           std::chrono::day{static_cast<unsigned>(local.tm_mday)};
}

// setenv() changes the whole process's environment, so call this before other threads may be
// reading it.
void ReadLocalTimeZoneOnce()
{
#ifndef _WIN32
    // The file the C library reads when TZ is not set, named: the same zone, read once.
    if (std::getenv("TZ") == nullptr)
        setenv("TZ", ":/etc/localtime", 0);
#endif
}

} // namespace cfop
