// The separators read from a locale: the first character of each, whatever script or blank
// the locale uses. On Windows also the re-read when the system announces a settings change.
#include "platform/regional.h"

#include <QTest>

#ifdef Q_OS_WIN
#include <QCoreApplication>
#include <QScopeGuard>
#include <windows.h>
#endif

Q_DECLARE_METATYPE(char32_t)

class RegionalTest : public QObject
{
    Q_OBJECT

private slots:
    void separatorsOfALocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<char32_t>("decimal");
        QTest::addColumn<char32_t>("thousands");

        QTest::newRow("Brazilian Portuguese") << QStringLiteral("pt_BR") << U',' << U'.';
        QTest::newRow("US English") << QStringLiteral("en_US") << U'.' << U',';
        QTest::newRow("C") << QStringLiteral("C") << U'.' << U',';
        QTest::newRow("unknown, taken as C") << QStringLiteral("xx_YY") << U'.' << U',';
        QTest::newRow("no-break space") << QStringLiteral("sv_SE") << U',' << U'\u00A0';
        QTest::newRow("narrow no-break space") << QStringLiteral("fr_FR") << U',' << U'\u202F';
        QTest::newRow("apostrophe") << QStringLiteral("de_CH") << U'.' << U'\u2019';
        QTest::newRow("Arabic script") << QStringLiteral("ar_EG") << U'\u066B' << U'\u066C';
    }

    void separatorsOfALocale()
    {
        QFETCH(QString, locale);
        QFETCH(char32_t, decimal);
        QFETCH(char32_t, thousands);

        const Separators separators = SeparatorsOf(QLocale(locale));
        QCOMPARE(uint(separators.decimal), uint(decimal));
        QCOMPARE(uint(separators.thousands), uint(thousands));
    }

#ifdef Q_OS_WIN
    // The user changes the decimal separator in the regional settings; the separators stay as
    // read until WM_SETTINGCHANGE arrives, then follow. The user's setting is put back after.
    void settingChangeMessageReadsTheSeparatorsAgain()
    {
        // wine delivers the message, but its GetLocaleInfoA keeps answering what a running
        // process read first, so the change cannot be seen there: this test is for Windows.
        if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr)
            QSKIP("wine does not show a running program a change of the regional settings");
        int argc = 1;
        char name[] = "tst_regional";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        Regional().Load();
        Regional().WatchSystemChanges();
        const Separators before = Regional().Current();

        char saved[8] = {};
        QVERIFY(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved, sizeof saved) > 0);
        const auto restore =
            qScopeGuard([&saved] { SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved); });
        QVERIFY(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, ";"));
        QCOMPARE(uint(Regional().Current().decimal), uint(before.decimal));

        QVERIFY(PostThreadMessageA(GetCurrentThreadId(), WM_SETTINGCHANGE, 0, 0));
        QCoreApplication::processEvents();
        QCOMPARE(uint(Regional().Current().decimal), uint(U';'));
        QCOMPARE(uint(Regional().Current().thousands), uint(before.thousands));
    }
#endif
};

QTEST_APPLESS_MAIN(RegionalTest)

#include "tst_regional.moc"
