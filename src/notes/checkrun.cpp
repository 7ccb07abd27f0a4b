// The adapter on the library: its source of inputs reads and checks, its month resolves the
// notes' states, its report writers write the JSON and the CSV; what is left here is turning its
// answers into the window's rows. A note's place in the month is counted as Month::ForEachFile
// hands the notes over: file by file in the order added, each file's in document order, which is
// the order the window numbers them in as it adds them.
#include "checkrun.h"

#include "lumetra/cfop/date.h"
#include "lumetra/nfe/check_csv.h"
#include "lumetra/nfe/check_report.h"
#include "lumetra/nfe/month.h"
#include "lumetra/nfe/rules.h"

#include <string_view>

namespace notes {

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
    // A note the reader did not check (denied by its own protocol) has no rows; its state, like
    // every other, is the resolved month's.
    for (std::uint32_t place = 0; place < file.notes.size(); ++place) {
        const cfop::nfe::CheckedNote& note = file.notes[place];
        if (!note.checked)
            continue;
        ++result.notesChecked;
        result.notesRejected += note.Passed() ? 0 : 1;
        for (const cfop::nfe::Rejection& r : note.rejections) {
            result.rejections.push_back({file.name, note.key, r.item, r.cfop,
                                         std::string(r.rule->id), r.rule->cstat,
                                         r.application == cfop::nfe::Application::mandatory,
                                         cfop::nfe::FullMessage(r), note.issueDay, place});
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

std::string StateReason(const cfop::nfe::MonthNote& note)
{
    switch (note.state) {
    case cfop::nfe::NoteState::cancelled:
        return "cancelada (evento em " + std::string(note.other) + ")";
    case cfop::nfe::NoteState::denied:
        return "denegada (cStat " + std::to_string(note.protocolStatus.value_or(0)) + ")";
    case cfop::nfe::NoteState::copy:
        return "cópia da nota em " + std::string(note.other);
    case cfop::nfe::NoteState::checked:
        break;
    }
    return {};
}

MonthView ViewOf(const cfop::nfe::Month& resolved)
{
    MonthView view;
    std::uint32_t place = 0;
    resolved.ForEachFile([&view, &place](const cfop::nfe::MonthFile& file) {
        if (file.failure)
            view.files.push_back({std::string(file.name), {}, std::string(file.error)});
        for (const cfop::nfe::MonthNote& note : file.notes) {
            if (note.state != cfop::nfe::NoteState::checked) {
                view.files.push_back(
                    {std::string(file.name), std::string(note.key), StateReason(note)});
                view.notChecked.push_back(place);
            }
            ++place;
        }
    });
    return view;
}

std::string ReportJson(const cfop::nfe::Month& resolved)
{
    std::string out;
    cfop::nfe::JsonArray json(
        [](void* context, std::string_view text) {
            static_cast<std::string*>(context)->append(text);
        },
        &out);
    resolved.ForEachFile(
        [&json](const cfop::nfe::MonthFile& file) { cfop::nfe::AddCheckJson(json, file); });
    json.Close();
    return out;
}

std::string ReportCsv(const cfop::nfe::Month& resolved)
{
    std::string out;
    cfop::nfe::AppendCheckCsvHeader(out);
    resolved.ForEachFile(
        [&out](const cfop::nfe::MonthFile& file) { cfop::nfe::AppendCheckCsvRows(out, file); });
    return out;
}

} // namespace notes
