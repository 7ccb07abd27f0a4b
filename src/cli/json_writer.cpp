#include "json_writer.h"

#include "core/utf8.h"
#include "output.h"

#include <charconv>

namespace cfopcli {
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

void AppendDigits(std::string& out, int value)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

} // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Plain ASCII goes in runs: the common case, a title, is one append.
        std::size_t plain = i;
        while (plain < text.size() && !NeedsCare(static_cast<unsigned char>(text[plain])))
            ++plain;
        out.append(text, i, plain - i);
        i = plain;
        if (i == text.size())
            break;
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            AppendEscaped(out, c);
            ++i;
            continue;
        }
        const cfop::utf8::Decoded d = cfop::utf8::DecodeAt(text, i);
        if (d.wellFormed)
            out.append(text, i, d.length);
        else
            cfop::utf8::Append(out, cfop::utf8::kReplacement);
        i += d.length;
    }
    out += '"';
}

JsonObject::JsonObject(std::string& line) : line_(line)
{
    line_ += '{';
}

void JsonObject::Name(std::string_view name)
{
    if (!first_)
        line_ += ", ";
    first_ = false;
    line_ += '"';
    line_ += name;
    line_ += "\": ";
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

JsonObject JsonObject::Object(std::string_view name)
{
    Name(name);
    return JsonObject(line_);
}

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
    line_ += cfop::FormatIsoDate(*day);
    line_ += '"';
    return *this;
}

JsonObject JsonArray::Object()
{
    line_.assign(empty_ ? "[\n  " : ",\n  ");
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
    Write(empty_ ? "[]\n" : "\n]\n");
}

} // namespace cfopcli
