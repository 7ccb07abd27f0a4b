// --help and --version: what cfop takes, and which editions it answers from. The usage lines,
// the options and the JSON objects come from the tables of modes and options; the rest is
// written here. Each block and each row's text is a message of its own, so a translation follows
// the table as it grows.
#include "i18n.h"
#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/utf8.h"
#include "lumetra_version.h"
#include "modes.h"
#include "output.h"

#include <string>
#include <string_view>

namespace cfopcli {
namespace {

// TRANSLATORS: the blocks of --help keep every line within 80 columns, and option names, JSON
// members and values and the official names as they are.
constexpr std::string_view kAbout = N_(R"(
Looks up Brazilian CFOP codes in the official table and prints each code with
its description, one line per code in the order given: CODE<TAB>DESCRIPTION.

A code is written with four digits (5102) or in the dotted form of the official
table (5.102); blanks around it are ignored. A heading of the table (such as
5100) and anything else that is not a code are reported on standard error.

With no CODE and standard input not a terminal, the codes are read from standard
input, one per line; blank lines are skipped.

Editions:
  2024    the table in force (the default): Ajuste SINIEF 03/24 from 2024-06-01
          with its later changes by date, official group titles and notes
  window  the table of the Lumetra CFOP window, as it stood around 2005: 546
          codes, undated, no notes; its output is that of cfop 2.01 exactly

Options:
)");

constexpr std::string_view kEndOfOptions =
    N_("  --                end of options: what follows are codes or words\n");

constexpr std::string_view kJsonIntro = N_(
    R"(
JSON objects (edition 2024; edition window has no "edition", "valid_from",
"valid_to", "act" or "note"):
)");

constexpr std::string_view kCsv = N_(R"(
CSV (--check --csv): RFC 4180, UTF-8, each row ended by CR LF, a header row
  file,key,item,cfop,cfop_written,rule,valid_from,valid_to,cstat,
  application,message,state_may_accept,field,value,state,copy_of,error
(one line in the output), then one row per JSON object of --check, in the same
order, each filling the columns of its members and leaving the others empty
(where JSON has null or no such member). The summary and the other messages
are on standard error, as without --csv.
)");

constexpr std::string_view kExitStatus = N_(R"(
Exit status:
  0  every code was found, the search matched, the tree was printed, or
     every note passed every rule
  1  an input was a heading (without --note) or not a code, the search
     matched nothing, or a rule rejected a note
  2  usage error, the output could not be written, or a file to check could
     not be read or is not an NF-e (the other files are still checked)

Output is UTF-8; invalid UTF-8 in the input is shown as U+FFFD.
)");

std::string HelpText()
{
    std::string text;
    // The usage lines after the first are indented to where its first word starts.
    const std::string_view usage = _("Usage: ");
    const std::string indent(cfop::utf8::CountCodePoints(usage), ' ');
    for (const ModeRow& mode : Modes()) {
        for (std::string_view lines = Translated(mode.usage); !lines.empty();) {
            const std::size_t end = lines.find('\n') + 1;
            text += text.empty() ? usage : std::string_view(indent);
            text += lines.substr(0, end);
            lines.remove_prefix(end);
        }
    }
    text += Translated(kAbout);
    const auto options = [&](HelpPlace place) {
        for (const OptionRow& option : OptionRows()) {
            if (option.helpPlace == place)
                text += Translated(option.help);
        }
    };
    const auto modes = [&](bool wins) {
        for (const ModeRow& mode : Modes()) {
            if (mode.wins == wins)
                text += Translated(mode.help);
        }
    };
    options(HelpPlace::beforeModes);
    modes(false);
    options(HelpPlace::afterModes);
    modes(true);
    text += Translated(kEndOfOptions);
    text += Translated(kJsonIntro);
    for (const ModeRow& mode : Modes())
        text += Translated(mode.json);
    text += Translated(kCsv);
    text += Translated(kExitStatus);
    return text;
}

} // namespace

int RunHelp(const Options&)
{
    Write(HelpText());
    return kExitOk;
}

// Builds the version line and one line per edition in a single string, then writes it once. The
// options are ignored here too, so --json does not turn this into an array.
int RunVersion(const Options&)
{
    // The macro has to expand to a string literal: the compiler joins it to the literals on either
    // side, which would not work with a number or a variable.
    std::string text = "cfop (Lumetra CFOP) " LUMETRA_VERSION "\n";
    // The lines follow the order in which Editions() gives the entries, so a new edition shows up
    // here without a change to this function. An edition named 2024 gives "edition 2024: ", then
    // its summary and a line break. The pointers are followed without a test, so none may be null.
    // The name is made a std::string first because a literal needs a string beside it for + to
    // join them.
    for (const cfop::Edition* edition : cfop::Editions())
        text +=
            "edition " + std::string(edition->name) + ": " + std::string(edition->summary) + '\n';
    // Written only after the loop, so the version and the editions go out together.
    Write(text);
    return kExitOk;
}

} // namespace cfopcli
