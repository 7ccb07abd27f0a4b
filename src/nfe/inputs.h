// The files of notes a check is given, read and checked: the operands in order, each a file, a
// folder (every .xml file under it, in name order) or "-" (standard input). Each file is handed
// to the caller once it is checked, whole: its notes with their rejections, or why it could not
// be read. Nothing is written anywhere and nothing ends the program: what to show, and what a
// run's outcome means, is the caller's.
//
// Files are handed over one at a time, in the order of the operands, rather than collected into
// one result: a folder may hold a month of notes, and a caller that writes each file's answers as
// they come needs no more memory for the thousandth file than for the first. A caller that wants
// them all keeps the copies it needs. A file's answers are complete when handed over and refer to
// nothing the source keeps, so they can be stored or moved to another thread as they are.
#pragma once

#include "nfe/reader.h"
#include "nfe/rules.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cfop::nfe {

// A note of a file and what the rules say of it.
struct CheckedNote
{
    std::string key;      // as the reader gives it: without "NFe", shown short
    bool checked = false; // false for an NFC-e (model 65): the rules are not its own
    std::optional<std::chrono::year_month_day> issueDay; // ide/dhEmi's date: the day its rules hold
    std::vector<Rejection> rejections; // in Check()'s order; empty when it passed or is not checked
};

// One file as the source hands it over.
struct CheckedFile
{
    // As shown to a user: the operand as given; a folder's files with '/' between the names on
    // every system, in valid UTF-8; "-" for standard input.
    std::string name;
    std::optional<ReadFailure> failure; // set when the file gives no notes
    std::string error;                  // the failure's message, without the name
    std::vector<CheckedNote> notes;     // in document order; empty when failure is set
};

struct CheckCounts
{
    long checked = 0;    // notes checked against the rules (an NFC-e is not)
    long rejected = 0;   // checked notes with at least one rejection
    long unreadable = 0; // files and folders that could not be read
};

// Called once for each file, and once for a folder that cannot be walked, in the order of the
// operands. The file handed over is valid for the call only.
using FileVisitor = std::function<void(const CheckedFile&)>;

// How a run is steered from outside it. A window checks on a worker thread and must be able to
// stop a month's check without waiting for its end.
struct CheckSettings
{
    // When set and true, no further file is read and no further folder entry listed: the run
    // returns the counts of what was handed over so far. Read between files, so a stop lands
    // within one file's reading.
    const std::atomic<bool>* cancel = nullptr;
};

// Reads and checks the files the operands name. A folder that cannot be walked is one failure
// under the folder's name (none of its files is read); every other operand is still read.
CheckCounts CheckInputs(std::span<const std::string_view> operands, const FileVisitor& visit,
                        const CheckSettings& settings = {});

} // namespace cfop::nfe
