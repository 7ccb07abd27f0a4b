// The user's way of writing numbers, for the totals' text table: the decimal and thousands
// separators of the user's locale, asked of the system without changing the process's locale
// (cfop's own stays "C" for everything but its messages, i18n.h).
#pragma once

#include <string>

namespace cfopcli {

struct UserNumberFormat
{
    std::string decimal = ".";
    std::string thousands; // empty: no grouping
};

// On Linux the LC_NUMERIC of the environment (LC_ALL, LC_NUMERIC, LANG), as the window reads
// it; on Windows the user's regional settings. pt_BR gives "," and "."; the "C" locale, a locale
// the system does not have, or separators that are not UTF-8 give "." and no grouping.
UserNumberFormat NumberFormatOfUser();

} // namespace cfopcli
