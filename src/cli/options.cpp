// The option loop and the checks of what combines with what, read from the tables of modes and
// options (modes.h), in the order a user meets them: a malformed option stops at once, --help and
// --version win over the rest, then the edition, the date and the combinations. A mode that does
// not answer from the table (--check) reads no edition or date: given, they are combinations it
// refuses.
#include "options.h"

#include "i18n.h"
#include "json_output.h"
#include "lumetra/cfop/word_search.h"
#include "modes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>

namespace cfopcli {
namespace {

// What the user typed goes into messages as a JSON string, so a line break or control character in
// an argument comes out escaped and cannot split the message.
std::string Quoted(std::string_view text)
{
    std::string out;
    AppendJsonString(out, text);
    return out;
}

// The one wording of every combination refused.
UsageError CannotCombine(std::string_view first, std::string_view second,
                         std::string_view reason = {})
{
    // TRANSLATORS: two options, then why they do not combine.
    return {reason.empty() ? Format(_("%s and %s cannot be combined"), {first, second})
                           : Format(_("%s and %s cannot be combined: %s"),
                                    {first, second, Translated(reason)})};
}

// A bad --edition or --date value: the one line says which values are right, no hint needed.
UsageError BadValue(std::string message)
{
    return {std::move(message), false};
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
    return edition.firstDay ? Format(_("edition %s covers the days from %s on"),
                                     {edition.name, cfop::FormatIsoDate(*edition.firstDay)})
                            : Format(_("edition %s covers any day"), {edition.name});
}

// Splits with the same SearchWords as RunSearch, so what passes here leaves that search at least
// one word. One operand with a word is enough.
bool HasWords(std::span<const std::string_view> operands)
{
    return std::any_of(operands.begin(), operands.end(),
                       [](std::string_view text) { return !cfop::SearchWords(text).empty(); });
}

std::string NoValue(const OptionRow& row)
{
    if (row.option == Option::edition)
        // TRANSLATORS: %s lists the editions ("2024, window").
        return Format(_("--edition needs a value: %s"), {EditionNames()});
    return std::string(Translated(row.noValue));
}

const ModeRow* FindMode(std::string_view arg)
{
    for (const ModeRow& row : Modes()) {
        if (!row.name.empty() && (arg == row.name || arg == row.alias))
            return &row;
    }
    return nullptr;
}

// An option with a value matches in both forms, "--edition 2024" and "--edition=2024".
const OptionRow* FindOption(std::string_view arg)
{
    for (const OptionRow& row : OptionRows()) {
        if (arg == row.name || (row.takesValue && arg.size() > row.name.size() &&
                                arg.starts_with(row.name) && arg[row.name.size()] == '='))
            return &row;
    }
    return nullptr;
}

constexpr std::uint32_t ModeBit(Mode mode)
{
    return std::uint32_t{1} << static_cast<unsigned>(mode);
}

bool Combine(const ModeRow& a, const ModeRow& b)
{
    return (a.combinesWith & ModeBit(b.mode)) != 0 || (b.combinesWith & ModeBit(a.mode)) != 0;
}

std::optional<UsageError> CheckOperands(const ModeRow& row,
                                        std::span<const std::string_view> operands)
{
    const bool wrong = row.operands == Operands::none    ? !operands.empty()
                       : row.operands == Operands::words ? !HasWords(operands)
                       : row.operands == Operands::some  ? operands.empty()
                                                         : false;
    if (!wrong)
        return std::nullopt;
    // The mode's option, then what it needs ("--search needs at least one word").
    return UsageError{std::string(row.name) + " " + std::string(Translated(row.noOperands))};
}

// A whole number of files from 1 to kMaxJobs, written in plain digits.
std::optional<unsigned> ParseJobs(std::string_view text)
{
    unsigned jobs = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, jobs);
    if (text.empty() || error != std::errc() || last != end || jobs < 1 || jobs > kMaxJobs)
        return std::nullopt;
    return jobs;
}

// A CNPJ or CPF as a user writes it: 14 or 11 letters and digits once dots, slashes, dashes and
// blanks are taken out (the CNPJ may hold letters from July 2026 on).
bool IsTaxpayerId(std::string_view text)
{
    std::size_t count = 0;
    for (const char c : text) {
        if (c == '.' || c == '/' || c == '-' || c == ' ')
            continue;
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')))
            return false;
        ++count;
    }
    return count == 11 || count == 14;
}

// An option the lookup does not take: there is no other mode to name, so the message names the
// modes that take it.
UsageError OnlyFor(const OptionRow& option)
{
    std::string modes;
    for (const ModeRow& row : Modes()) {
        if ((row.takes & Bit(option.option)) == 0)
            continue;
        if (!modes.empty())
            // TRANSLATORS: between the options of a list ("--search and --tree").
            modes += _(" and ");
        modes += row.name;
    }
    // TRANSLATORS: an option, then the options of the modes that take it.
    return {Format(_("%s is only for %s"), {option.name, modes})};
}

} // namespace

std::string UsageError::Text() const
{
    std::string text = "cfop: " + message + '\n';
    if (tryHelp)
        text += Translated(kTryHelp);
    return text;
}

std::variant<Options, UsageError> ParseOptions(std::span<const std::string_view> arguments,
                                               cfop::Date today)
{
    Options options;
    std::vector<Mode> modes; // as given, each once
    // Each option given, with its value; a flag's is empty.
    std::array<std::optional<std::string_view>, kOptionCount> given{};
    const auto isGiven = [&](Option option) { return given[Index(option)].has_value(); };
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view arg = arguments[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options.operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (const ModeRow* mode = FindMode(arg)) {
            if (std::find(modes.begin(), modes.end(), mode->mode) == modes.end())
                modes.push_back(mode->mode);
        } else if (const OptionRow* option = FindOption(arg)) {
            std::optional<std::string_view>& value = given[Index(option->option)];
            // The value may look like an option; the last one given counts.
            if (!option->takesValue)
                value = std::string_view();
            else if (arg.size() > option->name.size())
                value = arg.substr(option->name.size() + 1);
            else if (i + 1 < arguments.size())
                value = arguments[++i];
            else
                return BadValue(NoValue(*option));
        } else {
            return UsageError{Format(_("unknown option %s"), {Quoted(arg)})};
        }
    }
    options.json = isGiven(Option::json);
    options.csv = isGiven(Option::csv);
    options.notes = isGiven(Option::note);

    for (const ModeRow& row : Modes()) {
        if (row.wins && std::find(modes.begin(), modes.end(), row.mode) != modes.end()) {
            options.mode = row.mode;
            return options;
        }
    }
    if (modes.empty())
        modes.push_back(Mode::lookup);
    const auto allTake = [&](Option option) {
        return std::all_of(modes.begin(), modes.end(),
                           [&](Mode mode) { return (ModeOf(mode).takes & Bit(option)) != 0; });
    };

    options.edition = &cfop::Edition2024();
    options.day = today;
    const std::optional<std::string_view> editionName = given[Index(Option::edition)];
    const std::optional<std::string_view> dateText = given[Index(Option::date)];
    const bool readsEdition = allTake(Option::edition);
    if (readsEdition && editionName) {
        options.edition = cfop::FindEdition(*editionName);
        if (!options.edition)
            return BadValue(Format(_("unknown edition %s; the editions are %s"),
                                   {Quoted(*editionName), EditionNames()}));
    }
    const cfop::Edition& edition = *options.edition;
    if (allTake(Option::date) && dateText) {
        const auto parsed = cfop::ParseIsoDate(*dateText);
        if (!parsed)
            return BadValue(
                readsEdition
                    // TRANSLATORS: the date as given, then the edition's days ("edition 2024
                    // covers the days from 2024-06-01 on").
                    ? Format(_("invalid date %s: give a calendar day written YYYY-MM-DD; %s"),
                             {Quoted(*dateText), Coverage(edition)})
                    : Format(_("invalid date %s: give a calendar day written YYYY-MM-DD"),
                             {Quoted(*dateText)}));
        options.day = *parsed;
        options.dateGiven = true;
    }
    if (const std::optional<std::string_view> jobs = given[Index(Option::jobs)];
        jobs && allTake(Option::jobs)) {
        const std::optional<unsigned> parsed = ParseJobs(*jobs);
        if (!parsed)
            return BadValue(Format(_("invalid --jobs value %s: give a number of files to read at a "
                                     "time, from 1 to %s"),
                                   {Quoted(*jobs), std::to_string(kMaxJobs)}));
        options.jobs = *parsed;
    }
    if (const std::optional<std::string_view> issuer = given[Index(Option::issuer)];
        issuer && std::find(modes.begin(), modes.end(), Mode::summary) != modes.end() &&
        !IsTaxpayerId(*issuer))
        return BadValue("invalid --issuer value " + Quoted(*issuer) +
                        ": give a CNPJ (14 characters) or a CPF (11 digits), with or without "
                        "dots, slashes and dashes");
    if (readsEdition && !cfop::Covers(edition, options.day))
        // TRANSLATORS: the edition's days, then the day asked for.
        return BadValue(Format(dateText ? _("%s, not %s; give a later --date")
                                        : _("%s, not %s (today); give a later --date"),
                               {Coverage(edition), cfop::FormatIsoDate(options.day)}));

    for (std::size_t i = 0; i < modes.size(); ++i) {
        for (std::size_t j = i + 1; j < modes.size(); ++j) {
            if (!Combine(ModeOf(modes[i]), ModeOf(modes[j])))
                return CannotCombine(ModeOf(modes[i]).name, ModeOf(modes[j]).name);
        }
    }
    for (const OptionRow& option : OptionRows()) {
        if (!isGiven(option.option))
            continue;
        for (const OptionRow& other : OptionRows()) {
            if ((option.excludes & Bit(other.option)) != 0 && isGiven(other.option))
                return CannotCombine(other.name, option.name);
        }
    }
    // Modes run together take what either takes (--issuer is --summary's, with --check too).
    const auto anyTakes = [&](Option option) {
        return std::any_of(modes.begin(), modes.end(),
                           [&](Mode mode) { return (ModeOf(mode).takes & Bit(option)) != 0; });
    };
    for (Mode mode : modes) {
        const ModeRow& row = ModeOf(mode);
        for (const OptionRow& option : OptionRows()) {
            if (!isGiven(option.option) || anyTakes(option.option))
                continue;
            if (row.name.empty())
                return OnlyFor(option);
            return row.refusal.empty() ? CannotCombine(option.name, row.name)
                                       : CannotCombine(row.name, option.name, row.refusal);
        }
    }
    if (!edition.hasNotes) {
        const auto noNotes = [&](std::string_view name) {
            return UsageError{Format(_("%s needs notes, and edition %s has none; the official "
                                       "notes are in edition 2024"),
                                     {name, edition.name})};
        };
        for (const OptionRow& option : OptionRows()) {
            if (option.needsNotes && isGiven(option.option))
                return noNotes(option.name);
        }
        for (Mode mode : modes) {
            if (ModeOf(mode).needsNotes)
                return noNotes(ModeOf(mode).name);
        }
    }
    for (Mode mode : modes) {
        if (auto error = CheckOperands(ModeOf(mode), options.operands))
            return *std::move(error);
    }
    options.mode = modes.front();
    if (std::find(modes.begin(), modes.end(), Mode::summary) != modes.end()) {
        options.alsoCheck = options.mode == Mode::check || modes.size() > 1;
        options.mode = Mode::summary;
        options.issuer = given[Index(Option::issuer)].value_or(std::string_view());
    }
    return options;
}

} // namespace cfopcli
