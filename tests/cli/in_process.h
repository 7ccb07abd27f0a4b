// Runs the whole cfop command in-process, as main() does but on strings: the arguments and
// standard input in; standard output, standard error and the exit status out, as run_process.h
// gives them for a real process. For the tests that only compare output for given input; those
// about exit statuses through a real process, the order of the two streams in one file, memory
// limits, terminals and the Windows console run the program itself.
#pragma once

#include "command.h"
#include "lumetra/cfop/date.h"
#include "run_process.h"
#include "terminal.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inprocess {

// Standard input as the runprocess::Input describes it (closed reads like /dev/null), standard
// output no terminal unless given a width.
class StringConsole final : public cfopcli::Console
{
public:
    StringConsole(const runprocess::Input& input, std::optional<int> width)
        : in_(input.text), inTerminal_(input.kind == runprocess::Stdin::terminal), width_(width)
    {
    }

    bool Out(std::string_view bytes) override
    {
        out += bytes;
        return true;
    }
    bool FlushOut() override { return true; }
    void Err(std::string_view bytes) override { err += bytes; }
    std::size_t In(char* buffer, std::size_t size) override
    {
        const std::size_t n = std::min(size, in_.size() - read_);
        std::memcpy(buffer, in_.data() + read_, n);
        read_ += n;
        return n;
    }
    bool InIsTerminal() override { return inTerminal_; }
    std::optional<int> OutTerminalWidth() override { return width_; }
    std::optional<int> ErrTerminalWidth() override { return std::nullopt; }
    std::chrono::steady_clock::time_point Now() override { return {}; }

    std::string out;
    std::string err;

private:
    std::string in_;
    std::size_t read_ = 0;
    bool inTerminal_;
    std::optional<int> width_;
};

struct Setup
{
    runprocess::Input input = {};
    cfop::Date today = cfop::LocalToday();
    std::optional<int> width = std::nullopt; // standard output on a terminal this wide
};

inline runprocess::Result Run(const std::vector<std::string>& args, const Setup& setup = {})
{
    const std::vector<std::string_view> arguments(args.begin(), args.end());
    StringConsole console(setup.input, setup.width);
    const int status = cfopcli::RunCfop(arguments, setup.today, console);
    return {std::move(console.out), std::move(console.err), status};
}

} // namespace inprocess
