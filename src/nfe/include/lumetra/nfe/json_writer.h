// The JSON that cfop and the library's formats write: one array, one object per line, members
// written straight into the line in the order they are added. Strings come out exactly as
// nlohmann/json writes them (the tests compare the escaping over every byte and code point),
// without building a JSON value first.
#pragma once

#include "lumetra/cfop/edition.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cfop::nfe {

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
    JsonObject& Number(std::string_view name, std::int64_t value);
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

// The array, handed to `write` a line at a time (cfop's standard output, a string...). It opens
// only with its first object, so a run that turns out to be a usage error prints nothing.
class JsonArray
{
public:
    using Sink = void (*)(void* context, std::string_view text);
    JsonArray(Sink write, void* context) : write_(write), context_(context) {}

    // Starts the next object: add its members, then Add() it.
    JsonObject Object();
    // Closes the object started last and writes it.
    void Add();
    void Close();

private:
    Sink write_;
    void* context_;
    std::string line_;
    bool empty_ = true;
};

} // namespace cfop::nfe
