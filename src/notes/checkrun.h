// The notes window's one door to the checking library: given paths, it finds the notes, checks
// them and hands back plain results (rows of rejections, files that could not be read, counts) and
// writes the saved report. Nothing else of the window sees the library's types, so this file is
// the only one to follow the library when its interface moves. Free of Qt; safe to run on a
// worker thread, one run per thread.
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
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
};

struct FileFailure
{
    std::string file;
    std::string reason; // what is wrong, without the file's name
};

// A note the check passes over, with why: an NFC-e today; cancelled and denied notes and copies
// once the library reads events.
struct SkippedNote
{
    std::string file;
    std::string key;
    std::string reason;
};

// One line of the totals per CFOP. The reader does not read the notes' values yet, so no run
// produces these for now; the window shows the table and the chart empty.
struct TotalRow
{
    int cfop = 0;
    std::string group;         // the group or subtotal the line belongs to
    double operationValue = 0; // VL_OPR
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
    std::vector<SkippedNote> skipped;
};

// A file to check: its name as the report shows it and where to read it, or a path that could
// not be listed.
struct Input
{
    std::string name;
    std::filesystem::path path;
    std::optional<FileFailure> failure;
};

// The inputs for these paths (UTF-8), in the order the report lists them: each path in turn, a
// folder's .xml files in name order. Stops early, with what it has, once `cancel` is set.
std::vector<Input> ListInputs(const std::vector<std::string>& paths,
                              const std::atomic<bool>& cancel);

// Reads and checks one input; `buffer` is reused from file to file.
FileResult CheckInput(const Input& input, std::string& buffer);

// Lists and checks the paths, handing each file's result to `onFile` as it is checked and the
// size of the work to `onListed` once it is known. Returns false when stopped by `cancel`.
bool Run(const std::vector<std::string>& paths, const std::atomic<bool>& cancel,
         const std::function<void(long filesTotal)>& onListed,
         const std::function<void(FileResult&&)>& onFile);

// The saved reports, byte for byte what `cfop --check --json` writes for the same files: one
// object per rejection, one per file that could not be read, in the files' order.
std::string ReportJson(const std::vector<FileResult>& files);
// The same as comma-separated values with a header line (RFC 4180 quoting, UTF-8).
std::string ReportCsv(const std::vector<FileResult>& files);

} // namespace notes
