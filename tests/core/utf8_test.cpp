// Tests of the UTF-8 module: decoding with one U+FFFD per maximal ill-formed subpart, encoding of
// every code point, and the same answers at compile time as at run time.
#include "lumetra/cfop/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace cfop;

// Checks UTF-8 decoding against a table of byte strings and encoding against the whole code point
// range. Decode gathers what ForEachCodePoint reports into one string, and the same expectation
// then serves for IsValid and CountCodePoints. The encoding test feeds each result of Encode back
// into DecodeAt, and the assertions at the end run during compilation.
std::u32string Decode(std::string_view text)
{
    std::u32string out;
    utf8::ForEachCodePoint(text, [&out](char32_t c) { out += c; });
    return out;
}

constexpr char32_t R = utf8::kReplacement;

TEST(Utf8, DecodesWithOneReplacementPerMaximalSubpart)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // After E0 the next byte must be A0 to BF, so in E0 80 AF each byte is replaced separately. E2
    // 82 is a proper beginning of a sequence, so cut short it gives just one replacement.
    const Case cases[] = {
        {"ASCII and NUL", std::string("a\0z", 3), {U'a', 0, U'z'}},
        {"two, three and four bytes", "\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80", U"ç€😀"},
        {"edges of each length",
         "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF",
         {0x80, 0x7FF, 0x800, 0xFFFF, 0x10FFFF}},
        {"lone continuation bytes", "\x80\xBF", {R, R}},
        {"overlong two bytes", "\xC0\xAF", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"F5 and FF never start", "\xF5\xFF", {R, R}},
        {"truncated three bytes", "\xE2\x82|", {R, U'|'}},
        {"truncated four bytes at the end", "\xF0\x9F\x98", {R}},
        {"a valid sequence after a broken one", "\xE2\x28\xA1", {R, U'(', R}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
        // Works because no case contains a correctly encoded U+FFFD, which would be valid and
        // still appear in the expected text.
        EXPECT_EQ(utf8::IsValid(c.bytes), c.expected.find(R) == std::u32string::npos) << c.name;
        EXPECT_EQ(utf8::CountCodePoints(c.bytes), c.expected.size()) << c.name;
    }
}

TEST(Utf8, EncodesEveryCodePointAndDecodesItBack)
{
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const utf8::Encoded e = utf8::Encode(c);
        // Surrogates have no UTF-8 form; size 0 reports that.
        if (c >= 0xD800 && c <= 0xDFFF) {
            ASSERT_EQ(e.size, 0u) << static_cast<unsigned long>(c);
            continue;
        }
        ASSERT_EQ(e.size, c < 0x80      ? 1u
                          : c < 0x800   ? 2u
                          : c < 0x10000 ? 3u
                                        : 4u)
            << static_cast<unsigned long>(c);
        const utf8::Decoded d = utf8::DecodeAt(e.view(), 0);
        // Checked apart from the value, since U+FFFD is also what a failed decoding yields.
        ASSERT_TRUE(d.wellFormed) << static_cast<unsigned long>(c);
        ASSERT_EQ(d.codePoint, c) << static_cast<unsigned long>(c);
        ASSERT_EQ(d.length, e.size);
    }
    EXPECT_EQ(utf8::Encode(0x110000).size, 0u);
}

TEST(Utf8, SanitizedKeepsValidTextAndReplacesTheRest)
{
    EXPECT_EQ(utf8::Sanitized("Devolução"), "Devolução");
    // EF BF BD is U+FFFD in UTF-8.
    EXPECT_EQ(utf8::Sanitized("\xFFz\xC3"), "\xEF\xBF\xBDz\xEF\xBF\xBD");
    EXPECT_EQ(utf8::Sanitized(""), "");
}

// The catalogue's texts are checked by the compiler with these same functions.
static_assert(utf8::IsValid("SAÍDA") && !utf8::IsValid("\xC3"));
// Six bytes but five code points, as Í takes two bytes.
static_assert(utf8::CountCodePoints("SAÍDA") == 5);
static_assert(utf8::Encode(U'Í').view() == "Í");

} // namespace
