// The check running off the window's thread: paths go in, results come out on the window's
// thread in batches (a timer drains what the worker has queued), so the event loop never waits
// for the check and the models grow by a chunk at a time, never a row per signal. Opening more
// while a check runs queues it behind; Cancel stops the worker at once and keeps what was read.
#pragma once

#include "checkrun.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace notes {

class CheckSession : public QObject
{
    Q_OBJECT

public:
    explicit CheckSession(QObject* parent = nullptr);
    ~CheckSession() override;

    // Checks these paths after whatever is already open or queued.
    void Open(const QStringList& paths);
    // Stops the check at once; what was read so far stays, marked incomplete.
    void Cancel();
    // Stops any check and forgets everything.
    void Clear();

    bool IsRunning() const { return running_; }
    bool IsIncomplete() const { return incomplete_; }
    long FilesDone() const { return filesDone_; }
    // -1 while a check runs: the library lists a folder as it reads it, so the total is known
    // only at the end.
    long FilesTotal() const { return filesTotal_; }
    long NotesRead() const { return notesRead_; }
    long NotesChecked() const { return notesChecked_; }
    long NotesRejected() const { return notesRejected_; }
    long NotesSkipped() const { return notesSkipped_; }
    long FilesFailed() const { return filesFailed_; }

    // The files with something to report, in the report's order: what Save writes.
    const std::vector<FileResult>& Reported() const { return reported_; }

signals:
    // A batch of results, in order, for the models.
    void resultsArrived(const std::vector<notes::FileResult>& batch);
    void progressChanged();
    void started();
    void finished(); // the check ended, by itself or by Cancel
    void cleared();

private:
    struct Shared
    {
        std::mutex mutex;
        std::vector<FileResult> queue;
        bool done = false;
        bool completed = false;
        std::atomic<bool> cancel{false};
    };

    void StartNext();
    void Drain();
    void StopWorker();

    QTimer drainTimer_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    QStringList waiting_;
    std::vector<FileResult> reported_;
    bool running_ = false;
    bool incomplete_ = false;
    long filesDone_ = 0;
    long filesTotal_ = 0;
    long notesRead_ = 0;
    long notesChecked_ = 0;
    long notesRejected_ = 0;
    long notesSkipped_ = 0;
    long filesFailed_ = 0;
};

} // namespace notes
