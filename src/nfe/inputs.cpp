// Reading the files of a check one at a time, whole (up to the reader's limit), into one buffer
// kept for the whole run, and checking each file's notes before it is handed over.
#include "nfe/inputs.h"

#include "core/utf8.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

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

// Written with '/' on every system, so a folder's files are named alike on Linux and Windows.
std::string NameOf(const fs::path& path)
{
    const std::u8string name = path.generic_u8string();
    return utf8::Sanitized(
        std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

// Name order, folder by folder: a separator sorts before any character, so "a/z.xml" comes
// before "a-b/a.xml" as it does in a listing of folder a. Names are written with '/' alone (NameOf)
// and none holds a NUL, so with each '/' made a NUL for the while, that order is the plain byte
// order of the names, and the sort compares them a memcmp at a time.
void SortInNameOrder(std::vector<std::string>& names)
{
    for (std::string& name : names)
        std::replace(name.begin(), name.end(), '/', '\0');
    std::sort(names.begin(), names.end());
    for (std::string& name : names)
        std::replace(name.begin(), name.end(), '\0', '/');
}

bool IsXmlFile(const fs::directory_entry& entry)
{
    std::error_code error;
    if (!entry.is_regular_file(error))
        return false;
    std::string extension = entry.path().extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return extension == ".xml";
}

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
        if (got < wanted)
            break;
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
        return {{}, "cannot open: " + std::error_code(errno, std::generic_category()).message()};
    Bytes bytes = ReadLimited(file, buffer);
    std::fclose(file);
    return bytes;
}

class Source
{
public:
    Source(const FileVisitor& visit, const CheckSettings& settings)
        : visit_(visit), cancel_(settings.cancel)
    {
    }

    bool Cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

    // An operand: "-", a folder (its .xml files, in name order) or a file.
    void Operand(std::string_view operand)
    {
        if (operand == "-") {
            File({"-", {}, true});
            return;
        }
        const fs::path path = PathOf(operand);
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            File({std::string(operand), path});
            return;
        }
        // Names only, as UTF-8 text: a folder may hold tens of thousands of notes, and a path
        // object costs several times its name.
        std::vector<std::string> files;
        fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied,
                                            error);
        for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (Cancelled())
                return;
            if (IsXmlFile(*it))
                files.push_back(NameOf(it->path()));
        }
        if (error) {
            Start(std::string(operand));
            Failed(ReadFailure::folderUnreadable, "cannot read the folder: " + error.message());
            return;
        }
        SortInNameOrder(files);
        for (const std::string& file : files) {
            if (Cancelled())
                return;
            File({file, PathOf(file)});
        }
    }

    const CheckCounts& Counts() const { return counts_; }

private:
    // The file handed over is reused from file to file, its vectors keeping their room.
    void Start(std::string name)
    {
        file_.name = std::move(name);
        file_.failure.reset();
        file_.error.clear();
        file_.notes.clear();
    }

    void Failed(ReadFailure kind, std::string error)
    {
        ++counts_.unreadable;
        file_.failure = kind;
        file_.error = std::move(error);
        file_.notes.clear();
        visit_(file_);
    }

    void File(Input input)
    {
        Start(std::move(input.name));
        const Bytes bytes = ReadInput(input, buffer_);
        if (!bytes.error.empty()) {
            Failed(ReadFailure::unreadable, bytes.error);
            return;
        }
        ReadResult read = ReadNotes(bytes.content);
        if (read.failure) {
            Failed(*read.failure, std::move(read.error));
            return;
        }
        for (Note& note : read.notes) {
            CheckedNote& checked = file_.notes.emplace_back();
            if (IsChecked(note)) {
                checked.checked = true;
                checked.rejections = Check(note);
                ++counts_.checked;
                counts_.rejected += !checked.rejections.empty();
            }
            checked.key = std::move(note.key);
            checked.issueDay = note.issueDay;
        }
        visit_(file_);
    }

    const FileVisitor& visit_;
    const std::atomic<bool>* cancel_;
    CheckedFile file_;
    std::string buffer_;
    CheckCounts counts_;
};

} // namespace

CheckCounts CheckInputs(std::span<const std::string_view> operands, const FileVisitor& visit,
                        const CheckSettings& settings)
{
    Source source(visit, settings);
    for (const std::string_view operand : operands) {
        if (source.Cancelled())
            break;
        source.Operand(operand);
    }
    return source.Counts();
}

} // namespace cfop::nfe
