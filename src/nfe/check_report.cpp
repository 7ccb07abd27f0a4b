// The JSON of a check's report, object by object.
#include "nfe/check_report.h"

#include "nfe/rules.h"

#include <utility>

namespace cfop::nfe {

void AddRejectionJson(json::JsonObject& object, std::string_view file, const CheckedNote& note,
                      const Rejection& r)
{
    object.String("file", file).String("key", note.key);
    if (r.item)
        object.Number("item", *r.item);
    else
        object.Null("item");
    if (r.cfop)
        object.Number("cfop", *r.cfop);
    else
        object.Null("cfop");
    object.String("rule", r.rule->id)
        .Number("cstat", r.rule->cstat)
        .String("application", ApplicationName(r.rule->application))
        .String("message", FullMessage(r));
}

void AddFailureJson(json::JsonObject& object, const CheckedFile& file)
{
    object.String("file", file.name).String("error", file.error);
}

json::JsonObject CheckJson::Open()
{
    text_ += text_.empty() ? "[\n  {" : ",\n  {";
    return json::JsonObject(text_);
}

void CheckJson::Add(const CheckedFile& file)
{
    if (file.failure) {
        json::JsonObject object = Open();
        AddFailureJson(object, file);
        text_ += '}';
        return;
    }
    for (const CheckedNote& note : file.notes) {
        for (const Rejection& r : note.rejections) {
            json::JsonObject object = Open();
            AddRejectionJson(object, file.name, note, r);
            text_ += '}';
        }
    }
}

std::string CheckJson::Finish()
{
    std::string text = text_.empty() ? std::string("[]\n") : std::move(text_) + "\n]\n";
    text_.clear();
    return text;
}

} // namespace cfop::nfe
