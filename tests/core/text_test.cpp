// The ASCII character classes and conversions the core, the NF-e reader and cfop share: they must
// not depend on a locale, and no text may overflow a number.
#include "lumetra/cfop/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

using cfop::text::ParseDigits;

TEST(Text, ParseDigitsTakesOnlyDigitsThatFit)
{
    const struct
    {
        std::string_view text;
        std::optional<unsigned> expected;
    } cases[] = {
        {"0", 0u},
        {"5102", 5102u},
        {"007", 7u},
        {"999999999", 999999999u},              // the most digits taken
        {"4294967295", std::nullopt},           // fits, but one digit too many to be sure
        {"99999999999999999999", std::nullopt}, // would overflow
        {"", std::nullopt},
        {"12a", std::nullopt},
        {"-1", std::nullopt},
        {" 1", std::nullopt},
        {"\xd9\xa1", std::nullopt}, // ARABIC-INDIC DIGIT ONE is no digit
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseDigits(text), expected) << text;
}

TEST(Text, CaseIsFoldedForAsciiLettersOnly)
{
    EXPECT_TRUE(cfop::text::EqualsIgnoringAsciiCase("utf-8", "UTF-8"));
    EXPECT_TRUE(cfop::text::EqualsIgnoringAsciiCase(".XmL", ".xml"));
    EXPECT_TRUE(cfop::text::EqualsIgnoringAsciiCase("", ""));
    EXPECT_FALSE(cfop::text::EqualsIgnoringAsciiCase("UTF-8", "UTF-"));
    EXPECT_FALSE(cfop::text::EqualsIgnoringAsciiCase("UTF-", "UTF-8"));
    // Only A-Z fold: '@' and '`' sit next to them, and UTF-8 bytes stay as they are.
    EXPECT_FALSE(cfop::text::EqualsIgnoringAsciiCase("@", "`"));
    EXPECT_FALSE(cfop::text::EqualsIgnoringAsciiCase("[", "{"));
    EXPECT_FALSE(cfop::text::EqualsIgnoringAsciiCase("\xc3\x89", "\xc3\xa9")); // É, é
    EXPECT_EQ(cfop::text::ToLowerAscii('Z'), 'z');
    EXPECT_EQ(cfop::text::ToLowerAscii('\xc3'), '\xc3');
}

} // namespace
