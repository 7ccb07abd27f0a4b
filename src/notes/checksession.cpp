// The worker is a plain thread on the adapter's Run; it shares with the window only a queue
// under a mutex. A cancelled worker is detached rather than joined, so Cancel answers at once even
// while the worker is in the middle of a large file or folder listing; it owns its share of the
// state and ends by itself. The resolution works the same way: a thread of its own on a copy of
// the month, its answer polled by a timer, so neither worker ever calls into the window.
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
// And it stops adding files to the month after this, the rest left for the next drain.
constexpr std::chrono::milliseconds kDrainBudget{15};
// A month of 100,000 notes resolves in tens of milliseconds; its answer is picked up soon after.
constexpr std::chrono::milliseconds kResolveInterval{5};

void AddCounts(cfop::nfe::MonthCounts& to, const FileResult& file)
{
    to.checked += file.notesChecked;
    to.rejected += file.notesRejected;
    to.unreadable += file.failure ? 1 : 0;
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
    shared_ = shared;
    filesTotal_ = -1;
    running_ = true;
    worker_ = std::thread([shared, paths = std::move(paths)] {
        const bool completed = Run(paths, shared->cancel, [&shared](FileResult&& result) {
            const std::lock_guard lock(shared->mutex);
            shared->queue.push_back(std::move(result));
        });
        const std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->completed = completed;
    });
    drainTimer_.start();
    emit started();
    emit progressChanged();
}

cfop::nfe::Month& CheckSession::MonthToAdd()
{
    // Rare (more opened while a month is resolved) and cheaper than making a drain wait for it.
    if (monthShared_) {
        month_ = std::make_shared<cfop::nfe::Month>(*month_);
        monthShared_ = false;
    }
    return *month_;
}

void CheckSession::Drain()
{
    if (!shared_)
        return;
    std::vector<FileResult> batch;
    bool done = false;
    bool completed = false;
    {
        const std::lock_guard lock(shared_->mutex);
        std::size_t taken = 0;
        std::size_t rows = 0;
        while (taken < shared_->queue.size() && taken < kMaxFilesPerDrain &&
               rows < kMaxRowsPerDrain)
            rows += shared_->queue[taken++].rejections.size();
        const auto end = shared_->queue.begin() + static_cast<std::ptrdiff_t>(taken);
        batch.assign(std::make_move_iterator(shared_->queue.begin()), std::make_move_iterator(end));
        shared_->queue.erase(shared_->queue.begin(), end);
        if (shared_->queue.empty()) {
            done = shared_->done;
            completed = shared_->completed;
        }
    }
    std::vector<FileResult> shown;
    std::size_t added = 0;
    if (!batch.empty()) {
        // Adding a file to the month copies its notes and their lines of the totals: the drain
        // stops once its time is up, and what is left goes back to the front of the queue.
        const QDeadlineTimer deadline(kDrainBudget);
        cfop::nfe::Month& month = MonthToAdd();
        for (FileResult& file : batch) {
            if (added > 0 && deadline.hasExpired())
                break;
            ++added;
            ++filesDone_;
            notesRead_ += file.notesRead;
            AddCounts(counts_, file);
            AddCounts(sinceResolving_, file);
            for (RejectionRow& row : file.rejections)
                row.note += notesAdded_;
            month.Add(file.checked);
            ++filesAdded_;
            notesAdded_ += static_cast<std::uint32_t>(file.checked.notes.size());
            file.checked = {};
            if (file.failure || !file.rejections.empty())
                shown.push_back(std::move(file));
        }
    }
    if (added < batch.size()) {
        const std::lock_guard lock(shared_->mutex);
        shared_->queue.insert(
            shared_->queue.begin(),
            std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(added)),
            std::make_move_iterator(batch.end()));
        done = false;
    }
    // A queue left behind is drained again as soon as the event loop has had its turn.
    drainTimer_.setInterval(added < batch.size() ? std::chrono::milliseconds(0) : kDrainInterval);
    if (!shown.empty())
        emit resultsArrived(shown);
    if (!batch.empty() || done)
        emit progressChanged();
    if (!done)
        return;
    if (worker_.joinable())
        worker_.join();
    shared_.reset();
    running_ = false;
    filesTotal_ = filesDone_;
    incomplete_ = incomplete_ || !completed;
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
    if (resolving_) {
        resolveAgain_ = true;
        return;
    }
    if (resolver_.joinable())
        resolver_.join();
    auto job = std::make_shared<Resolution>();
    job->source = month_;
    job->files = filesAdded_;
    job->format = format_;
    monthShared_ = true;
    sinceResolving_ = {};
    resolving_ = job;
    resolver_ = std::thread([job] {
        auto month = std::make_shared<cfop::nfe::Month>(*job->source);
        month->Resolve();
        MonthView view = ViewOf(*month, job->format.View());
        const std::lock_guard lock(job->mutex);
        job->month = std::move(month);
        job->view = std::move(view);
        job->done = true;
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
    // The resolver no longer reads the month: files may go into it again.
    monthShared_ = false;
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

std::shared_ptr<const cfop::nfe::Month> CheckSession::Resolved() const
{
    if (resolved_ && filesResolved_ == filesAdded_)
        return resolved_;
    // Saved before the resolution came: resolved here, once.
    auto month = std::make_shared<cfop::nfe::Month>(*month_);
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
    StopWorker();
    running_ = false;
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
    monthShared_ = false;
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
