// cfop's messages in the user's language, through GNU gettext (domain "cfop"). Only what people
// read goes through here: result lines, JSON and CSV members, the official texts and exit statuses
// are the same in every language.
//
// Marking, as xgettext is told to find it (po/CMakeLists.txt):
//   _("text")                      the translation of a message, now
//   N_("text")                     a message kept untranslated here and translated where it is
//   shown _n("singular", "plural", n)    the form that goes with a count
// Messages with values are written as C format strings ("%s is not a code", or "%2$s ... %1$s"
// where a translation needs the values in another order) and filled by Format, so that msgfmt
// --check verifies that every translation takes the same values.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

namespace cfopcli {

// Reads the language from the environment (LC_ALL, LC_MESSAGES, LANG and LANGUAGE, as gettext
// does; on Windows, without them, the user's display language) and finds the catalogues. Only the
// messages' category of the C library's locale changes: numbers, character classes and dates stay
// those of the "C" locale, so nothing but the messages depends on the language. Call once, first
// thing in main().
void InitTranslations();

// The folder the catalogues are read from (LOCALE/LC_MESSAGES/cfop.mo): CFOP_LOCALEDIR when set
// (the build tree's tests), else the one installed relative to the executable.
std::string LocaleFolder();

const char* Translate(const char* message);
const char* TranslatePlural(const char* singular, const char* plural, unsigned long count);

inline const char* _(const char* message)
{
    return Translate(message);
}

constexpr const char* N_(const char* message)
{
    return message;
}

inline const char* _n(const char* singular, const char* plural, unsigned long count)
{
    return TranslatePlural(singular, plural, count);
}

// A message of a table, marked N_ where it is written, translated. The view must end where its
// literal does (gettext reads up to the NUL); an empty one stays empty, as gettext would answer
// the catalogue's header.
std::string_view Translated(std::string_view message);

// The system's text for an error as the C locale words it (error.message() would follow
// LC_MESSAGES on glibc), for texts that go into JSON and must read the same in every language.
std::string UntranslatedSystemError(const std::error_code& error);

// The C format string `pattern` with its "%s" and "%N$s" filled from `values` in order or by
// number, and "%%" as "%". A directive without a value is left as written.
std::string Format(std::string_view pattern, std::initializer_list<std::string_view> values);

} // namespace cfopcli
