// cfop: the catalogue of Lumetra CFOP on the command line, for scripts and batch checks. It looks
// up codes, searches the lookup texts and prints the tree, with the same texts as the window.
#include "core/catalogue.h"
#include "text.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

constexpr int kExitOk = 0;
constexpr int kExitNotFound = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kBlanks = " \t\r\n\v\f";

constexpr std::string_view kHelp = R"(Usage: cfop [--json] CODE...
       cfop [--json] < FILE
       cfop [--json] --search WORD...
       cfop [--json] --tree
       cfop --help | --version

Looks up Brazilian CFOP codes in the catalogue built into Lumetra CFOP and prints
each code with its description, one line per code in the order given:
CODE<TAB>DESCRIPTION.

A code is written with four digits (5102) or in the dotted form of the official
table (5.102); blanks around it are ignored. A heading of the catalogue (such as
5100) and anything else that is not a code are reported on standard error.

With no CODE and standard input not a terminal, the codes are read from standard
input, one per line; blank lines are skipped.

Options:
  --search WORD...  list the codes whose description contains every word,
                    ignoring case and accents ("devolucao" finds "Devolução"),
                    in code order
  --tree            print the whole catalogue as the program's tree shows it,
                    one node per line, indented by two blanks per level
  --json            print the results as one JSON array of objects (below)
  -h, --help        print this help and exit
  --version         print the version and exit
  --                end of options: what follows are codes or words

JSON objects:
  codes     {"input": "5.102", "code": 5102, "kind": "code", "text": DESCRIPTION}
            "kind" is "code", "heading" or "invalid". For a heading, "code" is
            its number and "text" its place ("SAÍDA / 5000 / 5100"); for an
            invalid input, "code" and "text" are null. "input" is the argument
            or line as given. Nothing is reported on standard error.
  --search  {"code": 5102, "text": DESCRIPTION}
  --tree    {"level": 0 to 3, "code": NUMBER, "text": NODE TEXT}
            "code" is the heading's number or the entry's code; null for the
            headings ENTRADA and SAÍDA.

Exit status:
  0  every code was found, the search matched, or the tree was printed
  1  an input was a heading or not a code, or the search matched nothing
  2  usage error, or the output could not be written

Output is UTF-8; invalid UTF-8 in the input is shown as U+FFFD.
)";

void Write(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void Complain(std::string_view text)
{
    std::string line = "cfop: ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

int UsageError(std::string_view message)
{
    Complain(message);
    std::fputs("Try 'cfop --help' for more information.\n", stderr);
    return kExitUsage;
}

std::string Quoted(std::string_view text)
{
    std::string out;
    cfopcli::AppendJsonString(out, text);
    return out;
}

std::string FourDigits(int number)
{
    std::string digits = std::to_string(number);
    return std::string(4 - std::min<std::size_t>(4, digits.size()), '0') + digits;
}

std::string_view TrimBlanks(std::string_view text)
{
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "5102" or "5.102", blanks around; nothing else (no sign, no other separators, no exponent).
std::optional<int> ParseCode(std::string_view text)
{
    text = TrimBlanks(text);
    std::string digits;
    if (text.size() == 4) {
        digits = text;
    } else if (text.size() == 5 && text[1] == '.') {
        digits = std::string(text.substr(0, 1)) + std::string(text.substr(2));
    } else {
        return std::nullopt;
    }
    int value = 0;
    for (char c : digits) {
        if (!IsDigit(c))
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Writes a JSON array one object per line, opening it only with the first object so that a
// run that turns out to be a usage error prints nothing.
class JsonArray
{
public:
    void Add(std::string_view object)
    {
        Write(empty_ ? "[\n  " : ",\n  ");
        Write(object);
        empty_ = false;
    }
    void Close() { Write(empty_ ? "[]\n" : "\n]\n"); }

private:
    bool empty_ = true;
};

// The place of each thousand and hundred heading in the tree, "SAÍDA / 5000 / 5100", by number.
std::map<int, std::string> HeadingPlaces()
{
    std::vector<std::string> paths;
    std::map<int, std::string> places;
    cfop::ForEachTreeNode([&](int level, std::string_view text, int parent) {
        std::string path =
            parent < 0 ? std::string(text) : paths[parent] + " / " + std::string(text);
        if (level == 1 || level == 2)
            places.emplace(std::stoi(std::string(text)), path);
        paths.push_back(std::move(path));
    });
    return places;
}

class CodeChecker
{
public:
    explicit CodeChecker(bool json) : json_(json) {}

    // `line` is the input's line number when it came from standard input, 0 for an argument.
    void Check(std::string_view input, long line)
    {
        ++checked_;
        const std::optional<int> number = ParseCode(input);
        std::string_view text;
        std::string_view kind = "invalid";
        if (number) {
            text = cfop::FindLookupText(*number);
            if (!text.empty()) {
                kind = "code";
            } else if (const auto place = places_.find(*number); place != places_.end()) {
                kind = "heading";
                text = place->second;
            }
        }
        if (kind != "code")
            allFound_ = false;

        if (json_) {
            std::string object = "{\"input\": ";
            cfopcli::AppendJsonString(object, input);
            object += ", \"code\": ";
            object += kind == "invalid" ? std::string("null") : std::to_string(*number);
            object += ", \"kind\": \"";
            object += kind;
            object += "\", \"text\": ";
            if (kind == "invalid")
                object += "null";
            else
                cfopcli::AppendJsonString(object, text);
            object += '}';
            array_.Add(object);
            return;
        }

        if (kind == "code") {
            std::string out = FourDigits(*number);
            out += '\t';
            out += text;
            out += '\n';
            Write(out);
            return;
        }
        std::string message = line > 0 ? "line " + std::to_string(line) + ": " : std::string();
        if (kind == "heading")
            message += FourDigits(*number) + " is a heading of the catalogue (" +
                       std::string(text) + "), not a code";
        else
            message += Quoted(input) + " is not a code";
        Complain(message);
    }

    long Checked() const { return checked_; }

    int Finish()
    {
        if (json_)
            array_.Close();
        return allFound_ ? kExitOk : kExitNotFound;
    }

private:
    bool json_;
    std::map<int, std::string> places_ = HeadingPlaces();
    JsonArray array_;
    long checked_ = 0;
    bool allFound_ = true;
};

bool StdinIsTerminal()
{
#ifdef _WIN32
    // Only a console is a terminal: _isatty() also holds for NUL and other character devices.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

int CheckCodesFromStdin(bool json)
{
    if (StdinIsTerminal())
        return UsageError("no code given");
    std::ios::sync_with_stdio(false);
    CodeChecker checker(json);
    std::string line;
    long number = 0;
    while (std::getline(std::cin, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (TrimBlanks(line).empty())
            continue;
        checker.Check(line, number);
    }
    if (checker.Checked() == 0)
        return UsageError("no code given, and none on standard input");
    return checker.Finish();
}

int CheckCodes(const std::vector<std::string_view>& codes, bool json)
{
    CodeChecker checker(json);
    for (std::string_view code : codes)
        checker.Check(code, 0);
    return checker.Finish();
}

int Search(const std::vector<std::string_view>& arguments, bool json)
{
    // An argument may hold several words ("venda combustivel" as one argument).
    std::vector<std::string> words;
    for (std::string_view argument : arguments) {
        const std::string folded = cfopcli::FoldForSearch(argument);
        std::string_view rest = folded;
        while (!(rest = TrimBlanks(rest)).empty()) {
            const auto end = std::min(rest.find_first_of(kBlanks), rest.size());
            words.emplace_back(rest.substr(0, end));
            rest.remove_prefix(end);
        }
    }
    if (words.empty())
        return UsageError("--search needs at least one word");

    JsonArray array;
    bool found = false;
    cfop::ForEachEntry([&](int code, std::string_view lookupText, std::string_view) {
        const std::string folded = cfopcli::FoldForSearch(lookupText);
        for (const std::string& word : words) {
            if (folded.find(word) == std::string::npos)
                return;
        }
        found = true;
        if (json) {
            std::string object = "{\"code\": " + std::to_string(code) + ", \"text\": ";
            cfopcli::AppendJsonString(object, lookupText);
            object += '}';
            array.Add(object);
        } else {
            Write(FourDigits(code) + '\t' + std::string(lookupText) + '\n');
        }
    });
    if (json)
        array.Close();
    else if (!found)
        Complain("no lookup text contains every word searched");
    return found ? kExitOk : kExitNotFound;
}

int PrintTree(bool json)
{
    JsonArray array;
    cfop::ForEachTreeNode([&](int level, std::string_view text, int) {
        if (!json) {
            Write(std::string(2 * level, ' ') + std::string(text) + '\n');
            return;
        }
        // Headings are their number; an entry's caption starts with its code.
        std::string object = "{\"level\": " + std::to_string(level) + ", \"code\": ";
        object += level == 0 ? std::string("null") : std::string(text.substr(0, 4));
        object += ", \"text\": ";
        cfopcli::AppendJsonString(object, text);
        object += '}';
        array.Add(object);
    });
    if (json)
        array.Close();
    return kExitOk;
}

int Run(int argc, char** argv)
{
    bool json = false;
    bool search = false;
    bool tree = false;
    bool help = false;
    bool version = false;
    std::vector<std::string_view> operands;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--search") {
            search = true;
        } else if (arg == "--tree") {
            tree = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else {
            return UsageError("unknown option " + Quoted(arg));
        }
    }

    if (help) {
        Write(kHelp);
        return kExitOk;
    }
    if (version) {
        Write("cfop (Lumetra CFOP) " LUMETRA_CFOP_VERSION "\n");
        return kExitOk;
    }
    if (search && tree)
        return UsageError("--search and --tree cannot be combined");
    if (tree) {
        if (!operands.empty())
            return UsageError("--tree takes no arguments");
        return PrintTree(json);
    }
    if (search)
        return Search(operands, json);
    if (operands.empty())
        return CheckCodesFromStdin(json);
    return CheckCodes(operands, json);
}

} // namespace

int main(int argc, char** argv)
{
    int status = Run(argc, argv);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Complain("cannot write the output");
        status = kExitUsage;
    }
    return status;
}
