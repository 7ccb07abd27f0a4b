// The worker is a plain thread on the adapter's Run; it shares with the window only a queue, a
// tally and the month under a mutex. A cancelled worker is detached rather than joined, so Cancel
// answers at once even while the worker is in the middle of a large file or folder listing; it owns
// its share of the state and ends by itself. The resolution works the same way: a thread of its own
// resolving the month in place, its answer polled by a timer, so neither worker ever calls into
// the window.
#include "checksession.h"

#include <QDeadlineTimer>

#include <chrono>

namespace notes {
namespace {

// Short enough that rows appear as they are read, long enough that a drain has work to batch.
constexpr std::chrono::milliseconds kDrainInterval{25};
// A drain hands on at most this many files, so no single step of the event loop grows with the
// size of what the worker managed to queue.
constexpr std::size_t kMaxFilesPerDrain = 4000;
constexpr std::size_t kMaxRowsPerDrain = 5000;
// A month of 100,000 notes resolves in tens of milliseconds; its answer is picked up soon after.
constexpr std::chrono::milliseconds kResolveInterval{5};

void AddCounts(cfop::nfe::MonthCounts& to, const cfop::nfe::MonthCounts& from, long sign = 1)
{
    to.checked += sign * from.checked;
    to.rejected += sign * from.rejected;
    to.unreadable += sign * from.unreadable;
}

} // namespace

CheckSession::CheckSession(QObject* parent) : QObject(parent)
{
    drainTimer_.setInterval(kDrainInterval);
    connect(&drainTimer_, &QTimer::timeout, this, &CheckSession::Drain);
    resolveTimer_.setInterval(kResolveInterval);
    connect(&resolveTimer_, &QTimer::timeout, this, &CheckSession::TakeResolution);
}

// At the end the workers are waited for: the check stops at the next file, the resolution takes
// a moment, and neither must outlive the program's static data.
CheckSession::~CheckSession()
{
    if (shared_)
        shared_->cancel = true;
    if (worker_.joinable())
        worker_.join();
    if (resolver_.joinable())
        resolver_.join();
}

void CheckSession::Open(const QStringList& paths)
{
    waiting_ += paths;
    if (!running_)
        StartNext();
}

void CheckSession::StartNext()
{
    if (waiting_.isEmpty())
        return;
    std::vector<std::string> paths;
    for (const QString& path : waiting_)
        paths.push_back(path.toStdString());
    waiting_.clear();
    auto shared = std::make_shared<Shared>();
    shared->month = std::move(month_);
    shared->resolution = resolving_;
    shared->notes = notesAdded_;
    shared->files = filesAdded_;
    month_.reset();
    drained_ = {};
    shared_ = shared;
    filesTotal_ = -1;
    running_ = true;
    worker_ = std::thread([shared, paths = std::move(paths), jobs = jobs_] {
        if (shared->resolution) {
            // The resolver is still setting the month's states: adding waits for it (tens of
            // milliseconds, and only when more is opened just as a check ends).
            std::unique_lock lock(shared->resolution->mutex);
            shared->resolution->doneChanged.wait(lock,
                                                 [&shared] { return shared->resolution->done; });
        }
        const bool completed = Run(
            paths, shared->cancel,
            [&shared](const cfop::nfe::CheckedFile& file) {
                FileResult result = ResultOf(file);
                const std::lock_guard lock(shared->mutex);
                if (!shared->month)
                    return;
                for (RejectionRow& row : result.rejections)
                    row.note += shared->notes;
                shared->month->Add(file);
                shared->notes += static_cast<std::uint32_t>(file.notes.size());
                ++shared->files;
                Tally& tally = shared->tally;
                ++tally.files;
                tally.notesRead += result.notesRead;
                tally.counts.checked += result.notesChecked;
                tally.counts.rejected += result.notesRejected;
                tally.counts.unreadable += result.failure ? 1 : 0;
                if (result.failure || !result.rejections.empty())
                    shared->queue.push_back({std::move(result), tally});
            },
            jobs);
        const std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->completed = completed;
    });
    drainTimer_.start();
    emit started();
    emit progressChanged();
}

// Called with the lock held.
void CheckSession::TakeMonth(Shared& shared)
{
    month_ = std::move(shared.month);
    shared.month.reset();
    notesAdded_ = shared.notes;
    filesAdded_ = shared.files;
}

void CheckSession::Count(const Tally& tally)
{
    filesDone_ += tally.files - drained_.files;
    notesRead_ += tally.notesRead - drained_.notesRead;
    AddCounts(counts_, tally.counts);
    AddCounts(counts_, drained_.counts, -1);
    AddCounts(sinceResolving_, tally.counts);
    AddCounts(sinceResolving_, drained_.counts, -1);
    drained_ = tally;
}

void CheckSession::Drain()
{
    if (!shared_)
        return;
    std::vector<FileResult> shown;
    bool done = false;
    bool completed = false;
    bool left = false;
    Tally tally;
    {
        const std::lock_guard lock(shared_->mutex);
        std::vector<Queued>& queue = shared_->queue;
        std::size_t taken = 0;
        std::size_t rows = 0;
        while (taken < queue.size() && taken < kMaxFilesPerDrain && rows < kMaxRowsPerDrain)
            rows += queue[taken++].result.rejections.size();
        left = taken < queue.size();
        // With rows left behind, the counts go as far as the last file whose rows are shown.
        tally = left ? queue[taken - 1].through : shared_->tally;
        shown.reserve(taken);
        for (std::size_t i = 0; i < taken; ++i)
            shown.push_back(std::move(queue[i].result));
        queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(taken));
        if (!left && shared_->done) {
            done = true;
            completed = shared_->completed;
            TakeMonth(*shared_);
        }
    }
    const bool progressed = tally.files != drained_.files;
    Count(tally);
    if (done) {
        if (worker_.joinable())
            worker_.join();
        shared_.reset();
        running_ = false;
        filesTotal_ = filesDone_;
        incomplete_ = incomplete_ || !completed;
    }
    // A queue left behind is drained again as soon as the event loop has had its turn.
    drainTimer_.setInterval(left ? std::chrono::milliseconds(0) : kDrainInterval);
    if (!shown.empty())
        emit resultsArrived(shown);
    if (progressed || done)
        emit progressChanged();
    if (!done)
        return;
    if (!waiting_.isEmpty()) {
        StartNext();
        return;
    }
    drainTimer_.stop();
    emit finished();
    Resolve();
}

void CheckSession::Resolve()
{
    // The month is the worker's until the check ends, which resolves it then.
    if (running_)
        return;
    if (resolving_) {
        resolveAgain_ = true;
        return;
    }
    if (resolver_.joinable())
        resolver_.join();
    auto job = std::make_shared<Resolution>();
    job->month = month_;
    job->files = filesAdded_;
    job->format = format_;
    sinceResolving_ = {};
    resolving_ = job;
    resolver_ = std::thread([job, jobs = jobs_] {
        job->month->Resolve();
        MonthView view = ViewOf(*job->month, job->format.View(), jobs);
        {
            const std::lock_guard lock(job->mutex);
            job->view = std::move(view);
            job->done = true;
        }
        job->doneChanged.notify_all();
    });
    resolveTimer_.start();
}

void CheckSession::TakeResolution()
{
    if (!resolving_) {
        resolveTimer_.stop();
        return;
    }
    {
        const std::lock_guard lock(resolving_->mutex);
        if (!resolving_->done)
            return;
    }
    resolver_.join();
    const std::shared_ptr<Resolution> job = std::move(resolving_);
    resolving_.reset();
    resolved_ = job->month;
    filesResolved_ = job->files;
    counts_ = resolved_->Counts();
    counts_.checked += sinceResolving_.checked;
    counts_.rejected += sinceResolving_.rejected;
    counts_.unreadable += sinceResolving_.unreadable;
    leftOut_ = static_cast<long>(job->view.summary.leftOut);
    notAddingUp_ = static_cast<long>(job->view.summary.notAddingUp);
    notAuthorised_ = job->view.notAuthorised;
    // Files came in while this one ran: their resolution starts before this one is shown, so
    // the window does not take it for the last.
    if (resolveAgain_) {
        resolveAgain_ = false;
        Resolve();
    } else {
        resolveTimer_.stop();
    }
    emit resolved(job->view);
    emit progressChanged();
}

void CheckSession::AwaitResolution() const
{
    if (!resolving_)
        return;
    std::unique_lock lock(resolving_->mutex);
    resolving_->doneChanged.wait(lock, [this] { return resolving_->done; });
}

std::shared_ptr<const cfop::nfe::Month> CheckSession::Resolved() const
{
    // Saved while the month is resolved: it is ready in a moment.
    AwaitResolution();
    if (!running_ && resolving_ && resolving_->files == filesAdded_)
        return resolving_->month;
    if (!running_ && resolved_ && filesResolved_ == filesAdded_)
        return resolved_;
    // Saved before the resolution came: resolved here, once; while a check runs, what the worker
    // has added so far.
    std::shared_ptr<cfop::nfe::Month> month;
    if (month_) {
        month = std::make_shared<cfop::nfe::Month>(*month_);
    } else {
        const std::lock_guard lock(shared_->mutex);
        month = std::make_shared<cfop::nfe::Month>(*shared_->month);
    }
    month->Resolve();
    return month;
}

std::string CheckSession::ReportJson() const
{
    return notes::ReportJson(*Resolved());
}

std::string CheckSession::ReportCsv() const
{
    return notes::ReportCsv(*Resolved());
}

std::string CheckSession::TotalsJson() const
{
    return notes::TotalsJson(*Resolved());
}

std::string CheckSession::TotalsCsv() const
{
    return notes::TotalsCsv(*Resolved());
}

void CheckSession::StopWorker()
{
    if (shared_)
        shared_->cancel = true;
    if (worker_.joinable())
        worker_.detach();
    shared_.reset();
    drainTimer_.stop();
}

void CheckSession::Cancel()
{
    waiting_.clear();
    if (!running_)
        return;
    // What the worker has added to the month stays, and so do the rows of those files not
    // drained yet: the counts, the rows and the month agree.
    std::vector<FileResult> shown;
    Tally tally;
    {
        const std::lock_guard lock(shared_->mutex);
        for (Queued& queued : shared_->queue)
            shown.push_back(std::move(queued.result));
        shared_->queue.clear();
        tally = shared_->tally;
        TakeMonth(*shared_);
    }
    Count(tally);
    StopWorker();
    running_ = false;
    if (!shown.empty())
        emit resultsArrived(shown);
    incomplete_ = true;
    if (filesTotal_ < 0)
        filesTotal_ = filesDone_;
    emit progressChanged();
    emit finished();
    Resolve();
}

void CheckSession::Clear()
{
    waiting_.clear();
    StopWorker();
    // A resolution under way ends by itself on its own share; its answer is not wanted.
    if (resolver_.joinable())
        resolver_.detach();
    resolving_.reset();
    resolveAgain_ = false;
    resolveTimer_.stop();
    month_ = std::make_shared<cfop::nfe::Month>();
    notesAdded_ = 0;
    filesAdded_ = 0;
    resolved_.reset();
    filesResolved_ = 0;
    running_ = false;
    incomplete_ = false;
    filesDone_ = filesTotal_ = 0;
    notesRead_ = 0;
    counts_ = {};
    leftOut_ = notAuthorised_ = notAddingUp_ = 0;
    sinceResolving_ = {};
    emit cleared();
    emit progressChanged();
}

} // namespace notes
