// Reading the files of a check whole (up to the reader's limit) and checking each file's notes
// before it is handed over: with one job one file at a time into one buffer kept for the whole
// run; with more, on worker threads, each with its own buffer, while the caller's thread walks
// the folders, reads the archives and hands the files over in their order.
#include "lumetra/nfe/inputs.h"

#include "lumetra/cfop/text.h"
#include "lumetra/cfop/utf8.h"
#include "nfe/archive.h"
#include "nfe/folder_listing.h"
#include "nfe/system_error.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <sched.h>
#endif

namespace cfop::nfe {
namespace {

namespace fs = std::filesystem;
using detail::Listed;

// A file to read: its name as shown, and where to read it (standardInput: from there instead).
// The path is the system's own string, built by appending names: a std::filesystem::path splits
// itself into its components on every append, which cost more than the rest of a file's walk.
struct Input
{
    std::string name;
    fs::path::string_type path;
    bool standardInput = false;
    bool archiveName = false; // its file name is an archive's (detail::IsArchiveName)
};

// Where a name in the folder `folder` is, as fs::path's operator/ would join them.
fs::path::string_type Join(const fs::path::string_type& folder, const fs::path::string_type& name)
{
    fs::path::string_type joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined = folder;
#ifdef _WIN32
    if (!joined.empty() && joined.back() != L'\\' && joined.back() != L'/' && joined.back() != L':')
        joined += L'\\';
#else
    if (!joined.empty() && joined.back() != '/')
        joined += '/';
#endif
    joined += name;
    return joined;
}

fs::path PathOf(std::string_view utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The bytes of one file, or why they could not be had.
struct Bytes
{
    std::string_view content;
    std::string error;
};

// Room for the reader's limit and a byte, kept from file to file (allocated once: a fresh megabyte
// per file would cost more than parsing it) and never filled first, so that only the pages a file
// is read into are touched: a resized string writes every byte, a megabyte for each worker
// before its first file.
class ReadBuffer
{
public:
    static constexpr std::size_t kSize = kMaxFileBytes + 1;

    char* Data()
    {
        if (!bytes_)
            bytes_ = std::make_unique_for_overwrite<char[]>(kSize);
        return bytes_.get();
    }

private:
    std::unique_ptr<char[]> bytes_;
};

// Reads at most one byte more than the reader takes, into the buffer. A file over the
// reader's limit is read no further than one byte past it, and the reader then refuses it as too
// large, so no size need be asked of the system first.
#ifndef _WIN32
// With the system's own calls: the C library's streams would ask each file's status, allocate a
// buffer for it, and take a lock shared by every thread to open and close it.
Bytes ReadLimited(int descriptor, ReadBuffer& buffer)
{
    char* const data = buffer.Data();
    std::size_t size = 0;
    while (size < ReadBuffer::kSize) {
        const ssize_t got = read(descriptor, data + size, ReadBuffer::kSize - size);
        if (got > 0) {
            size += static_cast<std::size_t>(got);
            continue;
        }
        if (got == 0)
            break;
        if (errno == EINTR)
            continue;
        // A standard input its parent made non-blocking says "would block" for "not yet": wait
        // until there is more, then read on.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{descriptor, POLLIN, 0};
            while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
            }
            continue;
        }
        return {{}, "cannot read the file"};
    }
    return {std::string_view(data, size), {}};
}

Bytes ReadInput(const Input& input, ReadBuffer& buffer)
{
    if (input.standardInput)
        return ReadLimited(STDIN_FILENO, buffer);
    const int descriptor = open(input.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {{},
                "cannot open: " + SystemErrorText(std::error_code(errno, std::generic_category()))};
    Bytes bytes = ReadLimited(descriptor, buffer);
    close(descriptor);
    return bytes;
}
#else
Bytes ReadLimited(std::FILE* file, ReadBuffer& buffer)
{
    char* const data = buffer.Data();
    std::size_t size = 0;
    while (size < ReadBuffer::kSize) {
        const std::size_t wanted = ReadBuffer::kSize - size;
        const std::size_t got = std::fread(data + size, 1, wanted, file);
        size += got;
        // Short: the end of the file or an error.
        if (got < wanted)
            break;
    }
    if (std::ferror(file))
        return {{}, "cannot read the file"};
    return {std::string_view(data, size), {}};
}

Bytes ReadInput(const Input& input, ReadBuffer& buffer)
{
    if (input.standardInput)
        return ReadLimited(stdin, buffer);
    std::FILE* file = _wfopen(input.path.c_str(), L"rb");
    if (!file)
        return {{},
                "cannot open: " + SystemErrorText(std::error_code(errno, std::generic_category()))};
    Bytes bytes = ReadLimited(file, buffer);
    std::fclose(file);
    return bytes;
}
#endif

// A folder below the one given deeper than this is not walked: no real tree of notes comes near
// it, and a deeper one is a loop made of copies or a hostile file.
constexpr std::size_t kMaxFolderDepth = 256;

// A file's notes read from its bytes and checked, or why it gives none. Appends to `file`'s
// vectors, so that a file reused from file to file keeps their room.
void ReadAndCheck(std::string_view bytes, const CheckDay& day, bool amounts, CheckedFile& file)
{
    ReadResult read = ReadNotes(bytes, ReadOptions{.amounts = amounts});
    if (read.failure) {
        file.failure = read.failure;
        file.error = std::move(read.error);
        return;
    }
    for (Note& note : read.notes) {
        CheckedNote& checked = file.notes.emplace_back();
        checked.nfce = IsNfce(note);
        checked.issueDay = note.issueDay;
        checked.authorisation = AuthorisationOf(note);
        checked.protocolStatus = note.protocolStatus;
        if (checked.authorisation != Authorisation::denied) {
            Verdict verdict = Check(note, day);
            checked.checked = true;
            checked.day = verdict.day;
            checked.dayFrom = verdict.dayFrom;
            checked.unread = std::move(verdict.unread);
            checked.rejections = std::move(verdict.rejections);
        }
        if (amounts) {
            NoteLines lines = LinesOf(note);
            checked.sums =
                CheckedNote::Sums{Issuer{std::move(note.issuerId).value_or(""),
                                         std::move(note.issuerUf).value_or("")},
                                  PackLines(lines.lines), lines.mismatch, std::move(lines.problem)};
        }
        checked.key = std::move(note.key);
    }
    file.events = std::move(read.events);
}

// Files handed to the workers at once, and the bytes of archive entries that close a batch
// sooner. Waking a worker and taking the lock cost about as much as checking a small file, so
// they are paid once a batch; a batch no larger keeps every worker busy on a short folder.
constexpr std::size_t kBatchFiles = 16;
// A folder's files go in larger batches while many are left in it, then in smaller ones, so
// that its last files are spread over the workers rather than left to a few.
constexpr std::size_t kMaxBatchFiles = 32;
constexpr std::size_t kBatchBytes = 512 * 1024;

// Thrown on the caller's thread once the cancel flag is seen, to leave the walk and the archive
// being read at once; CheckInputs ends there with what was handed over.
struct Stopped
{
};

// One file on its way through the workers, or already known (a failure found by the walk).
struct Slot
{
    Input input;          // a file to read (none for an archive entry: the bytes below)
    std::string bytes;    // an archive entry or standard input, read already; freed once read
    CheckedFile file;     // the answers, once done
    bool archive = false; // the file is an archive: read when its turn comes, on the caller's
                          // thread
    bool work = false;    // to be read by a worker; the others are done when added
    bool entry = false;   // its bytes are an archive entry's, read already
    // Named as an archive among the operands' slots: asked once, since the name's bytes are
    // taken from its path anew each time.
    bool namedArchive = false;
    std::exception_ptr exception; // thrown while it was read: rethrown on the caller's thread
};

// Slots handed to a worker together, read by it in their order: one lock and one wake-up a
// batch, not a file. Filled by the caller's thread until submitted, then the worker's until done.
struct Batch
{
    std::vector<Slot> slots;
    std::size_t bytes = 0;  // of the archive entries among the slots
    bool submitted = false; // the caller's own
    bool done = false;      // under the lock
    unsigned reader = 0;    // the worker that read it
};

// The batches of one level, in the order they are handed over: the operands' files, or the
// entries of the archive whose turn has come (its batches wait behind it meanwhile).
struct Level
{
    std::deque<std::unique_ptr<Batch>> batches;
    std::size_t slots = 0; // not handed over yet
};

class Source
{
public:
    Source(const CheckDay& day, const FileVisitor& visit, const CheckSettings& settings)
        : day_(day), visit_(visit), settings_(settings), jobs_(std::max(settings.jobs, 1U)),
          window_(4 * static_cast<std::size_t>(jobs_))
    {
        archive_.file = [this](const std::string& name, std::string_view bytes) {
            Entry(name, bytes);
        };
        archive_.failed = [this](const std::string& name, ReadFailure kind, std::string error) {
            Failure(name, kind, std::move(error));
        };
        if (jobs_ > 1) {
            levels_.emplace_back();
            workers_.reserve(jobs_);
            spent_.resize(jobs_);
            for (unsigned i = 0; i < jobs_; ++i)
                workers_.emplace_back([this, i] { Work(i); });
        }
    }

    // The workers are stopped and joined whatever ends the run: the last file, the cancel flag,
    // or an exception from the visitor on its way out.
    ~Source()
    {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        workCondition_.notify_all();
        for (std::thread& worker : workers_)
            worker.join();
    }

    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // An operand: "-", a folder (its files to read, in name order) or a file.
    void Operand(std::string_view operand)
    {
        if (operand == "-") {
            Path({"-", {}, true});
            return;
        }
        const fs::path path = PathOf(operand);
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            Path({detail::ShownName(operand), path.native(), false,
                  detail::IsArchiveName(detail::BytesOf(path.filename().native()))});
            return;
        }
        Walk(std::string(operand), path);
        batchFiles_ = kBatchFiles;
    }

    // Hands over what is still on its way, once every operand is walked.
    void Finish()
    {
        if (jobs_ == 1)
            return;
        walked_ = true;
        HandLevel();
    }

    const CheckCounts& Counts() const { return counts_; }

    bool Cancelled() const
    {
        return settings_.cancel && settings_.cancel->load(std::memory_order_relaxed);
    }

private:
    // A folder's names, in no order yet, or why it cannot be listed (then reported under `name`).
    std::optional<std::vector<Listed>> List(const std::string& name,
                                            const fs::path::string_type& path)
    {
        std::vector<Listed> listed;
        if (const std::error_code error = detail::ListFolder(path, listed)) {
            Failure(name, ReadFailure::folderUnreadable,
                    "cannot read the folder: " + SystemErrorText(error));
            return std::nullopt;
        }
        return listed;
    }

    static bool InNameOrder(const Listed& a, const Listed& b) { return a.Key() < b.Key(); }

    // Puts a folder's first names in name order, and returns how many: with several jobs, the
    // names that fill the batches in flight are picked out and sorted first, so that the workers
    // read them while this thread sorts the rest (Walk, when it comes to them); sorting a large
    // folder whole first left every worker idle meanwhile.
    std::size_t OrderFirst(std::vector<Listed>& listed) const
    {
        const std::size_t first = jobs_ == 1 ? listed.size() : window_ * kMaxBatchFiles;
        if (listed.size() <= first) {
            std::sort(listed.begin(), listed.end(), InNameOrder);
            return listed.size();
        }
        const auto middle = listed.begin() + static_cast<std::ptrdiff_t>(first);
        std::nth_element(listed.begin(), middle, listed.end(), InNameOrder);
        std::sort(listed.begin(), middle, InNameOrder);
        return first;
    }

    // Every file to read under a folder, in name order, folder by folder: a name sorts before the
    // same name with more after it, so "sub/c.xml" comes before "sub-2.xml". Walked with one
    // listing held per level and one path, so the memory it takes grows with the names of the
    // folders open, not with the square of the depth; a folder that cannot be listed is one
    // failure under its name and the walk goes on beside it.
    void Walk(const std::string& operand, const fs::path& root)
    {
        struct Open
        {
            std::vector<Listed> listed;
            std::size_t sorted = 0; // names in name order so far, from the first
            std::size_t next = 0;
            std::size_t nameLength = 0; // of the folder's name as shown, to go back up to it
            std::size_t pathLength = 0; // of its path, likewise
        };
        std::optional<std::vector<Listed>> top = List(detail::ShownName(operand), root.native());
        if (!top)
            return;
        const std::size_t sorted = OrderFirst(*top);
        // The folder's files are named as the system writes the path, with '/' between names.
        const std::u8string generic = root.generic_u8string();
        std::string name = detail::ShownName(
            std::string_view(reinterpret_cast<const char*>(generic.data()), generic.size()));
        fs::path::string_type path = root.native();
        std::vector<Open> open;
        open.push_back({std::move(*top), sorted, 0, name.size(), path.size()});
        while (!open.empty() && !Cancelled()) {
            Open& level = open.back();
            if (level.next == level.listed.size()) {
                open.pop_back();
                if (!open.empty()) {
                    path.resize(open.back().pathLength);
                    name.resize(open.back().nameLength);
                }
                continue;
            }
            if (level.next == level.sorted) {
                std::sort(level.listed.begin() + static_cast<std::ptrdiff_t>(level.sorted),
                          level.listed.end(), InNameOrder);
                level.sorted = level.listed.size();
            }
            const Listed& entry = level.listed[level.next++];
            batchFiles_ = std::clamp((level.listed.size() - level.next) / (2 * jobs_), kBatchFiles,
                                     kMaxBatchFiles);
            const std::string child =
                name + (name.ends_with('/') ? "" : "/") + detail::ShownName(entry.Key());
            if (!entry.folder) {
                if (entry.notRegular)
                    Failure(child, ReadFailure::unreadable, "not a regular file");
                else
                    Path(
                        {child, Join(path, entry.name), false, detail::IsArchiveName(entry.Key())});
                continue;
            }
            if (open.size() > kMaxFolderDepth) {
                Failure(child, ReadFailure::tooDeep,
                        "more than " + std::to_string(kMaxFolderDepth) + " folders deep; not read");
                continue;
            }
            fs::path::string_type folder = Join(path, entry.name);
            std::optional<std::vector<Listed>> listed = List(child, folder);
            if (!listed || listed->empty())
                continue;
            path = std::move(folder);
            name = child;
            const std::size_t inOrder = OrderFirst(*listed);
            open.push_back({std::move(*listed), inOrder, 0, child.size(), path.size()});
        }
    }

    // What the walk and the archives find: a failure known at once, a file to read, an entry's
    // bytes. With one job each is read and handed over here; with more, it joins the level's open
    // batch, and the front batch is handed over first once the window is full.
    void Failure(const std::string& name, ReadFailure kind, std::string error)
    {
        if (jobs_ == 1) {
            Start(name);
            file_.failure = kind;
            file_.error = std::move(error);
            Hand(file_);
            return;
        }
        Slot slot;
        slot.file.name = name;
        slot.file.failure = kind;
        slot.file.error = std::move(error);
        Add(std::move(slot));
    }

    void Path(Input input)
    {
        if (jobs_ == 1) {
            Start(input.name);
            if (Read(input, buffer_, file_))
                detail::ReadArchive(input.name, fs::path(input.path), archive_);
            else
                Hand(file_);
            return;
        }
        Slot slot;
        slot.file.name = std::move(input.name);
        // Standard input is read and checked here, once and in its turn among the operands: "-"
        // given twice reads what is left of it, as with one job.
        if (input.standardInput) {
            Read(input, buffer_, slot.file);
            Add(std::move(slot));
            return;
        }
        slot.input = std::move(input);
        slot.work = true;
        Add(std::move(slot));
    }

    void Entry(const std::string& name, std::string_view bytes)
    {
        if (jobs_ == 1) {
            Start(name);
            ReadAndCheck(bytes, day_, settings_.amounts, file_);
            Hand(file_);
            return;
        }
        Slot slot;
        slot.file.name = name;
        slot.bytes.assign(bytes);
        slot.entry = true;
        slot.work = true;
        Add(std::move(slot));
    }

    // A file read from its input into `file`, or its failure. True when it is an archive, to be
    // read entry by entry instead: by its content; or by its name, so that a file named as an
    // archive that is none is called what it is not.
    bool Read(const Input& input, ReadBuffer& buffer, CheckedFile& file) const
    {
        return Classify(input, ReadInput(input, buffer), file);
    }

    bool Classify(const Input& input, const Bytes& bytes, CheckedFile& file) const
    {
        if (!bytes.error.empty()) {
            file.failure = ReadFailure::unreadable;
            file.error = bytes.error;
            return false;
        }
        if (detail::IsArchive(bytes.content) || (!input.standardInput && input.archiveName)) {
            if (!input.standardInput)
                return true;
            file.failure = ReadFailure::unreadable;
            file.error = "an archive; name its file instead of giving it on standard input";
            return false;
        }
        ReadAndCheck(bytes.content, day_, settings_.amounts, file);
        return false;
    }

    // The file handed over with one job is reused from file to file, its vectors keeping their
    // room.
    void Start(const std::string& name)
    {
        file_.name = name;
        file_.failure.reset();
        file_.error.clear();
        file_.notes.clear();
        file_.events.clear();
    }

    void Hand(const CheckedFile& file)
    {
        if (file.failure) {
            ++counts_.unreadable;
        } else {
            for (const CheckedNote& note : file.notes) {
                if (!note.checked)
                    continue;
                ++counts_.checked;
                counts_.nfce += note.nfce;
                counts_.rejected += !note.Passed();
            }
        }
        visit_(file);
        ++progress_.files;
        progress_.notes += static_cast<long>(file.notes.size());
        progress_.rejected = counts_.rejected;
        progress_.unreadable = counts_.unreadable;
        if (jobs_ > 1)
            Total();
        if (settings_.progress)
            settings_.progress(progress_);
    }

    // The total is known once every operand is walked and no archive among the files still to
    // hand over may add its entries; a file found to be an archive only by its content once a
    // total was shown makes it unknown again for the rest of the run (before one was shown, no
    // total said was wrong, and the entries are counted as handed over).
    void Total()
    {
        if (walked_ && !totalLost_ && levels_.size() == 1 && archivesAhead_ == 0)
            progress_.totalFiles = progress_.files + static_cast<long>(levels_.front().slots);
        else
            progress_.totalFiles.reset();
    }

    // With several jobs: a slot joins the current level's open batch, after the front batch is
    // handed over if the window is full; a full batch goes to the workers.
    void Add(Slot slot)
    {
        if (Cancelled())
            throw Stopped{};
        if (levels_.back().batches.empty() || levels_.back().batches.back()->submitted) {
            while (levels_.back().batches.size() >= window_)
                HandFront();
            auto batch = std::make_unique<Batch>();
            batch->slots.reserve(batchFiles_);
            levels_.back().batches.push_back(std::move(batch));
        }
        Level& level = levels_.back();
        Batch& batch = *level.batches.back();
        slot.namedArchive = levels_.size() == 1 && slot.input.archiveName;
        archivesAhead_ += slot.namedArchive;
        batch.bytes += slot.bytes.size();
        batch.slots.push_back(std::move(slot));
        ++level.slots;
        if (batch.slots.size() >= batchFiles_ || batch.bytes >= kBatchBytes)
            Submit(batch);
    }

    // A batch goes to the workers; one with nothing to read is done at once. A sleeping worker
    // is woken for it only when no worker is awake, or when batches wait behind it: waking a
    // thread costs the caller's thread about as much as handing over a batch, and when the walk
    // is what sets the pace, the workers that are awake take each batch as they finish theirs.
    // So as many workers read as keep up with the walk, and the others sleep.
    void Submit(Batch& batch)
    {
        batch.submitted = true;
        const bool work = std::any_of(batch.slots.begin(), batch.slots.end(),
                                      [](const Slot& slot) { return slot.work; });
        bool wake = false;
        {
            const std::lock_guard lock(mutex_);
            if (!work) {
                batch.done = true;
                return;
            }
            work_.push_back(&batch);
            wake = Wake(awake_ + woken_ == 0 || work_.size() > 1);
        }
        if (wake)
            workCondition_.notify_one();
    }

    // Under the lock: whether to wake a sleeping worker when `wanted`, counted as woken.
    bool Wake(bool wanted)
    {
        if (!wanted || awake_ + woken_ >= jobs_)
            return false;
        ++woken_;
        return true;
    }

    // Hands over every batch of the current level, the open one sent to the workers first so
    // they read it while the caller's thread waits for those ahead of it.
    void HandLevel()
    {
        if (!levels_.back().batches.empty() && !levels_.back().batches.back()->submitted)
            Submit(*levels_.back().batches.back());
        while (!levels_.back().batches.empty())
            HandFront();
    }

    // Waits for the front batch of the current level and hands its files over; an archive is
    // read here, its entries a level of their own handed over whole before the files behind it.
    void HandFront()
    {
        std::unique_ptr<Batch> batch = std::move(levels_.back().batches.front());
        levels_.back().batches.pop_front();
        if (!batch->submitted)
            Submit(*batch);
        {
            std::unique_lock lock(mutex_);
            if (!batch->done) {
                // Nothing is handed over while the caller's thread waits: every batch waiting
                // gets a worker.
                for (std::size_t waiting = work_.size(); waiting > 0 && Wake(true); --waiting)
                    workCondition_.notify_one();
                awaited_ = batch.get();
                doneCondition_.wait(lock, [&batch] { return batch->done; });
                awaited_ = nullptr;
            }
        }
        for (Slot& slot : batch->slots) {
            --levels_.back().slots;
            if (Cancelled())
                throw Stopped{};
            if (slot.exception)
                std::rethrow_exception(slot.exception);
            const bool named = slot.namedArchive;
            archivesAhead_ -= named;
            if (!slot.archive) {
                Hand(slot.file);
                // What this thread allocated it frees itself: a worker freeing it would wait for
                // the lock of this thread's memory, and this thread for the worker.
                std::string().swap(slot.file.name);
                slot.input = Input{};
                continue;
            }
            if (walked_ && !named && progress_.totalFiles)
                totalLost_ = true;
            levels_.emplace_back();
            const std::size_t batchFiles = std::exchange(batchFiles_, kBatchFiles);
            detail::ReadArchive(slot.file.name, fs::path(slot.input.path), archive_);
            HandLevel();
            levels_.pop_back();
            batchFiles_ = batchFiles;
        }
        // Its files are freed by the worker that read them, with the next batch it takes:
        // freeing them here took a good part of the caller's thread's time, which sets the pace,
        // and on another worker each free waits for the lock of the reader's memory.
        const std::lock_guard lock(mutex_);
        spent_[batch->reader].push_back(std::move(batch));
    }

    // A worker: reads and checks the batches given to it, with a read buffer of its own, until
    // the source stops; once the cancel flag is set it passes their files over unread.
    void Work(unsigned worker)
    {
#ifdef __linux__
        // A table of descriptors of its own: opening and closing a file takes the table's lock,
        // and with every worker opening and closing in one table that lock was a sixth of their
        // time. A worker only opens its files and closes them again; where the call is refused
        // (a sandbox), the table stays shared, as before. The worker's copy of the caller's
        // descriptors holds what they refer to open until the run ends, no longer.
        unshare(CLONE_FILES);
#endif
        // Its buffer is taken now, while the walk lists the folder, rather than with its first
        // file, when every worker would ask the system for memory at once.
        ReadBuffer buffer;
        buffer.Data();
        for (;;) {
            Batch* batch = nullptr;
            std::vector<std::unique_ptr<Batch>> spent;
            {
                std::unique_lock lock(mutex_);
                while (!stop_ && work_.empty()) {
                    --awake_;
                    workCondition_.wait(lock);
                    ++awake_;
                    if (woken_ > 0)
                        --woken_;
                }
                // The last batches it read are freed here too, beside the other workers, rather
                // than by the caller's thread once they are joined.
                if (stop_) {
                    spent.swap(spent_[worker]);
                    return;
                }
                batch = work_.front();
                work_.pop_front();
                batch->reader = worker;
                spent.swap(spent_[worker]);
            }
            spent.clear();
            for (Slot& slot : batch->slots) {
                if (!slot.work || Cancelled())
                    continue;
                try {
                    if (slot.entry)
                        ReadAndCheck(slot.bytes, day_, settings_.amounts, slot.file);
                    else
                        slot.archive = Read(slot.input, buffer, slot.file);
                } catch (...) {
                    slot.exception = std::current_exception();
                }
                std::string().swap(slot.bytes);
            }
            bool awaited = false;
            {
                const std::lock_guard lock(mutex_);
                batch->done = true;
                awaited = batch == awaited_;
            }
            // The caller's thread is woken only for the batch it waits for, not for every one.
            if (awaited)
                doneCondition_.notify_one();
        }
    }

    const CheckDay& day_;
    const FileVisitor& visit_;
    const CheckSettings& settings_;
    const unsigned jobs_;
    const std::size_t window_; // batches of a level on their way at most: bounds the memory
    std::size_t batchFiles_ = kBatchFiles; // files that make a batch full
    Progress progress_;
    detail::ArchiveVisitor archive_;
    CheckedFile file_;  // with one job
    ReadBuffer buffer_; // with one job, and for standard input
    CheckCounts counts_;

    std::deque<Level> levels_; // the operands' level, and the archive being read
    bool walked_ = false;
    bool totalLost_ = false;
    long archivesAhead_ = 0; // files named as archives among the operands' slots

    std::mutex mutex_;
    std::condition_variable workCondition_;
    std::condition_variable doneCondition_;
    std::deque<Batch*> work_; // under the lock
    // Under the lock: for each worker, the batches it read that are handed over, to be freed.
    std::vector<std::vector<std::unique_ptr<Batch>>> spent_;
    const Batch* awaited_ = nullptr; // under the lock: the batch the caller's thread waits for
    bool stop_ = false;              // under the lock
    // Under the lock: workers not waiting for a batch (each starts awake), and those woken that
    // have not yet said so.
    unsigned awake_ = jobs_;
    unsigned woken_ = 0;
    std::vector<std::thread> workers_;
};

} // namespace

CheckCounts CheckInputs(std::span<const std::string_view> operands, const CheckDay& day,
                        const FileVisitor& visit, const CheckSettings& settings)
{
    Source source(day, visit, settings);
    try {
        for (const std::string_view operand : operands) {
            if (source.Cancelled())
                break;
            source.Operand(operand);
        }
        if (!source.Cancelled())
            source.Finish();
    } catch (const Stopped&) {
        // The cancel flag: what was handed over stands.
    }
    return source.Counts();
}

} // namespace cfop::nfe
