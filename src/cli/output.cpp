// The output buffer of the run in progress and the console it goes to.
#include "output.h"

#include "options.h"
#include "terminal.h"

#include <cstdio>

namespace cfopcli {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

ConsoleBinding::State& ProcessState()
{
    static ProcessConsole console;
    static ConsoleBinding::State state = [] {
        ConsoleBinding::State s{&console, {}};
        s.buffer.reserve(2 * kChunk);
        return s;
    }();
    return state;
}

ConsoleBinding::State* bound = nullptr;

ConsoleBinding::State& Current()
{
    return bound ? *bound : ProcessState();
}

} // namespace

void ProcessConsole::Out(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
}

bool ProcessConsole::FlushOut()
{
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

void ProcessConsole::Err(std::string_view bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
}

std::size_t ProcessConsole::In(char* buffer, std::size_t size)
{
    return ReadStdin(buffer, size);
}

bool ProcessConsole::InIsTerminal()
{
    return StdinIsTerminal();
}

std::optional<int> ProcessConsole::OutTerminalWidth()
{
    return StdoutTerminalWidth();
}

ConsoleBinding::ConsoleBinding(Console& console) : state_{&console, {}}, previous_(bound)
{
    state_.buffer.reserve(2 * kChunk);
    bound = &state_;
}

ConsoleBinding::~ConsoleBinding()
{
    bound = previous_;
}

void WriteOut()
{
    ConsoleBinding::State& state = Current();
    state.console->Out(state.buffer);
    state.buffer.clear();
}

void Flush()
{
    WriteOut();
    Current().console->FlushOut();
}

void Write(std::string_view text)
{
    std::string& buffer = Current().buffer;
    buffer += text;
    if (buffer.size() >= kChunk)
        WriteOut();
}

void Complain(std::string_view text)
{
    WriteOut();
    std::string line = "cfop: ";
    line += text;
    line += '\n';
    Current().console->Err(line);
}

int Report(const UsageError& error)
{
    WriteOut();
    Current().console->Err(error.Text());
    return kExitUsage;
}

bool FinishOutput()
{
    WriteOut();
    return Current().console->FlushOut();
}

std::size_t ReadInput(char* buffer, std::size_t size)
{
    return Current().console->In(buffer, size);
}

bool InputIsTerminal()
{
    return Current().console->InIsTerminal();
}

std::optional<int> OutputTerminalWidth()
{
    return Current().console->OutTerminalWidth();
}

} // namespace cfopcli
