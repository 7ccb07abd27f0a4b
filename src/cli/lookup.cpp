// The lookup: codes given as arguments or read from standard input, one answer per code in the
// order given, as text, with the official notes (--note) or as JSON.
#include "core/edition.h"
#include "json_writer.h"
#include "modes.h"
#include "nfe/table.h"
#include "output.h"
#include "terminal.h"
#include "wrap.h"

#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace cfopcli {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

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

// The note of a record: the mode runs with --note only on an edition with notes.
std::string_view NoteText(std::optional<std::string_view> note)
{
    return note.value_or(std::string_view());
}

// Paragraphs one to a line, or wrapped to the terminal's width when the output is one.
class NoteWriter
{
public:
    NoteWriter() : width_(StdoutTerminalWidth()) {}

    void Paragraphs(std::string_view text) const
    {
        for (;;) {
            const auto end = text.find('\n');
            const std::string_view paragraph = text.substr(0, end);
            if (width_) {
                Write(WrapParagraph(paragraph, *width_));
            } else {
                Write(paragraph);
                Write("\n");
            }
            if (end == std::string_view::npos)
                return;
            text.remove_prefix(end + 1);
        }
    }

private:
    std::optional<int> width_;
};

enum class Kind
{
    code,
    heading,
    invalid
};

struct Answer
{
    Kind kind;
    std::string_view input;
    int number;                       // code or heading; 0 when invalid
    const cfop::CodeWording* wording; // for a code
    const cfop::Heading* heading;     // for a heading
};

Answer Classify(const Options& options, std::string_view input)
{
    const std::optional<int> number = ParseCode(input);
    if (number) {
        if (const auto* wording = cfop::FindWording(*options.edition, *number, options.day))
            return {Kind::code, input, *number, wording, nullptr};
        if (const auto* heading = cfop::FindHeading(*options.edition, *number))
            return {Kind::heading, input, *number, nullptr, heading};
    }
    return {Kind::invalid, input, 0, nullptr, nullptr};
}

std::string_view KindName(Kind kind)
{
    switch (kind) {
    case Kind::code:
        return "code";
    case Kind::heading:
        return "heading";
    case Kind::invalid:
        break;
    }
    return "invalid";
}

// What the NF-e table says of the code (the table in force has the same codes), or null.
void AddNfeFacts(JsonObject& object, int code)
{
    const cfop::nfe::TableEntry* entry = cfop::nfe::FindTableEntry(code);
    if (!entry) {
        object.Null("nfe");
        return;
    }
    JsonObject nfe = object.Object("nfe");
    nfe.Bool("allowed", entry->allowed)
        .Bool("devolucao", entry->devolution)
        .Bool("retorno", entry->retorno)
        .Bool("remessa", entry->remessa)
        .Bool("anulacao", entry->annulment)
        .Number("fuel", entry->fuel)
        .Day("valid_from", entry->validFrom)
        .Day("valid_to", entry->validTo);
    nfe.End();
}

void AddJson(JsonArray& array, const Options& options, const Answer& a)
{
    const cfop::Edition& edition = *options.edition;
    const bool dated = IsDated(edition);
    JsonObject object = array.Object();
    object.String("input", a.input);
    if (dated)
        object.String("edition", edition.name);
    if (a.kind == Kind::invalid)
        object.Null("code");
    else
        object.Number("code", a.number);
    object.String("kind", KindName(a.kind));
    switch (a.kind) {
    case Kind::code:
        object.String("text", a.wording->text);
        if (dated) {
            object.Day("valid_from", a.wording->validFrom)
                .Day("valid_to", a.wording->validTo)
                .String("act", a.wording->act);
        }
        if (options.notes)
            object.String("note", NoteText(cfop::NoteOf(edition, *a.wording)));
        break;
    case Kind::heading:
        object.String("text", a.heading->place);
        if (options.notes)
            object.String("note", NoteText(cfop::NoteOf(edition, *a.heading)));
        break;
    case Kind::invalid:
        object.Null("text");
        break;
    }
    if (a.kind == Kind::code && dated)
        AddNfeFacts(object, a.number);
    array.Add();
}

// `line` is the input's line number when it came from standard input, 0 for an argument.
void WriteText(const Options& options, const Answer& a, long line)
{
    if (a.kind == Kind::code) {
        std::string text = std::to_string(a.number);
        text += '\t';
        text += a.wording->text;
        text += '\n';
        Write(text);
        return;
    }
    std::string message = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
    if (a.kind == Kind::heading) {
        const std::string of = IsDated(*options.edition)
                                   ? "edition " + std::string(options.edition->name)
                                   : std::string("the catalogue");
        message += std::to_string(a.number) + " is a heading of " + of + " (" +
                   std::string(a.heading->place) + "), not a code";
    } else {
        AppendJsonString(message, a.input);
        message += " is not a code";
    }
    Complain(message);
}

// A code or heading with its note, a blank line between one answer and the next.
void WriteNote(const Options& options, const Answer& a, long line, bool first,
               const NoteWriter& notes)
{
    if (a.kind == Kind::invalid) {
        WriteText(options, a, line);
        return;
    }
    if (!first)
        Write("\n");
    const std::string_view title = a.wording ? a.wording->text : a.heading->title;
    notes.Paragraphs(std::to_string(a.number) + " - " + std::string(title));
    notes.Paragraphs(a.wording ? NoteText(cfop::NoteOf(*options.edition, *a.wording))
                               : NoteText(cfop::NoteOf(*options.edition, *a.heading)));
}

class Lookup
{
public:
    explicit Lookup(const Options& options) : options_(options) {}

    void Answer(std::string_view input, long line)
    {
        const cfopcli::Answer a = Classify(options_, input);
        const bool answered = a.kind == Kind::code || (a.kind == Kind::heading && options_.notes);
        allFound_ = allFound_ && answered;
        if (options_.json)
            AddJson(array_, options_, a);
        else if (options_.notes)
            WriteNote(options_, a, line, !anyNote_, notes_);
        else
            WriteText(options_, a, line);
        anyNote_ = anyNote_ || (options_.notes && answered);
        ++answers_;
    }

    long Answers() const { return answers_; }

    int Finish()
    {
        if (options_.json)
            array_.Close();
        return allFound_ ? kExitOk : kExitNotFound;
    }

private:
    const Options& options_;
    NoteWriter notes_;
    JsonArray array_;
    long answers_ = 0;
    bool allFound_ = true;
    bool anyNote_ = false;
};

int UsageError(std::string_view message)
{
    Complain(message);
    std::fputs("Try 'cfop --help' for more information.\n", stderr);
    return kExitUsage;
}

int LookUpStandardInput(const Options& options)
{
    if (StdinIsTerminal())
        return UsageError("no code given");
    Lookup lookup(options);
    std::string line;
    long number = 0;
    while (std::getline(std::cin, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (TrimBlanks(line).empty())
            continue;
        lookup.Answer(line, number);
    }
    if (lookup.Answers() == 0)
        return UsageError("no code given, and none on standard input");
    return lookup.Finish();
}

} // namespace

int RunLookup(const Options& options)
{
    if (options.operands.empty())
        return LookUpStandardInput(options);
    Lookup lookup(options);
    for (std::string_view code : options.operands)
        lookup.Answer(code, 0);
    return lookup.Finish();
}

} // namespace cfopcli
