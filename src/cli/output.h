// cfop's standard output and its messages, on the console of the run in progress (command.h
// binds it; the process's own when none is). The answers collect in one buffer written out in
// large pieces; a message on standard error first writes out the answers before it, so the two
// streams keep their order on a terminal.
#pragma once

#include "console.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace cfopcli {

struct UsageError;

void Write(std::string_view text);

// Hands what is buffered to the console's standard output (whose own buffering then applies).
void WriteOut();

// Writes out everything buffered, the console's buffer too.
void Flush();

// "cfop: TEXT" on standard error, one line.
void Complain(std::string_view text);

// The usage error's text on standard error; returns the exit status it ends the run with.
int Report(const UsageError& error);

// Writes everything out at the end of a run; false when some of the output could not be written.
bool FinishOutput();

// Standard input and the terminals, as the console has them.
std::size_t ReadInput(char* buffer, std::size_t size);
bool InputIsTerminal();
std::optional<int> OutputTerminalWidth();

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
    };

private:
    State state_;
    State* previous_;
};

} // namespace cfopcli
