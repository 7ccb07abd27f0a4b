// UTF-8 decoding, search folding and JSON quoting for the cfop command.
#include "text.h"

#include <cstddef>

namespace cfopcli {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct Decoded
{
    char32_t codePoint; // kReplacement when the sequence is ill-formed
    std::size_t length; // bytes consumed, at least 1
};

// Decodes the sequence that starts at text[i]. An ill-formed sequence consumes its maximal
// subpart: the longest prefix that could still have begun a well-formed sequence.
Decoded DecodeAt(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return {lead, 1};

    std::size_t continuations = 0;
    char32_t value = 0;
    // The first continuation byte's range rules out overlong forms, surrogates and values
    // beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        continuations = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        continuations = 2;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        continuations = 3;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return {kReplacement, 1};
    }

    std::size_t length = 1;
    for (std::size_t k = 0; k < continuations; ++k) {
        if (i + length >= text.size())
            return {kReplacement, length};
        const auto byte = static_cast<unsigned char>(text[i + length]);
        if (byte < low || byte > high)
            return {kReplacement, length};
        value = (value << 6) | (byte & 0x3F);
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return {value, length};
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

template <typename Visit> void ForEachCodePoint(std::string_view text, Visit visit)
{
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = DecodeAt(text, i);
        visit(d.codePoint);
        i += d.length;
    }
}

bool IsCombiningAccent(char32_t c)
{
    return c >= 0x0300 && c <= 0x036F;
}

// The Latin-1 letters U+00C0 to U+00FF: lower case, and the accented vowels, Ç and Ñ reduced to
// their base letter. Æ, Ð, Þ and ß have no base letter and keep their own (lower-case) form.
char32_t FoldLatin1(char32_t c)
{
    const char32_t lower = (c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
    if (lower >= 0xE0 && lower <= 0xE5)
        return U'a';
    if (lower == 0xE7)
        return U'c';
    if (lower >= 0xE8 && lower <= 0xEB)
        return U'e';
    if (lower >= 0xEC && lower <= 0xEF)
        return U'i';
    if (lower == 0xF1)
        return U'n';
    if ((lower >= 0xF2 && lower <= 0xF6) || lower == 0xF8)
        return U'o';
    if (lower >= 0xF9 && lower <= 0xFC)
        return U'u';
    if (lower == 0xFD || lower == 0xFF)
        return U'y';
    return lower;
}

} // namespace

std::string ValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) { AppendUtf8(out, c); });
    return out;
}

std::string FoldForSearch(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&](char32_t c) {
        if (c >= U'A' && c <= U'Z')
            out += static_cast<char>(c - U'A' + U'a');
        else if (c >= 0xC0 && c <= 0xFF)
            AppendUtf8(out, FoldLatin1(c));
        else if (!IsCombiningAccent(c))
            AppendUtf8(out, c);
    });
    return out;
}

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    ForEachCodePoint(text, [&](char32_t c) {
        switch (c) {
        case U'"':
            out += "\\\"";
            break;
        case U'\\':
            out += "\\\\";
            break;
        case U'\b':
            out += "\\b";
            break;
        case U'\f':
            out += "\\f";
            break;
        case U'\n':
            out += "\\n";
            break;
        case U'\r':
            out += "\\r";
            break;
        case U'\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 0xF];
            } else {
                AppendUtf8(out, c);
            }
        }
    });
    out += '"';
}

} // namespace cfopcli
