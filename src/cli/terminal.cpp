// The system calls behind terminal.h, for POSIX systems and for Windows.
#include "terminal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace cfopcli {

// A terminal that does not say its width (a serial line, some emulators) gets the classic one.
constexpr int kDefaultWidth = 80;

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
        if (errno != EINTR)
            return 0;
    }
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
#else
    if (isatty(STDOUT_FILENO) == 0)
        return std::nullopt;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return static_cast<int>(size.ws_col);
#endif
    return kDefaultWidth;
}


} // namespace cfopcli
