// The lookup: codes given as arguments or read from standard input, one answer per code in the
// order given, as text, with the official notes (--note) or as JSON.
#include "i18n.h"
#include "json_output.h"
#include "line_reader.h"
#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/text.h"
#include "lumetra/nfe/table.h"
#include "modes.h"
#include "output.h"
#include "wrap.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfopcli {
namespace {

// Paragraphs one to a line, or wrapped to the terminal's width when the output is one.
class NoteWriter
{
public:
    NoteWriter() : width_(OutputTerminalWidth()) {}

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
    const std::optional<int> number = cfop::ParseCode(input);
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

// An answer's members after "input".
void AnswerMembers(JsonObject& object, const Options& options, const Answer& a)
{
    const cfop::Edition& edition = *options.edition;
    const bool dated = IsDated(edition);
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
            object.String("note", a.wording->note);
        break;
    case Kind::heading:
        object.String("text", a.heading->place);
        if (options.notes)
            object.String("note", a.heading->note);
        break;
    case Kind::invalid:
        object.Null("text");
        break;
    }
    if (a.kind == Kind::code && dated)
        AddNfeFacts(object, a.number);
}

class JsonAnswers
{
public:
    explicit JsonAnswers(const Options& options)
        : options_(options), codeMembers_(options.edition->wordings.size())
    {
    }

    void Add(const Answer& a)
    {
        JsonObject object = array_.Object();
        object.String("input", a.input);
        if (a.kind == Kind::code)
            object.Members(CodeMembers(*a.wording));
        else
            AnswerMembers(object, options_, a);
        array_.Add();
    }

    void Close() { array_.Close(); }

private:
    // A code's members after "input" are the same each time it is asked for, so they are written
    // once per wording and copied after that: a million codes are at most 620 wordings.
    std::string_view CodeMembers(const cfop::CodeWording& wording)
    {
        const auto position =
            static_cast<std::size_t>(&wording - options_.edition->wordings.data());
        std::string& members = codeMembers_[position];
        if (members.empty()) {
            JsonObject object(members);
            AnswerMembers(object, options_, {Kind::code, {}, wording.code, &wording, nullptr});
        }
        return members;
    }

    const Options& options_;
    JsonArray array_;
    std::vector<std::string> codeMembers_; // by position in the edition's wordings
};

// `line` is the input's line number when it came from standard input, 0 for an argument.
void WriteText(const Options& options, const Answer& a, long line)
{
    if (a.kind == Kind::code) {
        char number[8];
        const auto end = std::to_chars(number, number + sizeof number - 1, a.number).ptr;
        *end = '\t';
        Write(std::string_view(number, static_cast<std::size_t>(end - number + 1)));
        Write(a.wording->text);
        Write("\n");
        return;
    }
    std::string message = line > 0 ? Format(_("line %s: "), {std::to_string(line)}) : std::string();
    if (a.kind == Kind::heading) {
        const std::string number = std::to_string(a.number);
        message += IsDated(*options.edition)
                       ? Format(_("%s is a heading of edition %s (%s), not a code"),
                                {number, options.edition->name, a.heading->place})
                       : Format(_("%s is a heading of the catalogue (%s), not a code"),
                                {number, a.heading->place});
    } else {
        std::string input;
        AppendJsonString(input, a.input);
        message += Format(_("%s is not a code"), {input});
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
    notes.Paragraphs(a.wording ? a.wording->note : a.heading->note);
}

class Lookup
{
public:
    explicit Lookup(const Options& options) : options_(options), json_(options) {}

    void Answer(std::string_view input, long line)
    {
        const cfopcli::Answer a = Classify(options_, input);
        const bool answered = a.kind == Kind::code || (a.kind == Kind::heading && options_.notes);
        allFound_ = allFound_ && answered;
        if (options_.json)
            json_.Add(a);
        else if (options_.notes)
            WriteNote(options_, a, line, !anyNote_, notes_);
        else
            WriteText(options_, a, line);
        anyNote_ = anyNote_ || (options_.notes && answered);
        ++answers_;
    }

    // A line of standard input too long to keep whole: `kept` is its first kMaxLineBytes, which
    // --json gives as the input; the text says only how long it was, not kept's megabyte.
    void TooLong(std::string_view kept, long line)
    {
        allFound_ = false;
        if (options_.json) {
            json_.Add({Kind::invalid, kept, 0, nullptr, nullptr});
        } else {
            Complain(Format(_("line %s: too long to be a code (more than %s bytes)"),
                            {std::to_string(line), std::to_string(kMaxLineBytes)}));
        }
        ++answers_;
    }

    long Answers() const { return answers_; }

    int Finish()
    {
        if (options_.json)
            json_.Close();
        return allFound_ ? kExitOk : kExitNotFound;
    }

private:
    const Options& options_;
    NoteWriter notes_;
    JsonAnswers json_;
    long answers_ = 0;
    bool allFound_ = true;
    bool anyNote_ = false;
};

int LookUpStandardInput(const Options& options)
{
    if (InputIsTerminal())
        return Report(UsageError{_("no code given")});
    Lookup lookup(options);
    LineReader lines;
    Line line;
    long number = 0;
    while (lines.Next(line)) {
        ++number;
        if (line.cut) {
            lookup.TooLong(line.text, number);
            continue;
        }
        std::string_view text = line.text;
        if (text.ends_with('\r'))
            text.remove_suffix(1);
        if (cfop::text::TrimBlanks(text).empty())
            continue;
        lookup.Answer(text, number);
    }
    if (lookup.Answers() == 0)
        return Report(UsageError{_("no code given, and none on standard input")});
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
