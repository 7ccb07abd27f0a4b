// cfop in English and in Brazilian Portuguese: the same cases run under C.UTF-8 and pt_BR.UTF-8
// give byte for byte the same results (standard output, JSON, CSV, exit status), and the
// messages on standard error and --help in the language asked for, --help within 80 columns.
#include "lines.h"
#include "lumetra/cfop/date.h"
#include "lumetra/cfop/utf8.h"
#include "note_template.h"
#include "run_process.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Runs the cfop executable twice for each argument list, first under C.UTF-8 and then under
// pt_BR.UTF-8, and compares what the two runs leave behind. The language travels through this
// process's own environment, so it has to be set just before each run, and two tests must not
// share the process at the same time. One test compares plain output whole and messages line by
// line. Another strips the translated words from the --check lines before comparing them, then
// pins the full wording too. The last reads the help text for width, option names and headings.
const std::string kCfop = LUMETRA_CFOP_EXE;

// The language of the runs that follow, as a user sets it; nothing else in the environment asks
// for one.
void UseLanguage(const char* locale)
{
    // GNU gettext looks at LANGUAGE before the locale's own name, so one inherited from a
    // developer's shell could pick another translation even with LC_ALL set. LC_ALL outranks the
    // other two anyway; clearing them leaves it as the single source.
    for (const char* variable : {"LANGUAGE", "LC_MESSAGES", "LANG"})
        unsetenv(variable);
    // The 1 overwrites an existing value. With 0 the second call in InBoth would leave C.UTF-8 in
    // place and both runs would use it.
    setenv("LC_ALL", locale, 1);
    // The path comes from a build-time macro and replaces whatever the caller's environment had.
    setenv("CFOP_LOCALEDIR", LUMETRA_BUILD_LOCALEDIR, 1);
}

// Keeps the results apart by language, so that a test can compare them with each other or hold
// each against its own expected text.
struct Runs
{
    Result english;
    Result portuguese;
};

// Both runs get the same arguments and input, one after the other. The environment is left at
// pt_BR.UTF-8 on return, so a test that starts a process by itself must call UseLanguage first.
Runs InBoth(const std::vector<std::string>& args, const Input& input = {})
{
    Runs runs;
    UseLanguage("C.UTF-8");
    runs.english = runprocess::Run(kCfop, args, input);
    UseLanguage("pt_BR.UTF-8");
    runs.portuguese = runprocess::Run(kCfop, args, input);
    return runs;
}

// Holds no state for the tests; it is there for the one locale check before the first of them. A
// new test belongs in this fixture, or it could run without that check.
class Languages : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Without the locale, glibc's gettext answers in English and every case below would
        // compare English with English.
        locale_t pt = newlocale(LC_MESSAGES_MASK, "pt_BR.UTF-8", locale_t{});
        // newlocale returns a zero handle when the locale is not installed. This has to be an
        // ASSERT, which leaves the function, because freelocale needs a valid handle.
        ASSERT_NE(pt, locale_t{}) << "the locale pt_BR.UTF-8 is not generated: run scripts/locales";
        freelocale(pt);
    }
};

// One run to make in both languages. Expected standard output and exit status are not stored,
// because the test only asks that the two languages agree on them.
struct Case
{
    const char* name;
    std::vector<std::string> args;
    std::string input; // on standard input when not empty
    // The complete standard error, one entry per line without its line break. An empty list
    // demands that nothing at all is written there.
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
        {"unknown option",
         {"--frobnicate"},
         "",
         {"cfop: unknown option \"--frobnicate\"", "Try 'cfop --help' for more information."},
         {"cfop: opção desconhecida \"--frobnicate\"",
          "Tente 'cfop --help' para mais informações."}},
        {"check without files",
         {"--check"},
         "",
         {"cfop: --check needs a file, a folder, or - for standard input",
          "Try 'cfop --help' for more information."},
         {"cfop: --check precisa de um arquivo, uma pasta ou - para a entrada padrão",
          "Tente 'cfop --help' para mais informações."}},
        {"refused with a reason",
         {"--check", "--edition", "2024", "x.xml"},
         "",
         {"cfop: --check and --edition cannot be combined: each note is checked on its own day "
          "of issue against the NF-e table",
          "Try 'cfop --help' for more information."},
         {"cfop: --check e --edition não podem ser usadas juntas: cada nota é verificada no seu "
          "próprio dia de emissão pela tabela da NF-e",
          "Tente 'cfop --help' para mais informações."}},
        {"only for",
         {"--csv", "5102"},
         "",
         {"cfop: --csv is only for --check and --summary",
          "Try 'cfop --help' for more information."},
         {"cfop: --csv é só para --check e --summary",
          "Tente 'cfop --help' para mais informações."}},
        {"bad date",
         {"--date", "2024-02-30", "5102"},
         "",
         {"cfop: invalid date \"2024-02-30\": give a calendar day written YYYY-MM-DD; edition "
          "2024 covers the days from 2024-06-01 on"},
         {"cfop: data inválida \"2024-02-30\": informe um dia do calendário escrito AAAA-MM-DD; "
          "a edição 2024 cobre os dias de 2024-06-01 em diante"}},
        {"bad jobs",
         {"--check", "--jobs", "0", "x.xml"},
         "",
         {"cfop: invalid --jobs value \"0\": give a number of files to read at a time, from 1 "
          "to 1024"},
         {"cfop: valor inválido de --jobs \"0\": informe um número de arquivos a ler de cada vez, "
          "de 1 a 1024"}},
        {"no notes in the window's edition",
         {"--edition", "window", "--note", "5102"},
         "",
         {"cfop: --note needs notes, and edition window has none; the official notes are in "
          "edition 2024",
          "Try 'cfop --help' for more information."},
         {"cfop: --note precisa de notas, e a edição window não tem nenhuma; as notas oficiais "
          "estão na edição 2024",
          "Tente 'cfop --help' para mais informações."}},
        {"tree with arguments",
         {"--tree", "5102"},
         "",
         {"cfop: --tree takes no arguments", "Try 'cfop --help' for more information."},
         {"cfop: --tree não aceita argumentos", "Tente 'cfop --help' para mais informações."}},
        {"search found", {"--search", "devolucao", "drawback"}, "", {}, {}},
        {"json", {"--json", "--note", "5102", "5100", "x"}, "", {}, {}},
        {"json search", {"--json", "--search-notes", "desembaraco"}, "", {}, {}},
        {"tree", {"--tree"}, "", {}, {}},
        {"json tree", {"--json", "--edition", "window", "--tree"}, "", {}, {}},
        {"version", {"--version"}, "", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty string selects the default Input, so a row cannot use it to send empty text.
        // That is why "nothing on standard input" sends two blank lines instead.
        const Runs runs = InBoth(c.args, c.input.empty() ? Input{} : runprocess::Text(c.input));
        EXPECT_EQ(runs.english.out, runs.portuguese.out);
        EXPECT_EQ(runs.english.exitCode, runs.portuguese.exitCode);
        // Whole lists are compared, so an extra, missing or moved message fails. Lines marks a
        // last line without its break, so each message must also end in a newline.
        EXPECT_EQ(clitest::Lines(runs.english.err), c.english);
        EXPECT_EQ(clitest::Lines(runs.portuguese.err), c.portuguese);
    }
}

// A text line of --check without the words for people: a rejection's parentheses, or what is
// said after the value of a field not read. What is left is what scripts read.
std::string Layout(const std::string& line)
{
    // The last " (" is the one that counts, so earlier parentheses, in a path for example, stay.
    // "... NF-e de saída (optional: each state decides)" becomes "... NF-e de saída". If there is
    // no " (", rfind gives npos and substr returns the whole line.
    if (line.ends_with(")"))
        return line.substr(0, line.rfind(" ("));
    // Cuts after the last quote that is followed by a space and keeps the quote itself: ide/idDest
    // "x" is not in the layout's form... becomes ide/idDest "x". A line without one is returned
    // whole.
    const std::size_t quote = line.rfind("\" ");
    return quote == std::string::npos ? line : line.substr(0, quote + 1);
}

// Gives one entry per line in the original order, so comparing two results still shows a line
// added, lost or moved.
std::vector<std::string> Layouts(const std::string& text)
{
    std::vector<std::string> lines = clitest::Lines(text);
    for (std::string& line : lines)
        line = Layout(line);
    return lines;
}

// The result lines of --check keep their layout in every language; only the words for people
// change, and they are those of the catalogue. JSON and CSV are byte for byte the same, and so
// is every message's place on standard error: a month with rejections, a field not read, a note
// without its day, a cancelled and a denied note, a copy and files that cannot be read.
TEST_F(Languages, CheckResultsAreTheSame)
{
    using namespace cfop::nfe::testing;
    // The random suffix keeps runs of this test at the same time, or a folder left by an earlier
    // one, from sharing files.
    const fs::path dir =
        fs::temp_directory_path() / ("cfop-languages-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    // Returns the path as it is passed to cfop, so the expected messages can be built from the
    // same string. The ofstream is a temporary: it is closed at the end of its statement, before
    // any run reads the file.
    const auto put = [&](const std::string& name, const std::string& content) {
        const std::string path = (dir / name).generic_string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    };
    NoteSpec rejected;
    // The second item, 1102, is the one the expected rejection 518 names; 5102 draws no message.
    rejected.items = {Item("5102"), Item("1102")};
    NoteSpec unread;
    // Each further note needs a key of its own, because a key seen again is reported as a copy, as
    // copia.xml shows.
    unread.key = FakeKey(2);
    unread.idDest = "x";
    NoteSpec undated;
    undated.key = FakeKey(3);
    undated.dhEmi = std::nullopt;
    // Copies the item that would be rejected too. No 518 line is expected for this file, which
    // shows that a cancelled note is not checked.
    NoteSpec cancelled = rejected;
    cancelled.key = FakeKey(4);
    EventSpec cancel;
    // The key is what ties the event to the note it cancels.
    cancel.key = cancelled.key;
    NoteSpec denied;
    denied.key = FakeKey(5);
    // The order matters: the expectations below pick files by index and list messages in this
    // order. nota.xml must come before copia.xml to be the one checked, and the event follows the
    // note it cancels. The last path is deliberately never written.
    const std::vector<std::string> files = {
        put("nota.xml", AuthorisedFile(rejected)),
        put("copia.xml", AuthorisedFile(rejected)),
        put("campo.xml", NoteFile(unread)),
        put("sem-data.xml", NoteFile(undated)),
        put("cancelada.xml", AuthorisedFile(cancelled)),
        put("evento.xml", EventFile(cancel)),
        put("denegada.xml", AuthorisedFile(denied, "302")),
        put("quebrada.xml", "<NFe"),
        (dir / "inexistente.xml").generic_string(),
    };
    // Takes the arguments by value because it appends the files to them, so every output form
    // checks the same list in the same order.
    const auto check = [&](std::vector<std::string> args) {
        args.insert(args.end(), files.begin(), files.end());
        return InBoth(args);
    };

    // Kept for the whole test, since the JSON and CSV runs below are compared with its messages.
    const Runs text = check({"--check"});
    EXPECT_EQ(Layouts(text.english.out), Layouts(text.portuguese.out));
    EXPECT_EQ(text.english.exitCode, 2);
    EXPECT_EQ(text.portuguese.exitCode, 2);
    // Shared by both expectations: the rejection's own text stays Portuguese in the English
    // output, and only the parentheses after it are translated.
    const std::string k518 = "518 Rejeição: CFOP de entrada para NF-e de saída";
    const std::string& note = files[0];
    const std::string& field = files[2];
    EXPECT_EQ(clitest::Lines(text.english.out),
              (std::vector<std::string>{
                  note + ": item 2: CFOP 1102: " + k518 + " (optional: each state decides)",
                  field + ": ide/idDest \"x\" is not in the layout's form; the rules that read it "
                          "were not applied"}));
    EXPECT_EQ(clitest::Lines(text.portuguese.out),
              (std::vector<std::string>{
                  note + ": item 2: CFOP 1102: " + k518 + " (facultativa: cada UF decide)",
                  field + ": ide/idDest \"x\" não está na forma do leiaute; as regras que leem o "
                          "campo não foram aplicadas"}));
    const std::string today = cfop::FormatIsoDate(cfop::LocalToday());
    // The reasons for the two unreadable files stay in English inside Portuguese output. "<NFe"
    // has four characters, so the file ends at column 5.
    EXPECT_EQ(
        clitest::Lines(text.portuguese.err),
        (std::vector<std::string>{
            "cfop: " + files[1] + ": nota " + rejected.key + ": uma cópia da nota em " + note +
                ", não verificada de novo",
            "cfop: " + files[3] + ": sem ide/dhEmi legível: verificada pelas regras de " + today +
                " (hoje)",
            "cfop: " + files[4] + ": nota " + cancelled.key + ": cancelada (evento em " + files[5] +
                "), não verificada",
            "cfop: " + files[6] + ": nota " + denied.key + ": denegada (cStat 302), não verificada",
            "cfop: " + files[7] +
                ": cut short at line 1, column 5: the file ends before its elements are "
                "closed",
            "cfop: " + files[8] + ": cannot open: No such file or directory",
            "cfop: 3 notas verificadas (3 NF-e, 0 NFC-e), 2 rejeitadas, 1 cancelada, 1 denegada, "
            "1 cópia, 1 evento, 2 arquivos não puderam ser lidos",
        }));
    // The last line is the tally, and its counts account for all nine paths: 3 checked (nota,
    // campo, sem-data), 1 cancelled, 1 denied, 1 copy, 1 event and 2 unreadable.
    EXPECT_EQ(clitest::Lines(text.english.err).back(),
              "cfop: 3 notes checked (3 NF-e, 0 NFC-e), 2 rejected, 1 cancelled, 1 denied, 1 copy, "
              "1 event, 2 files could not be read");

    for (const char* form : {"--json", "--csv"}) {
        SCOPED_TRACE(form);
        const Runs runs = check({"--check", form});
        // The system's error text is part of the data here, so it must stay in English under
        // pt_BR.UTF-8 for the outputs to be equal.
        EXPECT_NE(runs.english.out.find("No such file or directory"), std::string::npos);
        EXPECT_EQ(runs.english.out, runs.portuguese.out);
        EXPECT_EQ(runs.english.exitCode, runs.portuguese.exitCode);
        // The messages are those of the text output, in each language.
        EXPECT_EQ(runs.english.err, text.english.err);
        EXPECT_EQ(runs.portuguese.err, text.portuguese.err);
    }
    // One of each count: the singular forms.
    const Runs one = InBoth({"--check", files[0]});
    // The tally is the only message, and it leaves out the kinds with nothing to count, such as
    // cancelled notes and copies, while "0 NFC-e" stays.
    EXPECT_EQ(clitest::Lines(one.portuguese.err),
              std::vector<std::string>{"cfop: 1 nota verificada (1 NF-e, 0 NFC-e), 1 rejeitada"});
    // EXPECT lets a failing test go on to this line; an ASSERT added above would leave the folder
    // behind.
    fs::remove_all(dir);
}

// The options of a help, as man_pages.sh finds them: "--json", "-h".
std::vector<std::string> HelpOptions(const std::string& help)
{
    std::vector<std::string> options;
    for (std::size_t i = 0; i < help.size(); ++i) {
        // A dash starts an option only at the start of the text or after one of these separators,
        // so the one inside "NF-e" is passed over.
        if (help[i] != '-' ||
            (i > 0 && std::string(" [|,\n").find(help[i - 1]) == std::string::npos))
            continue;
        // Steps over one dash or two, looking at the next character only if there is one.
        std::size_t end = i + (i + 1 < help.size() && help[i + 1] == '-' ? 2 : 1);
        const std::size_t name = end;
        // Inner dashes belong to the name, so "--search-notes" is taken whole, while "=", "]" or a
        // capital letter ends it.
        while (end < help.size() && ((help[end] >= 'a' && help[end] <= 'z') || help[end] == '-'))
            ++end;
        // Drops a lone "-", which has no name, and a run of three or more dashes.
        if (end > name && help[name] != '-')
            options.push_back(help.substr(i, end - i));
        // The loop's own increment then skips the character at end too. Nothing is lost, since the
        // scan stopped there because it is not a dash.
        i = end;
    }
    // unique removes only neighbouring duplicates, so the sort must come first. It also lets two
    // helps that mention the options in a different order or number of times compare equal.
    std::sort(options.begin(), options.end());
    options.erase(std::unique(options.begin(), options.end()), options.end());
    return options;
}

// cfop --help in each language: every line within 80 columns, every option of the English help
// named, and the Portuguese one Portuguese throughout, block by block.
TEST_F(Languages, HelpInEachLanguageFitsEightyColumns)
{
    const Runs runs = InBoth({"--help"});
    ASSERT_EQ(runs.english.exitCode, 0);
    ASSERT_EQ(runs.portuguese.exitCode, 0);
    EXPECT_TRUE(runs.english.out.starts_with("Usage: cfop [OPTION]... CODE...\n"
                                             "       cfop [OPTION]... < FILE\n"));
    EXPECT_TRUE(runs.portuguese.out.starts_with("Uso: cfop [OPÇÃO]... CÓDIGO...\n"
                                                "     cfop [OPÇÃO]... < ARQUIVO\n"))
        << runs.portuguese.out;
    for (const Result* help : {&runs.english, &runs.portuguese}) {
        int number = 0;
        for (const std::string& line : clitest::Lines(help->out)) {
            ++number;
            // Counts code points, not bytes: "OPÇÃO" is 5 of the first and 7 of the second, so a
            // byte count would refuse accented lines that fit.
            EXPECT_LE(cfop::utf8::CountCodePoints(line), 80u) << "line " << number << ": " << line;
        }
    }
    const std::vector<std::string> options = HelpOptions(runs.english.out);
    // Without a lower bound, a scan that found nothing in either help would pass the comparison
    // that follows.
    EXPECT_GE(options.size(), 12u);
    EXPECT_EQ(HelpOptions(runs.portuguese.out), options);
    // A block left in English would bring its words along.
    for (const std::string& line : clitest::Lines(runs.portuguese.out)) {
        // The spaces keep these from matching inside Portuguese words, as "is" would in "mais".
        for (const char* english : {" the ", "print ", " and ", " is ", " of "})
            EXPECT_EQ(line.find(english), std::string::npos) << line;
    }
    // Each search starts where the last heading was found, so the headings must also come in this
    // order. One that is missing leaves the position alone, so the later ones are still looked
    // for.
    std::size_t at = 0;
    for (const char* heading :
         {"\nEdições:\n", "\nOpções:\n", "\n  --check ARQUIVO...\n", "\nObjetos JSON",
          "\nCSV (--check --csv)", "\nCódigo de saída:\n"}) {
        const std::size_t found = runs.portuguese.out.find(heading, at);
        EXPECT_NE(found, std::string::npos) << heading;
        at = found == std::string::npos ? at : found;
    }
}

} // namespace
