// Runs a program as a child process with a chosen standard input, and returns what it wrote and
// its exit code: with posix_spawn on POSIX, with CreateProcessW on Windows (cfop.exe's tests under
// wine). Output goes to temporary files, so nothing can block on a full pipe.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include "lumetra/cfop/utf8.h"

#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

extern char** environ;
#endif

namespace runprocess {

enum class Stdin
{
    closed,  // no descriptor 0 at all
    devNull, // /dev/null
    text,    // a file holding `text`
    terminal // a pseudo-terminal on which nothing is ever typed
};

struct Input
{
    Stdin kind = Stdin::devNull;
    std::string text;
};

inline Input Text(std::string text)
{
    return {Stdin::text, std::move(text)};
}

struct Result
{
    std::string out;
    std::string err;
    int exitCode = -1; // 128 + signal number when killed by a signal
    // How far the program read a standard input given as text; -1 where not known (Windows).
    long long inputRead = -1;
};

// Where standard error goes: a file of its own, or the file standard output goes to, as with
// `> log 2>&1`; Result::out then holds both.
enum class Stderr
{
    own,
    withStdout,
};

// A program that waits for input it will never get must fail the test, not hang it.
constexpr std::chrono::seconds kTimeLimit{20};

#ifndef _WIN32

namespace detail {

class TempFile
{
public:
    TempFile() : file_(std::tmpfile())
    {
        if (!file_)
            throw std::runtime_error("tmpfile failed");
    }
    ~TempFile() { std::fclose(file_); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Fd() const { return fileno(file_); }

    void Write(const std::string& text)
    {
        std::fwrite(text.data(), 1, text.size(), file_);
        std::fflush(file_);
        std::rewind(file_);
    }

    std::string ReadAll()
    {
        std::rewind(file_);
        std::string text;
        char buffer[65536];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0)
            text.append(buffer, n);
        return text;
    }

private:
    std::FILE* file_;
};

// Starts the program with the given file actions, which it consumes.
inline pid_t Spawn(const std::string& program, const std::vector<std::string>& args,
                   posix_spawn_file_actions_t& actions)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + program);
    return pid;
}

// The exit code, or 128 plus the signal that ended the program, as a shell reports it.
inline int ExitCode(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace detail

// `stdoutPath`, when given, replaces the captured standard output (for /dev/full).
inline Result Run(const std::string& program, const std::vector<std::string>& args,
                  const Input& input = {}, const char* stdoutPath = nullptr,
                  Stderr errTo = Stderr::own)
{
    detail::TempFile out;
    detail::TempFile err;
    detail::TempFile in;
    int ptyMaster = -1;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (input.kind) {
    case Stdin::closed:
        posix_spawn_file_actions_addclose(&actions, 0);
        break;
    case Stdin::devNull:
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        break;
    case Stdin::text:
        in.Write(input.text);
        posix_spawn_file_actions_adddup2(&actions, in.Fd(), 0);
        break;
    case Stdin::terminal: {
        ptyMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (ptyMaster < 0 || grantpt(ptyMaster) != 0 || unlockpt(ptyMaster) != 0)
            throw std::runtime_error("no pseudo-terminal");
        posix_spawn_file_actions_addopen(&actions, 0, ptsname(ptyMaster), O_RDONLY | O_NOCTTY, 0);
        break;
    }
    }
    if (stdoutPath)
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath, O_WRONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, out.Fd(), 1);
    posix_spawn_file_actions_adddup2(&actions, errTo == Stderr::withStdout ? 1 : err.Fd(), 2);
    const pid_t pid = detail::Spawn(program, args, actions);

    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            throw std::runtime_error("waitpid failed");
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (ptyMaster >= 0)
        close(ptyMaster);

    Result result;
    // The child read through the same open file: its offset is how far it got.
    if (input.kind == Stdin::text)
        result.inputRead = lseek(in.Fd(), 0, SEEK_CUR);
    result.out = out.ReadAll();
    result.err = err.ReadAll();
    result.exitCode = detail::ExitCode(status);
    return result;
}

// Runs the program with its standard input on a pipe that this process made non-blocking (as a
// parent sharing it may), and writes `pieces` into it one at a time, `pause` apart, so the program
// finds the pipe empty between them; then closes it. Standard output and error as Run's.
inline Result RunOnNonBlockingPipe(const std::string& program, const std::vector<std::string>& args,
                                   const std::vector<std::string>& pieces,
                                   std::chrono::milliseconds pause)
{
    int ends[2];
    if (pipe(ends) != 0)
        throw std::runtime_error("no pipe");
    fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
    detail::TempFile out;
    detail::TempFile err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addclose(&actions, ends[1]);
    posix_spawn_file_actions_adddup2(&actions, out.Fd(), 1);
    posix_spawn_file_actions_adddup2(&actions, err.Fd(), 2);
    pid_t pid;
    try {
        pid = detail::Spawn(program, args, actions);
    } catch (...) {
        close(ends[0]);
        close(ends[1]);
        throw;
    }
    close(ends[0]);
    // A program that stopped reading closes its end: the writes then fail, not end the test.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    for (const std::string& piece : pieces) {
        std::this_thread::sleep_for(pause);
        if (write(ends[1], piece.data(), piece.size()) < 0)
            break;
    }
    close(ends[1]);
    std::signal(SIGPIPE, previous);
    int status = 0;
    waitpid(pid, &status, 0);
    Result result;
    result.out = out.ReadAll();
    result.err = err.ReadAll();
    result.exitCode = detail::ExitCode(status);
    return result;
}

// Runs the program with its standard output on a pseudo-terminal of `columns` columns (raw mode,
// so line breaks arrive as written) and returns what it wrote there; standard input is /dev/null.
inline Result RunOnTerminal(const std::string& program, const std::vector<std::string>& args,
                            unsigned short columns)
{
    int master = -1, slave = -1;
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 24;
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master, &slave, nullptr, &raw, &size) != 0)
        throw std::runtime_error("no pseudo-terminal");
    detail::TempFile err;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, slave, 1);
    posix_spawn_file_actions_adddup2(&actions, err.Fd(), 2);
    posix_spawn_file_actions_addclose(&actions, master);
    pid_t pid;
    try {
        pid = detail::Spawn(program, args, actions);
    } catch (...) {
        close(slave);
        close(master);
        throw;
    }
    close(slave);

    // Read while the program writes, or it would block once the terminal's buffer is full; the
    // terminal reports an error (EIO) once the program has closed its side.
    Result result;
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    char buffer[4096];
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (poll(&fd, 1, 10) > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            result.out.append(buffer, static_cast<std::size_t>(n));
        } else if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    result.err = err.ReadAll();
    result.exitCode = detail::ExitCode(status);
    return result;
}

#else // _WIN32

namespace detail {

// Owns one Windows handle.
class Handle
{
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() { Reset(nullptr); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    void Reset(HANDLE handle)
    {
        if (Valid())
            CloseHandle(handle_);
        handle_ = handle;
    }
    HANDLE Get() const { return handle_; }
    bool Valid() const { return handle_ && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Handles the child inherits as its standard handles.
inline SECURITY_ATTRIBUTES* Inheritable()
{
    static SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return &attributes;
}

// UTF-8 to UTF-16. A Windows command line holds UTF-16 only, so invalid UTF-8 cannot reach the
// child as it is: each maximal ill-formed subpart becomes one U+FFFD, as Unicode recommends and
// as the child shows such bytes when it receives them on POSIX.
inline std::wstring Wide(const std::string& text)
{
    std::wstring out;
    cfop::utf8::ForEachCodePoint(text, [&out](char32_t c) {
        if (c >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
    });
    return out;
}

// One argument quoted so that the C run-time's parser gives it back unchanged: quotes escaped,
// and backslashes doubled where they precede a quote.
inline std::wstring QuotedArgument(const std::wstring& arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return arg;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(2 * backslashes, L'\\');
    out += L'"';
    return out;
}

// A temporary file the child inherits as a standard handle; Windows deletes it on close.
class TempFile
{
public:
    TempFile()
    {
        wchar_t folder[MAX_PATH + 1];
        wchar_t path[MAX_PATH + 1];
        if (GetTempPathW(MAX_PATH + 1, folder) == 0 ||
            GetTempFileNameW(folder, L"run", 0, path) == 0)
            throw std::runtime_error("no temporary file name");
        file_.Reset(CreateFileW(path, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                Inheritable(), CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
        if (!file_.Valid())
            throw std::runtime_error("cannot create a temporary file");
    }

    HANDLE Get() const { return file_.Get(); }

    void Write(const std::string& text)
    {
        DWORD written = 0;
        if (!WriteFile(Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
            throw std::runtime_error("cannot write a temporary file");
        SetFilePointer(Get(), 0, nullptr, FILE_BEGIN);
    }

    std::string ReadAll()
    {
        SetFilePointer(Get(), 0, nullptr, FILE_BEGIN);
        std::string text;
        char buffer[65536];
        DWORD n = 0;
        while (ReadFile(Get(), buffer, sizeof buffer, &n, nullptr) && n > 0)
            text.append(buffer, n);
        return text;
    }

private:
    Handle file_;
};

} // namespace detail

// Windows has no /dev/full: for `stdoutPath` "/dev/full" standard output is a pipe whose reading
// end is closed, on which every write fails just the same. Any other path is opened for writing.
// A terminal on standard input cannot be given; that throws std::runtime_error. A child ended for
// taking too long reads as exit code 137, as after SIGKILL on POSIX.
inline Result Run(const std::string& program, const std::vector<std::string>& args,
                  const Input& input = {}, const char* stdoutPath = nullptr,
                  Stderr errTo = Stderr::own)
{
    detail::TempFile out;
    detail::TempFile err;
    detail::TempFile in;

    detail::Handle inputHandle;
    HANDLE childInput = nullptr; // closed: no standard input at all
    switch (input.kind) {
    case Stdin::closed:
        break;
    case Stdin::devNull: {
        inputHandle.Reset(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      detail::Inheritable(), OPEN_EXISTING, 0, nullptr));
        childInput = inputHandle.Get();
        break;
    }
    case Stdin::text:
        in.Write(input.text);
        childInput = in.Get();
        break;
    case Stdin::terminal:
        throw std::runtime_error("no terminal to give a Windows program");
    }

    detail::Handle outputHandle;
    HANDLE childOutput = out.Get();
    if (stdoutPath && std::string(stdoutPath) == "/dev/full") {
        HANDLE reading = nullptr;
        HANDLE writing = nullptr;
        if (!CreatePipe(&reading, &writing, detail::Inheritable(), 0))
            throw std::runtime_error("cannot create a pipe");
        CloseHandle(reading);
        outputHandle.Reset(writing);
        childOutput = outputHandle.Get();
    } else if (stdoutPath) {
        outputHandle.Reset(CreateFileW(detail::Wide(stdoutPath).c_str(), GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE, detail::Inheritable(),
                                       OPEN_EXISTING, 0, nullptr));
        childOutput = outputHandle.Get();
    }

    const std::wstring application = detail::Wide(program);
    std::wstring commandLine = detail::QuotedArgument(application);
    for (const std::string& arg : args)
        commandLine += L' ' + detail::QuotedArgument(detail::Wide(arg));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = errTo == Stderr::withStdout ? childOutput : err.Get();
    PROCESS_INFORMATION child{};
    // wine's CreateProcessW fails now and then with ERROR_INTERNAL_ERROR, about one start in
    // 2000 to 3000 (tests/windows/wine_createprocess.c shows it without our code): on that error
    // alone the start is tried again.
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                           nullptr, nullptr, &startup, &child)) {
            error = ERROR_SUCCESS;
            break;
        }
        error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR)
            break;
    }
    if (error != ERROR_SUCCESS)
        throw std::runtime_error("cannot start " + program + " (Windows error " +
                                 std::to_string(error) + ")");
    detail::Handle process(child.hProcess);
    detail::Handle thread(child.hThread);

    const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(kTimeLimit);
    if (WaitForSingleObject(process.Get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
        TerminateProcess(process.Get(), 128 + 9);
        WaitForSingleObject(process.Get(), INFINITE);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(process.Get(), &exitCode);

    Result result;
    result.out = out.ReadAll();
    result.err = err.ReadAll();
    result.exitCode = static_cast<int>(exitCode);
    return result;
}

// The tests of a non-blocking pipe are POSIX's: Windows pipes given to a child block.
inline Result RunOnNonBlockingPipe(const std::string&, const std::vector<std::string>&,
                                   const std::vector<std::string>&, std::chrono::milliseconds)
{
    throw std::runtime_error("no non-blocking pipes on Windows");
}

// Windows has no pseudo-terminal to hand a child; the tests that need one skip.
inline Result RunOnTerminal(const std::string&, const std::vector<std::string>&, unsigned short)
{
    throw std::runtime_error("no pseudo-terminal on Windows");
}

#endif // _WIN32

} // namespace runprocess
