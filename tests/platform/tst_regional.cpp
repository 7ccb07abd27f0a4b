// The separators read from a locale: the first character of each, whatever script or blank
// the locale uses.
#include "platform/regional.h"

#include <QTest>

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
};

QTEST_APPLESS_MAIN(RegionalTest)

#include "tst_regional.moc"
