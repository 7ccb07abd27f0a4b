// Where a run of cfop reads and writes: the process's standard streams for the program itself,
// strings for the tests that run the whole command in-process (arguments in; standard output,
// standard error and the exit status out).
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace cfopcli {

class Console
{
public:
    virtual ~Console() = default;

    // Bytes for standard output, in the order written; they may wait in a buffer until FlushOut.
    virtual void Out(std::string_view bytes) = 0;
    // Writes out what Out keeps; false when some of standard output could not be written.
    virtual bool FlushOut() = 0;
    virtual void Err(std::string_view bytes) = 0;

    // Standard input as ReadStdin (terminal.h) reads it: what is there, up to `size` bytes, 0 at
    // the end.
    virtual std::size_t In(char* buffer, std::size_t size) = 0;
    virtual bool InIsTerminal() = 0;
    // The width of standard output's terminal; std::nullopt when it is no terminal.
    virtual std::optional<int> OutTerminalWidth() = 0;
};

// The process's standard streams, through the C library and terminal.h.
class ProcessConsole final : public Console
{
public:
    void Out(std::string_view bytes) override;
    bool FlushOut() override;
    void Err(std::string_view bytes) override;
    std::size_t In(char* buffer, std::size_t size) override;
    bool InIsTerminal() override;
    std::optional<int> OutTerminalWidth() override;
};

} // namespace cfopcli
