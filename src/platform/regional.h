// The user's decimal and thousands separators, read from the regional settings at start-up and
// read again when the system announces a change of its settings.
#pragma once

#include <QLocale>

struct Separators
{
    char32_t decimal = U'.';
    char32_t thousands = U',';

    friend bool operator==(const Separators&, const Separators&) = default;
};

// Used for a separator that cannot be read.
inline constexpr Separators kFallbackSeparators{U'.', U','};

// The first character of each of the locale's separators; the fallback for one that is empty.
Separators SeparatorsOf(const QLocale& locale);

class RegionalSettings
{
public:
    // The separators a search uses now.
    Separators Current() const { return current_; }

    // Chooses the user's locale for the whole run (on Windows; elsewhere the application's
    // default locale stands for it) and reads its separators. The application object calls it
    // once at start-up, before any window exists.
    void Load();

    // Reads the separators again for that locale, as its settings are now, after a change.
    void Reload();

    // Makes the running application call Reload() when the system announces a change of its
    // settings (Windows: WM_SETTINGCHANGE). Elsewhere the application object calls Reload() on
    // Qt's locale-change event.
    void WatchSystemChanges();

private:
    Separators current_ = kFallbackSeparators;
};

// The process's regional settings.
RegionalSettings& Regional();
