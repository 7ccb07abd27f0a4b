// --check: the CFOPs of NF-e notes against the authorisation rules. The library reads and checks
// the files (nfe/inputs.h) and resolves what the month holds (nfe/month.h: cancelled and denied
// notes, copies); this writes each file's answers, file by file in the operands' order, once
// every file is read (a cancellation may come last), and sets the exit status. The CSV rows are
// the library's (nfe/check_csv.h), as a window saves them. --summary (summary.cpp) reads the
// month here too and shares the complaints of the notes not taken.
#include "check.h"
#include "i18n.h"
#include "json_output.h"
#include "lumetra/nfe/check_csv.h"
#include "lumetra/nfe/check_report.h"
#include "lumetra/nfe/inputs.h"
#include "lumetra/nfe/month.h"
#include "lumetra/nfe/rules.h"
#include "modes.h"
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

// The words in parentheses after a rejection's official message; the same as the library's
// ApplicationDescription in English.
std::string ApplicationWords(cfop::nfe::Application application)
{
    return application == cfop::nfe::Application::mandatory
               // TRANSLATORS: at the end of a rejection line, in parentheses: every state
               // applies the rule.
               ? _("mandatory: every state applies it")
               // TRANSLATORS: likewise: each state decides whether it applies the rule.
               : _("optional: each state decides");
}

// The day a note was checked on, as a line says it when it is not its own day of issue.
std::string CheckedOn(const MonthNote& note)
{
    return Format(_("no readable ide/dhEmi: checked on the rules of %s (today)"),
                  {cfop::FormatIsoDate(note.day)});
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
        // TRANSLATORS: the summary of --check on standard error, a part at a time: "2 notes
        // checked", " (2 NF-e, 0 NFC-e)", ", 1 rejected", then the parts a month may have.
        std::string summary =
            Count(_n("%s note checked", "%s notes checked", Plural(counts.checked)),
                  counts.checked) +
            Format(_(" (%s NF-e, %s NFC-e)"),
                   {std::to_string(counts.checked - counts.nfce), std::to_string(counts.nfce)}) +
            Count(_n(", %s rejected", ", %s rejected", Plural(counts.rejected)), counts.rejected);
        // Only what a month of plain notes never has, so their summary stays short.
        if (counts.cancelled > 0)
            summary += Count(_n(", %s cancelled", ", %s cancelled", Plural(counts.cancelled)),
                             counts.cancelled);
        if (counts.denied > 0)
            summary +=
                Count(_n(", %s denied", ", %s denied", Plural(counts.denied)), counts.denied);
        if (counts.copies > 0)
            summary += Count(_n(", %s copy", ", %s copies", Plural(counts.copies)), counts.copies);
        if (counts.events > 0)
            summary += Count(_n(", %s event", ", %s events", Plural(counts.events)), counts.events);
        if (counts.unreadable > 0)
            summary += Count(_n(", %s file could not be read", ", %s files could not be read",
                                Plural(counts.unreadable)),
                             counts.unreadable);
        Complain(summary);
        return counts.unreadable > 0 ? kExitUsage : counts.rejected > 0 ? kExitNotFound : kExitOk;
    }

private:
    // The count for _n: a negative one never comes, and would read as plural.
    static unsigned long Plural(long n) { return n < 0 ? 2 : static_cast<unsigned long>(n); }

    static std::string Count(const char* pattern, long n)
    {
        return Format(pattern, {std::to_string(n)});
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
                ApplicationWords(r.application);
        if (!r.stateMayAccept.empty())
            line += "; " + std::string(r.stateMayAccept);
        return line + ")\n";
    }

    static std::string Line(const std::string& file, const std::string& key, const UnreadField& u)
    {
        std::string line = Prefix(file, key);
        if (u.item)
            line += "item " + std::to_string(*u.item) + ": ";
        // The layout up to the value's closing quote is the same in every language.
        return line + std::string(cfop::nfe::FieldName(u.field)) + " \"" + u.value + "\" " +
               _("is not in the layout's form; the rules that read it were not applied") + '\n';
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
    const bool several = month.notes.size() > 1;
    for (const MonthNote& note : month.notes) {
        const std::string key(note.key);
        const std::string other(note.other);
        switch (note.state) {
        case NoteState::cancelled:
            // TRANSLATORS: the file, the note's access key, the file of the event.
            Complain(Format(checking ? _("%s: note %s: cancelled (event in %s), not checked")
                                     : _("%s: note %s: cancelled (event in %s), not summed"),
                            {file, key, other}));
            break;
        case NoteState::denied:
            // TRANSLATORS: the file, the note's access key, the protocol's cStat.
            Complain(Format(checking ? _("%s: note %s: denied (cStat %s), not checked")
                                     : _("%s: note %s: denied (cStat %s), not summed"),
                            {file, key, std::to_string(note.protocolStatus.value_or(0))}));
            break;
        case NoteState::copy:
            // TRANSLATORS: the file, the note's access key, the file of the copy taken.
            Complain(Format(checking ? _("%s: note %s: a copy of the note in %s, not checked again")
                                     : _("%s: note %s: a copy of the note in %s, not summed"),
                            {file, key, other}));
            break;
        case NoteState::checked:
            if (checking && note.dayFrom == cfop::nfe::DayFrom::today)
                // TRANSLATORS: the file, the note's access key, why it was checked on today.
                Complain(several && !key.empty()
                             ? Format(_("%s: note %s: %s"), {file, key, CheckedOn(note)})
                             : file + ": " + CheckedOn(note));
            break;
        }
    }
}

unsigned JobsOf(const Options& options)
{
    return options.jobs > 0 ? options.jobs : ProcessorCount();
}

Month ReadMonth(const Options& options, bool amounts)
{
    const cfop::nfe::CheckDay day{options.dateGiven ? std::optional(options.day) : std::nullopt,
                                  options.day};
    ProgressLine progress;
    cfop::nfe::CheckSettings settings;
    settings.jobs = JobsOf(options);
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
