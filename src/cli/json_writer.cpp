// cfop's JSON array on standard output; the objects' members are written by the core's writer.
#include "json_writer.h"

#include "output.h"

namespace cfopcli {

JsonObject JsonArray::Object()
{
    // Replaces the previous element's text but keeps the string's storage. The opening bracket
    // goes out with the first element.
    line_.assign(empty_ ? "[\n  {" : ",\n  {");
    empty_ = false;
    return JsonObject(line_);
}

void JsonArray::Add()
{
    line_ += '}';
    Write(line_);
}

void JsonArray::Close()
{
    // With no element the bracket was never written, so the whole empty array is written here.
    Write(empty_ ? "[]\n" : "\n]\n");
}

} // namespace cfopcli
