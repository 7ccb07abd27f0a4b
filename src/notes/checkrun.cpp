// The adapter on the library: its source of inputs reads and checks, its report writer writes the
// JSON; what is left here is turning its answers into the window's rows, and the CSV.
#include "checkrun.h"

#include "core/utf8.h"
#include "nfe/check_report.h"
#include "nfe/rules.h"

#include <string_view>

namespace notes {
namespace {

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

FileResult ResultOf(const cfop::nfe::CheckedFile& file)
{
    FileResult result;
    result.file = file.name;
    result.checked = file;
    if (file.failure) {
        result.failure = FileFailure{file.name, file.error};
        return result;
    }
    result.notesRead = static_cast<long>(file.notes.size());
    for (const cfop::nfe::CheckedNote& note : file.notes) {
        if (!note.checked) {
            result.skipped.push_back({file.name, note.key, "an NFC-e (model 65), not checked"});
            continue;
        }
        ++result.notesChecked;
        result.notesRejected += note.rejections.empty() ? 0 : 1;
        for (const cfop::nfe::Rejection& r : note.rejections) {
            result.rejections.push_back({file.name, note.key, r.item, r.cfop,
                                         std::string(r.rule->id), r.rule->cstat,
                                         r.rule->application == cfop::nfe::Application::mandatory,
                                         cfop::nfe::FullMessage(r), note.issueDay});
        }
    }
    return result;
}

bool Run(const std::vector<std::string>& paths, const std::atomic<bool>& cancel,
         const std::function<void(FileResult&&)>& onFile)
{
    const std::vector<std::string_view> operands(paths.begin(), paths.end());
    cfop::nfe::CheckSettings settings;
    settings.cancel = &cancel;
    cfop::nfe::CheckInputs(
        operands, [&onFile](const cfop::nfe::CheckedFile& file) { onFile(ResultOf(file)); },
        settings);
    return !cancel;
}

std::string ReportJson(const std::vector<FileResult>& files)
{
    cfop::nfe::CheckJson json;
    for (const FileResult& file : files)
        json.Add(file.checked);
    return json.Finish();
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
