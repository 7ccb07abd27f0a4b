// Reads the icons the way the program does, through Qt: the window icon and MAINICON from the
// compiled-in PNG resources, without any image plugin. Proves that they come out at their sizes,
// with and without alpha as intended, and with the very pixels of the Windows .ico files (read
// back through Qt's ico plugin).

#include "platform/pngicon.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTest>

namespace {

QImage Argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestIconsQt : public QObject
{
    Q_OBJECT

private slots:
    // Runs first (Qt Test keeps the declared order): the later checks read the .ico files
    // through the ico plugin, which loads the plugins.
    void iconsLoadNoImagePlugin()
    {
        QVERIFY(!PngPixmap(QStringLiteral(":/icons/window.png")).isNull());
        QVERIFY(!PngIconFromFolder(QStringLiteral(":/MAINICON")).isNull());
#ifdef Q_OS_LINUX
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), "an image plugin was loaded");
#endif
    }

    void windowIconIsCompiledInAndReadable()
    {
        const QImage image = PngPixmap(QStringLiteral(":/icons/window.png")).toImage();
        QCOMPARE(image.size(), QSize(399, 240));
        QVERIFY(!image.hasAlphaChannel());
        // The field around the mark is the tile's blue in every corner.
        for (const QPoint corner : {QPoint(0, 0), QPoint(398, 0), QPoint(0, 239), QPoint(398, 239)})
            QCOMPARE(image.pixel(corner), qRgb(0x1f, 0x5f, 0x8b));

        QImageReader ico(QStringLiteral(LUMETRA_RESOURCES_DIR "/window.ico"));
        QCOMPARE(ico.imageCount(), 1);
        const QImage fromIco = ico.read();
        QVERIFY2(!fromIco.isNull(), qPrintable(ico.errorString()));
        QCOMPARE(Argb(image), Argb(fromIco));
    }

    void windowIconScalesForTheTitleBar()
    {
        // As the form's generated code builds it.
        QIcon icon;
        icon.addPixmap(PngPixmap(QStringLiteral(":/icons/window.png")));
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(399, 240)});
        // The one picture is scaled down, keeping its proportions, for a small icon.
        QCOMPARE(icon.pixmap(QSize(32, 32)).size(), QSize(32, 19));
    }

    void mainIconHasThreeSizesWithAlphaAsInTheIco()
    {
        const QIcon icon = PngIconFromFolder(QStringLiteral(":/MAINICON"));
        QCOMPARE(icon.availableSizes(),
                 (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48)}));

        QImageReader ico(QStringLiteral(LUMETRA_RESOURCES_DIR "/mainicon.ico"));
        QCOMPARE(ico.imageCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(ico.jumpToImage(i));
            const QImage fromIco = ico.read();
            QVERIFY2(!fromIco.isNull(), qPrintable(ico.errorString()));
            const QImage image = icon.pixmap(fromIco.size()).toImage();
            QCOMPARE(image.size(), fromIco.size());
            QVERIFY(image.hasAlphaChannel());
            QCOMPARE(Argb(image), Argb(fromIco));
            const int n = image.width();
            // Transparent corners outside the rounded tile, an opaque tile in the middle.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(n - 1, n - 1)), 0);
            QCOMPARE(qAlpha(image.pixel(n / 2, n / 2)), 255);
            QCOMPARE(qAlpha(image.pixel(n / 8 + 1, n / 2)), 255);
        }
    }

    // A file that is no PNG gives no picture rather than a wrong one.
    void notAPngGivesNothing()
    {
        QVERIFY(PngPixmap(QStringLiteral(LUMETRA_RESOURCES_DIR "/mainicon.ico")).isNull());
        QVERIFY(PngPixmap(QStringLiteral(":/no/such.png")).isNull());
        QVERIFY(PngIconFromFolder(QStringLiteral(":/no/such/folder")).isNull());
    }
};

QTEST_MAIN(TestIconsQt)
#include "tst_icons_qt.moc"
