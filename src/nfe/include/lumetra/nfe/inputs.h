// The files of notes a check is given, read and checked: the operands in order, each a file, a
// folder (every .xml file and archive under it, in name order), an archive (zip, tar, tar.gz: its
// .xml entries and the archives inside it, in name order, read in memory) or "-" (standard
// input). Each file is handed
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

#include "lumetra/nfe/check_settings.h"
#include "lumetra/nfe/reader.h"
#include "lumetra/nfe/rules.h"
#include "lumetra/nfe/summary.h"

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
    std::string key;              // as the reader gives it: without "NFe", shown short
    bool nfce = false;            // an NFC-e (model 65) rather than an NF-e
    std::optional<Date> issueDay; // the date part of ide/dhEmi as written, when readable
    // Checked against the rules: false for a denied note, which never stood.
    bool checked = false;
    Date day{};                        // the day whose rules it was checked on
    DayFrom dayFrom = DayFrom::issue;  // where that day came from
    std::vector<UnreadField> unread;   // fields not in the layout's form: their rules not applied
    std::vector<Rejection> rejections; // in Check()'s order; empty when it passed
    Authorisation authorisation = Authorisation::notSent; // from the note's own protocol
    std::optional<int> protocolStatus;                    // that protocol's cStat
    // What the totals per CFOP take of the note (summary.h), when the settings ask for amounts.
    struct Sums
    {
        Issuer issuer;
        PackedLines lines;                // LinesOf's, packed
        std::optional<Mismatch> mismatch; // and the rest of what LinesOf says
        std::string problem;
    };
    std::optional<Sums> sums;

    bool Passed() const { return unread.empty() && rejections.empty(); }
};

// One file as the source hands it over.
struct CheckedFile
{
    // As shown to a user: the operand as given; a folder's files with '/' between the names on
    // every system; an archive's entries as "month.zip!/2026-12/nota.xml"; "-" for standard
    // input. Valid UTF-8 on one line: each byte that is not UTF-8 and each control character of a
    // name is written \xHH.
    std::string name;
    std::optional<ReadFailure> failure; // set when the file gives no notes
    std::string error;                  // the failure's message, without the name
    std::vector<CheckedNote> notes;     // in document order; empty when failure is set
    std::vector<Event> events;          // an event file's events; empty when failure is set
};

struct CheckCounts
{
    long checked = 0;    // notes checked against the rules
    long nfce = 0;       // of which NFC-e (model 65); the others are NF-e
    long rejected = 0;   // checked notes that did not pass: a rejection or a field not read
    long unreadable = 0; // files and folders that could not be read
};

// Called once for each file or archive entry, and once for each folder or archive that cannot be
// read (or that holds what cannot be reached), in the order of the operands. The file handed
// over is valid for the call only.
using FileVisitor = std::function<void(const CheckedFile&)>;

// Reads and checks the files the operands name, each note on the day `day` says (rules.h). A
// folder that cannot be listed, or lies more than 256 levels below its operand, is one failure
// under its name, and the walk goes on beside it; every other operand is still read. The
// settings' progress function, when given, is called after each call of `visit`.
CheckCounts CheckInputs(std::span<const std::string_view> operands, const CheckDay& day,
                        const FileVisitor& visit, const CheckSettings& settings = {});

} // namespace cfop::nfe
