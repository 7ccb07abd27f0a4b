// --summary: the totals per CFOP of the notes given, as the books and the EFD's register C190
// have them, alone or after the check (--check --summary) from the same reading of the files.
// The library reads the amounts with the notes (CheckSettings::amounts), resolves which notes
// stand and sums them (Month::Summarise); this says on standard error what was not summed and
// why, writes the totals in the form asked for and sets the exit status.
#include "lumetra/nfe/summary.h"
#include "check.h"
#include "i18n.h"
#include "json_output.h"
#include "lumetra/nfe/amount.h"
#include "lumetra/nfe/month.h"
#include "lumetra/nfe/summary_format.h"
#include "modes.h"
#include "number_format.h"
#include "output.h"

#include <algorithm>
#include <string>
#include <vector>

namespace cfopcli {
namespace {

using cfop::nfe::MonthFile;
using cfop::nfe::SummedNote;

// The text table's width when standard output is no terminal.
constexpr std::size_t kPlainWidth = 80;

struct Mismatched
{
    std::string file;
    std::string key;
    cfop::nfe::Mismatch mismatch;
};

std::string Subject(const SummedNote& note)
{
    return note.key.empty() ? std::string(note.file) + ": "
                            : std::string(note.file) + ": note " + std::string(note.key) + ": ";
}

// Standard error's last line: what was summed and what was not.
std::string CountsLine(const cfop::nfe::Summary& summary, long notAuthorised)
{
    const auto n = [](std::int64_t count) { return static_cast<unsigned long>(count); };
    std::string line = Format(_n("%s note summed", "%s notes summed", n(summary.notes)),
                              {std::to_string(summary.notes)});
    if (summary.firstDay && summary.lastDay)
        line += Format(_(" (issued %s to %s)"), {cfop::FormatIsoDate(*summary.firstDay),
                                                 cfop::FormatIsoDate(*summary.lastDay)});
    if (summary.notAddingUp > 0)
        line += Format(_n(", %s not adding up", ", %s not adding up", n(summary.notAddingUp)),
                       {std::to_string(summary.notAddingUp)});
    if (summary.leftOut > 0)
        line += Format(_n(", %s left out", ", %s left out", n(summary.leftOut)),
                       {std::to_string(summary.leftOut)});
    if (notAuthorised > 0)
        line += Format(_n(", %s not authorised", ", %s not authorised",
                          static_cast<unsigned long>(notAuthorised)),
                       {std::to_string(notAuthorised)});
    if (summary.otherIssuer > 0)
        line +=
            Format(_n(", %s of another issuer", ", %s of other issuers", n(summary.otherIssuer)),
                   {std::to_string(summary.otherIssuer)});
    return line;
}

} // namespace

// Exit status: 0 when every note that stands was summed and adds up; 1 when one was left out
// (an amount not in the layout's form) or does not add up by rule W16-10, so a script that
// files the totals stops there; 2 when a file could not be read, as --check has it. With
// --check, the worse of the check's status and this one.
int RunSummary(const Options& options)
{
    const cfop::nfe::Month month = ReadMonth(options, true);
    JsonArray array;
    int status = kExitOk;
    if (options.alsoCheck) {
        status = WriteCheck(options, month, options.json ? &array : nullptr);
        if (options.csv)
            Write("\r\n");
        else if (!options.json)
            Write("\n");
    } else {
        month.ForEachFile(
            [](const MonthFile& file) { ComplainOfFile(std::string(file.name), file, false); });
    }

    std::vector<Mismatched> mismatches;
    long notAuthorised = 0;
    const auto tell = [&](const SummedNote& note) {
        switch (note.outcome) {
        case SummedNote::Outcome::counted:
            if (note.mismatch) {
                Complain(cfop::nfe::MismatchMessage(note.file, note.key, *note.mismatch));
                mismatches.push_back(
                    {std::string(note.file), std::string(note.key), *note.mismatch});
            }
            break;
        case SummedNote::Outcome::leftOut:
            Complain(Format(_("%s%s; left out of the totals"), {Subject(note), note.problem}));
            break;
        case SummedNote::Outcome::notAuthorised:
            ++notAuthorised;
            Complain(Format(_("%snot authorised (cStat %s), not summed"),
                            {Subject(note), std::to_string(note.protocolStatus.value_or(0))}));
            break;
        case SummedNote::Outcome::otherIssuer:
            break;
        }
    };
    const cfop::nfe::Summary summary = month.Summarise(options.issuer, tell, JobsOf(options));

    if (options.json) {
        for (const Mismatched& m : mismatches)
            cfop::nfe::AddMismatchJson(array, m.file, m.key, m.mismatch);
        cfop::nfe::AddSummaryJson(array, summary);
        array.Close();
    } else if (options.csv) {
        Write(cfop::nfe::SummaryCsv(summary));
    } else {
        const UserNumberFormat user = NumberFormatOfUser();
        const std::optional<int> terminal = OutputTerminalWidth();
        const std::size_t width =
            terminal && *terminal > 0 ? static_cast<std::size_t>(*terminal) : kPlainWidth;
        Write(cfop::nfe::SummaryText(summary, {user.decimal, user.thousands}, width));
    }
    Complain(CountsLine(summary, notAuthorised));

    const int own = month.Counts().unreadable > 0                    ? kExitUsage
                    : summary.leftOut > 0 || summary.notAddingUp > 0 ? kExitNotFound
                                                                     : kExitOk;
    return std::max(status, own);
}

} // namespace cfopcli
