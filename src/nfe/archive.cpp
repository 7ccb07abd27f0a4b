// Reading archives with libarchive, in memory and in name order. libarchive reads an archive
// front to back, while the entries are handed over in name order, folder by folder, as a folder's
// files are. So an archive is read in passes: a first one lists the names of the entries to read
// (no data), then each pass reads the entries from the next one due in name order: an entry met
// when its turn has come is handed over at once, an entry met early is held until its turn while
// the held bytes stay under kMaxHeldBytes, and what did not fit waits for another pass. An archive
// written in name order, as most are, takes the listing and one pass, holding nothing; one in
// any other order takes a pass for every kMaxHeldBytes of entries out of place at most.
#include "nfe/archive.h"

#include "lumetra/cfop/utf8.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cfop::nfe::detail {
namespace {

namespace fs = std::filesystem;

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

} // namespace

bool IsArchiveName(std::string_view name)
{
    const std::string lower = Lower(name);
    for (const std::string_view extension : {".zip", ".tar", ".tgz", ".tar.gz"}) {
        if (lower.ends_with(extension))
            return true;
    }
    return false;
}

namespace {

// Name order, folder by folder: a '/' sorts before any other byte.
bool NameBefore(std::string_view a, std::string_view b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto key = [](char c) { return c == '/' ? 0 : static_cast<unsigned char>(c); };
        return key(x) < key(y);
    });
}

// Where an archive's bytes are: its file (level 1), or in memory (inside another archive).
struct Origin
{
    const fs::path* path = nullptr;
    std::string_view bytes;
};

struct ArchiveCloser
{
    void operator()(archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ArchiveCloser>;

std::string ErrorOf(archive* a)
{
    const char* message = archive_error_string(a);
    return ShownName(message ? message : "unknown error");
}

// An archive open for reading from its start, or its error.
Archive Open(const Origin& origin, std::string& error)
{
    Archive a(archive_read_new());
    if (!a) {
        error = "out of memory";
        return nullptr;
    }
    archive_read_support_format_zip(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_filter_gzip(a.get());
    int opened = ARCHIVE_FATAL;
    if (origin.path) {
#ifdef _WIN32
        opened = archive_read_open_filename_w(a.get(), origin.path->c_str(), 64 * 1024);
#else
        opened = archive_read_open_filename(a.get(), origin.path->c_str(), 64 * 1024);
#endif
    } else {
        opened = archive_read_open_memory(a.get(), origin.bytes.data(), origin.bytes.size());
    }
    if (opened != ARCHIVE_OK) {
        error = ErrorOf(a.get());
        return nullptr;
    }
    return a;
}

// The next entry of an archive: an entry, the end, or an error after which nothing more can be
// read (a header that is damaged but can be passed over is passed over, in every pass alike).
enum class Next
{
    entry,
    end,
    fatal
};

Next NextEntry(archive* a, archive_entry*& entry)
{
    for (;;) {
        const int r = archive_read_next_header(a, &entry);
        if (r == ARCHIVE_OK || r == ARCHIVE_WARN)
            return Next::entry;
        if (r == ARCHIVE_EOF)
            return Next::end;
        if (r == ARCHIVE_FATAL)
            return Next::fatal;
    }
}

std::string PathOf(archive_entry* entry)
{
    const char* path = archive_entry_pathname_utf8(entry);
    if (!path)
        path = archive_entry_pathname(entry);
    return path ? path : "";
}

bool IsWanted(archive_entry* entry)
{
    return archive_entry_filetype(entry) == AE_IFREG && IsReadName(PathOf(entry));
}

// An entry's bytes, or why they could not be had. The buffer is kept from entry to entry at the
// size it grew to: making it smaller and larger again would write it whole each time.
struct Fetched
{
    std::string buffer;
    std::size_t size = 0;
    std::optional<ReadFailure> failure;
    std::string error;
    bool fatal = false; // nothing after it can be read

    std::string_view Bytes() const { return std::string_view(buffer).substr(0, size); }
};

// Reads at most one byte more than the entry may have: an entry over the limit is refused without
// inflating the rest of it. An archive inside is read into a buffer that grows as it fills, so
// that a small one takes no more than its size.
void Fetch(archive* a, archive_entry* entry, Fetched& out)
{
    out.size = 0;
    out.failure.reset();
    out.error.clear();
    out.fatal = false;
    const bool archiveName = IsArchiveName(PathOf(entry));
    const std::size_t limit = archiveName ? kMaxInnerArchiveBytes : kMaxFileBytes;
    const auto refuse = [&out](ReadFailure kind, std::string error) {
        out.size = 0;
        out.failure = kind;
        out.error = std::move(error);
    };
    const std::string tooLarge = "an archive inside an archive larger than " +
                                 std::to_string(limit / 1024 / 1024) + " MiB; not read";
    if (archive_entry_is_encrypted(entry))
        return refuse(ReadFailure::encrypted, "encrypted; cfop reads no passwords");
    if (archiveName && archive_entry_size_is_set(entry) &&
        static_cast<std::uint64_t>(archive_entry_size(entry)) > limit)
        return refuse(ReadFailure::tooLarge, tooLarge);
    if (out.buffer.size() < kMaxFileBytes + 1)
        out.buffer.resize(kMaxFileBytes + 1);
    for (;;) {
        if (out.size == out.buffer.size()) {
            if (out.size > limit)
                break;
            out.buffer.resize(std::min(limit + 1, 2 * out.buffer.size()));
        }
        const la_ssize_t got =
            archive_read_data(a, out.buffer.data() + out.size, out.buffer.size() - out.size);
        if (got == 0)
            break;
        if (got < 0) {
            refuse(ReadFailure::archiveDamaged, "damaged archive entry: " + ErrorOf(a));
            out.fatal = got == ARCHIVE_FATAL;
            return;
        }
        out.size += static_cast<std::size_t>(got);
        if (!archiveName && out.size > limit)
            break;
    }
    if (archiveName && out.size > limit)
        refuse(ReadFailure::tooLarge, tooLarge);
}

class Reader
{
public:
    Reader(std::string name, const Origin& origin, int depth, const ArchiveVisitor& visit)
        : name_(std::move(name)), origin_(origin), depth_(depth), visit_(visit)
    {
    }

    void Run()
    {
        if (!List())
            return;
        order_.resize(paths_.size());
        for (std::size_t i = 0; i < order_.size(); ++i)
            order_[i] = static_cast<std::uint32_t>(i);
        std::stable_sort(order_.begin(), order_.end(), [this](std::uint32_t x, std::uint32_t y) {
            return NameBefore(paths_[x], paths_[y]);
        });
        rank_.resize(order_.size());
        for (std::size_t r = 0; r < order_.size(); ++r)
            rank_[order_[r]] = static_cast<std::uint32_t>(r);

        while (next_ < order_.size()) {
            const std::size_t before = next_;
            Pass();
            Flush();
            if (next_ == before && next_ < order_.size()) {
                // Only an archive that changed under us gives nothing in a whole pass.
                unreachableFrom_ = 0;
                broken_ = "it changed while it was read";
                Flush();
            }
        }
        if (!listError_.empty())
            visit_.failed(name_, ReadFailure::archiveDamaged, "damaged archive: " + listError_);
    }

private:
    // The first pass: the paths of the entries to read, in the archive's order, and no data.
    bool List()
    {
        std::string error;
        const Archive a = Open(origin_, error);
        if (!a) {
            visit_.failed(name_, ReadFailure::archiveDamaged, "not a readable archive: " + error);
            return false;
        }
        std::size_t entries = 0;
        archive_entry* entry = nullptr;
        for (;;) {
            const Next next = NextEntry(a.get(), entry);
            if (next == Next::end)
                break;
            if (next == Next::fatal) {
                listError_ = ErrorOf(a.get());
                if (entries == 0) {
                    visit_.failed(name_, ReadFailure::archiveDamaged,
                                  "not a readable archive: " + listError_);
                    return false;
                }
                break;
            }
            if (++entries > kMaxArchiveEntries) {
                paths_.clear();
                visit_.failed(name_, ReadFailure::tooManyEntries,
                              "more than " + std::to_string(kMaxArchiveEntries) +
                                  " entries; not read");
                return false;
            }
            if (IsWanted(entry))
                paths_.push_back(PathOf(entry));
        }
        return true;
    }

    std::string EntryName(std::uint32_t wanted) const
    {
        return name_ + "!/" + ShownName(paths_[wanted]);
    }

    void Deliver(std::uint32_t wanted, const Fetched& fetched)
    {
        const std::string name = EntryName(wanted);
        if (fetched.failure) {
            visit_.failed(name, *fetched.failure, fetched.error);
        } else if (!IsArchive(fetched.Bytes())) {
            visit_.file(name, fetched.Bytes());
        } else if (depth_ >= kMaxArchiveDepth) {
            visit_.failed(name, ReadFailure::tooDeep,
                          "an archive inside " + std::to_string(kMaxArchiveDepth) +
                              " archives; not read (" + std::to_string(kMaxArchiveDepth) +
                              " levels at most)");
        } else {
            Reader(name, Origin{nullptr, fetched.Bytes()}, depth_ + 1, visit_).Run();
        }
    }

    // Hands over, in name order, every entry due that is held or cannot be reached.
    void Flush()
    {
        while (next_ < order_.size()) {
            const std::uint32_t wanted = order_[next_];
            if (wanted >= unreachableFrom_) {
                visit_.failed(EntryName(wanted), ReadFailure::archiveDamaged,
                              "not read: the archive is damaged before it (" + broken_ + ")");
                ++next_;
                continue;
            }
            const auto held = held_.find(next_);
            if (held == held_.end())
                return;
            heldBytes_ -= held->second.size;
            const Fetched fetched = std::move(held->second);
            held_.erase(held);
            ++next_;
            Deliver(wanted, fetched);
        }
    }

    void Broken(std::uint32_t from, archive* a)
    {
        unreachableFrom_ = std::min(unreachableFrom_, from);
        if (broken_.empty())
            broken_ = ErrorOf(a);
    }

    void Pass()
    {
        std::string error;
        const Archive a = Open(origin_, error);
        if (!a) {
            unreachableFrom_ = 0;
            broken_ = error;
            return;
        }
        std::size_t windowEnd = order_.size();
        std::uint32_t wanted = 0;
        archive_entry* entry = nullptr;
        while (next_ < order_.size()) {
            const Next next = NextEntry(a.get(), entry);
            if (next == Next::end)
                return;
            if (next == Next::fatal) {
                Broken(wanted, a.get());
                return;
            }
            if (!IsWanted(entry))
                continue;
            const std::uint32_t current = wanted++;
            if (current >= paths_.size() || current >= unreachableFrom_)
                return;
            const std::size_t rank = rank_[current];
            if (rank < next_ || rank >= windowEnd || held_.contains(rank))
                continue;
            if (rank == next_) {
                Fetch(a.get(), entry, fetched_);
                ++next_;
                Deliver(current, fetched_);
                if (fetched_.fatal) {
                    Broken(current + 1, a.get());
                    return;
                }
                Flush();
                continue;
            }
            // Early: held if it fits beside the others, else it and every entry after it in name
            // order wait for the next pass.
            const bool fits =
                !archive_entry_size_is_set(entry) ||
                heldBytes_ + static_cast<std::uint64_t>(archive_entry_size(entry)) <= kMaxHeldBytes;
            if (fits)
                Fetch(a.get(), entry, early_);
            if (!fits || heldBytes_ + early_.size > kMaxHeldBytes) {
                windowEnd = rank;
                for (auto it = held_.lower_bound(rank); it != held_.end();) {
                    heldBytes_ -= it->second.size;
                    it = held_.erase(it);
                }
                continue;
            }
            Fetched& held = held_[rank];
            held.buffer.assign(early_.Bytes());
            held.size = early_.size;
            held.failure = early_.failure;
            held.error = early_.error;
            heldBytes_ += held.size;
            if (early_.fatal) {
                Broken(current + 1, a.get());
                return;
            }
        }
    }

    const std::string name_;
    const Origin origin_;
    const int depth_;
    const ArchiveVisitor& visit_;
    std::string listError_;

    std::vector<std::string> paths_;      // the entries to read, in the archive's order
    std::vector<std::uint32_t> order_;    // their indices in name order
    std::vector<std::uint32_t> rank_;     // each one's place in name order
    std::size_t next_ = 0;                // the place of the next entry to hand over
    std::map<std::size_t, Fetched> held_; // entries met early, by place
    std::size_t heldBytes_ = 0;
    Fetched fetched_; // the entry read when its turn has come
    Fetched early_;   // an entry met early, before it is copied to be held
    std::uint32_t unreachableFrom_ = std::numeric_limits<std::uint32_t>::max();
    std::string broken_; // why the entries from unreachableFrom_ on cannot be read
};

} // namespace

bool IsArchive(std::string_view bytes)
{
    return bytes.starts_with("PK\x03\x04") || bytes.starts_with("PK\x05\x06") ||
           bytes.starts_with("PK\x07\x08") || bytes.starts_with("\x1F\x8B") ||
           (bytes.size() >= 262 && bytes.substr(257, 5) == "ustar");
}

bool IsReadName(std::string_view name)
{
    return Lower(name).ends_with(".xml") || IsArchiveName(name);
}

std::string ShownName(std::string_view name)
{
    std::string shown;
    shown.reserve(name.size());
    const auto escape = [&shown](char byte) {
        constexpr char kHex[] = "0123456789ABCDEF";
        const auto b = static_cast<unsigned char>(byte);
        shown += "\\x";
        shown += kHex[b >> 4];
        shown += kHex[b & 0xF];
    };
    for (std::size_t i = 0; i < name.size();) {
        const utf8::Decoded d = utf8::DecodeAt(name, i);
        if (!d.wellFormed || d.codePoint < 0x20 || d.codePoint == 0x7F) {
            for (std::size_t j = i; j < i + d.length; ++j)
                escape(name[j]);
        } else {
            shown.append(name.substr(i, d.length));
        }
        i += d.length;
    }
    return shown;
}

void ReadArchive(const std::string& name, const fs::path& path, const ArchiveVisitor& visit)
{
    Reader(name, Origin{&path, {}}, 1, visit).Run();
}

void ReadArchive(const std::string& name, std::string_view bytes, const ArchiveVisitor& visit)
{
    Reader(name, Origin{nullptr, bytes}, 1, visit).Run();
}

} // namespace cfop::nfe::detail
