// cfop's JSON writer escapes strings exactly as nlohmann/json does (the output cfop always had),
// shown over the whole input space: every byte, every code point, every pair of bytes (which
// holds every way a multi-byte sequence starts wrong), and the ill-formed sequences Unicode
// names, each alone and between text.
#include "lumetra/nfe/json_writer.h"

#include "lumetra/cfop/utf8.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Ours(std::string_view text)
{
    std::string out;
    cfop::nfe::AppendJsonString(out, text);
    return out;
}

// nlohmann takes only valid UTF-8; cfop always gave it the text with U+FFFD for what is not.
std::string Theirs(std::string_view text)
{
    return nlohmann::json(cfop::utf8::Sanitized(text)).dump();
}

std::string Hex(std::string_view text)
{
    std::string out;
    constexpr std::string_view digits = "0123456789ABCDEF";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
        out += ' ';
    }
    return out;
}

// Compares the inputs one by one, reporting the first few that differ.
void ExpectSameEscaping(const std::vector<std::string>& inputs)
{
    int failures = 0;
    for (const std::string& input : inputs) {
        const std::string ours = Ours(input);
        const std::string theirs = Theirs(input);
        if (ours != theirs && ++failures <= 10)
            ADD_FAILURE() << "input " << Hex(input) << ": ours " << Hex(ours) << "nlohmann "
                          << Hex(theirs);
    }
    EXPECT_EQ(failures, 0);
}

TEST(JsonWriter, EveryByteAloneAndBetweenText)
{
    std::vector<std::string> inputs;
    for (int byte = 0; byte < 256; ++byte) {
        const std::string b(1, static_cast<char>(byte));
        inputs.push_back(b);
        inputs.push_back("Venda " + b + " de \xC3\xA1gua");
    }
    ExpectSameEscaping(inputs);
}

TEST(JsonWriter, EveryCodePoint)
{
    std::vector<std::string> inputs;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue; // no UTF-8 form; their encodings are ill-formed bytes, below
        inputs.push_back(std::string(cfop::utf8::Encode(c).view()) + "a");
    }
    ExpectSameEscaping(inputs);
}

TEST(JsonWriter, EveryPairOfBytes)
{
    std::vector<std::string> inputs;
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second)
            inputs.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
    ExpectSameEscaping(inputs);
}

TEST(JsonWriter, IllFormedSequences)
{
    ExpectSameEscaping({
        "\xE2\x82",         // truncated three-byte sequence
        "\xF0\x9F\x98",     // truncated four-byte sequence
        "\xE0\x80\xAF",     // overlong
        "\xC0\xAF",         // overlong, impossible lead
        "\xED\xA0\x80",     // surrogate
        "\xED\xBF\xBF\xED", // surrogate, then a lone lead
        "\xF4\x90\x80\x80", // beyond U+10FFFF
        "\xF5\x80\x80\x80", // impossible lead
        "\x80\x80\xBF",     // lone continuations
        "a\xF0\x9F\x98\x80\xF0\x9F\x98"
        "b\"\x01\x7F", // valid, truncated, then escapes
    });
}

TEST(JsonWriter, ObjectMembersInTheOrderAdded)
{
    std::string written;
    cfop::nfe::JsonObject(written)
        .Number("code", 5102)
        .Null("text")
        .Day("valid_from", cfop::Date(std::chrono::year(2024) / 6 / 1))
        .Day("valid_to", std::nullopt)
        .Day("day", cfop::Date(std::chrono::year(1) / 12 / 9));
    std::string line;
    cfop::nfe::JsonObject(line)
        .String("input", " 5.102\t")
        .String("edition", "2024")
        .Members(written)
        .Number("last", -1);
    EXPECT_EQ(line, "\"input\": \" 5.102\\t\", \"edition\": \"2024\", \"code\": 5102, "
                    "\"text\": null, \"valid_from\": \"2024-06-01\", \"valid_to\": null, "
                    "\"day\": \"0001-12-09\", \"last\": -1");
}

} // namespace
