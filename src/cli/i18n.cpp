// Translations: the C library's gettext on Linux, GNU libintl built static for Windows
// (scripts/build-libintl-windows). The catalogues are found relative to the executable, so a
// package installed under any prefix, or cfop.exe unpacked anywhere, finds its own.
#include "i18n.h"

#include "nfe/system_error.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <climits>
#include <locale.h>
#include <unistd.h>
#endif

namespace cfopcli {
namespace {

constexpr const char* kDomain = "cfop";

// The folder the executable is in, with its separator, or empty when the system does not say.
#ifdef _WIN32
std::wstring ExecutableFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(2 * path.size());
    }
    const auto slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}
#else
std::string ExecutableFolder()
{
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(length));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
#endif

const char* Override()
{
    const char* folder = std::getenv("CFOP_LOCALEDIR");
    return folder && *folder ? folder : nullptr;
}

} // namespace

#ifdef _WIN32

// Windows: locale\ beside cfop.exe. Named by wide characters, so a folder with any name works
// whatever the code page.
std::string LocaleFolder()
{
    if (const char* folder = Override())
        return folder;
    const std::wstring wide = ExecutableFolder() + L"locale";
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                            size, nullptr, nullptr);
    return utf8;
}

void InitTranslations()
{
    // libintl reads LC_ALL, LC_MESSAGES, LANG and LANGUAGE itself and, when none is set, the
    // user's preferred display languages (GetUserPreferredUILanguages): the language of Windows'
    // own menus, not the regional format. The C run-time's locale stays "C".
    if (const char* folder = Override())
        bindtextdomain(kDomain, folder);
    else
        wbindtextdomain(kDomain, (ExecutableFolder() + L"locale").c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
}

#else

std::string LocaleFolder()
{
    if (const char* folder = Override())
        return folder;
    const std::string executable = ExecutableFolder();
    return executable.empty() ? std::string(LUMETRA_INSTALL_LOCALEDIR)
                              : executable + LUMETRA_RELATIVE_LOCALEDIR;
}

void InitTranslations()
{
    // LC_MESSAGES alone: LC_ALL would give strtod and printf the user's decimal comma, and the
    // character classes and collation of the user's locale, where cfop's output must not change.
    std::setlocale(LC_MESSAGES, "");
    bindtextdomain(kDomain, LocaleFolder().c_str());
    // cfop writes UTF-8 whatever the locale's codeset (LC_CTYPE is left at "C", ASCII); without
    // this gettext would convert the translations to ASCII.
    bind_textdomain_codeset(kDomain, "UTF-8");
}

#endif

std::string UntranslatedSystemError(const std::error_code& error)
{
    return cfop::nfe::SystemErrorText(error);
}

const char* Translate(const char* message)
{
    return dgettext(kDomain, message);
}

const char* TranslatePlural(const char* singular, const char* plural, unsigned long count)
{
    return dngettext(kDomain, singular, plural, count);
}

std::string_view Translated(std::string_view message)
{
    return message.empty() ? message : std::string_view(Translate(message.data()));
}

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> values)
{
    std::string out;
    out.reserve(pattern.size() + 32);
    std::size_t next = 0; // the value a plain %s takes
    std::size_t i = 0;
    while (i < pattern.size()) {
        const std::size_t percent = pattern.find('%', i);
        out.append(pattern.substr(i, percent - i));
        if (percent == std::string_view::npos)
            break;
        i = percent + 1;
        if (i < pattern.size() && pattern[i] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // "%N$s": value N, counted from 1.
        std::size_t j = i;
        std::size_t number = 0;
        while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && number < 1000)
            number = 10 * number + static_cast<std::size_t>(pattern[j++] - '0');
        std::size_t index = next;
        if (j > i && j + 1 < pattern.size() && pattern[j] == '$' && pattern[j + 1] == 's' &&
            number >= 1) {
            index = number - 1;
            j += 2;
        } else if (i < pattern.size() && pattern[i] == 's') {
            ++next;
            j = i + 1;
        } else {
            out += '%';
            continue;
        }
        if (index < values.size())
            out.append(values.begin()[index]);
        else
            out.append(pattern.substr(percent, j - percent));
        i = j;
    }
    return out;
}

} // namespace cfopcli
