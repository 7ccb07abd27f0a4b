// The table of cfop's modes and the table of the options they take. Everything a mode is to the
// option loop, the combination checks, the dispatch and --help is its row here; the compiler
// checks that the rows are in the order of their enums and that no two spell an option alike.
#include "modes.h"

#include "i18n.h"

#include <array>

namespace cfopcli {
namespace {

// Each row's position is also its bit in an OptionSet: json is the fourth row, so its value is 3
// and Bit(Option::json) is 8. A new option therefore takes three matching edits: the enumerator,
// kOptionCount, and a row at the same place here; the assertions below stop the build when one is
// missed. The array takes its length from the rows. It is constexpr, so a row can hold nothing but
// constants, and a message needing text worked out at run time, such as the list of editions, is
// left empty here. The order of the fields must stay that of OptionRow, as designated initialisers
// require.
constexpr std::array kOptions = {
    OptionRow{
        .option = Option::edition,
        .name = "--edition",
        .takesValue = true,
        .noValue = {}, // names the editions: options.cpp
        .needsNotes = false,
        .excludes = 0,
        .helpPlace = HelpPlace::beforeModes,
        .help = N_("  --edition EDITION  answer from EDITION: 2024 (the default) or window\n"),
    },
    OptionRow{
        .option = Option::date,
        .name = "--date",
        .takesValue = true,
        .noValue = N_("--date needs a value: a day written YYYY-MM-DD"),
        .needsNotes = false,
        .excludes = 0,
        .helpPlace = HelpPlace::beforeModes,
        .help =
            N_("  --date YYYY-MM-DD  the wordings in force that day (default: today on this\n"
               "                     computer's clock); edition 2024 covers 2024-06-01 onwards\n"),
    },
    OptionRow{
        .option = Option::note,
        .name = "--note",
        .takesValue = false,
        .noValue = {},
        .needsNotes = true,
        .excludes = 0,
        .helpPlace = HelpPlace::beforeModes,
        .help = N_("  --note            print each code's or heading's official explanatory note\n"
                   "                    after its title, a paragraph a line, wrapped to the width\n"
                   "                    of the terminal when the output is one; a heading is then\n"
                   "                    an answer, not an error (edition 2024)\n"),
    },
    OptionRow{
        .option = Option::json,
        .name = "--json",
        .takesValue = false,
        .noValue = {},
        .needsNotes = false,
        .excludes = 0,
        .helpPlace = HelpPlace::afterModes,
        .help = N_("  --json            print the results as one JSON array of objects (below)\n"),
    },
    OptionRow{
        .option = Option::csv,
        .name = "--csv",
        .takesValue = false,
        .noValue = {},
        .needsNotes = false,
        .excludes = Bit(Option::json),
        .helpPlace = HelpPlace::afterModes,
        .help = N_("  --csv             print the results of --check as CSV, a row per rejection\n"
                   "                    or unreadable file, and those of --summary a row per\n"
                   "                    line of the totals (below)\n"),
    },
    OptionRow{
        .option = Option::jobs,
        .name = "--jobs",
        .takesValue = true,
        .noValue = N_("--jobs needs a value: the number of files to read at a time"),
        .needsNotes = false,
        .excludes = 0,
        .helpPlace = HelpPlace::afterModes,
        .help = N_("  --jobs N          read and check N files at a time (default: the processors\n"
                   "                    this process may use); the output is the same for any N\n"),
    },
    OptionRow{
        .option = Option::issuer,
        .name = "--issuer",
        .takesValue = true,
        .noValue = N_("--issuer needs a value: the CNPJ or CPF of the notes' issuer"),
        .needsNotes = false,
        .excludes = 0,
        .helpPlace = HelpPlace::afterModes,
        .help = N_("  --issuer CNPJ     with --summary, only the notes that CNPJ (or CPF) issued:\n"
                   "                    that taxpayer's own books (dots, slashes and dashes may\n"
                   "                    be written or not)\n"),
    },
};

// What the modes that answer from the table take: any choice of table and day, and JSON.
constexpr OptionSet kTableChoices = Option::edition | Option::date | Option::json;

// The takes masks are sums of Option bits: kTableChoices is 1 + 2 + 8 = 11, the lookup adds --note
// (4) for 15, --check has 2 + 8 + 16 + 32 = 58, and --summary adds --issuer (64) for 122. So
// --edition (1) with --check gives 58 & 1 = 0, an option the mode does not take. --check and
// --summary each name the other in combinesWith (bits 5 and 4), and the two rows have to be
// changed together to keep the pair symmetric. --search and --search-notes share RunSearch, while
// their rows differ in needsNotes.
constexpr std::array kModes = {
    ModeRow{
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
        .usage = N_("cfop [OPTION]... CODE...\n"
                    "cfop [OPTION]... < FILE\n"),
        .help = {},
        .json =
            N_(R"(  codes     {"input": "5.102", "edition": "2024", "code": 5102, "kind": "code",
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
)"),
    },
    ModeRow{
        .mode = Mode::search,
        .name = "--search",
        .alias = {},
        .run = RunSearch,
        .wins = false,
        .takes = kTableChoices,
        .combinesWith = 0,
        .operands = Operands::words,
        .noOperands = N_("needs at least one word"),
        .needsNotes = false,
        .refusal = {},
        .usage = N_("cfop [OPTION]... --search WORD...\n"),
        .help = N_(
            "  --search WORD...  list the codes whose description contains every word,\n"
            "                    ignoring case and accents (\"devolucao\" finds \"Devolução\"),\n"
            "                    in code order\n"),
        .json = N_(R"(  --search  {"edition": "2024", "code": 5102, "text": DESCRIPTION,
             "valid_from": ..., "valid_to": ..., "act": ...}
            with --search-notes, also "note"
)"),
    },
    ModeRow{
        .mode = Mode::searchNotes,
        .name = "--search-notes",
        .alias = {},
        .run = RunSearch,
        .wins = false,
        .takes = kTableChoices,
        .combinesWith = 0,
        .operands = Operands::words,
        .noOperands = N_("needs at least one word"),
        .needsNotes = true,
        .refusal = {},
        .usage = N_("cfop [OPTION]... --search-notes WORD...\n"),
        .help = N_("  --search-notes WORD...\n"
                   "                    like --search, but a word may be in the description or in\n"
                   "                    the code's note (edition 2024)\n"),
        .json = {}, // with --search's
    },
    ModeRow{
        .mode = Mode::tree,
        .name = "--tree",
        .alias = {},
        .run = RunTree,
        .wins = false,
        .takes = kTableChoices,
        .combinesWith = 0,
        .operands = Operands::none,
        .noOperands = N_("takes no arguments"),
        .needsNotes = false,
        .refusal = {},
        .usage = N_("cfop [OPTION]... --tree\n"),
        .help = N_("  --tree            print the whole table as a tree, one node per line,\n"
                   "                    indented by two blanks per level\n"),
        .json = N_(R"(  --tree    {"edition": "2024", "level": 0 to 3, "code": NUMBER, "text": NODE}
            "code" is the heading's number or the code; null for the headings
            ENTRADA and SAÍDA.
)"),
    },
    ModeRow{
        .mode = Mode::check,
        .name = "--check",
        .alias = {},
        .run = RunCheck,
        .wins = false,
        // Each note is checked on its own day of issue, or on the day --date gives, against the
        // NF-e table; nothing that chooses an edition of the CFOP table has a meaning here.
        .takes = Option::json | Option::csv | Option::jobs | Option::date,
        .combinesWith = std::uint32_t{1} << static_cast<unsigned>(Mode::summary),
        .operands = Operands::some,
        .noOperands = N_("needs a file, a folder, or - for standard input"),
        .needsNotes = false,
        .refusal = N_("each note is checked on its own day of issue against the NF-e table"),
        .usage = N_("cfop [--json | --csv] [--date YYYY-MM-DD] --check FILE...\n"),
        .help = N_("  --check FILE...   check the CFOP of every item of the NF-e and NFC-e notes\n"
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
                   "                    more than a second shows a progress line there\n"),
        .json = N_(R"(  --check   {"file": FILE, "key": ACCESS KEY, "item": 2, "cfop": 1102,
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
)"),
    },
    ModeRow{
        .mode = Mode::summary,
        .name = "--summary",
        .alias = {},
        .run = RunSummary,
        .wins = false,
        .takes = Option::json | Option::csv | Option::jobs | Option::date | Option::issuer,
        .combinesWith = std::uint32_t{1} << static_cast<unsigned>(Mode::check),
        .operands = Operands::some,
        .noOperands = N_("needs a file, a folder, or - for standard input"),
        .needsNotes = false,
        .refusal = N_("the totals are made of the notes' own amounts"),
        .usage = N_("cfop [--json | --csv] [--issuer CNPJ] [--check] --summary FILE...\n"),
        .help =
            N_("  --summary FILE... the totals per CFOP of the notes in FILE (read as --check\n"
               "                    reads them), as the books and the EFD ICMS/IPI (register\n"
               "                    C190) have them: per issuer, CFOP, CST_ICMS and ALIQ_ICMS,\n"
               "                    the notes, the items, VL_OPR, VL_BC_ICMS, VL_ICMS,\n"
               "                    VL_BC_ICMS_ST, VL_ICMS_ST and VL_IPI, and the NF-e sums they\n"
               "                    are made of; subtotals per CFOP, per direction (entradas,\n"
               "                    saidas) and per issuer, with its first and last day of\n"
               "                    issue. Authorised and not yet sent notes are summed;\n"
               "                    cancelled and denied notes, copies and notes whose protocol\n"
               "                    is no authorisation are listed on standard error, not\n"
               "                    summed. Exact to the cent: amounts are read as written and\n"
               "                    never rounded. VL_OPR = vProd + vFrete + vSeg + vOutro +\n"
               "                    vICMSST + vFCPST + vIPI - vDesc, less vICMSDeson where\n"
               "                    indDeduzDeson is 1 (our reading of that field; the guide\n"
               "                    says \"abatimento\"); VL_ICMS = vICMS + vFCP; VL_ICMS_ST =\n"
               "                    vICMSST + vFCPST; ST collected earlier (CST 60, CSOSN 500)\n"
               "                    is not ST of the operation; vIBS, vCBS and vIS are never in\n"
               "                    VL_OPR. A note whose vNF is not its items' sum by rule\n"
               "                    W16-10 (cStat 610) is one line on standard error and still\n"
               "                    summed; a note with an amount not in the layout's form is\n"
               "                    one line naming the item and the field, and left out.\n"
               "                    Received notes carry the supplier's CFOP, not the buyer's:\n"
               "                    they are not the buyer's books (--issuer keeps one\n"
               "                    taxpayer's own). Not done: the buyer's CFOP, VL_RED_BC (no\n"
               "                    official formula), the EFD file itself. With --check, both\n"
               "                    in one pass: the check's output, then the totals. Exit\n"
               "                    status 0 when every note that stands was summed and adds\n"
               "                    up, 1 when one was left out or does not add up, 2 when a\n"
               "                    file could not be read; with --check, the worse of the two\n"),
        .json = N_(R"(  --summary {"kind": "group", "issuer": CNPJ OR CPF, "uf": "SP",
             "cfop": 5102, "cst_icms": "000", "aliq_icms": "18.00",
             "notes": 2, "items": 3, "vl_opr": "1234.56", ..., "vl_ipi",
             "vProd", "vDesc", "vFrete", "vSeg", "vOutro", "vFCP", "vFCPST",
             "vICMSDeson", "vII", "vIPIDevol", "vIBS", "vCBS", "vIS"}
            one per issuer, CFOP, CST_ICMS and ALIQ_ICMS, then the subtotals
            with "kind" "cfop", "direction" ("direction": "entradas" or
            "saídas") and "issuer" ("first_day", "last_day"), each with the
            members that still apply; every amount a string with exactly two
            decimals. Before them, a note that does not add up gives
            {"kind": "mismatch", "file": FILE, "key": ACCESS KEY, "rule":
            "W16-10", "cstat": 610, "vNF": "100.00", "sum": "99.00"}. With
            --check, the check's objects come first in the same array; with
            --csv, the check's rows, an empty line, then the totals' rows.
)"),
    },
    ModeRow{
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
        .usage = N_("cfop --help | --version\n"),
        .help = N_("  -h, --help        print this help and exit\n"),
        .json = {},
    },
    ModeRow{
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
        .help = N_("  --version         print the version and the editions, and exit\n"),
        .json = {},
    },
};

// Compares each row's own mode with the row's index, at compile time. It looks at the rows that
// are present, so it proves their order and says nothing about an enumerator that has no row;
// whoever adds a Mode adds its row in the same change.
constexpr bool ModesInEnumOrder()
{
    for (std::size_t i = 0; i < kModes.size(); ++i) {
        // Mode is used as a number here, so the enumerators have to count up from 0 without gaps.
        // If the --tree row were moved up to stand right after the lookup, row 1 would hold
        // Mode::tree, whose value is 3, and the check would fail.
        if (static_cast<std::size_t>(kModes[i].mode) != i)
            return false;
    }
    return true;
}
// ModeOf subscripts the table with the enum value and does not search it. With two rows swapped it
// would quietly hand out the other mode's run function, masks and messages, so the order is
// settled before the program can be built.
static_assert(ModesInEnumOrder(), "kModes is indexed by Mode");
// This ties the empty name to row 0, and so to the value 0 of Mode::lookup. SpellingsUnique passes
// over empty names, which is why the lookup adds no spelling of its own there. Putting another
// mode first, in the enum as well as in the table, would satisfy the order check above but not
// this one.
static_assert(kModes[0].mode == Mode::lookup && kModes[0].name.empty(),
              "the lookup is the mode no option selects, and the only one");

// The same test as for the modes, and here the bit sets depend on it too: Bit shifts by the enum
// value, while ExclusionsNameEarlierRows shifts by the row index. The two mean the same option
// just as long as row i holds the option of value i.
constexpr bool OptionsInEnumOrder()
{
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        // With the --json and --csv rows swapped, row 3 would hold Option::csv, whose value is 4,
        // and the build would stop here.
        if (static_cast<std::size_t>(kOptions[i].option) != i)
            return false;
    }
    return true;
}
// Index(option) can be used as a subscript into these rows because of this: Index(Option::csv) is
// 4, and row 4 is --csv.
static_assert(OptionsInEnumOrder(), "kOptions is indexed by Option");
// Two conditions in one. kOptionCount is written by hand in modes.h, and the first half keeps it
// equal to the rows here, 7 of them now. The second half keeps Bit defined: its shift may go up to
// 31, and shifting a 32-bit value by 32 or more is undefined. A table of 32 options would still
// fit, the last one using bit 31.
static_assert(kOptions.size() == kOptionCount && kOptionCount <= 32, "an OptionSet has 32 bits");

// So the message of an exclusion names the options in the order of the table.
constexpr bool ExclusionsNameEarlierRows()
{
    // The row index serves as the shift count in this loop, which the limit of 32 options above
    // keeps within the width of excludes.
    for (std::size_t i = 0; i < kOptions.size(); ++i) {
        // Shifting right by i drops the bits of rows 0 to i - 1, so whatever is left names row i
        // itself or a later one. --csv is row 4 and excludes --json, bit 3: 8 >> 4 is 0, and the
        // row passes. Were the exclusion written on --json instead, it would be 16 >> 3 = 2, and
        // the check would fail. An option excluding itself fails as well, and the first row can
        // exclude nothing.
        if ((kOptions[i].excludes >> i) != 0)
            return false;
    }
    return true;
}
// An exclusion is thus written once, on the later of the two rows, and code that applies it has to
// test the pair from that side: the --json row has excludes 0 and does not mention --csv.
static_assert(ExclusionsNameEarlierRows(), "an option excludes only options before it");
// The limit is that of the options, for the masks that have one bit per Mode. The 8 modes use bits
// 0 to 7 at present: --check has 1 << 5 = 32 for --summary, and --summary has 1 << 4 = 16 for
// --check.
static_assert(kModes.size() <= 32, "combinesWith has 32 bits");

// Every spelling an argument is matched against, "--" included, once.
constexpr bool SpellingsUnique()
{
    // Room for the fullest case, a name and an alias for each mode, a name for each option, and
    // "--": 2 * 8 + 7 + 1 = 24 places. The size follows the tables, so new rows need no change
    // here. A new kind of spelling, such as an alias for options, would need its own term; a write
    // past the end during constant evaluation is a compile error, not a silent overrun.
    std::array<std::string_view, 2 * kModes.size() + kOptions.size() + 1> names{};
    // The number of places filled, 16 with the present rows: "--", seven mode names, one alias and
    // seven option names. The places after it stay empty.
    std::size_t count = 0;
    // "--" belongs to no row, so it has to be added by hand for a row spelled that way to be
    // caught.
    names[count++] = "--";
    for (const ModeRow& row : kModes) {
        // Empty means that there is no such spelling, for a name as for an alias. Seven of the
        // modes have no alias; if their empty strings were put in the list, they would match each
        // other and the check would fail on a correct table.
        if (!row.name.empty())
            names[count++] = row.name;
        if (!row.alias.empty())
            names[count++] = row.alias;
    }
    // Options go into the same list as the modes, because a mode and an option could clash just as
    // two modes could. OptionRow has no alias, so each row adds one spelling.
    for (const OptionRow& row : kOptions)
        names[count++] = row.name;
    // The loop ends at count, not at names.size(): the unused places are all empty and equal, and
    // comparing them would report a clash that is not there.
    for (std::size_t i = 0; i < count; ++i) {
        // Starting at i + 1 compares each pair once and no spelling with itself. Quadratic work
        // does not matter here, as 16 spellings make 120 comparisons, all done by the compiler.
        for (std::size_t j = i + 1; j < count; ++j) {
            // Whole spellings are compared, so one may begin with another: "--search" and
            // "--search-notes" are different and pass.
            if (names[i] == names[j])
                return false;
        }
    }
    return true;
}
// Without this, an argument could fit two rows, and which one it selected would depend on the
// order in which they were tried.
static_assert(SpellingsUnique(), "two rows select the same option");

// A mode refuses with a reason or names the option first; either way it needs the words.
constexpr bool OperandMessagesGiven()
{
    for (const ModeRow& row : kModes) {
        // The comparison is true in the two bad cases: a mode that restricts its operands without
        // a message (true == true), and one that takes any operands yet has a message, which could
        // not apply (false == false). --tree, with Operands::none and "takes no arguments", gives
        // true == false and passes; the lookup, with Operands::any and no message, gives false ==
        // true and passes too.
        if ((row.operands != Operands::any) == row.noOperands.empty())
            return false;
    }
    return true;
}
// The text has to suit the kind of restriction, which the compiler cannot check: for
// Operands::none it is the complaint about operands that were given, for words and some the
// complaint about missing ones.
static_assert(OperandMessagesGiven(), "a mode that restricts its operands says how");

} // namespace

// The span refers to the table itself and copies no rows. The table is a constant with static
// storage and its texts are string literals, so the span, the rows and their string_views stay
// valid for as long as the program runs, and callers have nothing to free.
std::span<const ModeRow> Modes()
{
    return kModes;
}

// Finds the row by position, in constant time, relying on ModesInEnumOrder: ModeOf(Mode::check) is
// kModes[4], whose run is RunCheck. The reference is to the shared constant row and may be kept.
const ModeRow& ModeOf(Mode mode)
{
    // The subscript of std::array does not check its range, so mode must be an enumerator that has
    // a row; a number cast to Mode has to be checked by the caller first.
    return kModes[static_cast<std::size_t>(mode)];
}

// Lasts as long as the span of Modes(). Walking it visits the options in bit order, so a caller
// can test row i against a mode's takes with Bit(row.option), or reach a known option directly
// with Index.
std::span<const OptionRow> OptionRows()
{
    return kOptions;
}

} // namespace cfopcli
