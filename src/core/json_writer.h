// JSON text written straight into a string, member by member, without building a JSON value
// first: the escaping every JSON output of the system shares (cfop's answers, a check's report,
// the notes window's saved report), so they all give the same bytes for the same text. Strings
// come out exactly as nlohmann/json writes them (cfop's tests compare the escaping over every
// byte and code point).
#pragma once

#include "core/edition.h"

#include <optional>
#include <string>
#include <string_view>

namespace cfop::json {

// Any bytes as one JSON string, quotes included: each ill-formed UTF-8 sequence becomes U+FFFD,
// '"', '\\' and the control characters U+0000 to U+001F are escaped, everything else is kept.
void AppendJsonString(std::string& out, std::string_view text);

// The members of one object, written into `line` as they are added: "a": 1, "b": "x" (the
// braces are the array's to write). Member names are ours, plain ASCII, written as given.
class JsonObject
{
public:
    explicit JsonObject(std::string& line);

    JsonObject& String(std::string_view name, std::string_view value);
    JsonObject& Number(std::string_view name, int value);
    JsonObject& Null(std::string_view name);
    JsonObject& Bool(std::string_view name, bool value);
    // An object as the member's value: add its members, then End() it.
    JsonObject Object(std::string_view name);
    void End();
    // A day as "YYYY-MM-DD", or null.
    JsonObject& Day(std::string_view name, const std::optional<cfop::Date>& day);
    // Members another JsonObject wrote, copied as they are.
    JsonObject& Members(std::string_view members);

private:
    void Name(std::string_view name);

    std::string& line_;
    bool first_ = true;
};

} // namespace cfop::json
