// lumetra-notas: the window for a month's notes. Paths on the command line are opened at once
// (the desktop entry passes the files it is given).
#include "checksession.h"
#include "lumetra/cfop/date.h"
#include "mainwindow.h"
#include "platform/regional.h"
#include "stallmeter.h"

#include <QApplication>
#include <QGuiApplication>

int main(int argc, char** argv)
{
    cfop::ReadLocalTimeZoneOnce();
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("br.com.lumetra.Notas"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/NOTASICON/48.png")));
    Regional().Load();
    notes::MainWindow window;
    window.show();
    const QByteArray measure = qgetenv("LUMETRA_NOTAS_MEASURE");
    if (!measure.isEmpty())
        new notes::StallMeter(&window, measure == "quit", &window);
    window.OpenPaths(QApplication::arguments().mid(1));
    return application.exec();
}
