// --check: the CFOPs of NF-e notes against the authorisation rules. The library reads and checks
// the files (nfe/inputs.h) and resolves what the month holds (nfe/month.h: cancelled and denied
// notes, copies); this writes each file's answers, file by file in the operands' order, once
// every file is read (a cancellation may come last), and sets the exit status.
#include "json_writer.h"
#include "modes.h"
#include "nfe/inputs.h"
#include "nfe/month.h"
#include "nfe/rules.h"
#include "output.h"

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

class CheckOutput
{
public:
    explicit CheckOutput(const Options& options) : options_(options) {}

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
            for (const Rejection& r : note.rejections) {
                if (options_.json)
                    AddJson(name, note, r);
                else
                    text_ += Line(name, several ? note.key : std::string_view(), r);
            }
        }
        Write(text_);
        text_.clear();
    }

    int Finish(const cfop::nfe::MonthCounts& counts)
    {
        if (options_.json)
            array_.Close();
        std::string summary = Count(counts.checked, "note") + " checked, " +
                              std::to_string(counts.rejected) + " rejected";
        // Only what a month of plain notes never has, so their summary stays as it always was.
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

    void Failed(const std::string& name, const MonthFile& file)
    {
        Complain(name + ": " + std::string(file.error));
        if (options_.json) {
            array_.Object().String("file", name).String("error", file.error);
            array_.Add();
        }
    }

    // A note that is not checked: one line on standard error, and for every state but an
    // NFC-e's (which JSON has never listed) one object.
    void State(const std::string& file, const MonthNote& note)
    {
        const std::string key(note.key);
        const std::string subject = file + ": note " + key + ": ";
        const std::string other(note.other);
        switch (note.state) {
        case NoteState::notChecked:
            Complain(file + ": " + (key.empty() ? "" : "note " + key + ": ") +
                     "an NFC-e (model 65), not checked");
            return;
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

    static std::string Line(const std::string& file, std::string_view key, const Rejection& r)
    {
        std::string line = file + ": ";
        if (!key.empty()) {
            line += "note ";
            line += key;
            line += ": ";
        }
        if (r.item)
            line += "item " + std::to_string(*r.item) + ": ";
        if (r.cfop)
            line += "CFOP " + std::to_string(*r.cfop) + ": ";
        line += std::to_string(r.rule->cstat) + " " + std::string(r.rule->message) + " (" +
                std::string(cfop::nfe::ApplicationDescription(r.rule->application)) + ")\n";
        return line;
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
        object.String("rule", r.rule->id)
            .Number("cstat", r.rule->cstat)
            .String("application", cfop::nfe::ApplicationName(r.rule->application))
            .String("message", cfop::nfe::FullMessage(r));
        array_.Add();
    }

    const Options& options_;
    JsonArray array_;
    std::string text_;
};

} // namespace

int RunCheck(const Options& options)
{
    Month month;
    cfop::nfe::CheckInputs(options.operands,
                           [&month](const cfop::nfe::CheckedFile& file) { month.Add(file); });
    month.Resolve();
    CheckOutput output(options);
    month.ForEachFile([&output](const MonthFile& file) { output.File(file); });
    return output.Finish(month.Counts());
}

} // namespace cfopcli
