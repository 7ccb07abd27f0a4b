// What a run of cfop asks for, read from its arguments, or the usage error it is. Reading them
// touches nothing outside (no streams, no clock), so every combination is tested in-process.
#pragma once

#include "i18n.h"
#include "lumetra/cfop/edition.h"

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace cfopcli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitNotFound = 1;
inline constexpr int kExitUsage = 2;

// The line after a usage error's message.
inline constexpr std::string_view kTryHelp = N_("Try 'cfop --help' for more information.\n");

// One value per way cfop runs, each a row of the table of modes (modes.h) with its own Run
// function.
enum class Mode
{
    lookup,      // codes as arguments or on standard input (lookup.cpp)
    search,      // --search (listings.cpp)
    searchNotes, // --search-notes (listings.cpp)
    tree,        // --tree (listings.cpp)
    check,       // --check: NF-e files (check.cpp)
    summary, // --summary: the totals per CFOP of NF-e files, alone or with --check (summary.cpp)
    help,    // --help, -h (help.cpp)
    version, // --version (help.cpp)
};

struct Options
{
    Mode mode = Mode::lookup;
    const cfop::Edition* edition = nullptr;
    cfop::Date day{};
    bool dateGiven = false; // --date was given: --check then checks every note on that day
    bool json = false;
    bool csv = false;   // --csv
    bool notes = false; // --note
    // --jobs: files to read and check at a time; 0 when not given, for as many as there are
    // processors this process may use (ProcessorCount(), terminal.h: the system is not asked
    // while the arguments are read).
    unsigned jobs = 0;
    bool alsoCheck = false;                 // --summary with --check: both in one pass
    std::string_view issuer;                // --issuer: the CNPJ or CPF whose notes --summary sums
    std::vector<std::string_view> operands; // codes, words or files, views into the arguments
};

// A request cfop cannot carry out as asked: the run ends with kExitUsage and Text() on standard
// error, whether the options say so or a mode finds it (no code given, none on standard input).
struct UsageError
{
    std::string message; // one line, without "cfop: " and the line break
    // Followed by kTryHelp; a bad value's message already says which values are right.
    bool tryHelp = true;

    std::string Text() const;
};

// The arguments after the program's name; `today` stands in for the day when --date is not
// given. Options come anywhere among the operands; "--" ends them.
std::variant<Options, UsageError> ParseOptions(std::span<const std::string_view> arguments,
                                               cfop::Date today);

// Whether the edition's answers carry "edition" and the dates: an undated edition (window)
// answers exactly as cfop did before editions existed, for the scripts written against that.
inline bool IsDated(const cfop::Edition& edition)
{
    return edition.firstDay.has_value();
}

} // namespace cfopcli
