// Runs a program as a child process (POSIX) with a chosen standard input, and returns what it
// wrote and its exit code. Output goes to temporary files, so nothing can block on a full pipe.
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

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
};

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

} // namespace detail

// `stdoutPath`, when given, replaces the captured standard output (for /dev/full).
inline Result Run(const std::string& program, const std::vector<std::string>& args,
                  const Input& input = {}, const char* stdoutPath = nullptr)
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
    posix_spawn_file_actions_adddup2(&actions, err.Fd(), 2);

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

    // A program that waits for input it will never get must fail the test, not hang it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
    result.out = out.ReadAll();
    result.err = err.ReadAll();
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(slave);
    if (spawned != 0) {
        close(master);
        throw std::runtime_error("cannot start " + program);
    }

    // Read while the program writes, or it would block once the terminal's buffer is full; the
    // terminal reports an error (EIO) once the program has closed its side.
    Result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace runprocess
