// cfop's JSON output: one array on standard output, one object per line, members written straight
// into the line in the order they are added, without building a JSON value first.
#pragma once

#include "core/json_writer.h"

#include <optional>
#include <string>
#include <string_view>

namespace cfopcli {

// The string escaping and the members of one object are the core's (core/json_writer.h), shared
// with every other JSON the system writes.
using cfop::json::AppendJsonString;
using cfop::json::JsonObject;

// The array on standard output. It opens only with its first object, so a run that turns out
// to be a usage error prints nothing.
class JsonArray
{
public:
    // Starts the next object: add its members, then Add() it.
    JsonObject Object();
    // Closes the object started last and writes it.
    void Add();
    void Close();

private:
    std::string line_;
    bool empty_ = true;
};

} // namespace cfopcli
