// cfop in English and in Brazilian Portuguese: the same cases run under C.UTF-8 and pt_BR.UTF-8
// give byte for byte the same results (standard output, JSON, exit status), and the messages on
// standard error in the language asked for. The translated --help is read from the catalogue
// itself: it must exist and fit 80 columns.
#include "core/utf8.h"
#include "lines.h"
#include "note_template.h"
#include "run_process.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using runprocess::Input;
using runprocess::Result;

const std::string kCfop = LUMETRA_CFOP_EXE;

// The language of the runs that follow, as a user sets it; nothing else in the environment asks
// for one.
void UseLanguage(const char* locale)
{
    for (const char* variable : {"LANGUAGE", "LC_MESSAGES", "LANG"})
        unsetenv(variable);
    setenv("LC_ALL", locale, 1);
    setenv("CFOP_LOCALEDIR", LUMETRA_BUILD_LOCALEDIR, 1);
}

struct Runs
{
    Result english;
    Result portuguese;
};

Runs InBoth(const std::vector<std::string>& args, const Input& input = {})
{
    Runs runs;
    UseLanguage("C.UTF-8");
    runs.english = runprocess::Run(kCfop, args, input);
    UseLanguage("pt_BR.UTF-8");
    runs.portuguese = runprocess::Run(kCfop, args, input);
    return runs;
}

class Languages : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Without the locale, glibc's gettext answers in English and every case below would
        // compare English with English.
        locale_t pt = newlocale(LC_MESSAGES_MASK, "pt_BR.UTF-8", locale_t{});
        ASSERT_NE(pt, locale_t{}) << "the locale pt_BR.UTF-8 is not generated: run scripts/locales";
        freelocale(pt);
    }
};

struct Case
{
    const char* name;
    std::vector<std::string> args;
    std::string input; // on standard input when not empty
    std::vector<std::string> english;
    std::vector<std::string> portuguese;
};

TEST_F(Languages, SameResultsMessagesTranslated)
{
    const std::vector<Case> cases = {
        {"lookup",
         {"5102", "5.949", "5100", "9999", "x"},
         "",
         {"cfop: 5100 is a heading of edition 2024 (VENDAS DE PRODUÇÃO PRÓPRIA OU DE TERCEIROS), "
          "not a code",
          "cfop: \"9999\" is not a code", "cfop: \"x\" is not a code"},
         {"cfop: 5100 é um título da edição 2024 (VENDAS DE PRODUÇÃO PRÓPRIA OU DE TERCEIROS), "
          "não um código",
          "cfop: \"9999\" não é um código", "cfop: \"x\" não é um código"}},
        {"window edition",
         {"--edition", "window", "5100", "1101"},
         "",
         {"cfop: 5100 is a heading of the catalogue (SAÍDA / 5000 / 5100), not a code"},
         {"cfop: 5100 é um título do catálogo (SAÍDA / 5000 / 5100), não um código"}},
        {"standard input",
         {},
         "5102\n\n5100\nabc\n",
         {"cfop: line 3: 5100 is a heading of edition 2024 (VENDAS DE PRODUÇÃO PRÓPRIA OU DE "
          "TERCEIROS), not a code",
          "cfop: line 4: \"abc\" is not a code"},
         {"cfop: linha 3: 5100 é um título da edição 2024 (VENDAS DE PRODUÇÃO PRÓPRIA OU DE "
          "TERCEIROS), não um código",
          "cfop: linha 4: \"abc\" não é um código"}},
        {"too long a line",
         {},
         std::string(1024 * 1024 + 1, '5') + "\n",
         {"cfop: line 1: too long to be a code (more than 1048576 bytes)"},
         {"cfop: linha 1: longa demais para ser um código (mais de 1048576 bytes)"}},
        {"nothing on standard input",
         {},
         "\n\n",
         {"cfop: no code given, and none on standard input",
          "Try 'cfop --help' for more information."},
         {"cfop: nenhum código informado, nem na entrada padrão",
          "Tente 'cfop --help' para mais informações."}},
        {"notes",
         {"--note", "5100", "5949", "x"},
         "",
         {"cfop: \"x\" is not a code"},
         {"cfop: \"x\" não é um código"}},
        {"search",
         {"--search", "zzzz"},
         "",
         {"cfop: no lookup text contains every word searched"},
         {"cfop: nenhum texto da tabela contém todas as palavras buscadas"}},
        {"search in notes",
         {"--search-notes", "zzzz"},
         "",
         {"cfop: no description or note contains every word searched"},
         {"cfop: nenhuma descrição ou nota contém todas as palavras buscadas"}},
        {"search found", {"--search", "devolucao", "drawback"}, "", {}, {}},
        {"json", {"--json", "--note", "5102", "5100", "x"}, "", {}, {}},
        {"json search", {"--json", "--search-notes", "desembaraco"}, "", {}, {}},
        {"tree", {"--tree"}, "", {}, {}},
        {"json tree", {"--json", "--edition", "window", "--tree"}, "", {}, {}},
        {"version", {"--version"}, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Runs runs = InBoth(c.args, c.input.empty() ? Input{} : runprocess::Text(c.input));
        EXPECT_EQ(runs.english.out, runs.portuguese.out);
        EXPECT_EQ(runs.english.exitCode, runs.portuguese.exitCode);
        EXPECT_EQ(clitest::Lines(runs.english.err), c.english);
        EXPECT_EQ(clitest::Lines(runs.portuguese.err), c.portuguese);
    }
}

// The result lines of --check keep their layout in every language; only the words after the
// official message, in parentheses, are for people. JSON is the same, unreadable files included.
TEST_F(Languages, CheckResultsAreTheSame)
{
    using namespace cfop::nfe::testing;
    const fs::path dir =
        fs::temp_directory_path() / ("cfop-languages-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    NoteSpec rejected;
    rejected.items = {Item("5102"), Item("1102")};
    const std::string note = (dir / "nota.xml").generic_string();
    std::ofstream(note, std::ios::binary) << NoteFile(rejected);
    const std::string broken = (dir / "quebrada.xml").generic_string();
    std::ofstream(broken, std::ios::binary) << "<NFe";
    const std::string missing = (dir / "inexistente.xml").generic_string();

    const auto layout = [](const std::string& text) {
        std::vector<std::string> lines = clitest::Lines(text);
        for (std::string& line : lines)
            line = line.substr(0, line.rfind(" ("));
        return lines;
    };
    Runs runs = InBoth({"--check", note, broken, missing});
    EXPECT_EQ(layout(runs.english.out), layout(runs.portuguese.out));
    EXPECT_EQ(runs.english.exitCode, 2);
    EXPECT_EQ(runs.portuguese.exitCode, 2);

    runs = InBoth({"--check", "--json", note, broken, missing, dir.generic_string() + "/none"});
    EXPECT_NE(runs.english.out.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(runs.english.out, runs.portuguese.out);
    EXPECT_EQ(runs.english.exitCode, runs.portuguese.exitCode);
    fs::remove_all(dir);
}

// Read from the catalogue the build made, as cfop will once help.cpp marks its text.
TEST_F(Languages, TranslatedHelpFitsEightyColumns)
{
    UseLanguage("C.UTF-8");
    const std::string english = runprocess::Run(kCfop, {"--help"}).out;
    ASSERT_FALSE(english.empty());

    ASSERT_NE(std::setlocale(LC_MESSAGES, "pt_BR.UTF-8"), nullptr);
    bindtextdomain("cfop", LUMETRA_BUILD_LOCALEDIR);
    bind_textdomain_codeset("cfop", "UTF-8");
    const std::string portuguese = dgettext("cfop", english.c_str());
    std::setlocale(LC_MESSAGES, "C");

    ASSERT_NE(portuguese, english) << "the help has no translation in pt_BR.po";
    EXPECT_TRUE(portuguese.starts_with("Uso: cfop [OPÇÃO]")) << portuguese;
    int number = 0;
    for (const std::string& line : clitest::Lines(portuguese)) {
        ++number;
        EXPECT_LE(cfop::utf8::CountCodePoints(line), 80u) << "line " << number << ": " << line;
    }
    // Every option the help names, the translation names too.
    for (const char* option : {"--edition", "--date", "--note", "--search", "--search-notes",
                               "--tree", "--check", "--json", "--help", "--version", "-h"}) {
        EXPECT_NE(portuguese.find(option), std::string::npos) << option;
    }
}

} // namespace
