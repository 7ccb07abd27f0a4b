// Reads the icons the way the program does, through Qt: the window icon from the compiled-in
// resource file, MAINICON from its file. Proves that Qt's ico plugin accepts both containers and
// that the pictures come out at their sizes, with and without alpha as intended.

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTest>

class TestIconsQt : public QObject
{
    Q_OBJECT

private slots:
    void windowIconIsCompiledInAndReadable()
    {
        QImageReader reader(QStringLiteral(":/icons/window.ico"));
        QCOMPARE(reader.imageCount(), 1);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(399, 240));
        QVERIFY(!image.hasAlphaChannel());
        // The field around the mark is the tile's blue in every corner.
        for (const QPoint corner : {QPoint(0, 0), QPoint(398, 0), QPoint(0, 239), QPoint(398, 239)})
            QCOMPARE(image.pixel(corner), qRgb(0x1f, 0x5f, 0x8b));
    }

    void windowIconScalesForTheTitleBar()
    {
        const QIcon icon(QStringLiteral(":/icons/window.ico"));
        QVERIFY(!icon.isNull());
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(399, 240)});
        // The one picture is scaled down, keeping its proportions, for a small icon.
        QCOMPARE(icon.pixmap(QSize(32, 32)).size(), QSize(32, 19));
    }

    void mainIconHasThreeSizesWithAlpha()
    {
        QImageReader reader(QStringLiteral(LUMETRA_RESOURCES_DIR "/mainicon.ico"));
        QCOMPARE(reader.imageCount(), 3);
        QList<QSize> sizes;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(reader.jumpToImage(i));
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
            QVERIFY(image.hasAlphaChannel());
            sizes << image.size();
            const int n = image.width();
            // Transparent corners outside the rounded tile, an opaque tile in the middle.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(n - 1, n - 1)), 0);
            QCOMPARE(qAlpha(image.pixel(n / 2, n / 2)), 255);
            QCOMPARE(qAlpha(image.pixel(n / 8 + 1, n / 2)), 255);
        }
        QCOMPARE(sizes, (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
    }
};

QTEST_MAIN(TestIconsQt)
#include "tst_icons_qt.moc"
