// Tests of the word search: folding of case and accents, splitting a query into words, and
// matching every word.
#include "lumetra/cfop/word_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WordSearch, Folding)
{
    // Each pair is the input and the exact UTF-8 bytes expected back. The invalid byte \xFF comes
    // out as U+FFFD, and the letter after it is still folded.
    const std::pair<std::string, std::string> cases[] = {
        {"Devolução", "devolucao"},
        {"DEVOLUÇÃO", "devolucao"},
        {"ÀÁÂÃÄÅ àáâãäå", "aaaaaa aaaaaa"},
        {"ÇçÑñÉêÍïÓõÚüÝÿ", "ccnneeiioouuyy"},
        {"ÆÐÞß×÷Øø", "æðþß×÷oo"}, // no base letter: lower case only; signs kept
        {"devoluc\xCC\xA7"
         "a\xCC\x83o",
         "devolucao"}, // decomposed: combining marks dropped
        {"“drawback” 5.102 €", "“drawback” 5.102 €"},
        {"\xFF"
         "A",
         "\xEF\xBF\xBD"
         "a"},
        {"", ""},
    };
    for (const auto& [text, folded] : cases)
        EXPECT_EQ(cfop::FoldForSearch(text), folded) << text;
}

TEST(WordSearch, QueryWords)
{
    using Words = std::vector<std::string>;
    // The two blanks in the query must not yield an empty word between them, and the words come
    // back already folded.
    EXPECT_EQ(cfop::SearchWords("venda  COMBUSTÍVEL"), (Words{"venda", "combustivel"}));
    EXPECT_EQ(cfop::SearchWords("\tajuste\r\nSINIEF "), (Words{"ajuste", "sinief"}));
    EXPECT_EQ(cfop::SearchWords(" \t\n"), Words{});
    EXPECT_EQ(cfop::SearchWords(" \xCC\x81 "), Words{}) << "a lone combining accent is no word";
    // Quotes are not separators: they stay in the word, so a quoted query looks for the quote
    // characters too.
    EXPECT_EQ(cfop::SearchWords("\"drawback\""), (Words{"\"drawback\""}));
}

TEST(WordSearch, EveryWordMustOccur)
{
    const std::string text =
        "Devolução de compra para industrialização sob o regime de “drawback”.";
    // A word matches anywhere inside the text and in any order: "industrializ" is only the start
    // of a word, and "regime compra" reverses the text's order. One missing word fails the whole
    // query, as "venda" does. The straight quotes fail because the text has curly ones, which
    // folding keeps.
    const struct
    {
        const char* query;
        bool matches;
    } cases[] = {
        {"devolucao", true},        {"DEVOLUÇÃO drawback", true},
        {"industrializ", true},     {"regime compra", true},
        {"devolucao venda", false}, {"\"drawback\"", false},
        {"drawbacks", false},       {"\xFF", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cfop::ContainsEveryWord(text, cfop::SearchWords(c.query)), c.matches) << c.query;
}

} // namespace
