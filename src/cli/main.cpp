// cfop: the CFOP table on the command line, for scripts and batch checks. It looks up codes on a
// date, searches the titles and the official notes, and prints the tree, from the table in force
// (edition 2024) or from the window's table (edition window, whose output is that of earlier
// versions, byte for byte).
#include "core/edition.h"
#include "core/utf8.h"
#include "core/word_search.h"
#include "lumetra_version.h"
#include "terminal.h"
#include "wrap.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

constexpr int kExitOk = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kBlanks = " \t\r\n\v\f";

constexpr std::string_view kHelp = R"(Usage: cfop [OPTION]... CODE...
       cfop [OPTION]... < FILE
       cfop [OPTION]... --search WORD...
       cfop [OPTION]... --search-notes WORD...
       cfop [OPTION]... --tree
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
  --json            print the results as one JSON array of objects (below)
  -h, --help        print this help and exit
  --version         print the version and the editions, and exit
  --                end of options: what follows are codes or words

JSON objects (edition 2024; edition window has no "edition", "valid_from",
"valid_to", "act" or "note"):
  codes     {"input": "5.102", "edition": "2024", "code": 5102, "kind": "code",
             "text": DESCRIPTION, "valid_from": "2024-06-01", "valid_to": null,
             "act": "Ajuste SINIEF 03/24"}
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

Exit status:
  0  every code was found, the search matched, or the tree was printed
  1  an input was a heading (without --note) or not a code, or the search
     matched nothing
  2  usage error, or the output could not be written

Output is UTF-8; invalid UTF-8 in the input is shown as U+FFFD.
)";

void Write(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void Complain(std::string_view text)
{
    std::string line = "cfop: ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int UsageError(std::string_view message)
{
    Complain(message);
    std::fputs("Try 'cfop --help' for more information.\n", stderr);
    return kExitUsage;
}

// A bad --edition or --date value: the one line says which values are right, no hint needed.
int BadValue(std::string_view message)
{
    Complain(message);
    return kExitUsage;
}

// Any bytes, as one JSON string: invalid UTF-8 becomes U+FFFD, control characters are escaped.
std::string Quoted(std::string_view text)
{
    return Json(cfop::utf8::Sanitized(text)).dump();
}

// One JSON object on one line, members in the order they were added: {"a": 1, "b": "x"}.
std::string JsonLine(const Json& object)
{
    std::string line = "{";
    for (const auto& [key, value] : object.items()) {
        if (line.size() > 1)
            line += ", ";
        line += Json(key).dump();
        line += ": ";
        line += value.dump();
    }
    line += '}';
    return line;
}

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "5102" or "5.102", blanks around; nothing else (no sign, no other separators, no exponent).
std::optional<int> ParseCode(std::string_view text)
{
    text = TrimBlanks(text);
    std::string digits;
    if (text.size() == 4) {
        digits = text;
    } else if (text.size() == 5 && text[1] == '.') {
        digits = std::string(text.substr(0, 1)) + std::string(text.substr(2));
    } else {
        return std::nullopt;
    }
    int value = 0;
    for (char c : digits) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// What a run asks for, once the options are read.
struct Request
{
    const cfop::Edition* edition;
    cfop::Date day;
    bool json;
    bool notes;
};

// Edition window answers exactly as cfop did before editions existed, for the scripts written
// against that output; every other edition names itself and its dates.
bool WithEditionFields(const cfop::Edition& edition)
{
    return &edition != &cfop::WindowEdition();
}

void AddEditionField(Json& object, const Request& request)
{
    if (WithEditionFields(*request.edition))
        object["edition"] = std::string(request.edition->name);
}

void AddWordingFields(Json& object, const Request& request, const cfop::CodeWording& wording)
{
    if (!WithEditionFields(*request.edition))
        return;
    const auto date = [](const std::optional<cfop::Date>& day) {
        return day ? Json(cfop::FormatIsoDate(*day)) : Json(nullptr);
    };
    object["valid_from"] = date(wording.validFrom);
    object["valid_to"] = date(wording.validTo);
    object["act"] = std::string(wording.act);
}

// Writes a JSON array one object per line, opening it only with the first object so that a
// run that turns out to be a usage error prints nothing.
class JsonArray
{
public:
    void Add(const Json& object)
    {
        Write(empty_ ? "[\n  " : ",\n  ");
        Write(JsonLine(object));
        empty_ = false;
    }
    void Close() { Write(empty_ ? "[]\n" : "\n]\n"); }

private:
    bool empty_ = true;
};

// Paragraphs one to a line, or wrapped to the terminal's width when the output is one.
class NoteWriter
{
public:
    NoteWriter() : width_(cfopcli::StdoutTerminalWidth()) {}

    void Paragraphs(std::string_view text) const
    {
        for (;;) {
            const auto end = text.find('\n');
            const std::string_view paragraph = text.substr(0, end);
            if (width_)
                Write(cfopcli::WrapParagraph(paragraph, *width_));
            else
                Write(std::string(paragraph) + '\n');
            if (end == std::string_view::npos)
                return;
            text.remove_prefix(end + 1);
        }
    }

private:
    std::optional<int> width_;
};

// --- Codes -------------------------------------------------------------------------------------

enum class ResultKind
{
    code,
    heading,
    invalid
};

struct Result
{
    ResultKind kind;
    std::string_view input;
    int number;                       // code or heading; 0 when invalid
    const cfop::CodeWording* wording; // for a code
    const cfop::Heading* heading;     // for a heading
};

Result Classify(const Request& request, std::string_view input)
{
    const std::optional<int> number = ParseCode(input);
    if (number) {
        if (const auto* wording = cfop::FindWording(*request.edition, *number, request.day))
            return {ResultKind::code, input, *number, wording, nullptr};
        if (const auto* heading = cfop::FindHeading(*request.edition, *number))
            return {ResultKind::heading, input, *number, nullptr, heading};
    }
    return {ResultKind::invalid, input, 0, nullptr, nullptr};
}

std::string_view KindName(ResultKind kind)
{
    switch (kind) {
    case ResultKind::code:
        return "code";
    case ResultKind::heading:
        return "heading";
    case ResultKind::invalid:
        break;
    }
    return "invalid";
}

Json ResultJson(const Request& request, const Result& r)
{
    Json object;
    object["input"] = cfop::utf8::Sanitized(r.input);
    AddEditionField(object, request);
    object["code"] = r.kind == ResultKind::invalid ? Json(nullptr) : Json(r.number);
    object["kind"] = std::string(KindName(r.kind));
    switch (r.kind) {
    case ResultKind::code:
        object["text"] = std::string(r.wording->text);
        AddWordingFields(object, request, *r.wording);
        if (request.notes)
            object["note"] = std::string(*cfop::NoteOf(*request.edition, *r.wording));
        break;
    case ResultKind::heading:
        object["text"] = std::string(r.heading->place);
        if (request.notes)
            object["note"] = std::string(*cfop::NoteOf(*request.edition, *r.heading));
        break;
    case ResultKind::invalid:
        object["text"] = nullptr;
        break;
    }
    return object;
}

// `line` is the input's line number when it came from standard input, 0 for an argument.
void WriteResultText(const Request& request, const Result& r, long line)
{
    if (r.kind == ResultKind::code) {
        Write(std::to_string(r.number) + '\t' + std::string(r.wording->text) + '\n');
        return;
    }
    std::string message = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
    if (r.kind == ResultKind::heading) {
        const std::string of = WithEditionFields(*request.edition)
                                   ? "edition " + std::string(request.edition->name)
                                   : std::string("the catalogue");
        message += std::to_string(r.number) + " is a heading of " + of + " (" +
                   std::string(r.heading->place) + "), not a code";
    } else {
        message += Quoted(r.input) + " is not a code";
    }
    Complain(message);
}

// A code or heading with its note, a blank line between one answer and the next.
void WriteResultNote(const Request& request, const Result& r, long line, bool first,
                     const NoteWriter& notes)
{
    if (r.kind == ResultKind::invalid) {
        WriteResultText(request, r, line);
        return;
    }
    if (!first)
        Write("\n");
    const std::string_view title = r.wording ? r.wording->text : r.heading->title;
    notes.Paragraphs(std::to_string(r.number) + " - " + std::string(title));
    notes.Paragraphs(r.wording ? *cfop::NoteOf(*request.edition, *r.wording)
                               : *cfop::NoteOf(*request.edition, *r.heading));
}

class CodeChecker
{
public:
    explicit CodeChecker(const Request& request) : request_(request) {}

    void Check(std::string_view input, long line)
    {
        const Result r = Classify(request_, input);
        const bool answered =
            r.kind == ResultKind::code || (r.kind == ResultKind::heading && request_.notes);
        allFound_ = allFound_ && answered;
        if (request_.json)
            array_.Add(ResultJson(request_, r));
        else if (request_.notes)
            WriteResultNote(request_, r, line, !anyNote_, notes_);
        else
            WriteResultText(request_, r, line);
        anyNote_ = anyNote_ || (request_.notes && answered);
        ++checked_;
    }

    long Checked() const { return checked_; }

    int Finish()
    {
        if (request_.json)
            array_.Close();
        return allFound_ ? kExitOk : kExitNotFound;
    }

private:
    const Request& request_;
    NoteWriter notes_;
    JsonArray array_;
    long checked_ = 0;
    bool allFound_ = true;
    bool anyNote_ = false;
};

int CheckCodesFromStdin(const Request& request)
{
    if (cfopcli::StdinIsTerminal())
        return UsageError("no code given");
    std::ios::sync_with_stdio(false);
    CodeChecker checker(request);
    std::string line;
    long number = 0;
    while (std::getline(std::cin, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (TrimBlanks(line).empty())
            continue;
        checker.Check(line, number);
    }
    if (checker.Checked() == 0)
        return UsageError("no code given, and none on standard input");
    return checker.Finish();
}

int CheckCodes(const Request& request, const std::vector<std::string_view>& codes)
{
    CodeChecker checker(request);
    for (std::string_view code : codes)
        checker.Check(code, 0);
    return checker.Finish();
}

// --- Search and tree ---------------------------------------------------------------------------

int Search(const Request& request, const std::vector<std::string_view>& arguments, bool inNotes,
           std::string_view option)
{
    std::vector<std::string> words;
    for (std::string_view argument : arguments) {
        for (std::string& word : cfop::SearchWords(argument))
            words.push_back(std::move(word));
    }
    if (words.empty())
        return UsageError(std::string(option) + " needs at least one word");

    const cfop::Edition& edition = *request.edition;
    JsonArray array;
    bool found = false;
    for (const cfop::CodeWording& wording : edition.wordings) {
        if (cfop::FindWording(edition, wording.code, request.day) != &wording)
            continue;
        const std::string_view note = inNotes ? *cfop::NoteOf(edition, wording) : "";
        if (!cfop::ContainsEveryWord(std::string(wording.text) + '\n' + std::string(note), words))
            continue;
        found = true;
        if (request.json) {
            Json object;
            AddEditionField(object, request);
            object["code"] = wording.code;
            object["text"] = std::string(wording.text);
            AddWordingFields(object, request, wording);
            if (inNotes)
                object["note"] = std::string(note);
            array.Add(object);
        } else {
            Write(std::to_string(wording.code) + '\t' + std::string(wording.text) + '\n');
        }
    }
    if (request.json)
        array.Close();
    else if (!found)
        Complain(inNotes ? "no description or note contains every word searched"
                         : "no lookup text contains every word searched");
    return found ? kExitOk : kExitNotFound;
}

int PrintTree(const Request& request)
{
    JsonArray array;
    cfop::VisitTree(
        *request.edition,
        [&](const cfop::TreeNode& node) {
            if (!request.json) {
                Write(std::string(2 * node.level, ' ') + std::string(node.text) + '\n');
                return;
            }
            Json object;
            AddEditionField(object, request);
            object["level"] = node.level;
            object["code"] = node.level == 0 ? Json(nullptr) : Json(node.number);
            object["text"] = std::string(node.text);
            array.Add(object);
        },
        request.day);
    if (request.json)
        array.Close();
    return kExitOk;
}

// --- Options -----------------------------------------------------------------------------------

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

void PrintVersion()
{
    std::string text = "cfop (Lumetra CFOP) " LUMETRA_VERSION "\n";
    for (const cfop::Edition* edition : cfop::Editions())
        text +=
            "edition " + std::string(edition->name) + ": " + std::string(edition->summary) + '\n';
    Write(text);
}

int Run(int argc, char** argv)
{
    bool json = false;
    bool notes = false;
    bool help = false;
    bool version = false;
    std::vector<std::string_view> modes; // --search, --search-notes, --tree, as given
    std::optional<std::string_view> editionName;
    std::optional<std::string_view> dateText;
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // "--edition 2024" or "--edition=2024"; the value may look like an option.
        const auto value = [&](std::string_view option) -> std::optional<std::string_view> {
            if (arg.starts_with(std::string(option) + '='))
                return arg.substr(option.size() + 1);
            if (arg == option && i + 1 < argc)
                return std::string_view(argv[++i]);
            return std::nullopt;
        };
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--note") {
            notes = true;
        } else if (arg == "--search" || arg == "--search-notes" || arg == "--tree") {
            if (std::find(modes.begin(), modes.end(), arg) == modes.end())
                modes.push_back(arg);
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

    if (help) {
        Write(kHelp);
        return kExitOk;
    }
    if (version) {
        PrintVersion();
        return kExitOk;
    }

    const cfop::Edition* edition = &cfop::Edition2024();
    if (editionName) {
        edition = cfop::FindEdition(*editionName);
        if (!edition)
            return BadValue("unknown edition " + Quoted(*editionName) + "; the editions are " +
                            EditionNames());
    }
    cfop::Date day = cfopcli::LocalToday();
    if (dateText) {
        const auto parsed = cfop::ParseIsoDate(*dateText);
        if (!parsed)
            return BadValue("invalid date " + Quoted(*dateText) +
                            ": give a calendar day written YYYY-MM-DD; " + Coverage(*edition));
        day = *parsed;
    }
    if (!cfop::Covers(*edition, day))
        return BadValue(Coverage(*edition) + ", not " + cfop::FormatIsoDate(day) +
                        (dateText ? "" : " (today)") + "; give a later --date");

    if (modes.size() > 1)
        return UsageError(std::string(modes[0]) + " and " + std::string(modes[1]) +
                          " cannot be combined");
    const std::string_view mode = modes.empty() ? std::string_view() : modes[0];
    if (notes && !mode.empty())
        return UsageError("--note and " + std::string(mode) + " cannot be combined");
    if ((notes || mode == "--search-notes") && !edition->hasNotes)
        return UsageError(std::string(notes ? "--note" : "--search-notes") +
                          " needs notes, and edition " + std::string(edition->name) +
                          " has none; the official notes are in edition 2024");

    const Request request{edition, day, json, notes};
    if (mode == "--tree") {
        if (!operands.empty())
            return UsageError("--tree takes no arguments");
        return PrintTree(request);
    }
    if (!mode.empty())
        return Search(request, operands, mode == "--search-notes", mode);
    if (operands.empty())
        return CheckCodesFromStdin(request);
    return CheckCodes(request, operands);
}

} // namespace

int main(int argc, char** argv)
{
    int status = Run(argc, argv);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Complain("cannot write the output");
        status = kExitUsage;
    }
    return status;
}
