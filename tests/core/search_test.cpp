// Tests of the code search and its number conversion: the outcome table under Brazilian and US
// separators, failure messages, unusual separators, long texts, and every short text checked
// against an independent reference.

// g++ 12 with the sanitizers' instrumentation at -O1 warns that std::regex's own std::function
// members "may be used uninitialized", inside libstdc++ (a false alarm of the compiler's, not
// of this file's code); the pragma precedes every include so that it covers those headers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "lumetra/cfop/search.h"

#include "cfop_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using cfop::SearchCode;
using cfop::TSearchKind;
using cfop::TSearchOutcome;

// Pins down what SearchCode answers for a typed text and a pair of separators, and what StrToFloat
// returns or throws for such input. Fixed tables give the expected answer for chosen texts: Same
// compares the kind and the text of an outcome, and ExpectOutcome turns a Shows value into that
// comparison. Reference works out the answer a second way, and ForEachText feeds the same short
// texts to it and to SearchCode. The last test joins random pieces and checks properties only: two
// calls agree, no value is NaN, and a throw matches a reported conversion error.
constexpr char32_t kBrDecimal = U',', kBrThousands = U'.';
constexpr char32_t kUsDecimal = U'.', kUsThousands = U',';

// Both fixed answers share the kind soShowText with a text found by lookup, so only the string
// itself tells the three apart. Later tests compare against these constants for that reason.
const std::string kDigite = "Digite uma CFOP";
const std::string kInvalida = "CFOP Invalida!";

std::string Message(const std::string& text)
{
    // Adds 22 bytes to the text: two quotes and the 20 bytes of " is an invalid float". The text
    // goes in unescaped, NUL bytes included.
    return "\"" + text + "\" is an invalid float";
}

::testing::AssertionResult Same(const TSearchOutcome& actual, TSearchKind kind,
                                const std::string& text)
{
    // Comparing std::string values covers the full length, so a message that differs only after a
    // NUL byte still counts as different.
    if (actual.kind == kind && actual.text == text)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got kind " << actual.kind << " \"" << actual.text
                                         << "\", expected kind " << kind << " \"" << text << "\"";
}

// What a search shows, written so that one table row serves both separator pairs.
enum class Shows
{
    Digite,
    Text,
    Invalida,
    Keep,
    Fails
};

// One typed text is run under two separator pairs, so it carries two expectations. The default for
// lookupText lets rows that expect no lookup leave it out.
struct Row
{
    std::string text;
    Shows brazil;
    Shows us;
    std::string lookupText = {}; // for Shows::Text
};

// The expectation comes in as its own argument because a row holds one per separator pair. The
// checks are non-fatal, so a failing row does not stop those after it.
void ExpectOutcome(const Row& row, char32_t decimal, char32_t thousands, Shows shows)
{
    const TSearchOutcome actual = SearchCode(row.text, decimal, thousands);
    switch (shows) {
    case Shows::Digite:
        EXPECT_TRUE(Same(actual, cfop::soShowText, kDigite));
        break;
    case Shows::Text:
        EXPECT_TRUE(Same(actual, cfop::soShowText, row.lookupText));
        break;
    case Shows::Invalida:
        EXPECT_TRUE(Same(actual, cfop::soShowText, kInvalida));
        break;
    case Shows::Keep:
        EXPECT_TRUE(Same(actual, cfop::soKeepText, ""));
        break;
    case Shows::Fails:
        // The expected message quotes row.text as typed, not a trimmed or converted form of it.
        EXPECT_TRUE(Same(actual, cfop::soConvertError, Message(row.text)));
        break;
    }
}

TEST(SearchCode, OutcomesUnderBrazilianAndUsSeparators)
{
    using enum Shows;
    const std::string t1101 = "Compra para industrialização";
    const std::string t7949 = "Outra saída de mercadoria ou prestação de serviço não especificado";
    // The two columns differ where a separator changes role: "1,5" is the number 1.5 under
    // Brazilian separators, hence no code, but holds a thousands separator under US ones and
    // fails. "11e2" is 1100 and ".1e4" is 1000, numbers without a code. The text with a NUL inside
    // is split into two literals because "\01" would be read as a single octal escape, and it
    // needs an explicit length because a C string ends at the NUL.
    const std::vector<Row> rows = {
        {"", Digite, Digite},
        {" ", Digite, Digite},
        {"    ", Digite, Digite},
        {"\t\r\n", Digite, Digite},
        {std::string(1, '\0'), Digite, Digite},
        {"1101", Text, Text, t1101},
        {"7949", Text, Text, t7949},
        {"5102", Text, Text, "Venda de mercadoria adquirida ou recebida de terceiros"},
        {" 1101", Text, Text, t1101},
        {"1100", Invalida, Invalida},
        {"1000", Invalida, Invalida},
        {"9999", Invalida, Invalida},
        {"0001", Invalida, Invalida},
        {"1", Invalida, Invalida},
        {"12", Invalida, Invalida},
        {" 110", Invalida, Invalida},
        {"110 ", Invalida, Invalida},
        {" 1 ", Invalida, Invalida},
        {"-110", Invalida, Invalida},
        {"+110", Invalida, Invalida},
        {"-1101", Invalida, Invalida},
        {"11e2", Invalida, Invalida},
        {"1e3", Invalida, Invalida},
        {"1E+3", Invalida, Invalida},
        {"1e-9", Invalida, Invalida},
        {"9e99", Invalida, Invalida},
        {"0", Keep, Keep},
        {"0000", Keep, Keep},
        {"-0", Keep, Keep},
        {"+0", Keep, Keep},
        {"0e5", Keep, Keep},
        {"0e-5", Keep, Keep},
        {"0,0", Keep, Fails},
        {",0", Keep, Fails},
        {"0,", Keep, Fails},
        {"0.0", Fails, Keep},
        {".0", Fails, Keep},
        {"0.", Fails, Keep},
        {"1,5", Invalida, Fails},
        {"11,0", Invalida, Fails},
        {"1,e3", Invalida, Fails},
        {"1.5", Fails, Invalida},
        {"1.10", Fails, Invalida},
        {".1e4", Fails, Invalida},
        {"1.e3", Fails, Invalida},
        {"abc", Fails, Fails},
        {"12a", Fails, Fails},
        {"1-2", Fails, Fails},
        {"e5", Fails, Fails},
        {"1e", Fails, Fails},
        {"1e+", Fails, Fails},
        {"+", Fails, Fails},
        {"-", Fails, Fails},
        {".", Fails, Fails},
        {",", Fails, Fails},
        {"1 01", Fails, Fails},
        {"++1", Fails, Fails},
        {"+-1", Fails, Fails},
        {"0x1F", Fails, Fails},
        {"$1F", Fails, Fails},
        {"INF", Fails, Fails},
        {"NAN", Fails, Fails},
        {"1,,1", Fails, Fails},
        {"1..1", Fails, Fails},
        {"é", Fails, Fails},
        {"1é", Fails, Fails},
        {std::string("1\0"
                     "1",
                     3),
         Fails, Fails},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("code text \"" + row.text + "\"");
        {
            // The trace lasts until its block closes, so each separator pair has a block of its
            // own and a failure names the right one.
            SCOPED_TRACE("Brazilian separators");
            ExpectOutcome(row, kBrDecimal, kBrThousands, row.brazil);
        }
        {
            SCOPED_TRACE("US separators");
            ExpectOutcome(row, kUsDecimal, kUsThousands, row.us);
        }
    }
}

TEST(SearchCode, MessageQuotesTheTextAsTyped)
{
    // Several of these look like placeholders of a formatting function; they must reach the
    // message unchanged. Others begin with blanks or hold NUL bytes, which trimming or C string
    // handling would lose.
    const std::vector<std::string> texts = {
        " x",
        "  12a ",
        "%s",
        "%1",
        "%d",
        "50%",
        "%%",
        "{}",
        "\\n",
        "\"1\"",
        std::string("1\0"
                    "2",
                    3),
        std::string("\0", 1) + "a",
        "1,5x", // quoted before the decimal separator becomes a point
    };
    for (const std::string& text : texts) {
        const TSearchOutcome outcome = SearchCode(text, kBrDecimal, kBrThousands);
        EXPECT_TRUE(Same(outcome, cfop::soConvertError, Message(text)));
        try {
            // The next line is reached only if nothing was thrown, so a conversion that succeeds
            // is reported as a failure.
            cfop::StrToFloat(text, kBrDecimal, kBrThousands);
            ADD_FAILURE() << "no failure for \"" << text << "\"";
        } catch (const cfop::EConvertError& e) {
            EXPECT_EQ(e.message(), Message(text));
            EXPECT_EQ(e.message().size(), text.size() + 22) << "NUL bytes are kept";
            // what() is a C string and ends at the first NUL, so for such texts it is only the
            // beginning of the message. For the others it is a prefix too, namely the whole
            // message.
            EXPECT_TRUE(Message(text).starts_with(e.what()));
        }
    }
}

TEST(SearchCode, CopiesOfTheErrorKeepTheMessage)
{
    const cfop::EConvertError original(std::string("\"a\0b\" is an invalid float", 26));
    const cfop::EConvertError copy = original;
    EXPECT_EQ(copy.message(), original.message());
    EXPECT_EQ(copy.message().size(), 26u);
    // The NUL after the a cuts what() short, while message() compares in full above.
    EXPECT_STREQ(copy.what(), "\"a");
}

TEST(SearchCode, BlankThousandsSeparatorRejectsEveryBlankInTheText)
{
    const std::string t1101 = "Compra para industrialização";
    EXPECT_TRUE(Same(SearchCode("1101", U',', U' '), cfop::soShowText, t1101));
    // A tab is a blank to be trimmed but is not the separator, so it does no harm around the code.
    EXPECT_TRUE(Same(SearchCode("\t1101\t", U',', U' '), cfop::soShowText, t1101));
    // The prompt for a blank text takes precedence over the thousands check, which would otherwise
    // reject these spaces.
    EXPECT_TRUE(Same(SearchCode("   ", U',', U' '), cfop::soShowText, kDigite));
    // The thousands check looks at the text before trimming, so even a leading or trailing space,
    // harmless under other separators, makes the conversion fail.
    for (const std::string text : {" 1101", "1101 ", "11 01", " 0"})
        EXPECT_TRUE(Same(SearchCode(text, U',', U' '), cfop::soConvertError, Message(text)));
}

TEST(SearchCode, MultiByteSeparators)
{
    const std::string t1101 = "Compra para industrialização";
    const char32_t noBreakSpace = 0xA0;
    // An ordinary space is a different character from U+00A0, so it is still trimmed as a blank.
    EXPECT_TRUE(Same(SearchCode(" 1101", U',', noBreakSpace), cfop::soShowText, t1101));
    EXPECT_TRUE(Same(SearchCode("1101,0", U',', noBreakSpace), cfop::soShowText, t1101));
    for (const std::string text : {"1\u00A0101", "1101\u00A0", "\u00A01101"})
        EXPECT_TRUE(
            Same(SearchCode(text, U',', noBreakSpace), cfop::soConvertError, Message(text)));

    // Only the whole character counts: its lead byte alone is just an invalid character.
    const std::string leadByteOnly = "1101\xC2";
    EXPECT_TRUE(Same(SearchCode(leadByteOnly, U',', noBreakSpace), cfop::soConvertError,
                     Message(leadByteOnly)));

    // The Arabic decimal separator U+066B (two bytes) becomes the point.
    EXPECT_EQ(cfop::StrToFloat("1101\u066B5", 0x66B, 0x66C), 1101.5);
    // The fraction is zero, so the value is exactly 1101 and the code is found.
    EXPECT_TRUE(Same(SearchCode("1101\u066B0", 0x66B, 0x66C), cfop::soShowText, t1101));
    EXPECT_THROW(cfop::StrToFloat("1\u066C101", 0x66B, 0x66C), cfop::EConvertError);
    // A four-byte separator.
    EXPECT_EQ(cfop::StrToFloat("2\U0001F600"
                               "5",
                               0x1F600, U','),
              2.5);
}

TEST(SearchCode, SeparatorsWithoutUtf8FormNeverOccur)
{
    const std::string t1101 = "Compra para industrialização";
    // The first and last surrogate, the first value past U+10FFFF and the largest 32-bit value:
    // none of them can be encoded in UTF-8, so no text can contain them.
    for (char32_t odd :
         {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        SCOPED_TRACE(static_cast<unsigned long>(odd));
        EXPECT_TRUE(Same(SearchCode("1101", U',', odd), cfop::soShowText, t1101));
        // With such a decimal separator a text without a fraction still converts; only the means
        // of writing a fraction is gone.
        EXPECT_TRUE(Same(SearchCode("1101", odd, U','), cfop::soShowText, t1101));
        // Not a point, so a point in the text fails; the encoded surrogate is no separator.
        EXPECT_THROW(cfop::StrToFloat("1.5", odd, U','), cfop::EConvertError);
        // ED A0 80 is what U+D800 would give if the three-byte pattern were applied to it.
        EXPECT_THROW(cfop::StrToFloat("1\xED\xA0\x80"
                                      "5",
                                      odd, U','),
                     cfop::EConvertError);
    }
    // U+0000 is a character like any other: a NUL byte in the text is then the separator.
    EXPECT_TRUE(Same(SearchCode("1101", U',', 0), cfop::soShowText, t1101));
    // Split after \0 because the digits that follow would otherwise join the octal escape. The
    // length 5 keeps the NUL and what comes after it.
    const std::string withNul("11\0"
                              "01",
                              5);
    // The same text fails with NUL as the thousands separator and is 11.01 with NUL as the decimal
    // one.
    EXPECT_TRUE(Same(SearchCode(withNul, U',', 0), cfop::soConvertError, Message(withNul)));
    EXPECT_EQ(cfop::StrToFloat(withNul, 0, U'.'), 11.01);
}

TEST(SearchCode, EqualSeparatorsSkipTheThousandsCheck)
{
    // If the thousands check ran here, the comma would be rejected before it could serve as the
    // decimal separator.
    EXPECT_EQ(cfop::StrToFloat("1,5", U',', U','), 1.5);
    EXPECT_EQ(cfop::StrToFloat("1.5", U'.', U'.'), 1.5);
    // Skipping the check does not allow repeats: a number has one decimal separator at most.
    EXPECT_THROW(cfop::StrToFloat("1,5,0", U',', U','), cfop::EConvertError);
}

TEST(StrToFloat, ExactValues)
{
    // EXPECT_EQ compares doubles without tolerance, so each result must be the very double the
    // compiler makes of the literal.
    EXPECT_EQ(cfop::StrToFloat("1.5", U'.', U','), 1.5);
    EXPECT_EQ(cfop::StrToFloat("-1,25e1", U',', U'.'), -12.5);
    EXPECT_EQ(cfop::StrToFloat("0.1", U'.', U','), 0.1);
    EXPECT_EQ(cfop::StrToFloat("1e22", U'.', U','), 1e22);
    // Thirty digits are more than a double can hold, so the result is the nearest double, not an
    // error.
    EXPECT_EQ(cfop::StrToFloat("123456789012345678901234567890", U'.', U','),
              1.2345678901234568e29);
    // This and the next two checks sit at the ends of the range: the largest finite double, the
    // smallest normal one and the smallest subnormal one.
    EXPECT_EQ(cfop::StrToFloat("1.7976931348623157e308", U'.', U','),
              std::numeric_limits<double>::max());
    EXPECT_EQ(cfop::StrToFloat("2.2250738585072014E-308", U'.', U','),
              std::numeric_limits<double>::min());
    EXPECT_EQ(cfop::StrToFloat("4.9406564584124654e-324", U'.', U','),
              std::numeric_limits<double>::denorm_min());
    const double negativeZero = cfop::StrToFloat(" -0.000e7 ", U'.', U',');
    EXPECT_EQ(negativeZero, 0.0);
    // -0.0 equals 0.0 in a comparison, so only the sign bit shows that the minus was kept.
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(StrToFloat, LongTexts)
{
    const std::string t1101 = "Compra para industrialização";
    // The 255-byte limit is on the trimmed text.
    const std::string longest = std::string(251, '0') + "1101";
    EXPECT_TRUE(Same(SearchCode(longest, U',', U'.'), cfop::soShowText, t1101));
    // One more zero leaves the value at 1101 but makes 256 bytes, so it is the length that fails.
    const std::string tooLong = "0" + longest;
    EXPECT_TRUE(Same(SearchCode(tooLong, U',', U'.'), cfop::soConvertError, Message(tooLong)));
    // 604 bytes in all, but four after trimming.
    const std::string spaced = std::string(300, ' ') + "1101" + std::string(300, '\t');
    EXPECT_TRUE(Same(SearchCode(spaced, U',', U'.'), cfop::soShowText, t1101));
    // Five bytes and 250 zeros reach the limit of 255 exactly.
    const std::string withFraction = "1101," + std::string(250, '0');
    EXPECT_TRUE(Same(SearchCode(withFraction, U',', U'.'), cfop::soShowText, t1101));
    // Exact decimal forms of a code, however written.
    for (const std::string& text : std::vector<std::string>{
             "110,1e1", "1101000e-3", "0," + std::string(200, '0') + "1101e204", "+1101,0E+0"})
        EXPECT_TRUE(Same(SearchCode(text, U',', U'.'), cfop::soShowText, t1101)) << text;
    EXPECT_THROW(cfop::StrToFloat(std::string(100000, '1'), U'.', U','), cfop::EConvertError);
}

TEST(StrToFloat, HugeAndTinyExponentsEndInAValue)
{
    // With "1e-" in front this makes 253 bytes, within the length limit, so the size of the
    // exponent is what gets tested.
    const std::string manyNines(250, '9');
    // An exponent out of range is not a conversion error. Too large gives infinity, which is no
    // code; too small gives zero, which keeps the shown text. 1e-9 is small but not zero, so it
    // counts as an invalid code.
    const std::vector<std::pair<std::string, Shows>> cases = {
        {"1e999999999999999999999", Shows::Invalida},
        {"-1e999999999999999999999", Shows::Invalida},
        {"1e" + manyNines, Shows::Invalida},
        {"1e309", Shows::Invalida},
        {"1e-99999999999999", Shows::Keep},
        {"-1e-99999999999999", Shows::Keep},
        {"1e-" + manyNines, Shows::Keep},
        {"1e-400", Shows::Keep},
        {"0e99999", Shows::Keep},
        {"0e" + manyNines, Shows::Keep},
        {"9e99", Shows::Invalida},
        {"1e-9", Shows::Invalida},
    };
    for (const auto& [text, shows] : cases) {
        SCOPED_TRACE(text);
        const double value = cfop::StrToFloat(text, U'.', U',');
        EXPECT_FALSE(std::isnan(value));
        // Ties the value to the outcome: zero must go with Keep and nonzero with Invalida.
        EXPECT_EQ(value == 0, shows == Shows::Keep);
        ExpectOutcome({text, shows, shows}, U',', U'.', shows);
    }
    EXPECT_EQ(cfop::StrToFloat("1e999999999999999999999", U'.', U','),
              std::numeric_limits<double>::infinity());
    EXPECT_EQ(cfop::StrToFloat("-1e309", U'.', U','), -std::numeric_limits<double>::infinity());
}

// An independent reference for texts of up to four characters: a regular expression for the
// number and whole-number arithmetic for its value, against the codes read from the data file.
class Reference
{
public:
    // A code found twice in the data would keep its last text.
    Reference()
    {
        for (const auto& line : ReadCatalogueData())
            codes_[line.code] = line.text;
    }

    // The order of the checks decides the answer: blank text first, then forbidden separators in
    // the untrimmed text, then the form of the number, and its value last.
    TSearchOutcome Expect(const std::string& text, char decimal, char thousands) const
    {
        // Groups 1, 2, 4 and 6 are the sign, the whole digits, the fraction digits and the signed
        // exponent. Static, so the expression is built once and not for each text.
        static const std::regex number(R"(([+-]?)([0-9]*)(\.([0-9]*))?([eE]([+-]?[0-9]+))?)");
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as blanks.
        const auto isBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
        const auto trim = [&](std::string s) {
            while (!s.empty() && isBlank(s.back()))
                s.pop_back();
            std::size_t first = 0;
            while (first < s.size() && isBlank(s[first]))
                ++first;
            return s.substr(first);
        };
        const TSearchOutcome fails{cfop::soConvertError, Message(text)};
        if (trim(text).empty())
            return {cfop::soShowText, kDigite};
        if (text.find(thousands) != std::string::npos)
            return fails;
        // Must come before the replacement below; afterwards a typed point could not be told from
        // a converted separator.
        if (decimal != '.' && text.find('.') != std::string::npos)
            return fails;
        std::string converted = text;
        if (const auto at = converted.find(decimal); at != std::string::npos)
            converted[at] = '.';
        std::smatch m;
        converted = trim(converted);
        // The expression also matches texts without digits, such as "." or "e5", so the digits are
        // counted as well.
        if (!std::regex_match(converted, m, number) || m[2].length() + m[4].length() == 0)
            return fails;

        const std::string digits = m[2].str() + m[4].str();
        if (digits.find_first_not_of('0') == std::string::npos)
            return {cfop::soKeepText, ""};
        long long value = std::stoll(digits); // at most four digits
        // The fraction digits were joined to the whole ones, so the exponent drops by their
        // number: "1.5" becomes 15 with exponent -1.
        int exponent = (m[6].matched ? std::stoi(m[6].str()) : 0) - static_cast<int>(m[4].length());
        // A remainder means the number is not whole: 15 with exponent -1 stops here, while 110
        // with exponent -1 becomes 11. The value is not zero, so repeated division soon leaves a
        // remainder.
        for (; exponent < 0; ++exponent) {
            if (value % 10 != 0)
                return {cfop::soShowText, kInvalida};
            value /= 10;
        }
        // Stopping at 10000 keeps the value below 100000 even for "1e99". An exponent still above
        // zero afterwards marks a number too large for a code.
        for (; exponent > 0 && value < 10000; --exponent)
            value *= 10;
        const auto code = codes_.find(static_cast<int>(value));
        if (m[1] == "-" || exponent > 0 || code == codes_.end())
            return {cfop::soShowText, kInvalida};
        return {cfop::soShowText, code->second};
    }

private:
    std::map<int, std::string> codes_;
};

void ForEachText(const std::vector<std::string>& alphabet, std::size_t maxLength,
                 const std::function<void(const std::string&)>& visit, std::string prefix = {})
{
    // Visits the prefix before extending it, so the empty text comes first and shorter texts are
    // included.
    visit(prefix);
    if (maxLength == 0)
        return;
    for (const std::string& symbol : alphabet)
        ForEachText(alphabet, maxLength - 1, visit, prefix + symbol);
}

TEST(SearchCode, EveryTextOfUpToFourCharactersAgreesWithTheReference)
{
    // 20 symbols, where é is one symbol of two bytes; a text of four symbols can thus be longer
    // than four bytes.
    const std::vector<std::string> alphabet = {"0", "1", "2", "3", "4", "5", "6", "7",  "8", "9",
                                               ",", ".", "+", "-", "e", "E", " ", "\t", "a", "é"};
    const Reference reference;
    const std::set<std::string> codeTexts = [] {
        std::set<std::string> texts;
        for (const auto& line : ReadCatalogueData())
            texts.insert(std::to_string(line.code));
        return texts;
    }();

    for (const auto& separators : {std::pair{',', '.'}, std::pair{'.', ','}}) {
        const char decimal = separators.first, thousands = separators.second;
        SCOPED_TRACE(std::string("decimal separator ") + decimal);
        std::size_t texts = 0, mismatches = 0;
        std::set<std::string> reachingLookupText;
        ForEachText(alphabet, 4, [&](const std::string& text) {
            ++texts;
            const TSearchOutcome expected = reference.Expect(text, decimal, thousands);
            const TSearchOutcome actual =
                SearchCode(text, static_cast<char32_t>(decimal), static_cast<char32_t>(thousands));
            if (actual.kind != expected.kind || actual.text != expected.text) {
                // Only the first ten mismatches are printed, but counting goes on for the check
                // after the loop.
                if (++mismatches <= 10)
                    ADD_FAILURE() << "code text \"" << text
                                  << "\": " << Same(actual, expected.kind, expected.text).message();
            }
            if (actual.kind == cfop::soShowText && actual.text != kDigite &&
                actual.text != kInvalida)
                reachingLookupText.insert(text);
        });
        // 1 + 20 + 400 + 8000 + 160000 texts of zero to four symbols; the count proves that none
        // was skipped.
        EXPECT_EQ(texts, 168421u);
        EXPECT_EQ(mismatches, 0u);
        EXPECT_EQ(reachingLookupText, codeTexts) << "only a code's own four digits reach it";
    }
}

TEST(SearchCode, ArbitraryBytesEndInAnOutcomeAndRepeat)
{
    // The seed is fixed and the output of std::mt19937 is set by the standard, so a failing text
    // comes up again on the next run.
    std::mt19937 random(20240601);
    // Besides ordinary separators there are NUL, multi-byte characters, values without a UTF-8
    // form, and e and 1, which also have a meaning inside a number.
    const char32_t separators[] = {U'.', U',', U' ', 0, 0xA0, 0x66B, 0xD800, 0x110000, U'e', U'1'};
    // "\xC2" followed by "\xA0" forms a no-break space across two pieces, and the long runs can
    // push a text past 255 bytes.
    const std::string pieces[] = {"1",
                                  "0",
                                  "9",
                                  ".",
                                  ",",
                                  "e",
                                  "E",
                                  "+",
                                  "-",
                                  " ",
                                  "\t",
                                  std::string(1, '\0'),
                                  "\xC2",
                                  "\xA0",
                                  "\xC2\xA0",
                                  "\xFF",
                                  "é",
                                  "%s",
                                  std::string(40, '9'),
                                  std::string(120, ' ')};
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const auto count = random() % 12;
        for (unsigned i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        const char32_t decimal = separators[random() % std::size(separators)];
        const char32_t thousands = separators[random() % std::size(separators)];
        const TSearchOutcome first = SearchCode(text, decimal, thousands);
        // A second call with the same arguments would show any state carried over from the first.
        const TSearchOutcome second = SearchCode(text, decimal, thousands);
        ASSERT_TRUE(Same(second, first.kind, first.text));

        bool threw = false;
        try {
            const double value = cfop::StrToFloat(text, decimal, thousands);
            ASSERT_FALSE(std::isnan(value));
        } catch (const cfop::EConvertError& e) {
            threw = true;
            ASSERT_EQ(e.message(), Message(text));
        }
        // The prompt is left out because a blank text gets it whatever the conversion does. For
        // the other outcomes a throw and soConvertError must go together.
        if (first.kind != cfop::soShowText || first.text != kDigite) {
            ASSERT_EQ(threw, first.kind == cfop::soConvertError) << text;
        }
    }
}

} // namespace
