// The JSON writer: strings escaped in runs, numbers through to_chars, no JSON value built.
#include "lumetra/nfe/json_writer.h"

#include "lumetra/cfop/utf8.h"

#include <charconv>

namespace cfop::nfe {
namespace {

bool NeedsCare(unsigned char c)
{
    return c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
}

void AppendEscaped(std::string& out, unsigned char c)
{
    switch (c) {
    case '"':
        out += "\\\"";
        return;
    case '\\':
        out += "\\\\";
        return;
    case '\b':
        out += "\\b";
        return;
    case '\f':
        out += "\\f";
        return;
    case '\n':
        out += "\\n";
        return;
    case '\r':
        out += "\\r";
        return;
    case '\t':
        out += "\\t";
        return;
    default:
        break;
    }
    constexpr std::string_view hex = "0123456789abcdef";
    out += "\\u00";
    out += hex[c >> 4];
    out += hex[c & 0xF];
}

template <typename Integer> void AppendDigits(std::string& out, Integer value)
{
    // The longest value is the 20 characters of the lowest 64-bit integer, so to_chars cannot run
    // out of room and its error code is not looked at.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    // Text that needs no change goes in runs, well-formed UTF-8 included: a title is one append.
    std::size_t run = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!NeedsCare(c)) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const utf8::Decoded d = utf8::DecodeAt(text, i);
            if (d.wellFormed) {
                i += d.length;
                continue;
            }
            out.append(text, run, i - run);
            utf8::Append(out, utf8::kReplacement);
            i += d.length;
        } else {
            out.append(text, run, i - run);
            AppendEscaped(out, c);
            ++i;
        }
        // Reached only after a byte was escaped or replaced: the next run starts past it. For a"b,
        // the run a goes out, then \", and run becomes 2, so the append after the loop adds b.
        run = i;
    }
    out.append(text, run, text.size() - run);
    out += '"';
}

JsonObject::JsonObject(std::string& line) : line_(line) {}

void JsonObject::Name(std::string_view name)
{
    line_.append(first_ ? "\"" : ", \"", first_ ? 1 : 3);
    first_ = false;
    // The name goes in unescaped, so it must be one that needs no escaping.
    line_.append(name);
    line_.append("\": ", 3);
}

JsonObject& JsonObject::String(std::string_view name, std::string_view value)
{
    Name(name);
    AppendJsonString(line_, value);
    return *this;
}

JsonObject& JsonObject::Number(std::string_view name, int value)
{
    Name(name);
    AppendDigits(line_, value);
    return *this;
}

JsonObject& JsonObject::Number(std::string_view name, std::int64_t value)
{
    Name(name);
    AppendDigits(line_, value);
    return *this;
}

JsonObject& JsonObject::Null(std::string_view name)
{
    Name(name);
    line_ += "null";
    return *this;
}

JsonObject& JsonObject::Bool(std::string_view name, bool value)
{
    Name(name);
    line_ += value ? "true" : "false";
    return *this;
}

// The inner object writes to the same string, so it must be closed with End before this one gets
// another member.
JsonObject JsonObject::Object(std::string_view name)
{
    Name(name);
    line_ += '{';
    return JsonObject(line_);
}

// An element begun by JsonArray::Object gets its brace from JsonArray::Add; End on it as well
// would write a second one.
void JsonObject::End()
{
    line_ += '}';
}

JsonObject& JsonObject::Day(std::string_view name, const std::optional<cfop::Date>& day)
{
    if (!day)
        return Null(name);
    Name(name);
    line_ += '"';
    cfop::AppendIsoDate(line_, *day);
    line_ += '"';
    return *this;
}

// The text goes in as it stands, so it must be finished members, and not empty: after an earlier
// member the comma is written regardless.
JsonObject& JsonObject::Members(std::string_view members)
{
    if (!first_)
        line_.append(", ", 2);
    first_ = false;
    line_.append(members);
    return *this;
}

JsonObject JsonArray::Object()
{
    // Assigning drops the previous element, so that one must have gone through Add first. The
    // opening bracket comes with the first element, which is why Close writes both brackets for an
    // empty array.
    line_.assign(empty_ ? "[\n  {" : ",\n  {");
    empty_ = false;
    return JsonObject(line_);
}

void JsonArray::Add()
{
    line_ += '}';
    write_(context_, line_);
}

void JsonArray::Close()
{
    write_(context_, empty_ ? "[]\n" : "\n]\n");
}

} // namespace cfop::nfe
