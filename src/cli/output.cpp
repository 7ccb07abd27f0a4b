/*
 * Gathers output in one process-wide string: Write appends to it and WriteOut passes it to stdout
 * and empties it. Nothing here locks it, and text still held at exit is lost unless Flush or
 * FinishOutput runs first.
 */
#include "output.h"

#include <cstdio>
#include <string>

namespace cfopcli {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

std::string& Buffer()
{
    static std::string buffer = [] {
        std::string b;
        b.reserve(2 * kChunk);
        return b;
    }();
    return buffer;
}

} // namespace

void WriteOut()
{
    std::string& buffer = Buffer();
    std::fwrite(buffer.data(), 1, buffer.size(), stdout);
    buffer.clear();
}

void Flush()
{
    WriteOut();
    std::fflush(stdout);
}

void Write(std::string_view text)
{
    std::string& buffer = Buffer();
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
    std::fwrite(line.data(), 1, line.size(), stderr);
}

bool FinishOutput()
{
    WriteOut();
    // ferror also recalls earlier failed writes, whose results WriteOut drops.
    return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

} // namespace cfopcli
