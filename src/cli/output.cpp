// The output buffer of the run in progress, the console it goes to, and the status line.
#include "output.h"

#include "options.h"
#include "terminal.h"

#include <algorithm>

namespace cfopcli {
namespace {

constexpr std::size_t kChunk = 64 * 1024;
// A line longer than this (none of cfop's own is) goes out in pieces rather than be held whole.
constexpr std::size_t kMaxHeld = 16 * kChunk;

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

// The first `size` bytes of the buffer to standard output.
void Send(ConsoleBinding::State& state, std::size_t size)
{
    if (state.failed) {
        state.buffer.clear();
        return;
    }
    if (size == 0)
        return;
    if (state.statusOnOut)
        ClearStatus();
    if (!state.console->Out(std::string_view(state.buffer).substr(0, size))) {
        state.failed = true;
        state.buffer.clear();
        throw OutputFailed{};
    }
    state.buffer.erase(0, size);
}

// The bytes up to the last line end, or everything when a line has grown too long to hold.
std::size_t WholeLines(const std::string& buffer)
{
    if (buffer.size() > kMaxHeld)
        return buffer.size();
    const std::size_t end = buffer.rfind('\n');
    return end == std::string::npos ? 0 : end + 1;
}

void Message(std::string_view text)
{
    ConsoleBinding::State& state = Current();
    // A message comes after what was written before it, even when standard output fails now.
    try {
        Send(state, WholeLines(state.buffer));
    } catch (const OutputFailed&) {
        ClearStatus();
        state.console->Err(text);
        throw;
    }
    ClearStatus();
    state.console->Err(text);
}

} // namespace

bool ProcessConsole::Out(std::string_view bytes)
{
    return WriteStdout(bytes);
}

bool ProcessConsole::FlushOut()
{
    return true; // Out keeps nothing
}

void ProcessConsole::Err(std::string_view bytes)
{
    WriteStderr(bytes);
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

std::optional<int> ProcessConsole::ErrTerminalWidth()
{
    return StderrTerminalWidth();
}

std::chrono::steady_clock::time_point ProcessConsole::Now()
{
    return std::chrono::steady_clock::now();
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
    Send(state, WholeLines(state.buffer));
}

void Flush()
{
    ConsoleBinding::State& state = Current();
    Send(state, state.buffer.size());
    if (!state.failed && !state.console->FlushOut()) {
        state.failed = true;
        throw OutputFailed{};
    }
}

void Write(std::string_view text)
{
    ConsoleBinding::State& state = Current();
    if (state.failed)
        return;
    state.buffer += text;
    if (state.buffer.size() >= kChunk)
        WriteOut();
}

void Complain(std::string_view text)
{
    std::string line = "cfop: ";
    line += text;
    line += '\n';
    Message(line);
}

int Report(const UsageError& error)
{
    Message(error.Text());
    return kExitUsage;
}

void FinishOutput()
{
    Flush();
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

std::optional<int> ErrorTerminalWidth()
{
    return Current().console->ErrTerminalWidth();
}

std::chrono::steady_clock::time_point Now()
{
    return Current().console->Now();
}

void ShowStatus(std::string_view line)
{
    ConsoleBinding::State& state = Current();
    if (state.status == 0)
        state.statusOnOut = state.console->OutTerminalWidth().has_value();
    // Drawn over the one before from the start of the line; blanks cover what a shorter one
    // leaves of it.
    std::string text = "\r";
    text += line;
    if (line.size() < state.status)
        text.append(state.status - line.size(), ' ');
    state.console->Err(text);
    state.status = std::max(state.status, line.size());
}

void ClearStatus()
{
    ConsoleBinding::State& state = Current();
    if (state.status == 0)
        return;
    std::string text = "\r";
    text.append(state.status, ' ');
    text += '\r';
    state.console->Err(text);
    state.status = 0;
}

} // namespace cfopcli
