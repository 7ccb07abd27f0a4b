// UTF-8 for the Qt-free code: decoding with the replacement Unicode recommends, encoding, and a
// validity check. Everything is constexpr, so the catalogue's texts are checked by the compiler
// with the same code that reads a user's input at run time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cfop::utf8 {

inline constexpr char32_t kReplacement = 0xFFFD;

struct Decoded
{
    char32_t codePoint; // kReplacement when the sequence is ill-formed
    std::size_t length; // bytes consumed, at least 1
    bool wellFormed;
};

// Decodes the sequence that starts at text[i] (i < text.size()). An ill-formed sequence consumes
// its maximal subpart: the longest prefix that could still have begun a well-formed sequence, so
// that each one becomes a single U+FFFD.
constexpr Decoded DecodeAt(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return {lead, 1, true};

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
        return {kReplacement, 1, false};
    }

    std::size_t length = 1;
    for (std::size_t k = 0; k < continuations; ++k) {
        if (i + length >= text.size())
            return {kReplacement, length, false};
        const auto byte = static_cast<unsigned char>(text[i + length]);
        if (byte < low || byte > high)
            return {kReplacement, length, false};
        value = (value << 6) | (byte & 0x3F);
        ++length;
        low = 0x80;
        high = 0xBF;
    }
    return {value, length, true};
}

// Calls visit(codePoint) for each character, U+FFFD for each ill-formed sequence.
template <typename Visit> constexpr void ForEachCodePoint(std::string_view text, Visit visit)
{
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = DecodeAt(text, i);
        visit(d.codePoint);
        i += d.length;
    }
}

constexpr bool IsValid(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = DecodeAt(text, i);
        if (!d.wellFormed)
            return false;
        i += d.length;
    }
    return true;
}

// Characters, counting each ill-formed sequence as one (as it will be shown: U+FFFD).
constexpr std::size_t CountCodePoints(std::string_view text)
{
    std::size_t count = 0;
    ForEachCodePoint(text, [&count](char32_t) { ++count; });
    return count;
}

// A code point's UTF-8 form. Surrogates and values beyond U+10FFFF have none: size 0.
struct Encoded
{
    char bytes[4] = {};
    std::size_t size = 0;

    constexpr std::string_view view() const { return std::string_view(bytes, size); }
};

constexpr Encoded Encode(char32_t c)
{
    Encoded e;
    const auto put = [&e](char32_t byte) { e.bytes[e.size++] = static_cast<char>(byte); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        // no UTF-8 form
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
    return e;
}

inline void Append(std::string& out, char32_t c)
{
    out += Encode(c).view();
}

// The text with every ill-formed sequence replaced by U+FFFD; valid text comes back unchanged.
inline std::string Sanitized(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    ForEachCodePoint(text, [&out](char32_t c) { Append(out, c); });
    return out;
}

} // namespace cfop::utf8
