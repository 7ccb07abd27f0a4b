// The worker is a plain thread on the adapter's Run; it shares with the window only a queue
// under a mutex. A cancelled worker is detached rather than joined, so Cancel answers at once even
// while the worker is in the middle of a large file or folder listing; it owns its share of the
// state and ends by itself.
#include "checksession.h"

#include <chrono>

namespace notes {
namespace {

// Short enough that rows appear as they are read, long enough that a drain has work to batch.
constexpr std::chrono::milliseconds kDrainInterval{25};
// A drain hands on at most this many files, so no single step of the event loop grows with the
// size of what the worker managed to queue.
constexpr std::size_t kMaxFilesPerDrain = 4000;
constexpr std::size_t kMaxRowsPerDrain = 5000;

} // namespace

CheckSession::CheckSession(QObject* parent) : QObject(parent)
{
    drainTimer_.setInterval(kDrainInterval);
    connect(&drainTimer_, &QTimer::timeout, this, &CheckSession::Drain);
}

// At the end the worker is waited for: it stops at the next file, and must not outlive the
// program's static data.
CheckSession::~CheckSession()
{
    if (shared_)
        shared_->cancel = true;
    if (worker_.joinable())
        worker_.join();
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
    for (FileResult& file : batch) {
        ++filesDone_;
        notesRead_ += file.notesRead;
        notesChecked_ += file.notesChecked;
        notesRejected_ += file.notesRejected;
        notesSkipped_ += static_cast<long>(file.skipped.size());
        filesFailed_ += file.failure ? 1 : 0;
        if (file.failure || !file.rejections.empty() || !file.skipped.empty())
            shown.push_back(std::move(file));
    }
    if (!shown.empty()) {
        emit resultsArrived(shown);
        for (FileResult& file : shown)
            reported_.push_back(std::move(file));
    }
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
}

void CheckSession::Clear()
{
    waiting_.clear();
    StopWorker();
    running_ = false;
    incomplete_ = false;
    reported_.clear();
    filesDone_ = filesTotal_ = 0;
    notesRead_ = notesChecked_ = notesRejected_ = notesSkipped_ = filesFailed_ = 0;
    emit cleared();
    emit progressChanged();
}

} // namespace notes
