// What cfop asks of the system it runs on: whether standard input and output are terminals, the
// width of the output terminal, and today's date on the user's clock.
#pragma once

#include "core/edition.h"

#include <optional>

namespace cfopcli {

bool StdinIsTerminal();

// The output terminal's width in columns; std::nullopt when standard output is no terminal.
std::optional<int> StdoutTerminalWidth();

// Today on the user's local clock (time zone included).
cfop::Date LocalToday();

} // namespace cfopcli
