// The rows of a check's CSV, in the columns of check_csv.h.
#include "lumetra/nfe/check_csv.h"

#include "lumetra/cfop/date.h"
#include "lumetra/nfe/csv_writer.h"
#include "lumetra/nfe/rules.h"

#include <array>
#include <optional>
#include <string_view>

namespace cfop::nfe {
namespace {

// Turns the outcome of one file into CSV records that share one set of columns. AppendCheckCsvRows
// fills a Row for each finding and writes it through a CsvWriter onto the end of the caller's
// string; AppendCheckCsvHeader is a separate call, to be made once before the rows. The
// enumerators are positions both in kNames and in a Row's fields, so a column is added or moved in
// both lists together, with kColumns kept last as their count.
enum Column : std::size_t
{
    kFile,
    kKey,
    kItem,
    kCfop,
    kCfopWritten,
    kRule,
    kValidFrom,
    kValidTo,
    kCstat,
    kApplication,
    kMessage,
    kStateMayAccept,
    kField,
    kValue,
    kState,
    kCopyOf,
    kError,
    kColumns
};

// Must follow the order of Column: a name too many does not compile, but with one too few the last
// header is left empty and the code still compiles.
constexpr std::array<std::string_view, kColumns> kNames = {
    "file",       "key",      "item",  "cfop",        "cfop_written", "rule",
    "valid_from", "valid_to", "cstat", "application", "message",      "state_may_accept",
    "field",      "value",    "state", "copy_of",     "error"};

// One record: the columns it fills, the others empty.
class Row
{
public:
    Row& Set(Column column, std::string value)
    {
        fields_[column] = std::move(value);
        return *this;
    }
    // No value leaves the column unset, so callers can pass an optional on without testing it.
    Row& Set(Column column, const std::optional<int>& value)
    {
        if (value)
            fields_[column] = std::to_string(*value);
        return *this;
    }
    Row& Set(Column column, const std::optional<Date>& day)
    {
        if (day)
            fields_[column] = FormatIsoDate(*day);
        return *this;
    }

    // Walks the whole array, set or not, so that the fields stay under their headers: a failed
    // file gives its name, 16 commas and its error.
    void Write(std::string& out) const
    {
        CsvWriter csv(out);
        for (const std::optional<std::string>& field : fields_) {
            if (field)
                csv.Field(*field);
            else
                csv.Empty();
        }
        csv.EndRecord();
    }

private:
    std::array<std::optional<std::string>, kColumns> fields_;
};

std::string_view StateName(NoteState state)
{
    switch (state) {
    case NoteState::cancelled:
        return "cancelled";
    case NoteState::denied:
        return "denied";
    case NoteState::copy:
        return "copy";
    // Ends in the empty name below; AppendCheckCsvRows asks for a name only after ruling this
    // state out.
    case NoteState::checked:
        break;
    }
    return "";
}

} // namespace

void AppendCheckCsvHeader(std::string& out)
{
    CsvWriter csv(out);
    for (const std::string_view column : kNames)
        csv.Field(column);
    csv.EndRecord();
}

void AppendCheckCsvRows(std::string& out, const MonthFile& file)
{
    const std::string name(file.name);
    if (file.failure) {
        Row().Set(kFile, name).Set(kError, std::string(file.error)).Write(out);
        return;
    }
    // A checked note with no unread field and no rejection adds no row.
    for (const MonthNote& note : file.notes) {
        const std::string key(note.key);
        if (note.state != NoteState::checked) {
            Row row;
            row.Set(kFile, name).Set(kKey, key).Set(kState, std::string(StateName(note.state)));
            if (note.state == NoteState::copy)
                row.Set(kCopyOf, std::string(note.other));
            row.Write(out);
            continue;
        }
        for (const UnreadField& u : note.unread) {
            Row()
                .Set(kFile, name)
                .Set(kKey, key)
                .Set(kItem, u.item)
                .Set(kField, std::string(FieldName(u.field)))
                .Set(kValue, u.value)
                .Write(out);
        }
        for (const Rejection& r : note.rejections) {
            Row row;
            row.Set(kFile, name).Set(kKey, key).Set(kItem, r.item).Set(kCfop, r.cfop);
            if (!r.cfopWritten.empty())
                row.Set(kCfopWritten, r.cfopWritten);
            // The rule is followed without a test, so a rejection must point to one that is still
            // alive.
            row.Set(kRule, std::string(r.rule->id))
                .Set(kValidFrom, r.rule->validFrom)
                .Set(kValidTo, r.rule->validTo)
                .Set(kCstat, std::optional<int>(r.rule->cstat))
                .Set(kApplication, std::string(ApplicationName(r.application)))
                .Set(kMessage, FullMessage(r));
            if (!r.stateMayAccept.empty())
                row.Set(kStateMayAccept, std::string(r.stateMayAccept));
            row.Write(out);
        }
    }
}

} // namespace cfop::nfe
