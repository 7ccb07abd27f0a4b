// The check running off the window's thread: paths go in, results come out on the window's
// thread in batches (a timer drains what the worker has queued), so the event loop never waits
// for the check and the models grow by a chunk at a time, never a row per signal. Opening more
// while a check runs queues it behind; Cancel stops the worker at once and keeps what was read.
//
// The worker adds every file to the session's month itself, as the library hands it over, and
// queues for the window only the files that give rows (rejections, files not read) with the
// counts so far, so the window's thread appends rows and nothing else. When a check ends (by
// itself or by Cancel) the month comes back and is resolved on a second worker, so the notes that
// turned out cancelled, denied or copies (known only once every file is read) reach the window as
// one MonthView (the month resolved in place: a later check adds to it and resolves it again), with
// the totals per CFOP of the notes that stand, without the event loop waiting for the resolution or
// the sums.
#pragma once

#include "checkrun.h"

#include "lumetra/nfe/month.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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
    // The month is being resolved: its counts and the notes' states are not final yet.
    bool IsResolving() const { return resolving_ != nullptr; }
    bool IsIncomplete() const { return incomplete_; }
    long FilesDone() const { return filesDone_; }
    // -1 while a check runs: the library lists a folder as it reads it, so the total is known
    // only at the end.
    long FilesTotal() const { return filesTotal_; }
    long NotesRead() const { return notesRead_; }
    // While a check runs, counted as the files come; once resolved, the month's counts (those of
    // cfop's summary line).
    long NotesChecked() const { return counts_.checked; }
    long NotesRejected() const { return counts_.rejected; }
    long NotesCancelled() const { return counts_.cancelled; }
    long NotesDenied() const { return counts_.denied; }
    long NoteCopies() const { return counts_.copies; }
    long FilesFailed() const { return counts_.unreadable; }
    // Of the last resolved month's notes that stand: left out of the totals (an amount not in the
    // layout's form), not authorised, and summed though their vNF is not their items' sum.
    long NotesLeftOut() const { return leftOut_; }
    long NotesNotAuthorised() const { return notAuthorised_; }
    long NotesNotAddingUp() const { return notAddingUp_; }

    // How many threads read the files of the next check; 0, the default, for every processor.
    void SetJobs(unsigned jobs) { jobs_ = jobs; }

    // How the amounts in the "Arquivos" reasons are written, from the next resolution on.
    void SetNumberFormat(OwnedNumberFormat format) { format_ = std::move(format); }

    // The saved reports of everything read so far, resolved as cfop resolves it.
    std::string ReportJson() const;
    std::string ReportCsv() const;
    // The saved totals per CFOP, as `cfop --summary --json` / `--csv` write them.
    std::string TotalsJson() const;
    std::string TotalsCsv() const;

signals:
    // A batch of results, in order, for the models; the rows' notes numbered in the month.
    void resultsArrived(const std::vector<notes::FileResult>& batch);
    void progressChanged();
    void started();
    void finished(); // the check ended, by itself or by Cancel
    // The month resolved: the "Arquivos" rows in full, and the notes whose rows leave.
    void resolved(const notes::MonthView& view);
    void cleared();

private:
    // What the files handed over so far in a run add up to.
    struct Tally
    {
        long files = 0;
        long notesRead = 0;
        cfop::nfe::MonthCounts counts; // checked, rejected and unreadable only
    };

    struct Queued
    {
        FileResult result;
        Tally through; // the run's tally with this file
    };

    struct Resolution
    {
        std::mutex mutex;
        std::condition_variable doneChanged;
        bool done = false;
        std::shared_ptr<cfop::nfe::Month> month; // resolved in place by the resolver
        MonthView view;
        long files = 0; // in month
        OwnedNumberFormat format;
    };

    // Everything the worker and the window share, under the mutex.
    struct Shared
    {
        std::mutex mutex;
        std::vector<Queued> queue; // only the files that give rows
        Tally tally;
        // The session's month, lent to the worker for the run; taken back at its end or by
        // Cancel (then null: whatever the stopped worker hands over after that is dropped).
        std::shared_ptr<cfop::nfe::Month> month;
        // Resolving the month when the check started: the worker waits for it before adding.
        std::shared_ptr<Resolution> resolution;
        std::uint32_t notes = 0; // in month: the next file's first note's place
        long files = 0;          // in month
        bool done = false;
        bool completed = false;
        std::atomic<bool> cancel{false};
    };

    void StartNext();
    void Drain();
    void StopWorker();
    void Resolve();
    void TakeResolution();
    void AwaitResolution() const;
    void TakeMonth(Shared& shared);
    void Count(const Tally& tally);
    std::shared_ptr<const cfop::nfe::Month> Resolved() const;

    QTimer drainTimer_;
    QTimer resolveTimer_;
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    std::shared_ptr<Resolution> resolving_;
    std::thread resolver_;
    bool resolveAgain_ = false;
    QStringList waiting_;
    // Every file read, in order; lent to the worker while a check runs (null here then), and
    // resolved in place while resolving_ runs (touched by nobody else until it is done).
    std::shared_ptr<cfop::nfe::Month> month_ = std::make_shared<cfop::nfe::Month>();
    // The running check's tally as far as drained.
    Tally drained_;
    std::uint32_t notesAdded_ = 0;
    long filesAdded_ = 0;
    // The last resolution, and how many files its month held (the same Month as month_: stale
    // once more files are added).
    std::shared_ptr<const cfop::nfe::Month> resolved_;
    long filesResolved_ = 0;
    bool running_ = false;
    bool incomplete_ = false;
    long filesDone_ = 0;
    long filesTotal_ = 0;
    long notesRead_ = 0;
    cfop::nfe::MonthCounts counts_;
    long leftOut_ = 0;
    long notAuthorised_ = 0;
    long notAddingUp_ = 0;
    OwnedNumberFormat format_;
    unsigned jobs_ = 0;
    // What the files drained since the running resolution's month was taken add to its counts.
    cfop::nfe::MonthCounts sinceResolving_;
};

} // namespace notes
