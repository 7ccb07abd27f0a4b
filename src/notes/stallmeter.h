// For the benchmark: how late the event loop runs a 10 ms timer during a check (its longest
// stall) and how long the check takes to its last row: until the window shows the resolved month,
// its last rows removed. Off unless LUMETRA_NOTAS_MEASURE is set.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace notes {

class MainWindow;

class StallMeter : public QObject
{
    Q_OBJECT

public:
    // Measures from now until the window has settled on its check's month, then writes one line
    // to standard error ("longest-stall-ms=... last-row-ms=...") and, when `quitAfter`, ends the
    // program.
    StallMeter(MainWindow* window, bool quitAfter, QObject* parent = nullptr);

private:
    void Tick();
    void Finish();

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
    bool quitAfter_;
};

} // namespace notes
