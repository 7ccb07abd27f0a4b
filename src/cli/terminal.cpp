// The system calls behind terminal.h, for POSIX systems and for Windows.
#include "terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <thread>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace cfopcli {
namespace {

// A terminal that does not say its width (a serial line, some emulators) gets the classic one.
constexpr int kDefaultWidth = 80;

#ifndef _WIN32
// A stream may be non-blocking because the parent that shares it made it so: the answer to "it
// would block" is to wait until it would not, never to take it for an end or an error.
bool WouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

void WaitFor(int fd, short events)
{
    pollfd ready{fd, events, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0)
            bytes.remove_prefix(static_cast<std::size_t>(written));
        else if (written < 0 && WouldBlock())
            WaitFor(fd, POLLOUT);
        else if (written == 0 || errno != EINTR)
            return false;
    }
    return true;
}

std::optional<int> TerminalWidth(int fd)
{
    if (isatty(fd) == 0)
        return std::nullopt;
    winsize size{};
    if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return static_cast<int>(size.ws_col);
    return kDefaultWidth;
}
#else
// Through the C library, whose streams windows_console.cpp puts in binary mode; flushed at
// once, so what is written is out before anything is written to the other stream.
bool WriteAll(std::FILE* stream, std::string_view bytes)
{
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
           std::fflush(stream) == 0;
}

std::optional<int> TerminalWidth(DWORD which)
{
    // Only a console is a terminal: _isatty() also holds for NUL and other character devices.
    const HANDLE handle = GetStdHandle(which);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode) == 0)
        return std::nullopt;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(handle, &info)) {
        const int width = info.srWindow.Right - info.srWindow.Left + 1;
        if (width > 0)
            return width;
    }
    return kDefaultWidth;
}
#endif

} // namespace

bool StdinIsTerminal()
{
#ifdef _WIN32
    // Only a console is a terminal: _isatty() also holds for NUL and other character devices.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
#else
    return isatty(STDIN_FILENO) != 0;
#endif
}

std::size_t ReadStdin(char* buffer, std::size_t size)
{
#ifdef _WIN32
    // The handle, not the C library's descriptor: a closed standard input has none, and the
    // bytes come as they are (the end of a pipe is ERROR_BROKEN_PIPE, an error like the others).
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD read = 0;
    if (input == nullptr || input == INVALID_HANDLE_VALUE ||
        !ReadFile(input, buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30)), &read,
                  nullptr))
        return 0;
    return read;
#else
    for (;;) {
        const ssize_t read = ::read(STDIN_FILENO, buffer, size);
        if (read >= 0)
            return static_cast<std::size_t>(read);
        if (WouldBlock())
            WaitFor(STDIN_FILENO, POLLIN);
        else if (errno != EINTR)
            return 0;
    }
#endif
}

bool WriteStdout(std::string_view bytes)
{
#ifdef _WIN32
    return WriteAll(stdout, bytes);
#else
    return WriteAll(STDOUT_FILENO, bytes);
#endif
}

bool WriteStderr(std::string_view bytes)
{
#ifdef _WIN32
    return WriteAll(stderr, bytes);
#else
    return WriteAll(STDERR_FILENO, bytes);
#endif
}

std::optional<int> StdoutTerminalWidth()
{
#ifdef _WIN32
    if (_isatty(_fileno(stdout)) == 0)
        return std::nullopt;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
        const int width = info.srWindow.Right - info.srWindow.Left + 1;
        if (width > 0)
            return width;
    }
    return kDefaultWidth;
#else
    return TerminalWidth(STDOUT_FILENO);
#endif
}

std::optional<int> StderrTerminalWidth()
{
#ifdef _WIN32
    return TerminalWidth(STD_ERROR_HANDLE);
#else
    return TerminalWidth(STDERR_FILENO);
#endif
}

unsigned ProcessorCount()
{
#ifdef __linux__
    // The affinity, not the machine's count: under taskset or a container's CPU set the process
    // may use fewer.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return static_cast<unsigned>(count);
    }
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace cfopcli
