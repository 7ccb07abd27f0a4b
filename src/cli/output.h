// cfop's standard output and its messages. The answers collect in one buffer written out in large
// pieces; a message on standard error first writes out the answers before it, so the two streams
// keep their order on a terminal.
#pragma once

#include <string_view>

namespace cfopcli {

void Write(std::string_view text);

// Hands what is buffered to the C library's standard output (whose own buffering then applies).
void WriteOut();

// Writes out everything buffered, the C library's buffer too.
void Flush();

// "cfop: TEXT" on standard error, one line.
void Complain(std::string_view text);

// Writes everything out at the end of a run; false when some of the output could not be written.
bool FinishOutput();

} // namespace cfopcli
