// The group box frame's picture read ahead: a group box then paints without Qt loading a single
// image plugin, and with exactly the pixels Qt's own reading of the picture gives.

#include "platform/groupboxframe.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QPixmapCache>
#include <QStyle>
#include <QTest>

namespace {

QImage Painted(QGroupBox& box)
{
    return box.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool ImagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

} // namespace

class TestGroupBoxFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The program's look on Linux; other styles draw the frame without a picture.
        if (QApplication::style()->name().compare(u"fusion", Qt::CaseInsensitive) != 0)
            QSKIP("the frame's picture is the Fusion style's");
    }

    // Runs first (Qt Test keeps the declared order): the comparison below has Qt read the
    // picture itself, which loads the plugins.
    void paintsWithoutImagePlugins()
    {
#ifndef Q_OS_LINUX
        QSKIP("the loaded libraries are read from /proc/self/maps");
#endif
        QVERIFY(!ImagePluginLoaded());
        CacheGroupBoxFrame();
        QGroupBox box(QStringLiteral("Arvore Dos CFOP's"));
        box.resize(200, 120);
        QVERIFY(!Painted(box).isNull());
        QVERIFY2(!ImagePluginLoaded(), "the frame's picture was read through the image plugins");
    }

    void paintsTheSamePixelsAsQtsOwnReading_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("titled") << QStringLiteral("Arvore Dos CFOP's");
        QTest::newRow("untitled") << QString();
    }

    void paintsTheSamePixelsAsQtsOwnReading()
    {
        QFETCH(QString, title);
        QGroupBox box(title);
        box.resize(553, 200);

        QPixmapCache::clear();
        const QImage byQt = Painted(box);
        QPixmapCache::clear();
        CacheGroupBoxFrame();
        const QImage readAhead = Painted(box);
        QCOMPARE(readAhead, byQt);
    }
};

QTEST_MAIN(TestGroupBoxFrame)
#include "tst_groupboxframe.moc"
