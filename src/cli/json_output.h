// cfop's JSON on standard output: the library's writer (nfe/json_writer.h), its array written
// through cfop's output buffer.
#pragma once

#include "lumetra/nfe/json_writer.h"
#include "output.h"

namespace cfopcli {

using cfop::nfe::AppendJsonString;
using cfop::nfe::JsonObject;

class JsonArray : public cfop::nfe::JsonArray
{
public:
    JsonArray() : cfop::nfe::JsonArray([](void*, std::string_view text) { Write(text); }, nullptr)
    {
    }
};

} // namespace cfopcli
