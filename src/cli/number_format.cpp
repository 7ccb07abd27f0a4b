// Asking the system for the user's separators: a locale object of its own on Linux (newlocale
// leaves the process's locale alone), the user's regional settings on Windows.
#include "number_format.h"

#include "lumetra/cfop/utf8.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

#include <string_view>

namespace cfopcli {
namespace {

// A separator is at most a few characters; anything else is not one to write between digits.
bool Usable(std::string_view separator)
{
    if (separator.size() > 8 || !cfop::utf8::IsValid(separator))
        return false;
    for (const char c : separator) {
        if ((c >= '0' && c <= '9') || c == '-' || c == '\n' || c == '\r' || c == '\t')
            return false;
    }
    return true;
}

UserNumberFormat Checked(std::string decimal, std::string thousands)
{
    UserNumberFormat format;
    if (decimal.empty() || !Usable(decimal) || !Usable(thousands) || decimal == thousands)
        return format;
    format.decimal = std::move(decimal);
    format.thousands = std::move(thousands);
    return format;
}

#ifdef _WIN32
std::string Info(LCTYPE type)
{
    wchar_t wide[16] = {};
    const int n = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, type, wide, 16);
    if (n <= 1)
        return {};
    char utf8[64] = {};
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide, n - 1, utf8, sizeof utf8, nullptr, nullptr);
    return bytes > 0 ? std::string(utf8, static_cast<std::size_t>(bytes)) : std::string();
}
#endif

} // namespace

UserNumberFormat NumberFormatOfUser()
{
#ifdef _WIN32
    return Checked(Info(LOCALE_SDECIMAL), Info(LOCALE_STHOUSAND));
#else
    const locale_t locale = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", nullptr);
    if (locale == nullptr)
        return {};
    // Separators beyond ASCII in another encoding than UTF-8 (a Latin-1 locale's no-break
    // space) cannot be written among cfop's UTF-8 text as they are: those get the plain form.
    const std::string_view codeset = nl_langinfo_l(CODESET, locale);
    const std::string decimal = nl_langinfo_l(RADIXCHAR, locale);
    const std::string thousands = nl_langinfo_l(THOUSEP, locale);
    const auto ascii = [](std::string_view text) {
        for (const char c : text) {
            if (static_cast<unsigned char>(c) >= 0x80)
                return false;
        }
        return true;
    };
    UserNumberFormat format;
    if (codeset == "UTF-8" || (ascii(decimal) && ascii(thousands)))
        format = Checked(decimal, thousands);
    freelocale(locale);
    return format;
#endif
}

} // namespace cfopcli
