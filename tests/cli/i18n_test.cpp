// cfop's translation layer in-process: Format fills C format strings as a translation may order
// them, and InitTranslations changes the messages' locale alone.
#include "i18n.h"
#include "lumetra/cfop/utf8.h"
#include "progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <string>

namespace {

using cfopcli::Format;

TEST(Format, FillsInOrderByNumberAndLeavesTheRest)
{
    struct Row
    {
        const char* pattern;
        std::string expected;
    };
    const Row rows[] = {
        {"%s is not a code", "a is not a code"},
        {"%s e %s", "a e b"},
        {"%2$s antes de %1$s", "b antes de a"},
        {"%1$s, %1$s", "a, a"},
        {"100%% %s", "100% a"},
        {"%s %s %s %s", "a b c %s"}, // no fourth value: left as written
        {"%3$s %9$s", "c %9$s"},     // a number past the values, likewise
        {"%d %", "%d %"},            // not a directive Format fills
        {"no directive", "no directive"},
        {"", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Format(row.pattern, {"a", "b", "c"}), row.expected) << row.pattern;
}

TEST(Translations, OnlyTheMessagesFollowTheLanguage)
{
    unsetenv("LANGUAGE");
    unsetenv("LC_MESSAGES");
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    setenv("CFOP_LOCALEDIR", LUMETRA_BUILD_LOCALEDIR, 1);
    cfopcli::InitTranslations();
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "pt_BR.UTF-8")
        << "the locale pt_BR.UTF-8 is not generated: run scripts/locales";
    for (int category : {LC_NUMERIC, LC_CTYPE, LC_COLLATE, LC_TIME, LC_MONETARY})
        EXPECT_STREQ(std::setlocale(category, nullptr), "C") << category;
    EXPECT_STREQ(cfopcli::_("no code given"), "nenhum código informado");
    EXPECT_STREQ(cfopcli::_n("%s note checked", "%s notes checked", 0), "%s notas verificadas");
    EXPECT_STREQ(cfopcli::_n("%s note checked", "%s notes checked", 1), "%s nota verificada");
    // A message with no translation comes back as it is.
    EXPECT_STREQ(cfopcli::_("not a message of cfop"), "not a message of cfop");
    EXPECT_EQ(cfopcli::UntranslatedSystemError(
                  std::make_error_code(std::errc::no_such_file_or_directory)),
              "No such file or directory");
    std::setlocale(LC_MESSAGES, "C");
}

// The progress line in Portuguese, cut to any terminal's width: never inside a character.
TEST(Translations, ProgressLineCutBetweenCharacters)
{
    unsetenv("LANGUAGE");
    unsetenv("LC_MESSAGES");
    setenv("LC_ALL", "pt_BR.UTF-8", 1);
    setenv("CFOP_LOCALEDIR", LUMETRA_BUILD_LOCALEDIR, 1);
    cfopcli::InitTranslations();
    cfop::nfe::Progress progress;
    progress.files = 3;
    progress.totalFiles = 10;
    progress.notes = 20;
    progress.rejected = 1;
    progress.unreadable = 2;
    const std::string whole = cfopcli::ProgressLine::Text(progress, 200);
    EXPECT_EQ(whole,
              "cfop: 3 de 10 arquivos, 20 notas lidas, 1 rejeitada, 2 não puderam ser lidos");
    for (int width = 1; width <= 90; ++width) {
        const std::string line = cfopcli::ProgressLine::Text(progress, width);
        EXPECT_TRUE(cfop::utf8::IsValid(line)) << width << ": " << line;
        EXPECT_TRUE(whole.starts_with(line)) << width << ": " << line;
        EXPECT_LT(line.size(), static_cast<std::size_t>(std::max(width, 2))) << width;
    }
    std::setlocale(LC_MESSAGES, "C");
}

TEST(Translations, CatalogueFolder)
{
    setenv("CFOP_LOCALEDIR", "/somewhere/locale", 1);
    EXPECT_EQ(cfopcli::LocaleFolder(), "/somewhere/locale");
    unsetenv("CFOP_LOCALEDIR");
    // Installed: share/locale beside bin/, wherever the prefix is.
    const std::string folder = cfopcli::LocaleFolder();
    EXPECT_TRUE(folder.ends_with("/../share/locale")) << folder;
}

} // namespace
