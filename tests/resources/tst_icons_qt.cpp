// Reads the icons the way the program does, through Qt: the window icon and MAINICON from the
// compiled-in PNG resources, without any image plugin. Proves that they come out at their sizes,
// with and without alpha as intended, and with the very pixels of the Windows .ico files (read
// back through Qt's ico plugin); and that the window hands over its icon at the window system's
// small and large sizes only.

#include "platform/application.h"
#include "platform/pngicon.h"
#include "unit1.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

QImage Argb(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

QPixmap Solid(const QSize& size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return QPixmap::fromImage(image);
}

// A colour of its own for each image size of the fixtures.
QRgb ColourOf(const QSize& size)
{
    return qRgb(size.width() * 2, size.height() * 2, 7);
}

// The icon holds exactly these sizes, each the whole picture scaled to it.
void ExpectScaledFrom(const QIcon& icon, const QImage& picture, const QList<QSize>& sizes)
{
    QCOMPARE(icon.availableSizes(), sizes);
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size, 1.0).toImage();
        QCOMPARE(image.size(), size);
        QCOMPARE(Argb(image),
                 Argb(picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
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
        QVERIFY(!PngPixmap(QStringLiteral(":/WINDOWICON/window.png")).isNull());
        QVERIFY(!PngIconFromFolder(QStringLiteral(":/MAINICON")).pixmap(QSize(16, 16)).isNull());
#ifdef Q_OS_LINUX
        QFile maps(QStringLiteral("/proc/self/maps"));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray mapped = maps.readAll();
        QVERIFY2(!mapped.contains("/imageformats/"), "an image plugin was loaded");
#endif
    }

    void windowIconIsCompiledInAndReadable()
    {
        const QImage image = PngPixmap(QStringLiteral(":/WINDOWICON/window.png")).toImage();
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

    void windowIconSizesFollowTheScreen_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::newRow("96 dpi") << 1.0 << QList<QSize>{QSize(16, 16), QSize(32, 32)};
        QTest::newRow("120 dpi") << 1.25 << QList<QSize>{QSize(20, 20), QSize(40, 40)};
        QTest::newRow("144 dpi") << 1.5 << QList<QSize>{QSize(24, 24), QSize(48, 48)};
        QTest::newRow("192 dpi") << 2.0 << QList<QSize>{QSize(32, 32), QSize(64, 64)};
        QTest::newRow("no ratio known") << 0.0 << QList<QSize>{QSize(16, 16), QSize(32, 32)};
    }

    void windowIconSizesFollowTheScreen()
    {
        QFETCH(qreal, ratio);
        QFETCH(QList<QSize>, sizes);
        QCOMPARE(WindowIconSizes(ratio), sizes);
    }

    // The one 399x240 picture becomes exactly the small and the large icon, each the whole
    // picture scaled to the square (as Windows scales an icon), at the screen's pixel ratio:
    // read alone, and as the window's icon folder holds it, scaled ahead to some sizes.
    void windowPictureIsScaledToTheSmallAndLargeSizes_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("small");
        for (const bool folder : {false, true}) {
            const char* from = folder ? "folder" : "picture";
            QTest::addRow("%s, 96 dpi", from) << folder << 1.0 << 16;
            QTest::addRow("%s, 120 dpi", from) << folder << 1.25 << 20;
            QTest::addRow("%s, 192 dpi", from) << folder << 2.0 << 32;
        }
    }

    void windowPictureIsScaledToTheSmallAndLargeSizes()
    {
        QFETCH(bool, folder);
        QFETCH(qreal, ratio);
        QFETCH(int, small);
        const QPixmap picture = PngPixmap(QStringLiteral(":/WINDOWICON/window.png"));
        const QIcon icon = IconAtWindowSizes(
            folder ? PngPictureIconFromFolder(QStringLiteral(":/WINDOWICON")) : QIcon(picture),
            ratio);
        ExpectScaledFrom(icon, picture.toImage(),
                         {QSize(small, small), QSize(2 * small, 2 * small)});
    }

    // With several images, each size comes from the image of that size, else the smallest
    // larger one, else the largest. Each image is one colour, so the colour names the source.
    void bestImageIsPickedForEachSize_data()
    {
        QTest::addColumn<QList<QSize>>("images");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QList<QSize>>("sources"); // per size, small then large

        const QList<QSize> three = {QSize(16, 16), QSize(48, 48), QSize(24, 24)};
        QTest::newRow("exact and larger")
            << three << 1.0 << QList<QSize>{QSize(16, 16), QSize(48, 48)};
        QTest::newRow("larger and largest")
            << three << 2.0 << QList<QSize>{QSize(48, 48), QSize(48, 48)};
        QTest::newRow("smallest larger, not the first")
            << QList<QSize>{QSize(64, 64), QSize(20, 20)} << 1.0
            << QList<QSize>{QSize(20, 20), QSize(64, 64)};
        // Larger in area but not in height: it cannot give 64 pixels, so the largest does.
        QTest::newRow("too flat") << QList<QSize>{QSize(100, 60), QSize(40, 40)} << 2.0
                                  << QList<QSize>{QSize(40, 40), QSize(100, 60)};
        QTest::newRow("only smaller") << QList<QSize>{QSize(8, 8), QSize(12, 12)} << 1.0
                                      << QList<QSize>{QSize(12, 12), QSize(12, 12)};
    }

    void bestImageIsPickedForEachSize()
    {
        QFETCH(QList<QSize>, images);
        QFETCH(qreal, ratio);
        QFETCH(QList<QSize>, sources);
        QIcon icon;
        for (const QSize& size : images)
            icon.addPixmap(Solid(size, ColourOf(size)));

        const QIcon sized = IconAtWindowSizes(icon, ratio);
        const QList<QSize> sizes = WindowIconSizes(ratio);
        QCOMPARE(sized.availableSizes(), sizes);
        for (int i = 0; i < sizes.size(); ++i) {
            const QImage image = sized.pixmap(sizes[i], 1.0).toImage();
            QCOMPARE(image.size(), sizes[i]);
            QCOMPARE(image.pixel(image.width() / 2, image.height() / 2), ColourOf(sources[i]));
        }
    }

    // The window's icon is its one picture; the folder also holds it scaled ahead to the small
    // and large sizes at a pixel ratio of 1, exactly as Qt's scaling makes them at run time.
    void windowIconFolderHoldsThePictureScaledAhead()
    {
        const QImage picture = PngPixmap(QStringLiteral(":/WINDOWICON/window.png")).toImage();
        const QIcon icon = PngPictureIconFromFolder(QStringLiteral(":/WINDOWICON"));
        QCOMPARE(icon.availableSizes(), QList<QSize>{picture.size()});
        QCOMPARE(PngIconFromFolder(QStringLiteral(":/WINDOWICON")).availableSizes().size(), 3);
        for (const int side : {16, 32}) {
            const QSize size(side, side);
            const QImage ahead = icon.pixmap(size, 1.0).toImage();
            QVERIFY2(Argb(ahead) == Argb(picture.scaled(size, Qt::IgnoreAspectRatio,
                                                        Qt::SmoothTransformation)),
                     "the window icon scaled ahead differs from the picture scaled; run "
                     "scripts/make-window-icon-sizes");
        }
    }

    // A folder's sizes come from the files' headers, and a picture asked for at a file's own
    // size is read from that file alone: here the largest file is cut short, so reading it gives
    // nothing, yet it counts among the sizes and the two small ones come through whole.
    void folderIconReadsOnlyThePicturesAskedFor()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QSize& size : {QSize(16, 16), QSize(32, 32)})
            QVERIFY(Solid(size, ColourOf(size))
                        .save(folder.filePath(QString::number(size.width()) + ".png"), "png"));
        QByteArray large;
        {
            QBuffer buffer(&large);
            QVERIFY(buffer.open(QIODevice::WriteOnly));
            QVERIFY(Solid(QSize(64, 64), ColourOf(QSize(64, 64))).save(&buffer, "png"));
        }
        QFile cut(folder.filePath("64.png"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        // Without the end of its pixel data: the size still reads, the pixels do not.
        cut.write(large.left(large.size() - 20));
        cut.close();

        const QIcon icon = PngIconFromFolder(folder.path());
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(),
                  [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
        QCOMPARE(sizes, (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(64, 64)}));
        const QIcon sized = IconAtWindowSizes(icon, 1.0);
        for (const QSize& size : WindowIconSizes(1.0)) {
            const QImage image = sized.pixmap(size, 1.0).toImage();
            QCOMPARE(image.size(), size);
            QCOMPARE(image.pixel(size.width() / 2, size.height() / 2), ColourOf(size));
        }
        QVERIFY(PngPixmap(folder.filePath("64.png")).isNull());
    }

    void nullIconStaysNull()
    {
        QVERIFY(IconAtWindowSizes(QIcon(), 1.0).isNull());
    }

    // The program's window as the application creates it: its icon holds the small and large
    // sizes only, scaled from the one picture, for the screen it is on.
    void programWindowHoldsOnlyTheSmallAndLargeSizes()
    {
        TForm1* form = nullptr;
        Application->CreateForm(form);
        QVERIFY(form != nullptr);
        const qreal ratio = form->screen()->devicePixelRatio();
        // ctest runs this program a second time at twice the pixel ratio.
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            QCOMPARE(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());
        const int small = qRound(16 * ratio);
        ExpectScaledFrom(form->windowIcon(),
                         PngPixmap(QStringLiteral(":/WINDOWICON/window.png")).toImage(),
                         {QSize(small, small), QSize(2 * small, 2 * small)});
    }

    // The program's window, made above, has an icon of its own, so the application has not taken
    // MAINICON yet (it would be sent to the window system with that window for nothing); a
    // window without one gets it as it joins the application.
    void windowWithoutAnIconOfItsOwnShowsMainIcon()
    {
        QVERIFY(QApplication::windowIcon().isNull());
        QWidget* plain = nullptr;
        Application->CreateForm(plain);
        QVERIFY(plain != nullptr);
        QCOMPARE(plain->windowIcon().availableSizes(),
                 (QList<QSize>{QSize(16, 16), QSize(32, 32), QSize(48, 48)}));
        QCOMPARE(QApplication::windowIcon().availableSizes(), plain->windowIcon().availableSizes());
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

int main(int argc, char** argv)
{
    // The application object the program starts with, so that windows are created as in it.
    TApplication application(argv[0]);
    Application->Initialize();
    TestIconsQt test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_icons_qt.moc"
