// The objects of a check's JSON, in the members check_report.h lists.
#include "lumetra/nfe/check_report.h"

#include "lumetra/nfe/rules.h"

#include <string>

namespace cfop::nfe {
namespace {

// Appends the outcome of one file to the caller's JSON array as flat objects, each carrying the
// file's name. AddCheckJson picks the kind: one error object for a failed file, one state object
// for a note that was not checked, otherwise the unread fields and then the rejections. Each
// helper takes an object from the array, fills it and calls Add() last, once its members are
// complete.
void AddState(JsonArray& array, std::string_view file, const MonthNote& note)
{
    JsonObject object = array.Object();
    object.String("file", file).String("key", note.key);
    switch (note.state) {
    case NoteState::cancelled:
        object.String("state", "cancelled");
        break;
    case NoteState::denied:
        object.String("state", "denied");
        break;
    // AddCheckJson never passes a checked note, so only copies get here; the label keeps the
    // switch complete.
    case NoteState::copy:
    case NoteState::checked:
        object.String("state", "copy").String("copy_of", note.other);
        break;
    }
    array.Add();
}

void AddUnread(JsonArray& array, std::string_view file, const MonthNote& note, const UnreadField& u)
{
    JsonObject object = array.Object();
    object.String("file", file).String("key", note.key);
    // The member is written even without an item, as null, so readers find the same members in
    // each unread field's object.
    if (u.item)
        object.Number("item", *u.item);
    else
        object.Null("item");
    object.String("field", FieldName(u.field)).String("value", u.value);
    array.Add();
}

void AddRejection(JsonArray& array, std::string_view file, const MonthNote& note,
                  const Rejection& r)
{
    JsonObject object = array.Object();
    object.String("file", file).String("key", note.key);
    if (r.item)
        object.Number("item", *r.item);
    else
        object.Null("item");
    if (r.cfop)
        object.Number("cfop", *r.cfop);
    else
        object.Null("cfop");
    // Unlike item and cfop, which become null, this member and state_may_accept are left out when
    // empty.
    if (!r.cfopWritten.empty())
        object.String("cfop_written", r.cfopWritten);
    object.String("rule", r.rule->id)
        .Day("valid_from", r.rule->validFrom)
        .Day("valid_to", r.rule->validTo)
        .Number("cstat", r.rule->cstat)
        .String("application", ApplicationName(r.application))
        .String("message", FullMessage(r));
    if (!r.stateMayAccept.empty())
        object.String("state_may_accept", r.stateMayAccept);
    array.Add();
}

} // namespace

void AddCheckJson(JsonArray& array, const MonthFile& file)
{
    // A failure ends the file here: its notes, if it holds some, are not reported.
    if (file.failure) {
        array.Object().String("file", file.name).String("error", file.error);
        array.Add();
        return;
    }
    for (const MonthNote& note : file.notes) {
        if (note.state != NoteState::checked) {
            AddState(array, file.name, note);
            continue;
        }
        for (const UnreadField& u : note.unread)
            AddUnread(array, file.name, note, u);
        for (const Rejection& r : note.rejections)
            AddRejection(array, file.name, note, r);
    }
}

} // namespace cfop::nfe
