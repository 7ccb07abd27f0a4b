// Reading the files of a check one at a time, whole (up to the reader's limit), into one buffer
// kept for the whole run, and checking each file's notes before it is handed over.
#include "nfe/inputs.h"

#include "core/text.h"
#include "core/utf8.h"
#include "nfe/archive.h"
#include "nfe/system_error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <poll.h>
#endif

namespace cfop::nfe {
namespace {

namespace fs = std::filesystem;

// A file to read: its name as shown, and where to read it (standardInput: from there instead).
struct Input
{
    std::string name;
    fs::path path;
    bool standardInput = false;
};

fs::path PathOf(std::string_view utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// A name in a folder, as bytes to sort and to show: on Linux its own bytes, whatever they are; on
// Windows its UTF-16 in UTF-8, a lone surrogate written as U+FFFD (it cannot be shown as bytes).
std::string BytesOf(const fs::path& name)
{
#ifdef _WIN32
    std::string bytes;
    const std::wstring& wide = name.native();
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t c = wide[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
        else if (c >= 0xD800 && c <= 0xDFFF)
            c = utf8::kReplacement;
        utf8::Append(bytes, c);
    }
    return bytes;
#else
    return name.native();
#endif
}

// A name found in a folder: what it is, for the walk.
struct Listed
{
    fs::path name;   // the file name alone, as the system gives it, to open it by
    std::string key; // its bytes: the name order, and the name as shown
    bool folder = false;
    std::string error; // set for a file to read that is no regular file
};

// The bytes of one file, or why they could not be had.
struct Bytes
{
    std::string_view content;
    std::string error;
};

// Reads at most one byte more than the reader takes, into a buffer kept from file to file
// (allocated once: a fresh megabyte per file would cost more than parsing it).
Bytes ReadLimited(std::FILE* file, std::string& buffer)
{
    buffer.resize(kMaxFileBytes + 1);
    std::size_t size = 0;
    while (size < buffer.size()) {
        const std::size_t wanted = buffer.size() - size;
        const std::size_t got = std::fread(buffer.data() + size, 1, wanted, file);
        size += got;
        // Short: the end of the file or an error. Asking again would cost one more read from the
        // system for every file.
        if (got < wanted) {
#ifndef _WIN32
            // A standard input its parent made non-blocking says "would block" for "not yet":
            // wait until there is more, then read on.
            if (std::ferror(file) && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                std::clearerr(file);
                pollfd ready{fileno(file), POLLIN, 0};
                while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
                }
                continue;
            }
#endif
            break;
        }
    }
    if (std::ferror(file))
        return {{}, "cannot read the file"};
    return {std::string_view(buffer.data(), size), {}};
}

// A file over the reader's limit is read no further than one byte past it, and the reader then
// refuses it as too large, so no size need be asked of the system first.
Bytes ReadInput(const Input& input, std::string& buffer)
{
    if (input.standardInput)
        return ReadLimited(stdin, buffer);
#ifdef _WIN32
    std::FILE* file = _wfopen(input.path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(input.path.c_str(), "rb");
#endif
    if (!file)
        return {{},
                "cannot open: " + SystemErrorText(std::error_code(errno, std::generic_category()))};
    Bytes bytes = ReadLimited(file, buffer);
    std::fclose(file);
    return bytes;
}

// A folder below the one given deeper than this is not walked: no real tree of notes comes near
// it, and a deeper one is a loop made of copies or a hostile file.
constexpr std::size_t kMaxFolderDepth = 256;

class Source
{
public:
    Source(const CheckDay& day, const FileVisitor& visit, const CheckSettings& settings)
        : day_(day), visit_(visit), settings_(settings)
    {
        archive_.file = [this](const std::string& name, std::string_view bytes) {
            Start(name);
            Notes(bytes);
        };
        archive_.failed = [this](const std::string& name, ReadFailure kind, std::string error) {
            Start(name);
            Failed(kind, std::move(error));
        };
    }

    // An operand: "-", a folder (its files to read, in name order) or a file.
    void Operand(std::string_view operand)
    {
        if (operand == "-") {
            File({"-", {}, true});
            return;
        }
        const fs::path path = PathOf(operand);
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            File({detail::ShownName(operand), path});
            return;
        }
        Walk(std::string(operand), path);
    }

    const CheckCounts& Counts() const { return counts_; }

    bool Cancelled() const
    {
        return settings_.cancel && settings_.cancel->load(std::memory_order_relaxed);
    }

private:
    // A folder's names, in name order, or why it cannot be listed (then reported under `name`).
    std::optional<std::vector<Listed>> List(const std::string& name, const fs::path& path)
    {
        std::vector<Listed> listed;
        std::error_code error;
        fs::directory_iterator it(path, error);
        for (; !error && it != fs::directory_iterator(); it.increment(error)) {
            const fs::directory_entry& entry = *it;
            std::error_code unknown;
            const fs::file_type type = entry.symlink_status(unknown).type();
            // What cannot even be asked what it is (a path grown too long, say) is walked as a
            // folder: its listing fails in turn and says why, under its name.
            Listed found{
                entry.path().filename(), {}, unknown || type == fs::file_type::directory, {}};
            std::error_code ignored;
            found.key = BytesOf(found.name);
            if (!found.folder) {
                if (!detail::IsReadName(found.key))
                    continue;
                // A link to a folder is not followed, as a folder walk never has been; a link
                // that leads nowhere, or to itself, is read and says why it cannot be opened.
                const fs::file_type target =
                    type == fs::file_type::symlink ? entry.status(ignored).type() : type;
                if (target == fs::file_type::directory)
                    continue;
                if (target != fs::file_type::regular && target != fs::file_type::not_found &&
                    target != fs::file_type::unknown && target != fs::file_type::none)
                    found.error = "not a regular file";
            }
            listed.push_back(std::move(found));
        }
        if (error) {
            Start(name);
            Failed(ReadFailure::folderUnreadable,
                   "cannot read the folder: " + SystemErrorText(error));
            return std::nullopt;
        }
        std::sort(listed.begin(), listed.end(),
                  [](const Listed& a, const Listed& b) { return a.key < b.key; });
        return listed;
    }

    // Every file to read under a folder, in name order, folder by folder: a name sorts before the
    // same name with more after it, so "sub/c.xml" comes before "sub-2.xml". Walked with one
    // listing held per level and one path, so the memory it takes grows with the names of the
    // folders open, not with the square of the depth; a folder that cannot be listed is one
    // failure under its name and the walk goes on beside it.
    void Walk(const std::string& operand, const fs::path& root)
    {
        struct Level
        {
            std::vector<Listed> listed;
            std::size_t next = 0;
            std::size_t nameLength = 0; // of the folder's name as shown, to go back up to it
        };
        std::optional<std::vector<Listed>> top = List(detail::ShownName(operand), root);
        if (!top)
            return;
        // The folder's files are named as the system writes the path, with '/' between names.
        const std::u8string generic = root.generic_u8string();
        std::string name = detail::ShownName(
            std::string_view(reinterpret_cast<const char*>(generic.data()), generic.size()));
        fs::path path = root;
        std::vector<Level> levels;
        levels.push_back({std::move(*top), 0, name.size()});
        while (!levels.empty() && !Cancelled()) {
            Level& level = levels.back();
            if (level.next == level.listed.size()) {
                levels.pop_back();
                if (!levels.empty()) {
                    path = path.parent_path();
                    name.resize(levels.back().nameLength);
                }
                continue;
            }
            const Listed& entry = level.listed[level.next++];
            const std::string child =
                name + (name.ends_with('/') ? "" : "/") + detail::ShownName(entry.key);
            if (!entry.folder) {
                if (!entry.error.empty()) {
                    Start(child);
                    Failed(ReadFailure::unreadable, entry.error);
                } else {
                    File({child, path / entry.name});
                }
                continue;
            }
            if (levels.size() > kMaxFolderDepth) {
                Start(child);
                Failed(ReadFailure::tooDeep,
                       "more than " + std::to_string(kMaxFolderDepth) + " folders deep; not read");
                continue;
            }
            std::optional<std::vector<Listed>> listed = List(child, path / entry.name);
            if (!listed || listed->empty())
                continue;
            path /= entry.name;
            name = child;
            levels.push_back({std::move(*listed), 0, child.size()});
        }
    }

    // The file handed over is reused from file to file, its vectors keeping their room.
    void Start(std::string name)
    {
        file_.name = std::move(name);
        file_.failure.reset();
        file_.error.clear();
        file_.notes.clear();
        file_.events.clear();
    }

    void Failed(ReadFailure kind, std::string error)
    {
        ++counts_.unreadable;
        file_.failure = kind;
        file_.error = std::move(error);
        file_.notes.clear();
        file_.events.clear();
        Hand();
    }

    void Hand()
    {
        visit_(file_);
        ++progress_.files;
        progress_.notes += static_cast<long>(file_.notes.size());
        progress_.rejected = counts_.rejected;
        progress_.unreadable = counts_.unreadable;
        if (settings_.progress)
            settings_.progress(progress_);
    }

    void File(Input input)
    {
        Start(input.name);
        const Bytes bytes = ReadInput(input, buffer_);
        if (!bytes.error.empty()) {
            Failed(ReadFailure::unreadable, bytes.error);
            return;
        }
        // By its content; or by its name, so that a file named as an archive that is none is
        // called what it is not.
        if (detail::IsArchive(bytes.content) ||
            (!input.standardInput && detail::IsArchiveName(BytesOf(input.path.filename())))) {
            if (input.standardInput)
                Failed(ReadFailure::unreadable,
                       "an archive; name its file instead of giving it on standard input");
            else
                detail::ReadArchive(input.name, input.path, archive_);
            return;
        }
        Notes(bytes.content);
    }

    void Notes(std::string_view bytes)
    {
        ReadResult read = ReadNotes(bytes, ReadOptions{.amounts = settings_.amounts});
        if (read.failure) {
            Failed(*read.failure, std::move(read.error));
            return;
        }
        for (Note& note : read.notes) {
            CheckedNote& checked = file_.notes.emplace_back();
            checked.nfce = IsNfce(note);
            checked.issueDay = note.issueDay;
            checked.authorisation = AuthorisationOf(note);
            checked.protocolStatus = note.protocolStatus;
            if (checked.authorisation != Authorisation::denied) {
                Verdict verdict = Check(note, day_);
                checked.checked = true;
                checked.day = verdict.day;
                checked.dayFrom = verdict.dayFrom;
                checked.unread = std::move(verdict.unread);
                checked.rejections = std::move(verdict.rejections);
                ++counts_.checked;
                counts_.nfce += checked.nfce;
                counts_.rejected += !checked.Passed();
            }
            if (settings_.amounts)
                checked.sums = CheckedNote::Sums{
                    Issuer{note.issuerId.value_or(""), note.issuerUf.value_or("")}, LinesOf(note)};
            checked.key = std::move(note.key);
        }
        file_.events = std::move(read.events);
        Hand();
    }

    const CheckDay& day_;
    const FileVisitor& visit_;
    const CheckSettings& settings_;
    Progress progress_;
    detail::ArchiveVisitor archive_;
    CheckedFile file_;
    std::string buffer_;
    CheckCounts counts_;
};

} // namespace

CheckCounts CheckInputs(std::span<const std::string_view> operands, const CheckDay& day,
                        const FileVisitor& visit, const CheckSettings& settings)
{
    Source source(day, visit, settings);
    for (const std::string_view operand : operands) {
        if (source.Cancelled())
            break;
        source.Operand(operand);
    }
    return source.Counts();
}

} // namespace cfop::nfe
