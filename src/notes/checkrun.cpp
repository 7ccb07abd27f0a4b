// The adapter on the landed library: cfop::nfe::ReadNotes and cfop::nfe::Check, with the folder
// walk, the file reading and the JSON text done as `cfop --check` does them, so the saved report
// and cfop's output are the same bytes. When the library gains its own source of inputs and
// shared writers, this file shrinks to calls into them.
#include "checkrun.h"

#include "core/date.h"
#include "core/utf8.h"
#include "nfe/reader.h"
#include "nfe/rules.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <system_error>

namespace notes {
namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string NameOf(const fs::path& path)
{
    const std::u8string name = path.generic_u8string();
    std::string bytes(name.size(), '\0');
    std::transform(name.begin(), name.end(), bytes.begin(),
                   [](char8_t c) { return static_cast<char>(c); });
    return cfop::utf8::Sanitized(bytes);
}

// A separator sorts before any character, so a folder's files come in the order a listing of
// each folder shows them (the order cfop reports them in).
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

// At most one byte more than the reader takes: the reader then refuses the file as too large.
std::string ReadLimited(const fs::path& path, std::string& buffer, std::string_view& content)
{
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (!file)
        return "cannot open: " + std::error_code(errno, std::generic_category()).message();
    buffer.resize(cfop::nfe::kMaxFileBytes + 1);
    std::size_t size = 0;
    while (size < buffer.size()) {
        const std::size_t wanted = buffer.size() - size;
        const std::size_t got = std::fread(buffer.data() + size, 1, wanted, file);
        size += got;
        if (got < wanted)
            break;
    }
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return "cannot read the file";
    content = std::string_view(buffer.data(), size);
    return {};
}

// JSON strings exactly as cfop writes them: ill-formed UTF-8 becomes U+FFFD, quotes, backslashes
// and control characters are escaped, everything else is kept.
void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const cfop::utf8::Decoded d = cfop::utf8::DecodeAt(text, i);
            if (d.wellFormed)
                out.append(text, i, d.length);
            else
                cfop::utf8::Append(out, cfop::utf8::kReplacement);
            i += d.length;
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            out += "\\\"";
            continue;
        case '\\':
            out += "\\\\";
            continue;
        case '\b':
            out += "\\b";
            continue;
        case '\f':
            out += "\\f";
            continue;
        case '\n':
            out += "\\n";
            continue;
        case '\r':
            out += "\\r";
            continue;
        case '\t':
            out += "\\t";
            continue;
        default:
            break;
        }
        if (c < 0x20) {
            constexpr std::string_view hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

class JsonLine
{
public:
    explicit JsonLine(std::string& out) : out_(out) {}

    JsonLine& String(std::string_view name, std::string_view value)
    {
        Name(name);
        AppendJsonString(out_, value);
        return *this;
    }
    JsonLine& Number(std::string_view name, std::optional<int> value)
    {
        Name(name);
        out_ += value ? std::to_string(*value) : std::string("null");
        return *this;
    }

private:
    void Name(std::string_view name)
    {
        out_ += first_ ? "\"" : ", \"";
        first_ = false;
        out_ += name;
        out_ += "\": ";
    }

    std::string& out_;
    bool first_ = true;
};

void AppendCsvField(std::string& out, std::string_view text)
{
    const std::string clean = cfop::utf8::Sanitized(text);
    if (clean.find_first_of(",\"\r\n") == std::string::npos) {
        out += clean;
        return;
    }
    out += '"';
    for (char c : clean) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::vector<Input> ListInputs(const std::vector<std::string>& paths,
                              const std::atomic<bool>& cancel)
{
    std::vector<Input> inputs;
    for (const std::string& operand : paths) {
        if (cancel)
            break;
        const fs::path path = PathOf(operand);
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            inputs.push_back({operand, path, std::nullopt});
            continue;
        }
        std::vector<std::string> files;
        fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied,
                                            error);
        for (; !error && !cancel && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (IsXmlFile(*it))
                files.push_back(NameOf(it->path()));
        }
        if (error) {
            inputs.push_back({operand, path,
                              FileFailure{operand, "cannot read the folder: " + error.message()}});
            continue;
        }
        SortInNameOrder(files);
        for (std::string& file : files) {
            fs::path filePath = PathOf(file);
            inputs.push_back({std::move(file), std::move(filePath), std::nullopt});
        }
    }
    return inputs;
}

FileResult CheckInput(const Input& input, std::string& buffer)
{
    FileResult result;
    result.file = input.name;
    if (input.failure) {
        result.failure = input.failure;
        return result;
    }
    std::string_view content;
    if (std::string error = ReadLimited(input.path, buffer, content); !error.empty()) {
        result.failure = FileFailure{input.name, std::move(error)};
        return result;
    }
    const cfop::nfe::ReadResult read = cfop::nfe::ReadNotes(content);
    if (!read.error.empty()) {
        result.failure = FileFailure{input.name, read.error};
        return result;
    }
    result.notesRead = static_cast<long>(read.notes.size());
    for (const cfop::nfe::Note& note : read.notes) {
        ++result.notesChecked;
        const cfop::nfe::Verdict verdict = cfop::nfe::Check(note, {std::nullopt, cfop::LocalToday()});
        result.notesRejected += verdict.Passed() ? 0 : 1;
        for (const cfop::nfe::Rejection& r : verdict.rejections) {
            result.rejections.push_back({input.name, note.key, r.item, r.cfop,
                                         std::string(r.rule->id), r.rule->cstat,
                                         r.application == cfop::nfe::Application::mandatory,
                                         cfop::nfe::FullMessage(r), note.issueDay});
        }
    }
    return result;
}

bool Run(const std::vector<std::string>& paths, const std::atomic<bool>& cancel,
         const std::function<void(long filesTotal)>& onListed,
         const std::function<void(FileResult&&)>& onFile)
{
    const std::vector<Input> inputs = ListInputs(paths, cancel);
    if (cancel)
        return false;
    onListed(static_cast<long>(inputs.size()));
    std::string buffer;
    for (const Input& input : inputs) {
        if (cancel)
            return false;
        onFile(CheckInput(input, buffer));
    }
    return true;
}

std::string ReportJson(const std::vector<FileResult>& files)
{
    std::string out;
    bool empty = true;
    auto open = [&] {
        out += empty ? "[\n  {" : ",\n  {";
        empty = false;
    };
    for (const FileResult& file : files) {
        if (file.failure) {
            open();
            JsonLine(out).String("file", file.failure->file).String("error", file.failure->reason);
            out += '}';
            continue;
        }
        for (const RejectionRow& r : file.rejections) {
            open();
            JsonLine(out)
                .String("file", r.file)
                .String("key", r.key)
                .Number("item", r.item)
                .Number("cfop", r.cfop)
                .String("rule", r.rule)
                .Number("cstat", r.cstat)
                .String("application", r.mandatory ? "mandatory" : "optional")
                .String("message", r.message);
            out += '}';
        }
    }
    out += empty ? "[]\n" : "\n]\n";
    return out;
}

std::string ReportCsv(const std::vector<FileResult>& files)
{
    std::string out = "file,key,item,cfop,rule,cstat,application,message,error\r\n";
    auto field = [&out](std::string_view text, bool last = false) {
        AppendCsvField(out, text);
        out += last ? "\r\n" : ",";
    };
    auto number = [](std::optional<int> n) { return n ? std::to_string(*n) : std::string(); };
    for (const FileResult& file : files) {
        if (file.failure) {
            field(file.failure->file);
            out += ",,,,,,,";
            field(file.failure->reason, true);
            continue;
        }
        for (const RejectionRow& r : file.rejections) {
            field(r.file);
            field(r.key);
            field(number(r.item));
            field(number(r.cfop));
            field(r.rule);
            field(std::to_string(r.cstat));
            field(r.mandatory ? "mandatory" : "optional");
            field(r.message);
            out += "\r\n";
        }
    }
    return out;
}

} // namespace notes
