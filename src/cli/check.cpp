// --check: the CFOPs of NF-e notes against the authorisation rules. The library reads and checks
// the files (nfe/inputs.h) and resolves what the month holds (nfe/month.h: cancelled and denied
// notes, copies); this writes each file's answers, file by file in the operands' order, once
// every file is read (a cancellation may come last), and sets the exit status. The CSV rows are
// the library's (nfe/check_csv.h), as a window saves them. --summary (summary.cpp) reads the
// month here too and shares the complaints of the notes not taken.
#include "check.h"
#include "json_output.h"
#include "modes.h"
#include "nfe/check_csv.h"
#include "nfe/check_report.h"
#include "nfe/inputs.h"
#include "nfe/month.h"
#include "nfe/rules.h"
#include "output.h"
#include "progress.h"
#include "terminal.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace cfopcli {
namespace {

using cfop::nfe::Month;
using cfop::nfe::MonthFile;
using cfop::nfe::MonthNote;
using cfop::nfe::NoteState;
using cfop::nfe::Rejection;
using cfop::nfe::UnreadField;

// The day a note was checked on, as a line says it when it is not its own day of issue.
std::string CheckedOn(const MonthNote& note)
{
    return "no readable ide/dhEmi: checked on the rules of " + cfop::FormatIsoDate(note.day) +
           " (today)";
}

class CheckOutput
{
public:
    CheckOutput(const Options& options, JsonArray* shared)
        : options_(options), array_(shared ? *shared : own_), shared_(shared != nullptr)
    {
        if (options_.csv) {
            cfop::nfe::AppendCheckCsvHeader(text_);
            Write(text_);
            text_.clear();
        }
    }

    void File(const MonthFile& file)
    {
        const std::string name(file.name);
        ComplainOfFile(name, file, true);
        if (options_.json)
            cfop::nfe::AddCheckJson(array_, file);
        else if (options_.csv)
            cfop::nfe::AppendCheckCsvRows(text_, file);
        else
            Lines(name, file);
        Write(text_);
        text_.clear();
    }

    int Finish(const cfop::nfe::MonthCounts& counts)
    {
        if (options_.json && !shared_)
            array_.Close();
        std::string summary = Count(counts.checked, "note") + " checked (" +
                              std::to_string(counts.checked - counts.nfce) + " NF-e, " +
                              std::to_string(counts.nfce) + " NFC-e), " +
                              std::to_string(counts.rejected) + " rejected";
        // Only what a month of plain notes never has, so their summary stays short.
        for (const auto& [n, what] :
             {std::pair{counts.cancelled, "cancelled"}, std::pair{counts.denied, "denied"}}) {
            if (n > 0)
                summary += ", " + std::to_string(n) + " " + what;
        }
        if (counts.copies > 0)
            summary +=
                ", " + std::to_string(counts.copies) + (counts.copies == 1 ? " copy" : " copies");
        if (counts.events > 0)
            summary += ", " + Count(counts.events, "event");
        if (counts.unreadable > 0)
            summary += ", " + Count(counts.unreadable, "file") + " could not be read";
        Complain(summary);
        return counts.unreadable > 0 ? kExitUsage : counts.rejected > 0 ? kExitNotFound : kExitOk;
    }

private:
    static std::string Count(long n, std::string_view what)
    {
        return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
    }

    static std::string Prefix(const std::string& file, const std::string& key)
    {
        return file + ": " + (key.empty() ? "" : "note " + key + ": ");
    }

    // The text lines: one per field not read and per rejection, note by note.
    void Lines(const std::string& file, const MonthFile& month)
    {
        if (month.failure)
            return;
        const bool several = month.notes.size() > 1;
        for (const MonthNote& note : month.notes) {
            if (note.state != NoteState::checked)
                continue;
            const std::string key = several ? std::string(note.key) : std::string();
            for (const UnreadField& u : note.unread)
                text_ += Line(file, key, u);
            for (const Rejection& r : note.rejections)
                text_ += Line(file, key, r);
        }
    }

    static std::string Line(const std::string& file, const std::string& key, const Rejection& r)
    {
        std::string line = Prefix(file, key);
        if (r.item)
            line += "item " + std::to_string(*r.item) + ": ";
        if (r.cfop)
            line += "CFOP " + std::to_string(*r.cfop) + ": ";
        else if (!r.cfopWritten.empty())
            line += "CFOP " + r.cfopWritten + ": ";
        line += std::to_string(r.rule->cstat) + " " + std::string(r.rule->message) + " (" +
                std::string(cfop::nfe::ApplicationDescription(r.application));
        if (!r.stateMayAccept.empty())
            line += "; " + std::string(r.stateMayAccept);
        return line + ")\n";
    }

    static std::string Line(const std::string& file, const std::string& key, const UnreadField& u)
    {
        std::string line = Prefix(file, key);
        if (u.item)
            line += "item " + std::to_string(*u.item) + ": ";
        return line + std::string(cfop::nfe::FieldName(u.field)) + " \"" + u.value +
               "\" is not in the layout's form; the rules that read it were not applied\n";
    }

    const Options& options_;
    JsonArray own_;
    JsonArray& array_;
    bool shared_;
    std::string text_;
};

} // namespace

void ComplainOfFile(const std::string& file, const MonthFile& month, bool checking)
{
    if (month.failure) {
        Complain(file + ": " + std::string(month.error));
        return;
    }
    const std::string notDone = checking ? "not checked" : "not summed";
    const bool several = month.notes.size() > 1;
    for (const MonthNote& note : month.notes) {
        const std::string key(note.key);
        const std::string subject = file + ": note " + key + ": ";
        const std::string other(note.other);
        switch (note.state) {
        case NoteState::cancelled:
            Complain(subject + "cancelled (event in " + other + "), " + notDone);
            break;
        case NoteState::denied:
            Complain(subject + "denied (cStat " + std::to_string(note.protocolStatus.value_or(0)) +
                     "), " + notDone);
            break;
        case NoteState::copy:
            Complain(subject + "a copy of the note in " + other + ", " + notDone +
                     (checking ? " again" : ""));
            break;
        case NoteState::checked:
            if (checking && note.dayFrom == cfop::nfe::DayFrom::today)
                Complain(file + ": " + (several && !key.empty() ? "note " + key + ": " : "") +
                         CheckedOn(note));
            break;
        }
    }
}

Month ReadMonth(const Options& options, bool amounts)
{
    const cfop::nfe::CheckDay day{options.dateGiven ? std::optional(options.day) : std::nullopt,
                                  options.day};
    ProgressLine progress;
    cfop::nfe::CheckSettings settings;
    settings.jobs = options.jobs > 0 ? options.jobs : ProcessorCount();
    settings.progress = [&progress](const cfop::nfe::Progress& p) { progress.Update(p); };
    settings.amounts = amounts;
    Month month;
    cfop::nfe::CheckInputs(
        options.operands, day, [&month](const cfop::nfe::CheckedFile& file) { month.Add(file); },
        settings);
    month.Resolve();
    progress.Finish();
    return month;
}

int WriteCheck(const Options& options, const Month& month, JsonArray* shared)
{
    CheckOutput output(options, shared);
    month.ForEachFile([&output](const MonthFile& file) { output.File(file); });
    return output.Finish(month.Counts());
}

int RunCheck(const Options& options)
{
    return WriteCheck(options, ReadMonth(options, false), nullptr);
}

} // namespace cfopcli
