// What cfop asks of the system it runs on: whether standard input and output are terminals, the
// width of the output terminal, today's date on the user's clock, and standard input's bytes.
#pragma once

#include "core/edition.h"

#include <cstddef>
#include <optional>

namespace cfopcli {

bool StdinIsTerminal();

// Reads from standard input what is there, up to `size` bytes, waiting only while nothing is:
// a pipe's answers need not wait for a full buffer. 0 at the end of the input, on an error and
// when there is no standard input.
std::size_t ReadStdin(char* buffer, std::size_t size);

// The output terminal's width in columns; std::nullopt when standard output is no terminal.
std::optional<int> StdoutTerminalWidth();

} // namespace cfopcli
