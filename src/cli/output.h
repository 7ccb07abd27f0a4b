// cfop's standard output and its messages, on the console of the run in progress (command.h
// binds it; the process's own when none is). The answers collect in one buffer written out in
// large pieces, each ending at a line end; a message on standard error first writes out the
// whole lines before it and is itself one write, so with both streams in one file (`> log 2>&1`)
// every line stays whole, and on a terminal the two keep their order.
//
// A write that fails stops the run at once: the function that wrote throws OutputFailed, which
// RunCfop (command.cpp) turns into "cannot write the output" and exit status 2, wherever the
// run was (a lookup in the middle of its input, a check in the middle of its files).
#pragma once

#include "console.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cfopcli {

struct UsageError;

// Thrown by Write, WriteOut, Flush and FinishOutput when standard output cannot be written;
// nothing more is written to it in that run.
struct OutputFailed
{
};

void Write(std::string_view text);

// Hands the whole lines buffered to the console's standard output.
void WriteOut();

// Writes out everything buffered, a last line without its line break too.
void Flush();

// "cfop: TEXT" on standard error, one line.
void Complain(std::string_view text);

// The usage error's text on standard error; returns the exit status it ends the run with.
int Report(const UsageError& error);

// Writes everything out at the end of a run.
void FinishOutput();

// Standard input and the terminals, as the console has them.
std::size_t ReadInput(char* buffer, std::size_t size);
bool InputIsTerminal();
std::optional<int> OutputTerminalWidth();
std::optional<int> ErrorTerminalWidth();
std::chrono::steady_clock::time_point Now();

// A status line on standard error's terminal (progress.h draws it): drawn over the one before,
// taken away before any message and, when standard output is the same kind of terminal, before
// any answer, so nothing is ever written into it. Only for a terminal: the caller asks first.
void ShowStatus(std::string_view line);
void ClearStatus();

// While it lives, the functions above read and write `console`, with a buffer of their own; the
// binding before it comes back at its end. One run at a time: cfop runs one, a test one after
// another.
class ConsoleBinding
{
public:
    explicit ConsoleBinding(Console& console);
    ~ConsoleBinding();

    ConsoleBinding(const ConsoleBinding&) = delete;
    ConsoleBinding& operator=(const ConsoleBinding&) = delete;

    struct State
    {
        Console* console;
        std::string buffer;
        bool failed = false;      // a write to standard output failed: nothing more goes there
        std::size_t status = 0;   // the width of the status line drawn, 0 when none is
        bool statusOnOut = false; // standard output is a terminal too: answers clear the status
    };

private:
    State state_;
    State* previous_;
};

} // namespace cfopcli
