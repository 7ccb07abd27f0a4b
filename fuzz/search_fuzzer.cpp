// libFuzzer harness for the number conversion and the code search: arbitrary bytes as the code
// text under arbitrary separator characters. It checks what must hold for every input, against
// references of its own (a grammar matcher, the C library's correctly rounded strtod in the "C"
// locale, and a map of the catalogue's entries), and aborts on the first violation.
//
// Input layout: two code points (the decimal and the thousands separator, decoded leniently so
// that surrogates, values beyond U+10FFFF and stray bytes occur as well), then the code text.
#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/search.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Violated(const char* property, std::string_view text, char32_t decimal,
                           char32_t thousands)
{
    std::fprintf(
        stderr,
        "property violated: %s\n  decimal U+%04X, thousands U+%04X, text (%zu bytes):", property,
        static_cast<unsigned>(decimal), static_cast<unsigned>(thousands), text.size());
    for (const char c : text)
        std::fprintf(stderr, " %02X", static_cast<unsigned>(static_cast<unsigned char>(c)));
    std::fprintf(stderr, "\n");
    std::abort();
}

// Decodes one UTF-8-shaped sequence without validating it (overlong forms, surrogates and values
// up to 0x1FFFFF pass); a byte that starts no such sequence stands for itself.
char32_t TakeCodePoint(const std::uint8_t*& data, std::size_t& size)
{
    if (size == 0)
        return U'.';
    const std::uint8_t lead = data[0];
    std::size_t length = lead < 0x80   ? 1
                         : lead < 0xC0 ? 0
                         : lead < 0xE0 ? 2
                         : lead < 0xF0 ? 3
                         : lead < 0xF8 ? 4
                                       : 0;
    if (length > size)
        length = 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80)
            length = 0;
    }
    char32_t value = lead;
    if (length > 1) {
        value = lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i)
            value = (value << 6) | (data[i] & 0x3F);
    } else {
        length = 1;
    }
    data += length;
    size -= length;
    return value;
}

// The separator's UTF-8 form for the reference. Written here on purpose rather than taken from
// the core: a reference that shared the core's encoder would share its faults.
std::string Utf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c <= 0xDFFF) {
        // no UTF-8 form: such a separator can never occur in a text
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlankOrControl(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(s.back()))
        s.remove_suffix(1);
    return s;
}

// sign? digits* ("." digits*)? with a digit somewhere, then (e|E) sign? digits+ optionally.
bool MatchesNumberGrammar(std::string_view s)
{
    std::size_t i = 0;
    const auto digitsFrom = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    std::size_t mantissaDigits = digitsFrom();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissaDigits += digitsFrom();
    }
    if (mantissaDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (digitsFrom() == 0)
            return false;
    }
    return i == s.size();
}

// The conversion's rules, step by step, with the value from strtod: nullopt where it must fail.
std::optional<double> ReferenceValue(std::string_view text, char32_t decimal, char32_t thousands)
{
    const std::string decimalText = Utf8(decimal), thousandsText = Utf8(thousands);
    if (thousands != decimal && !thousandsText.empty() &&
        text.find(thousandsText) != std::string_view::npos)
        return std::nullopt;
    if (decimal != U'.' && text.find('.') != std::string_view::npos)
        return std::nullopt;
    std::string replaced(text);
    if (!decimalText.empty()) {
        const std::size_t at = replaced.find(decimalText);
        if (at != std::string::npos)
            replaced.replace(at, decimalText.size(), ".");
    }
    const std::string number(Trim(replaced));
    if (number.size() > 255 || !MatchesNumberGrammar(number)) // 255: the conversion's limit
        return std::nullopt;
    // The fuzzer never sets a locale, so strtod reads "." as the point; it rounds correctly.
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size())
        std::abort(); // the grammar above is a subset of what strtod reads
    return value;
}

bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::size_t CodePointCount(std::string_view s)
{
    std::size_t count = 0;
    for (const char c : s)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The code a value names, if it is a whole number in the codes' range (a plain cast of a huge
// value would be undefined).
std::optional<int> AsCode(double value)
{
    if (!(value >= 1000 && value <= 9999) || std::trunc(value) != value)
        return std::nullopt;
    return static_cast<int>(value);
}

struct Catalogue
{
    std::map<int, std::string> textByCode;
    std::set<std::string> texts;
};

const Catalogue& TheCatalogue()
{
    static const Catalogue catalogue = [] {
        Catalogue c;
        cfop::VisitTree(cfop::WindowEdition(), [&](const cfop::TreeNode& n) {
            if (!n.wording)
                return;
            c.textByCode.emplace(n.number, std::string(n.wording->text));
            c.texts.emplace(n.wording->text);
        });
        return c;
    }();
    return catalogue;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char32_t decimal = TakeCodePoint(data, size);
    const char32_t thousands = TakeCodePoint(data, size);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto fail = [&](const char* property) { Violated(property, text, decimal, thousands); };
    const std::string message = "\"" + std::string(text) + "\" is an invalid float";
    const Catalogue& catalogue = TheCatalogue();

    // The conversion either gives a value or fails with EConvertError quoting the text unchanged;
    // which of the two, and the value, follow the rules exactly.
    std::optional<double> converted;
    try {
        converted = cfop::StrToFloat(text, decimal, thousands);
    } catch (const cfop::EConvertError& error) {
        if (error.message() != message)
            fail("the conversion's message does not quote the text unchanged");
    }
    const std::optional<double> expected = ReferenceValue(text, decimal, thousands);
    if (converted.has_value() != expected.has_value())
        fail(converted ? "the conversion accepted a text it must refuse"
                       : "the conversion refused a number");
    if (converted && !SameDouble(*converted, *expected))
        fail("the conversion's value differs from the correctly rounded one");
    if (converted && std::isnan(*converted))
        fail("the conversion gave NaN");

    // The search gives exactly one of its three outcomes, consistent with the conversion.
    const cfop::TSearchOutcome outcome = cfop::SearchCode(text, decimal, thousands);
    const bool blank = Trim(text).empty();
    switch (outcome.kind) {
    case cfop::soShowText:
        if (outcome.text == "Digite uma CFOP") {
            if (!blank)
                fail("\"Digite uma CFOP\" for a text that is not blank");
        } else if (blank) {
            fail("a blank text did not give \"Digite uma CFOP\"");
        } else if (!converted || *converted == 0) {
            fail("a text shown for a failing conversion or zero");
        } else if (outcome.text == "CFOP Invalida!") {
            const auto code = AsCode(*converted);
            if (code && catalogue.textByCode.count(*code))
                fail("\"CFOP Invalida!\" for a catalogue code");
        } else {
            if (!catalogue.texts.count(outcome.text))
                fail("a shown text that is none of the catalogue's");
            const auto code = AsCode(*converted);
            const auto entry = code ? catalogue.textByCode.find(*code) : catalogue.textByCode.end();
            if (entry == catalogue.textByCode.end() || entry->second != outcome.text)
                fail("a lookup text for a value that is not its code");
            if (CodePointCount(text) <= 4 && text != std::to_string(entry->first))
                fail("a short text other than the code's four digits reached a code");
        }
        break;
    case cfop::soKeepText:
        if (blank || !converted || *converted != 0 || !outcome.text.empty())
            fail("the result kept for a text that is not zero");
        break;
    case cfop::soConvertError:
        if (blank || converted)
            fail("a search failed on a text the conversion accepts");
        if (outcome.text != message)
            fail("the search's message does not quote the text unchanged");
        break;
    default:
        fail("an outcome of no known kind");
    }
    return 0;
}
