// --check: the CFOPs of NF-e notes against the authorisation rules. The library reads and checks
// the files (nfe/inputs.h); this writes each file's answers once it has been checked, so a file
// that cannot be read leaves no half of its output behind, and sets the exit status.
#include "json_writer.h"
#include "modes.h"
#include "nfe/check_report.h"
#include "nfe/inputs.h"
#include "nfe/rules.h"
#include "output.h"

#include <string>
#include <string_view>

namespace cfopcli {
namespace {

using cfop::nfe::CheckedFile;
using cfop::nfe::CheckedNote;
using cfop::nfe::Rejection;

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
            if (!note.checked) {
                Complain(file.name + ": " + (note.key.empty() ? "" : "note " + note.key + ": ") +
                         "an NFC-e (model 65), not checked");
                continue;
            }
            for (const Rejection& r : note.rejections) {
                if (options_.json)
                    AddJson(file.name, note, r);
                else
                    text_ += Line(file.name, several ? note.key : std::string(), r);
            }
        }
        Write(text_);
        text_.clear();
    }

    int Finish(const cfop::nfe::CheckCounts& counts)
    {
        if (options_.json)
            array_.Close();
        std::string summary = Count(counts.checked, "note") + " checked, " +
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

    void Failed(const CheckedFile& file)
    {
        Complain(file.name + ": " + file.error);
        if (options_.json) {
            JsonObject object = array_.Object();
            cfop::nfe::AddFailureJson(object, file);
            array_.Add();
        }
    }

    static std::string Line(const std::string& file, const std::string& key, const Rejection& r)
    {
        std::string line = file + ": ";
        if (!key.empty())
            line += "note " + key + ": ";
        if (r.item)
            line += "item " + std::to_string(*r.item) + ": ";
        if (r.cfop)
            line += "CFOP " + std::to_string(*r.cfop) + ": ";
        line += std::to_string(r.rule->cstat) + " " + std::string(r.rule->message) + " (" +
                std::string(cfop::nfe::ApplicationDescription(r.rule->application)) + ")\n";
        return line;
    }

    void AddJson(const std::string& file, const CheckedNote& note, const Rejection& r)
    {
        JsonObject object = array_.Object();
        cfop::nfe::AddRejectionJson(object, file, note, r);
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
    const cfop::nfe::CheckCounts counts = cfop::nfe::CheckInputs(
        options.operands, [&output](const CheckedFile& file) { output.File(file); });
    return output.Finish(counts);
}

} // namespace cfopcli
