// --check: the CFOPs of NF-e notes against the authorisation rules. Files are read one at a time,
// whole (up to the reader's limit), and each file's answers are written only once it has been
// checked, so a file that cannot be read leaves no half of its output behind.
#include "core/utf8.h"
#include "i18n.h"
#include "json_writer.h"
#include "modes.h"
#include "nfe/reader.h"
#include "nfe/rules.h"
#include "output.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace cfopcli {
namespace {

namespace fs = std::filesystem;

// A file to check: its name as shown, and where to read it (empty: standard input).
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
    return cfop::utf8::Sanitized(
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
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return extension == ".xml";
}

// Reads one file, at most one byte more than the reader takes, into a buffer kept from file to
// file (allocated once: a fresh megabyte per file would cost more than parsing it). Returns the
// bytes read, or an error text.
struct Bytes
{
    std::string_view content;
    std::string error;
};

Bytes ReadLimited(std::FILE* file, std::string& buffer)
{
    buffer.resize(cfop::nfe::kMaxFileBytes + 1);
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
        return {{},
                "cannot open: " +
                    UntranslatedSystemError(std::error_code(errno, std::generic_category()))};
    Bytes bytes = ReadLimited(file, buffer);
    std::fclose(file);
    return bytes;
}

class Check
{
public:
    explicit Check(const Options& options) : options_(options) {}

    // The operands in order; a folder gives its .xml files, in name order.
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
            if (IsXmlFile(*it))
                files.push_back(NameOf(it->path()));
        }
        if (error) {
            Failed(std::string(operand),
                   "cannot read the folder: " + UntranslatedSystemError(error));
            return;
        }
        SortInNameOrder(files);
        for (const std::string& file : files)
            File({file, PathOf(file)});
    }

    int Finish()
    {
        if (options_.json)
            array_.Close();
        std::string summary =
            Count(checked_, "note") + " checked, " + std::to_string(rejected_) + " rejected";
        if (unreadable_ > 0)
            summary += ", " + Count(unreadable_, "file") + " could not be read";
        Complain(summary);
        return unreadable_ > 0 ? kExitUsage : rejected_ > 0 ? kExitNotFound : kExitOk;
    }

private:
    static std::string Count(long n, std::string_view what)
    {
        return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
    }

    void Failed(const std::string& name, const std::string& error)
    {
        ++unreadable_;
        Complain(name + ": " + error);
        if (options_.json) {
            array_.Object().String("file", name).String("error", error);
            array_.Add();
        }
    }

    void File(const Input& input)
    {
        const Bytes bytes = ReadInput(input, buffer_);
        if (!bytes.error.empty()) {
            Failed(input.name, bytes.error);
            return;
        }
        const cfop::nfe::ReadResult read = cfop::nfe::ReadNotes(bytes.content);
        if (!read.error.empty()) {
            Failed(input.name, read.error);
            return;
        }
        const bool several = read.notes.size() > 1;
        for (const cfop::nfe::Note& note : read.notes) {
            if (!cfop::nfe::IsChecked(note)) {
                Complain(input.name + ": " + (note.key.empty() ? "" : "note " + note.key + ": ") +
                         "an NFC-e (model 65), not checked");
                continue;
            }
            ++checked_;
            const auto rejections = cfop::nfe::Check(note);
            rejected_ += !rejections.empty();
            for (const cfop::nfe::Rejection& r : rejections) {
                if (options_.json)
                    AddJson(input.name, note, r);
                else
                    text_ += Line(input.name, several ? note.key : std::string(), r);
            }
        }
        Write(text_);
        text_.clear();
    }

    static std::string Line(const std::string& file, const std::string& key,
                            const cfop::nfe::Rejection& r)
    {
        std::string line = file + ": ";
        if (!key.empty())
            line += "note " + key + ": ";
        if (r.item)
            line += "item " + std::to_string(*r.item) + ": ";
        if (r.cfop)
            line += "CFOP " + std::to_string(*r.cfop) + ": ";
        line += std::to_string(r.rule->cstat) + " " + std::string(r.rule->message) + " (" +
                (r.rule->application == cfop::nfe::Application::mandatory
                     ? "mandatory: every state applies it"
                     : "optional: each state decides") +
                ")\n";
        return line;
    }

    void AddJson(const std::string& file, const cfop::nfe::Note& note,
                 const cfop::nfe::Rejection& r)
    {
        JsonObject object = array_.Object();
        object.String("file", file).String("key", note.key);
        if (r.item)
            object.Number("item", *r.item);
        else
            object.Null("item");
        if (r.cfop)
            object.Number("cfop", *r.cfop);
        else
            object.Null("cfop");
        object.String("rule", r.rule->id)
            .Number("cstat", r.rule->cstat)
            .String("application", cfop::nfe::ApplicationName(r.rule->application))
            .String("message", cfop::nfe::FullMessage(r));
        array_.Add();
    }

    const Options& options_;
    JsonArray array_;
    std::string text_;
    std::string buffer_;
    long checked_ = 0;
    long rejected_ = 0;
    long unreadable_ = 0;
};

} // namespace

int RunCheck(const Options& options)
{
    Check check(options);
    for (std::string_view operand : options.operands)
        check.Operand(operand);
    return check.Finish();
}

} // namespace cfopcli
