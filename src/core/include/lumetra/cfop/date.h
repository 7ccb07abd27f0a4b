// Calendar days as the tables and notes give them: the Date type, a constexpr way to write one,
// whether a dated record is in force on a day, and the YYYY-MM-DD form they are read and written
// in, and today on the local clock. Shared by the catalogue editions, the NF-e table and the
// programs; no locale.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace cfop {

using Date = std::chrono::year_month_day;

// Day(2024, 6, 1): how the embedded data and the compile-time checks write a day.
constexpr Date Day(int year, unsigned month, unsigned day)
{
    return std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
}

// Whether `day` lies from `from` to `to`, both included; an unset end is open.
constexpr bool InPeriod(const std::optional<Date>& from, const std::optional<Date>& to, Date day)
{
    return (!from || *from <= day) && (!to || day <= *to);
}

// Whether a dated record (a code's wording, a line of the NF-e table: anything with validFrom and
// validTo, each a Date or an optional one) is in force on `day`.
template <typename Record> constexpr bool InForce(const Record& record, Date day)
{
    return InPeriod(record.validFrom, record.validTo, day);
}

// "2024-06-01": a calendar date written as YYYY-MM-DD, or std::nullopt (2026-02-30, 2024-6-1).
std::optional<Date> ParseIsoDate(std::string_view text);

// Appends the day as YYYY-MM-DD (years before 0 or after 9999, which no table has, as the number
// they are); writes straight into `out` for the writers that append many days.
void AppendIsoDate(std::string& out, Date day);
std::string FormatIsoDate(Date day);

// Today on this computer's clock, in its time zone: the day a run answers for when none is given.
Date LocalToday();

// Has the C library read the system's time zone once for the rest of the run, where TZ is not
// set: otherwise it asks the status of /etc/localtime at every conversion of a time, and the
// archives' reader converts each entry's time (four times an entry of a zip: 40,000 calls to the
// system for a month's archive). Call at the start of main, before any thread; a TZ already set
// is left as it is.
void ReadLocalTimeZoneOnce();

} // namespace cfop
