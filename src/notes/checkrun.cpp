// The adapter on the library: its source of inputs reads and checks (and reads the amounts), its
// month resolves the notes' states and sums the notes that stand, its report and summary writers
// write the JSON and the CSV; what is left here is turning its
// answers into the window's rows. A note's place in the month is counted as Month::ForEachFile
// hands the notes over: file by file in the order added, each file's in document order, which is
// the order the window numbers them in as it adds them.
#include "checkrun.h"

#include "lumetra/cfop/date.h"
#include "lumetra/nfe/check_csv.h"
#include "lumetra/nfe/check_report.h"
#include "lumetra/nfe/month.h"
#include "lumetra/nfe/rules.h"
#include "lumetra/nfe/summary_format.h"

#include <algorithm>
#include <string_view>
#include <thread>
#include <vector>

namespace notes {

FileResult ResultOf(const cfop::nfe::CheckedFile& file)
{
    FileResult result;
    result.file = file.name;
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
         const std::function<void(const cfop::nfe::CheckedFile&)>& onFile, unsigned jobs)
{
    const std::vector<std::string_view> operands(paths.begin(), paths.end());
    const cfop::nfe::CheckDay day{std::nullopt, cfop::LocalToday()};
    cfop::nfe::CheckSettings settings;
    settings.cancel = &cancel;
    // The totals per CFOP come from the same reading of the files.
    settings.amounts = true;
    // Files read on every processor unless told otherwise, as cfop does by default.
    settings.jobs = JobsFor(jobs);
    cfop::nfe::CheckInputs(operands, day, onFile, settings);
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

std::string SummedReason(const cfop::nfe::SummedNote& note, const cfop::nfe::NumberFormat& format)
{
    using Outcome = cfop::nfe::SummedNote::Outcome;
    switch (note.outcome) {
    case Outcome::leftOut:
        return "valor fora do formato: " + std::string(note.problem) + "; fora dos totais";
    case Outcome::notAuthorised:
        return "não autorizada (cStat " + std::to_string(note.protocolStatus.value_or(0)) +
               "), fora dos totais";
    case Outcome::counted:
        if (note.mismatch)
            return "vNF " + cfop::nfe::FormatAmount(note.mismatch->vNF, format) +
                   " difere da soma dos itens " +
                   cfop::nfe::FormatAmount(note.mismatch->sum, format) +
                   " (regra W16-10, cStat 610)";
        break;
    case Outcome::otherIssuer:
        break;
    }
    return {};
}

unsigned JobsFor(unsigned jobs)
{
    return jobs > 0 ? jobs : std::max(1U, std::thread::hardware_concurrency());
}

MonthView ViewOf(const cfop::nfe::Month& resolved, const cfop::nfe::NumberFormat& format,
                 unsigned jobs)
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
    const auto tell = [&view, &format](const cfop::nfe::SummedNote& note) {
        if (note.outcome == cfop::nfe::SummedNote::Outcome::notAuthorised)
            ++view.notAuthorised;
        std::string reason = SummedReason(note, format);
        if (!reason.empty())
            view.files.push_back(
                {std::string(note.file), std::string(note.key), std::move(reason)});
    };
    view.summary = resolved.Summarise({}, tell, JobsFor(jobs));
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

std::string TotalsJson(const cfop::nfe::Month& resolved)
{
    struct Mismatched
    {
        std::string file;
        std::string key;
        cfop::nfe::Mismatch mismatch;
    };
    std::vector<Mismatched> mismatches;
    const cfop::nfe::Summary summary = resolved.Summarise({}, [&mismatches](
                                                                  const cfop::nfe::SummedNote&
                                                                      note) {
        if (note.outcome == cfop::nfe::SummedNote::Outcome::counted && note.mismatch)
            mismatches.push_back({std::string(note.file), std::string(note.key), *note.mismatch});
    });
    std::string out;
    cfop::nfe::JsonArray json(
        [](void* context, std::string_view text) {
            static_cast<std::string*>(context)->append(text);
        },
        &out);
    // cfop puts the mismatches before the totals.
    for (const Mismatched& m : mismatches)
        cfop::nfe::AddMismatchJson(json, m.file, m.key, m.mismatch);
    cfop::nfe::AddSummaryJson(json, summary);
    json.Close();
    return out;
}

std::string TotalsCsv(const cfop::nfe::Month& resolved)
{
    return cfop::nfe::SummaryCsv(resolved.Summarise());
}

} // namespace notes
