// What a run of cfop asks for, read from its arguments. Reading them touches nothing outside
// (no streams, no clock), so every combination is tested in-process.
#pragma once

#include "core/edition.h"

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
inline constexpr std::string_view kTryHelp = "Try 'cfop --help' for more information.\n";

// One value per way cfop runs; each has its own file and its own Run function (modes.h).
enum class Mode
{
    lookup,      // codes as arguments or on standard input (lookup.cpp)
    search,      // --search (listings.cpp)
    searchNotes, // --search-notes (listings.cpp)
    tree,        // --tree (listings.cpp)
    check,       // --check: NF-e files (check.cpp)
    help,        // --help, -h (help.cpp)
    version,     // --version (help.cpp)
};

// The option that selects a mode ("--search"); empty for the lookup.
std::string_view ModeOption(Mode mode);

struct Options
{
    Mode mode = Mode::lookup;
    const cfop::Edition* edition = nullptr;
    cfop::Date day{};
    bool json = false;
    bool notes = false;                     // --note
    bool editionGiven = false;              // --edition was given, not defaulted
    bool dateGiven = false;                 // --date was given, not today
    std::vector<std::string_view> operands; // codes, words or files, views into the arguments
};

// A run that ends before any mode starts: its exit status and what goes to standard error.
struct Exit
{
    int status;
    std::string message;
};

// The arguments after the program's name; `today` stands in for the day when --date is not
// given. Options come anywhere among the operands; "--" ends them.
std::variant<Options, Exit> ParseOptions(std::span<const std::string_view> arguments,
                                         cfop::Date today);

// Whether the edition's answers carry "edition" and the dates: an undated edition (window)
// answers exactly as cfop did before editions existed, for the scripts written against that.
inline bool IsDated(const cfop::Edition& edition)
{
    return edition.firstDay.has_value();
}

} // namespace cfopcli
