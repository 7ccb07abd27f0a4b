// The notes window's one door to the checking library: the paths go to the library's source of
// inputs (nfe/inputs.h, the walk `cfop --check` uses), and each file it hands back becomes plain
// rows for the window's models (rejections, files that could not be read), while the library's
// own answer goes into the session's month (nfe/month.h) on the same worker thread. Once the month
// is resolved, the notes that turned out cancelled, denied or copies are read from it, and so are
// the totals per CFOP and the saved reports. So whatever the library learns to read reaches the
// window without reading code of its own here. Free of Qt; safe to run on a worker thread, one run
// per thread.
#pragma once

#include "lumetra/nfe/amount.h"
#include "lumetra/nfe/inputs.h"
#include "lumetra/nfe/month.h"
#include "lumetra/nfe/summary.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace notes {

struct RejectionRow
{
    std::string file;        // as the report names it
    std::string key;         // the note's access key
    std::optional<int> item; // nItem; unset for a rule about the whole note
    std::optional<int> cfop; // unset for the whole note or an unreadable CFOP
    std::string rule;        // "I08-10"
    int cstat = 0;
    bool mandatory = true;                               // every state applies it
    std::string message;                                 // as the authorising state returns it
    std::optional<std::chrono::year_month_day> issueDay; // the note's day of issue
    // The note's place: in its file from ResultOf, in the window's month once added to it. The
    // rows are kept in this order, so a note's rows are found by a binary search.
    std::uint32_t note = 0;
};

struct FileFailure
{
    std::string file;
    std::string reason; // what is wrong, without the file's name
};

// A row of the "Arquivos" tab: a file that could not be read (no key), or a note the resolved
// month did not check (cancelled, denied, a copy), with the reason in Portuguese.
struct FileRow
{
    std::string file;
    std::string key;
    std::string reason;
};

// A number format that owns its separators (UTF-8), for the library's formatting of amounts.
struct OwnedNumberFormat
{
    std::string decimal = ".";
    std::string thousands;
    cfop::nfe::NumberFormat View() const { return {decimal, thousands}; }
};

// What one file gave. A file either fails or gives its notes.
struct FileResult
{
    std::string file;
    std::optional<FileFailure> failure;
    long notesRead = 0;
    long notesChecked = 0;
    long notesRejected = 0;
    std::vector<RejectionRow> rejections;
};

// The library's answer for one file as the window shows it.
FileResult ResultOf(const cfop::nfe::CheckedFile& file);

// Checks the paths (UTF-8) in order, handing each file the library checked to `onFile` as it
// comes, on the calling thread. Returns false when stopped by `cancel`: what was handed over
// until then is all there is. The files are read on `jobs` threads, 0 for every processor.
bool Run(const std::vector<std::string>& paths, const std::atomic<bool>& cancel,
         const std::function<void(const cfop::nfe::CheckedFile&)>& onFile, unsigned jobs = 0);

// Why the resolved month did not check a note, as the "Arquivos" tab says it; empty for a note it
// checked.
std::string StateReason(const cfop::nfe::MonthNote& note);

// What a resolved month shows beyond the rows streamed while it was read: the "Arquivos" rows
// (every file that could not be read and every note not checked, in the report's order, then the
// notes the totals left out or found not adding up, as `cfop --summary` tells of them), the places
// of the notes not checked, ascending, whose rejection rows leave the table, and the totals per
// CFOP of the notes that stand. Amounts in the rows' reasons are written in `format`.
struct MonthView
{
    std::vector<FileRow> files;
    std::vector<std::uint32_t> notChecked;
    cfop::nfe::Summary summary;
    long notAuthorised = 0; // notes that stand with a protocol that neither authorises nor denies
};
// The totals are summed on `jobs` threads (0 for every processor, as the reading).
MonthView ViewOf(const cfop::nfe::Month& resolved, const cfop::nfe::NumberFormat& format = {},
                 unsigned jobs = 1);

// The threads that `jobs` stands for: itself, or every processor for 0.
unsigned JobsFor(unsigned jobs);

// Why the totals did not sum a note, or summed one that does not add up, as the "Arquivos" tab
// says it; empty for a note summed that adds up.
std::string SummedReason(const cfop::nfe::SummedNote& note, const cfop::nfe::NumberFormat& format);

// The saved reports of a resolved month. JSON: byte for byte what `cfop --check --json` writes
// for the same files, by the same writer (nfe/check_report.h).
std::string ReportJson(const cfop::nfe::Month& resolved);
// The same as comma-separated values with a header line (RFC 4180 quoting, UTF-8), as
// `cfop --check --csv` writes them.
std::string ReportCsv(const cfop::nfe::Month& resolved);

// The saved totals per CFOP of a resolved month: byte for byte what `cfop --summary --json` and
// `cfop --summary --csv` write for the same files, by the same writers (nfe/summary_format.h).
std::string TotalsJson(const cfop::nfe::Month& resolved);
std::string TotalsCsv(const cfop::nfe::Month& resolved);

} // namespace notes
