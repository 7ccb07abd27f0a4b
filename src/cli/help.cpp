// --help and --version: what cfop takes, and which editions it answers from.
#include "core/edition.h"
#include "lumetra_version.h"
#include "modes.h"
#include "output.h"

#include <string>
#include <string_view>

namespace cfopcli {
namespace {

constexpr std::string_view kHelp = R"(Usage: cfop [OPTION]... CODE...
       cfop [OPTION]... < FILE
       cfop [OPTION]... --search WORD...
       cfop [OPTION]... --search-notes WORD...
       cfop [OPTION]... --tree
       cfop [--json] --check FILE...
       cfop --help | --version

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
  --edition EDITION  answer from EDITION: 2024 (the default) or window
  --date YYYY-MM-DD  the wordings in force that day (default: today on this
                     computer's clock); edition 2024 covers 2024-06-01 onwards
  --note            print each code's or heading's official explanatory note
                    after its title, a paragraph a line, wrapped to the width
                    of the terminal when the output is one; a heading is then
                    an answer, not an error (edition 2024)
  --search WORD...  list the codes whose description contains every word,
                    ignoring case and accents ("devolucao" finds "Devolução"),
                    in code order
  --search-notes WORD...
                    like --search, but a word may be in the description or in
                    the code's note (edition 2024)
  --tree            print the whole table as a tree, one node per line,
                    indented by two blanks per level
  --check FILE...   check the CFOP of every item of the NF-e notes in FILE
                    (nfeProc, NFe or enviNFe; - is standard input, a folder
                    means every .xml file under it, in name order) against the
                    authorisation rules that test the CFOP; one line per
                    rejection: FILE: item N: CFOP C: CSTAT MESSAGE (mandatory
                    or optional), and a summary on standard error. Each note
                    is checked on its own day of issue: --edition, --date and
                    --note do not combine with it. An NFC-e (model 65) is
                    reported as not checked. Archives (.zip, .tar, .tar.gz,
                    .tgz: given, or found in a folder) are read in memory,
                    entry by entry in name order, three archives deep; an
                    entry is named ARCHIVE!/PATH, as in
                    cfop --check 2026-12.zip -> 2026-12.zip!/nota.xml
  --json            print the results as one JSON array of objects (below)
  -h, --help        print this help and exit
  --version         print the version and the editions, and exit
  --                end of options: what follows are codes or words

JSON objects (edition 2024; edition window has no "edition", "valid_from",
"valid_to", "act" or "note"):
  codes     {"input": "5.102", "edition": "2024", "code": 5102, "kind": "code",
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
  --search  {"edition": "2024", "code": 5102, "text": DESCRIPTION,
             "valid_from": ..., "valid_to": ..., "act": ...}
            with --search-notes, also "note"
  --tree    {"edition": "2024", "level": 0 to 3, "code": NUMBER, "text": NODE}
            "code" is the heading's number or the code; null for the headings
            ENTRADA and SAÍDA.
  --check   {"file": FILE, "key": ACCESS KEY, "item": 2, "cfop": 1102,
             "rule": "I08-10", "cstat": 518, "application": "optional",
             "message": OFFICIAL MESSAGE}
            one per rejection; "item" and "cfop" are null for a rule about
            the whole note; "message" ends with " [nItem:2]" where the
            official one does. A file that could not be checked gives
            {"file": FILE, "error": WHAT IS WRONG} (and a line on standard
            error).

Exit status:
  0  every code was found, the search matched, the tree was printed, or
     every note passed every rule
  1  an input was a heading (without --note) or not a code, the search
     matched nothing, or a rule rejected a note
  2  usage error, the output could not be written, or a file to check could
     not be read or is not an NF-e (the other files are still checked)

Output is UTF-8; invalid UTF-8 in the input is shown as U+FFFD.
)";

} // namespace

int RunHelp(const Options&)
{
    Write(kHelp);
    return kExitOk;
}

int RunVersion(const Options&)
{
    std::string text = "cfop (Lumetra CFOP) " LUMETRA_VERSION "\n";
    for (const cfop::Edition* edition : cfop::Editions())
        text +=
            "edition " + std::string(edition->name) + ": " + std::string(edition->summary) + '\n';
    Write(text);
    return kExitOk;
}

} // namespace cfopcli
