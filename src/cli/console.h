// Where a run of cfop reads and writes: the process's standard streams for the program itself,
// strings for the tests that run the whole command in-process (arguments in; standard output,
// standard error and the exit status out).
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace cfopcli {

class Console
{
public:
    virtual ~Console() = default;

    // Bytes for standard output, in the order written, handed on before the call returns (the
    // buffering is output.h's, which hands over whole lines before a message); false when some
    // of them could not be written.
    virtual bool Out(std::string_view bytes) = 0;
    // Writes out what Out may still keep; false when some of standard output could not be written.
    virtual bool FlushOut() = 0;
    // One message for standard error, written as one piece.
    virtual void Err(std::string_view bytes) = 0;

    // Standard input as ReadStdin (terminal.h) reads it: what is there, up to `size` bytes, 0 at
    // the end.
    virtual std::size_t In(char* buffer, std::size_t size) = 0;
    virtual bool InIsTerminal() = 0;
    // The width of standard output's terminal; std::nullopt when it is no terminal.
    virtual std::optional<int> OutTerminalWidth() = 0;
    // The same for standard error, where a progress line may be drawn.
    virtual std::optional<int> ErrTerminalWidth() = 0;
    // The clock a progress line is timed by.
    virtual std::chrono::steady_clock::time_point Now() = 0;
};

// The process's standard streams, through terminal.h.
class ProcessConsole final : public Console
{
public:
    bool Out(std::string_view bytes) override;
    bool FlushOut() override;
    void Err(std::string_view bytes) override;
    std::size_t In(char* buffer, std::size_t size) override;
    bool InIsTerminal() override;
    std::optional<int> OutTerminalWidth() override;
    std::optional<int> ErrTerminalWidth() override;
    std::chrono::steady_clock::time_point Now() override;
};

} // namespace cfopcli
