// The table of cfop's modes and the table of the options they take. Everything a mode is to the
// option loop, the combination checks, the dispatch and --help is its row here; the compiler
// checks that the rows are in the order of their enums and that no two spell an option alike.
#include "modes.h"

#include <array>

namespace cfopcli {
namespace {

constexpr std::array kOptions = {
    OptionSpec{
        .option = Option::edition,
        .name = "--edition",
        .takesValue = true,
        .noValue = {}, // names the editions: options.cpp
        .needsNotes = false,
        .excludes = 0,
        .helpPlace = HelpPlace::beforeModes,
        .help = "  --edition EDITION  answer from EDITION: 2024 (the default) or window\n",
    },
    OptionSpec{
        .option = Option::date,
        .name = "--date",
        .takesValue = true,
        .noValue = "--date needs a value: a day written YYYY-MM-DD",
        .needsNotes = false,
        .excludes = 0,
        .helpPlace = HelpPlace::beforeModes,
        .help = "  --date YYYY-MM-DD  the wordings in force that day (default: today on this\n"
                "                     computer's clock); edition 2024 covers 2024-06-01 onwards\n",
    },
    OptionSpec{
        .option = Option::note,
        .name = "--note",
        .takesValue = false,
        .noValue = {},
        .needsNotes = true,
        .excludes = 0,
        .helpPlace = HelpPlace::beforeModes,
        .help = "  --note            print each code's or heading's official explanatory note\n"
                "                    after its title, a paragraph a line, wrapped to the width\n"
                "                    of the terminal when the output is one; a heading is then\n"
                "                    an answer, not an error (edition 2024)\n",
    },
    OptionSpec{
        .option = Option::json,
        .name = "--json",
        .takesValue = false,
        .noValue = {},
        .needsNotes = false,
        .excludes = 0,
        .helpPlace = HelpPlace::afterModes,
        .help = "  --json            print the results as one JSON array of objects (below)\n",
    },
    OptionSpec{
        .option = Option::csv,
        .name = "--csv",
        .takesValue = false,
        .noValue = {},
        .needsNotes = false,
        .excludes = Bit(Option::json),
        .helpPlace = HelpPlace::afterModes,
        .help = "  --csv             print the results of --check as CSV, a row per rejection\n"
                "                    or unreadable file (below)\n",
    },
    OptionSpec{
        .option = Option::jobs,
        .name = "--jobs",
        .takesValue = true,
        .noValue = "--jobs needs a value: the number of files to read at a time",
        .needsNotes = false,
        .excludes = 0,
        .helpPlace = HelpPlace::afterModes,
        .help = "  --jobs N          read and check N files at a time (default: the processors\n"
                "                    this process may use); the output is the same for any N\n",
    },
};

// What the modes that answer from the table take: any choice of table and day, and JSON.
constexpr OptionSet kTableChoices = Option::edition | Option::date | Option::json;

constexpr std::array kModes = {
    ModeSpec{
        .mode = Mode::lookup,
        .name = {},
        .alias = {},
        .run = RunLookup,
        .wins = false,
        .takes = kTableChoices | Option::note,
        .combinesWith = 0,
        .operands = Operands::any,
        .noOperands = {},
        .needsNotes = false,
        .refusal = {},
        .usage = "cfop [OPTION]... CODE...\n"
                 "cfop [OPTION]... < FILE\n",
        .help = {},
        .json =
            R"(  codes     {"input": "5.102", "edition": "2024", "code": 5102, "kind": "code",
             "text": DESCRIPTION, "valid_from": "2024-06-01", "valid_to": null,
             "act": "Ajuste SINIEF 03/24", "nfe": {"allowed": true,
             "devolucao": false, "retorno": false, "remessa": false,
             "anulacao": false, "fuel": 0, "valid_from": "2006-01-01",
             "valid_to": null}}
            "nfe" is the code's line of the NF-e table of CFOPs: whether an
            NF-e may carry it, whether it is a devolução, retorno, remessa or
            anulação code, fuel (0 no, 1 or 2 yes) and its days there.
            "kind" is "code", "heading" or "invalid". For a heading, "code" is
            its number and "text" its title (edition window: its place,
            "SAÍDA / 5000 / 5100"); for an invalid input, "code" and "text" are
            null. "valid_to" is the last day of the wording, null while in
            force; only codes carry "valid_from", "valid_to" and "act". With
            --note, codes and headings carry "note" (paragraphs separated by
            line breaks). "input" is the argument or line as given. Nothing is
            reported on standard error.
)",
    },
    ModeSpec{
        .mode = Mode::search,
        .name = "--search",
        .alias = {},
        .run = RunSearch,
        .wins = false,
        .takes = kTableChoices,
        .combinesWith = 0,
        .operands = Operands::words,
        .noOperands = "needs at least one word",
        .needsNotes = false,
        .refusal = {},
        .usage = "cfop [OPTION]... --search WORD...\n",
        .help =
            "  --search WORD...  list the codes whose description contains every word,\n"
            "                    ignoring case and accents (\"devolucao\" finds \"Devolução\"),\n"
            "                    in code order\n",
        .json = R"(  --search  {"edition": "2024", "code": 5102, "text": DESCRIPTION,
             "valid_from": ..., "valid_to": ..., "act": ...}
            with --search-notes, also "note"
)",
    },
    ModeSpec{
        .mode = Mode::searchNotes,
        .name = "--search-notes",
        .alias = {},
        .run = RunSearch,
        .wins = false,
        .takes = kTableChoices,
        .combinesWith = 0,
        .operands = Operands::words,
        .noOperands = "needs at least one word",
        .needsNotes = true,
        .refusal = {},
        .usage = "cfop [OPTION]... --search-notes WORD...\n",
        .help = "  --search-notes WORD...\n"
                "                    like --search, but a word may be in the description or in\n"
                "                    the code's note (edition 2024)\n",
        .json = {}, // with --search's
    },
    ModeSpec{
        .mode = Mode::tree,
        .name = "--tree",
        .alias = {},
        .run = RunTree,
        .wins = false,
        .takes = kTableChoices,
        .combinesWith = 0,
        .operands = Operands::none,
        .noOperands = "takes no arguments",
        .needsNotes = false,
        .refusal = {},
        .usage = "cfop [OPTION]... --tree\n",
        .help = "  --tree            print the whole table as a tree, one node per line,\n"
                "                    indented by two blanks per level\n",
        .json = R"(  --tree    {"edition": "2024", "level": 0 to 3, "code": NUMBER, "text": NODE}
            "code" is the heading's number or the code; null for the headings
            ENTRADA and SAÍDA.
)",
    },
    ModeSpec{
        .mode = Mode::check,
        .name = "--check",
        .alias = {},
        .run = RunCheck,
        .wins = false,
        // Each note is checked on its own day of issue, or on the day --date gives, against the
        // NF-e table; nothing that chooses an edition of the CFOP table has a meaning here.
        .takes = Option::json | Option::csv | Option::jobs | Option::date,
        .combinesWith = 0,
        .operands = Operands::some,
        .noOperands = "needs a file, a folder, or - for standard input",
        .needsNotes = false,
        .refusal = "each note is checked on its own day of issue against the NF-e table",
        .usage = "cfop [--json | --csv] [--date YYYY-MM-DD] --check FILE...\n",
        .help = "  --check FILE...   check the CFOP of every item of the NF-e and NFC-e notes\n"
                "                    in FILE (nfeProc, NFe or enviNFe; - is standard input, a\n"
                "                    folder means every .xml file under it, in name order)\n"
                "                    against the authorisation rules that test the CFOP; one\n"
                "                    line per rejection: FILE: item N: CFOP C: CSTAT MESSAGE\n"
                "                    (mandatory or optional), and a summary on standard error.\n"
                "                    Each note is checked on the rules and the NF-e table of\n"
                "                    its day of issue (a note without one: today's), or with\n"
                "                    --date, of that day; --edition and --note do not combine\n"
                "                    with it. A field the rules read that is not in the\n"
                "                    layout's form is one line of its own, and the rules that\n"
                "                    read it are not applied to the note. Event files\n"
                "                    (procEventoNFe, evento, envEvento) are read too: a\n"
                "                    cancellation the state registered (110111 or 110112,\n"
                "                    answered 135, 136 or 155) cancels its note whatever file\n"
                "                    it comes in; other events are counted. Cancelled notes,\n"
                "                    notes whose protocol denies them (110, 301, 302, 303) and\n"
                "                    copies of a note already read (the same access key; the\n"
                "                    authorised copy is the one checked) are listed on\n"
                "                    standard error, not checked. Archives (.zip, .tar,\n"
                "                    .tar.gz, .tgz: given, or found in a folder) are read in\n"
                "                    memory, entry by entry in name order, three archives\n"
                "                    deep; an entry is named ARCHIVE!/PATH, as in\n"
                "                    cfop --check 2026-12.zip -> 2026-12.zip!/nota.xml.\n"
                "                    When standard error is a terminal, a check that takes\n"
                "                    more than a second shows a progress line there\n",
        .json = R"(  --check   {"file": FILE, "key": ACCESS KEY, "item": 2, "cfop": 1102,
             "rule": "I08-10", "valid_from": null, "valid_to": null,
             "cstat": 518, "application": "optional",
             "message": OFFICIAL MESSAGE}
            one per rejection; "item" and "cfop" are null for a rule about
            the whole note; "valid_from" and "valid_to" are the days of the
            rule's version (null: in force before 2024-06-01, or still in
            force); "message" ends with " [nItem:2]" where the official one
            does. A CFOP that is not four digits has "cfop": null and
            "cfop_written": AS WRITTEN. Where the issuer's state may accept
            the case, "state_may_accept" says so. A field not in the layout's
            form gives {"file": FILE, "key": ACCESS KEY, "item": 2 or null,
            "field": "ide/idDest", "value": AS WRITTEN}. A file that could
            not be checked gives {"file": FILE, "error": WHAT IS WRONG} (and a
            line on standard error). A cancelled or denied note gives
            {"file": FILE, "key": ACCESS KEY, "state": "cancelled"} or
            "denied", a copy {"file": FILE, "key": ACCESS KEY, "state":
            "copy", "copy_of": FILE}, the file of the copy checked.
)",
    },
    ModeSpec{
        .mode = Mode::help,
        .name = "--help",
        .alias = "-h",
        .run = RunHelp,
        .wins = true,
        .takes = 0,
        .combinesWith = 0,
        .operands = Operands::any,
        .noOperands = {},
        .needsNotes = false,
        .refusal = {},
        .usage = "cfop --help | --version\n",
        .help = "  -h, --help        print this help and exit\n",
        .json = {},
    },
    ModeSpec{
        .mode = Mode::version,
        .name = "--version",
        .alias = {},
        .run = RunVersion,
        .wins = true,
        .takes = 0,
        .combinesWith = 0,
        .operands = Operands::any,
        .noOperands = {},
        .needsNotes = false,
        .refusal = {},
        .usage = {}, // on --help's line
        .help = "  --version         print the version and the editions, and exit\n",
        .json = {},
    },
};

constexpr bool ModesInEnumOrder()
{
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        if (static_cast<std::size_t>(kModes[i].mode) != i)
            return false;
    }
    return true;
}
static_assert(ModesInEnumOrder(), "kModes is indexed by Mode");
static_assert(kModes[0].mode == Mode::lookup && kModes[0].name.empty(),
              "the lookup is the mode no option selects, and the only one");

constexpr bool OptionsInEnumOrder()
{
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        if (static_cast<std::size_t>(kOptions[i].option) != i)
            return false;
    }
    return true;
}
static_assert(OptionsInEnumOrder(), "kOptions is indexed by Option");
static_assert(kOptions.size() == kOptionCount && kOptionCount <= 32, "an OptionSet has 32 bits");

// So the message of an exclusion names the options in the order of the table.
constexpr bool ExclusionsNameEarlierRows()
{
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        if ((kOptions[i].excludes >> i) != 0)
            return false;
    }
    return true;
}
static_assert(ExclusionsNameEarlierRows(), "an option excludes only options before it");
static_assert(kModes.size() <= 32, "combinesWith has 32 bits");

// Every spelling an argument is matched against, "--" included, once.
constexpr bool SpellingsUnique()
{
    std::array<std::string_view, 2 * kModes.size() + kOptions.size() + 1> names{};
    std::size_t count = 0;
    names[count++] = "--";
    for (const ModeSpec& spec : kModes) {
        if (!spec.name.empty())
            names[count++] = spec.name;
        if (!spec.alias.empty())
            names[count++] = spec.alias;
    }
    for (const OptionSpec& spec : kOptions)
        names[count++] = spec.name;
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            if (names[i] == names[j])
                return false;
        }
    }
    return true;
}
static_assert(SpellingsUnique(), "two rows select the same option");

// A mode refuses with a reason or names the option first; either way it needs the words.
constexpr bool OperandMessagesGiven()
{
    for (const ModeSpec& spec : kModes) {
        if ((spec.operands != Operands::any) == spec.noOperands.empty())
            return false;
    }
    return true;
}
static_assert(OperandMessagesGiven(), "a mode that restricts its operands says how");

} // namespace

std::span<const ModeSpec> Modes()
{
    return kModes;
}

const ModeSpec& ModeOf(Mode mode)
{
    return kModes[static_cast<std::size_t>(mode)];
}

std::span<const OptionSpec> OptionSpecs()
{
    return kOptions;
}

} // namespace cfopcli
