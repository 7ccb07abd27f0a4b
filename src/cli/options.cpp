// The option loop and the checks of what combines with what, in the order a user meets them:
// a malformed option stops at once, --help and --version win over the rest, then the edition,
// the date and the combinations.
#include "options.h"

#include "core/word_search.h"
#include "json_output.h"

#include <algorithm>
#include <array>
#include <optional>

namespace cfopcli {
namespace {

struct ModeName
{
    std::string_view option;
    Mode mode;
};

// The options that select a mode; --help and --version are read apart because they combine
// with anything.
constexpr std::array kModeOptions = {
    ModeName{"--search", Mode::search},
    ModeName{"--search-notes", Mode::searchNotes},
    ModeName{"--tree", Mode::tree},
    ModeName{"--check", Mode::check},
};

std::string Quoted(std::string_view text)
{
    std::string out;
    AppendJsonString(out, text);
    return out;
}

Exit UsageError(std::string_view message)
{
    return {kExitUsage, "cfop: " + std::string(message) + '\n' + std::string(kTryHelp)};
}

// A bad --edition or --date value: the one line says which values are right, no hint needed.
Exit BadValue(std::string_view message)
{
    return {kExitUsage, "cfop: " + std::string(message) + '\n'};
}

std::string EditionNames()
{
    std::string names;
    for (const cfop::Edition* edition : cfop::Editions()) {
        if (!names.empty())
            names += ", ";
        names += edition->name;
    }
    return names;
}

std::string Coverage(const cfop::Edition& edition)
{
    return edition.firstDay ? "edition " + std::string(edition.name) + " covers the days from " +
                                  cfop::FormatIsoDate(*edition.firstDay) + " on"
                            : "edition " + std::string(edition.name) + " covers any day";
}

bool HasWords(std::span<const std::string_view> operands)
{
    return std::any_of(operands.begin(), operands.end(),
                       [](std::string_view text) { return !cfop::SearchWords(text).empty(); });
}

} // namespace

std::string_view ModeOption(Mode mode)
{
    for (const ModeName& name : kModeOptions) {
        if (name.mode == mode)
            return name.option;
    }
    return mode == Mode::help ? "--help" : mode == Mode::version ? "--version" : "";
}

std::variant<Options, Exit> ParseOptions(std::span<const std::string_view> arguments,
                                         cfop::Date today)
{
    Options options;
    bool help = false;
    bool version = false;
    std::vector<Mode> modes; // as given, each once
    std::optional<std::string_view> editionName;
    std::optional<std::string_view> dateText;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        // "--edition 2024" or "--edition=2024"; the value may look like an option.
        const auto value = [&](std::string_view option) -> std::optional<std::string_view> {
            if (arg.size() > option.size() && arg.starts_with(option) && arg[option.size()] == '=')
                return arg.substr(option.size() + 1);
            if (arg == option && i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };
        const auto mode = std::find_if(kModeOptions.begin(), kModeOptions.end(),
                                       [&](const ModeName& m) { return m.option == arg; });
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--note") {
            options.notes = true;
        } else if (mode != kModeOptions.end()) {
            if (std::find(modes.begin(), modes.end(), mode->mode) == modes.end())
                modes.push_back(mode->mode);
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (arg == "--edition" || arg.starts_with("--edition=")) {
            editionName = value("--edition");
            if (!editionName)
                return BadValue("--edition needs a value: " + EditionNames());
        } else if (arg == "--date" || arg.starts_with("--date=")) {
            dateText = value("--date");
            if (!dateText)
                return BadValue("--date needs a value: a day written YYYY-MM-DD");
        } else {
            return UsageError("unknown option " + Quoted(arg));
        }
    }

    if (help || version) {
        options.mode = help ? Mode::help : Mode::version;
        return options;
    }

    options.edition = &cfop::Edition2024();
    // Each note is checked on its own day of issue against the NF-e table, so nothing that
    // chooses a table or a day has a meaning with --check.
    if (std::find(modes.begin(), modes.end(), Mode::check) != modes.end()) {
        if (modes.size() > 1)
            return UsageError(std::string(ModeOption(modes[0])) + " and " +
                              std::string(ModeOption(modes[1])) + " cannot be combined");
        const std::string_view other = editionName     ? "--edition"
                                       : dateText      ? "--date"
                                       : options.notes ? "--note"
                                                       : "";
        if (!other.empty())
            return UsageError("--check and " + std::string(other) +
                              " cannot be combined: each note is checked on its own day of issue "
                              "against the NF-e table");
        if (options.operands.empty())
            return UsageError("--check needs a file, a folder, or - for standard input");
        options.mode = Mode::check;
        options.day = today;
        return options;
    }
    options.editionGiven = editionName.has_value();
    if (editionName) {
        options.edition = cfop::FindEdition(*editionName);
        if (!options.edition)
            return BadValue("unknown edition " + Quoted(*editionName) + "; the editions are " +
                            EditionNames());
    }
    const cfop::Edition& edition = *options.edition;
    options.day = today;
    options.dateGiven = dateText.has_value();
    if (dateText) {
        const auto parsed = cfop::ParseIsoDate(*dateText);
        if (!parsed)
            return BadValue("invalid date " + Quoted(*dateText) +
                            ": give a calendar day written YYYY-MM-DD; " + Coverage(edition));
        options.day = *parsed;
    }
    if (!cfop::Covers(edition, options.day))
        return BadValue(Coverage(edition) + ", not " + cfop::FormatIsoDate(options.day) +
                        (dateText ? "" : " (today)") + "; give a later --date");

    if (modes.size() > 1)
        return UsageError(std::string(ModeOption(modes[0])) + " and " +
                          std::string(ModeOption(modes[1])) + " cannot be combined");
    options.mode = modes.empty() ? Mode::lookup : modes[0];
    const std::string option(ModeOption(options.mode));
    if (options.notes && options.mode != Mode::lookup)
        return UsageError("--note and " + option + " cannot be combined");
    if ((options.notes || options.mode == Mode::searchNotes) && !edition.hasNotes)
        return UsageError(std::string(options.notes ? "--note" : "--search-notes") +
                          " needs notes, and edition " + std::string(edition.name) +
                          " has none; the official notes are in edition 2024");
    if (options.mode == Mode::tree && !options.operands.empty())
        return UsageError("--tree takes no arguments");
    if ((options.mode == Mode::search || options.mode == Mode::searchNotes) &&
        !HasWords(options.operands))
        return UsageError(option + " needs at least one word");
    return options;
}

} // namespace cfopcli
