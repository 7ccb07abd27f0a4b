// --check: the CFOPs of NF-e notes against the authorisation rules. The library reads and checks
// the files (nfe/inputs.h); this writes each file's answers once it has been checked, so a file
// that cannot be read leaves no half of its output behind, and sets the exit status.
#include "json_output.h"
#include "modes.h"
#include "nfe/inputs.h"
#include "nfe/rules.h"
#include "output.h"

#include <optional>
#include <string>
#include <string_view>

namespace cfopcli {
namespace {

using cfop::nfe::CheckedFile;
using cfop::nfe::CheckedNote;
using cfop::nfe::Rejection;
using cfop::nfe::UnreadField;

// The day a note was checked on, as a line says it when it is not its own day of issue.
std::string CheckedOn(const CheckedNote& note)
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
    explicit CheckOutput(const Options& options) : options_(options) {}

    void File(const CheckedFile& file)
    {
        if (file.failure) {
            Failed(file);
            return;
        }
        const bool several = file.notes.size() > 1;
        for (const CheckedNote& note : file.notes) {
            const std::string key = several ? note.key : std::string();
            if (note.dayFrom == cfop::nfe::DayFrom::today) {
                Write(text_);
                text_.clear();
                Complain(Prefix(file.name, key) + CheckedOn(note));
            }
            for (const UnreadField& u : note.unread) {
                if (options_.json)
                    AddJson(file.name, note, u);
                else
                    text_ += Line(file.name, key, u);
            }
            for (const Rejection& r : note.rejections) {
                if (options_.json)
                    AddJson(file.name, note, r);
                else
                    text_ += Line(file.name, key, r);
            }
        }
        Write(text_);
        text_.clear();
    }

    int Finish(const cfop::nfe::CheckCounts& counts)
    {
        if (options_.json)
            array_.Close();
        std::string summary = Count(counts.checked, "note") + " checked (" +
                              std::to_string(counts.checked - counts.nfce) + " NF-e, " +
                              std::to_string(counts.nfce) + " NFC-e), " +
                              std::to_string(counts.rejected) + " rejected";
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

    void Failed(const CheckedFile& file)
    {
        Complain(file.name + ": " + file.error);
        if (options_.json) {
            array_.Object().String("file", file.name).String("error", file.error);
            array_.Add();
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

    void AddJson(const std::string& file, const CheckedNote& note, const Rejection& r)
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

    void AddJson(const std::string& file, const CheckedNote& note, const UnreadField& u)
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
    CheckOutput output(options);
    const cfop::nfe::CheckDay day{options.dateGiven ? std::optional(options.day) : std::nullopt,
                                  options.day};
    const cfop::nfe::CheckCounts counts = cfop::nfe::CheckInputs(
        options.operands, day, [&output](const CheckedFile& file) { output.File(file); });
    return output.Finish(counts);
}

} // namespace cfopcli
