// --check: the CFOPs of NF-e notes against the authorisation rules. The library reads and checks
// the files (nfe/inputs.h) and resolves what the month holds (nfe/month.h: cancelled and denied
// notes, copies); this writes each file's answers, file by file in the operands' order, once
// every file is read (a cancellation may come last), and sets the exit status. The CSV rows are
// the library's (nfe/check_csv.h), as a window saves them.
#include "json_output.h"
#include "modes.h"
#include "nfe/check_csv.h"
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

void AddDayOrNull(JsonObject& object, std::string_view name, const std::optional<cfop::Date>& day)
{
    if (day)
        object.String(name, cfop::FormatIsoDate(*day));
    else
        object.Null(name);
}

class CheckOutput
{
public:
    explicit CheckOutput(const Options& options) : options_(options)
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
        if (file.failure) {
            Failed(name, file);
            return;
        }
        const bool several = file.notes.size() > 1;
        for (const MonthNote& note : file.notes) {
            if (note.state != NoteState::checked) {
                State(name, note);
                continue;
            }
            const std::string key = several ? std::string(note.key) : std::string();
            if (note.dayFrom == cfop::nfe::DayFrom::today) {
                Write(text_);
                text_.clear();
                Complain(Prefix(name, key) + CheckedOn(note));
            }
            if (options_.csv)
                continue;
            for (const UnreadField& u : note.unread) {
                if (options_.json)
                    AddJson(name, note, u);
                else
                    text_ += Line(name, key, u);
            }
            for (const Rejection& r : note.rejections) {
                if (options_.json)
                    AddJson(name, note, r);
                else
                    text_ += Line(name, key, r);
            }
        }
        if (options_.csv)
            cfop::nfe::AppendCheckCsvRows(text_, file);
        Write(text_);
        text_.clear();
    }

    int Finish(const cfop::nfe::MonthCounts& counts)
    {
        if (options_.json)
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

    void Failed(const std::string& name, const MonthFile& file)
    {
        Complain(name + ": " + std::string(file.error));
        if (options_.json) {
            array_.Object().String("file", name).String("error", file.error);
            array_.Add();
        } else if (options_.csv) {
            cfop::nfe::AppendCheckCsvRows(text_, file);
            Write(text_);
            text_.clear();
        }
    }

    // A note that is not checked: one line on standard error, and one object.
    void State(const std::string& file, const MonthNote& note)
    {
        const std::string key(note.key);
        const std::string subject = file + ": note " + key + ": ";
        const std::string other(note.other);
        switch (note.state) {
        case NoteState::cancelled:
            Complain(subject + "cancelled (event in " + other + "), not checked");
            break;
        case NoteState::denied:
            Complain(subject + "denied (cStat " + std::to_string(note.protocolStatus.value_or(0)) +
                     "), not checked");
            break;
        case NoteState::copy:
            Complain(subject + "a copy of the note in " + other + ", not checked again");
            break;
        case NoteState::checked:
            return;
        }
        if (!options_.json)
            return;
        JsonObject object = array_.Object();
        object.String("file", file).String("key", note.key);
        switch (note.state) {
        case NoteState::cancelled:
            object.String("state", "cancelled");
            break;
        case NoteState::denied:
            object.String("state", "denied");
            break;
        default:
            object.String("state", "copy").String("copy_of", other);
            break;
        }
        array_.Add();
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

    void AddJson(const std::string& file, const MonthNote& note, const Rejection& r)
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
        if (!r.cfopWritten.empty())
            object.String("cfop_written", r.cfopWritten);
        object.String("rule", r.rule->id);
        AddDayOrNull(object, "valid_from", r.rule->validFrom);
        AddDayOrNull(object, "valid_to", r.rule->validTo);
        object.Number("cstat", r.rule->cstat)
            .String("application", cfop::nfe::ApplicationName(r.application))
            .String("message", cfop::nfe::FullMessage(r));
        if (!r.stateMayAccept.empty())
            object.String("state_may_accept", r.stateMayAccept);
        array_.Add();
    }

    void AddJson(const std::string& file, const MonthNote& note, const UnreadField& u)
    {
        JsonObject object = array_.Object();
        object.String("file", file).String("key", note.key);
        if (u.item)
            object.Number("item", *u.item);
        else
            object.Null("item");
        object.String("field", cfop::nfe::FieldName(u.field)).String("value", u.value);
        array_.Add();
    }

    const Options& options_;
    JsonArray array_;
    std::string text_;
};

} // namespace

int RunCheck(const Options& options)
{
    const cfop::nfe::CheckDay day{options.dateGiven ? std::optional(options.day) : std::nullopt,
                                  options.day};
    ProgressLine progress;
    cfop::nfe::CheckSettings settings;
    settings.jobs = options.jobs > 0 ? options.jobs : ProcessorCount();
    settings.progress = [&progress](const cfop::nfe::Progress& p) { progress.Update(p); };
    Month month;
    cfop::nfe::CheckInputs(
        options.operands, day, [&month](const cfop::nfe::CheckedFile& file) { month.Add(file); },
        settings);
    month.Resolve();
    progress.Finish();
    CheckOutput output(options);
    month.ForEachFile([&output](const MonthFile& file) { output.File(file); });
    return output.Finish(month.Counts());
}

} // namespace cfopcli
