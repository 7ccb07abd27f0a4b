/*
 * Starts a clock and a repeating 10 ms timer on construction, keeps the largest delay between
 * ticks, and prints it with the total time once the window settles.
 */
#include "stallmeter.h"

#include "mainwindow.h"

#include <QCoreApplication>

#include <cstdio>

namespace notes {
namespace {
constexpr int kIntervalMs = 10;
}

StallMeter::StallMeter(MainWindow* window, bool quitAfter, QObject* parent)
    : QObject(parent), quitAfter_(quitAfter)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &StallMeter::Tick);
    connect(window, &MainWindow::settled, this, &StallMeter::Finish);
    clock_.start();
    timer_.start();
}

void StallMeter::Tick()
{
    const qint64 now = clock_.nsecsElapsed();
    // Lateness beyond the interval is time the loop could not run anything.
    const qint64 gap = now - last_ - qint64{kIntervalMs} * 1000000;
    // The first tick only sets the starting point; after it, ticks 35 ms apart give a gap of 25
    // ms.
    if (last_ != 0 && gap > longest_)
        longest_ = gap;
    last_ = now;
}

void StallMeter::Finish()
{
    // Counts a stall that was still going on when the signal came, before the timer could tick
    // again.
    Tick();
    std::fprintf(stderr, "longest-stall-ms=%.1f last-row-ms=%.1f\n",
                 static_cast<double>(longest_) / 1e6,
                 static_cast<double>(clock_.nsecsElapsed()) / 1e6);
    std::fflush(stderr);
    timer_.stop();
    if (quitAfter_)
        QCoreApplication::quit();
}

} // namespace notes
