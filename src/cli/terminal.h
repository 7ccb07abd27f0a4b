// What cfop asks of the system it runs on: whether standard input and output are terminals, the
// widths of the terminals, today's date on the user's clock, the processors it may use, and the
// bytes of the standard streams.
#pragma once

#include "lumetra/cfop/edition.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace cfopcli {

bool StdinIsTerminal();

// Reads from standard input what is there, up to `size` bytes, waiting only while nothing is:
// a pipe's answers need not wait for a full buffer. A standard input its parent made
// non-blocking is waited on all the same. 0 at the end of the input, on an error and when there
// is no standard input.
std::size_t ReadStdin(char* buffer, std::size_t size);

// Writes all the bytes to standard output or standard error, in as few writes as the system
// takes (one, unless it takes less), waiting where a non-blocking stream is full; false when
// not all of them could be written.
bool WriteStdout(std::string_view bytes);
bool WriteStderr(std::string_view bytes);

// The output terminal's width in columns; std::nullopt when standard output is no terminal.
std::optional<int> StdoutTerminalWidth();
// The same for standard error.
std::optional<int> StderrTerminalWidth();

// The processors this process may run on (its affinity where the system has one), at least 1.
unsigned ProcessorCount();

} // namespace cfopcli
