// The modes of cfop and the options around them, one table each (modes.cpp): what selects a
// mode, what it runs, what it takes and combines with, and its part of --help. The option loop,
// the checks of what combines with what, the dispatch and the help are all read from them, so a
// new mode is a row here and its Run file.
#pragma once

#include "options.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cfopcli {

// Every mode runs the same way: from the options, to an exit status. Their answers go through
// output.h.
using RunFunction = int (*)(const Options& options);

int RunLookup(const Options& options);  // lookup.cpp
int RunSearch(const Options& options);  // listings.cpp: --search and --search-notes
int RunTree(const Options& options);    // listings.cpp
int RunCheck(const Options& options);   // check.cpp
int RunSummary(const Options& options); // summary.cpp: --summary, and --check --summary
int RunHelp(const Options& options);    // help.cpp
int RunVersion(const Options& options); // help.cpp

// The options that are no mode of their own; each mode says which of them it takes.
enum class Option : std::uint8_t
{
    edition, // --edition EDITION
    date,    // --date YYYY-MM-DD
    note,    // --note
    json,    // --json
    csv,     // --csv
    jobs,    // --jobs N
    issuer,  // --issuer CNPJ
};

inline constexpr std::size_t kOptionCount = 7;

// The most files a check reads at a time: far more than any machine's processors, few enough
// that no mistyped number starts a thread per note.
inline constexpr unsigned kMaxJobs = 1024;

constexpr std::size_t Index(Option option)
{
    return static_cast<std::size_t>(option);
}

// A set of options, one bit each.
using OptionSet = std::uint32_t;

constexpr OptionSet Bit(Option option)
{
    return OptionSet{1} << static_cast<unsigned>(option);
}

constexpr OptionSet operator|(Option a, Option b)
{
    return Bit(a) | Bit(b);
}

constexpr OptionSet operator|(OptionSet set, Option option)
{
    return set | Bit(option);
}

// Where an option's lines go in --help: the choices of what to answer from come before the
// modes, the form of the answers after them, then --help and --version.
enum class HelpPlace : std::uint8_t
{
    beforeModes,
    afterModes,
};

struct OptionRow
{
    Option option;
    std::string_view name; // "--edition"
    bool takesValue;       // "--edition 2024" or "--edition=2024"
    // The message when the value is missing; --edition's lists the editions (options.cpp).
    std::string_view noValue;
    bool needsNotes; // only an edition with notes answers it
    // The options it cannot be given with, whatever the mode ("--json and --csv cannot be
    // combined"); the later row names them, the message the earlier first.
    std::uint32_t excludes;
    HelpPlace helpPlace;
    // Its lines under "Options:", each ending in a line break; empty: not in --help.
    std::string_view help;
};

// What a mode does with the operands besides the options.
enum class Operands : std::uint8_t
{
    any,   // codes, or none: then standard input
    none,  // nothing may be given
    words, // at least one word, blanks aside
    some,  // at least one (files to check)
};

struct ModeRow
{
    Mode mode;
    std::string_view name;  // the option that selects it ("--search"); empty for the lookup
    std::string_view alias; // another spelling ("-h"), or empty
    RunFunction run;
    // Given with anything, it runs and nothing else is looked at: --help, then --version.
    bool wins;
    // The options it takes. One that it does not is refused; --edition and --date are then not
    // read at all, so a bad value is no error before the refusal.
    OptionSet takes;
    // The modes it runs together with in one pass, one bit per Mode (--check with --summary).
    std::uint32_t combinesWith;
    Operands operands;
    std::string_view noOperands; // the message when the operands are not what it takes
    bool needsNotes;             // only an edition with notes answers it
    // Why it refuses the options it does not take ("--check and --date cannot be combined:
    // REASON"); empty: the option is named first, with no reason ("--note and --tree ...").
    std::string_view refusal;
    std::string_view usage; // its lines after "Usage: ", each ending in a line break
    std::string_view help;  // its lines under "Options:"
    std::string_view json;  // its part of "JSON objects"
};

// In the order of the enum Mode: the order of the usage lines and of the JSON objects in --help.
std::span<const ModeRow> Modes();
const ModeRow& ModeOf(Mode mode);

// In the order of the enum Option: the order their values are read in and their lines in --help.
std::span<const OptionRow> OptionRows();

} // namespace cfopcli
