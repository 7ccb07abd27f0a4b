// The adapter on the library: its source of inputs reads and checks, its month resolves the
// notes' states, its report writers write the JSON and the CSV; what is left here is turning its
// answers into the window's rows.
#include "checkrun.h"

#include "core/date.h"
#include "nfe/check_csv.h"
#include "nfe/check_report.h"
#include "nfe/month.h"
#include "nfe/rules.h"

#include <string_view>

namespace notes {
namespace {

// The files as cfop resolves them: states and copies known once every file is read.
cfop::nfe::Month MonthOf(const std::vector<FileResult>& files)
{
    cfop::nfe::Month month;
    for (const FileResult& file : files)
        month.Add(file.checked);
    month.Resolve();
    return month;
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
            result.skipped.push_back({file.name, note.key, "denied, not checked"});
            continue;
        }
        ++result.notesChecked;
        result.notesRejected += note.Passed() ? 0 : 1;
        for (const cfop::nfe::Rejection& r : note.rejections) {
            result.rejections.push_back({file.name, note.key, r.item, r.cfop,
                                         std::string(r.rule->id), r.rule->cstat,
                                         r.application == cfop::nfe::Application::mandatory,
                                         cfop::nfe::FullMessage(r), note.issueDay});
        }
    }
    return result;
}

bool Run(const std::vector<std::string>& paths, const std::atomic<bool>& cancel,
         const std::function<void(FileResult&&)>& onFile)
{
    const std::vector<std::string_view> operands(paths.begin(), paths.end());
    const cfop::nfe::CheckDay day{std::nullopt, cfop::LocalToday()};
    cfop::nfe::CheckSettings settings;
    settings.cancel = &cancel;
    cfop::nfe::CheckInputs(
        operands, day, [&onFile](const cfop::nfe::CheckedFile& file) { onFile(ResultOf(file)); },
        settings);
    return !cancel;
}

std::string ReportJson(const std::vector<FileResult>& files)
{
    std::string out;
    cfop::nfe::JsonArray json(
        [](void* context, std::string_view text) {
            static_cast<std::string*>(context)->append(text);
        },
        &out);
    MonthOf(files).ForEachFile(
        [&json](const cfop::nfe::MonthFile& file) { cfop::nfe::AddCheckJson(json, file); });
    json.Close();
    return out;
}

std::string ReportCsv(const std::vector<FileResult>& files)
{
    std::string out;
    cfop::nfe::AppendCheckCsvHeader(out);
    MonthOf(files).ForEachFile(
        [&out](const cfop::nfe::MonthFile& file) { cfop::nfe::AppendCheckCsvRows(out, file); });
    return out;
}

} // namespace notes
