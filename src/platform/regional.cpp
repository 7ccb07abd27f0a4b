// The user's decimal and thousands separators. On Windows they come from the thread locale's
// settings (the user's default locale, chosen at start-up); elsewhere from the application's
// default locale, which Qt derives from LC_ALL, LC_NUMERIC and LANG (no generated C library
// locales needed) unless the application sets another.
#include "platform/regional.h"

#include <QCoreApplication>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <windows.h>
#endif

namespace {

char32_t FirstCharacter(const QString& text, char32_t fallback)
{
    if (text.isEmpty())
        return fallback;
    return text.toUcs4().front();
}

#ifdef Q_OS_WIN

LCID chosenLocale = LOCALE_USER_DEFAULT;

// GetLocaleInfoA answers in the ANSI code page; a value that does not fit the small buffer
// counts as unreadable, like one the call refuses.
char32_t ReadLocaleCharacter(LCTYPE item, char32_t fallback)
{
    char buffer[4] = {};
    const int length = GetLocaleInfoA(chosenLocale, item, buffer, static_cast<int>(sizeof buffer));
    if (length <= 1)
        return fallback;
    wchar_t wide[4] = {};
    const int converted = MultiByteToWideChar(CP_ACP, 0, buffer, length - 1, wide, 4);
    if (converted <= 0)
        return fallback;
    return static_cast<char32_t>(wide[0]);
}

Separators ReadChosenLocale()
{
    Separators separators;
    separators.thousands = ReadLocaleCharacter(LOCALE_STHOUSAND, kFallbackSeparators.thousands);
    separators.decimal = ReadLocaleCharacter(LOCALE_SDECIMAL, kFallbackSeparators.decimal);
    return separators;
}

class SettingChangeFilter : public QAbstractNativeEventFilter
{
public:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType == "windows_generic_MSG" &&
            static_cast<const MSG*>(message)->message == WM_SETTINGCHANGE)
            Regional().Reload();
        return false; // Qt handles the message as well
    }
};

#else

// Read afresh each time, so that a reload sees a locale changed since start-up.
Separators ReadChosenLocale()
{
    return SeparatorsOf(QLocale());
}

#endif

} // namespace

Separators SeparatorsOf(const QLocale& locale)
{
    return {FirstCharacter(locale.decimalPoint(), kFallbackSeparators.decimal),
            FirstCharacter(locale.groupSeparator(), kFallbackSeparators.thousands)};
}

RegionalSettings& Regional()
{
    static RegionalSettings settings;
    return settings;
}

void RegionalSettings::Load()
{
#ifdef Q_OS_WIN
    chosenLocale = GetUserDefaultLCID();
    SetThreadLocale(chosenLocale);
#endif
    current_ = ReadChosenLocale();
}

void RegionalSettings::Reload()
{
    current_ = ReadChosenLocale();
}

void RegionalSettings::WatchSystemChanges()
{
#ifdef Q_OS_WIN
    static SettingChangeFilter filter;
    if (auto* application = QCoreApplication::instance())
        application->installNativeEventFilter(&filter);
#endif
}
