// cfop.exe's start-up on Windows, linked in only there: the standard streams carry exactly the
// bytes the program writes and reads, as on Linux (binary mode: "\n" not turned into "\r\n",
// Ctrl-Z not taken for the end of the input), and a console shows the UTF-8 output as UTF-8
// while cfop runs. The arguments arrive in UTF-8 through the manifest (cfop.manifest).
//
// A static object does this before main() and undoes the console's code pages after it, so
// the portable sources need not know about it. main() flushes its output before it returns.
#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <io.h>

namespace {

class Utf8StandardStreams
{
public:
    Utf8StandardStreams()
    {
        for (std::FILE* stream : {stdin, stdout, stderr}) {
            // A stream with no handle behind it (a closed standard input) has no mode to set.
            if (const int fd = _fileno(stream); fd >= 0)
                _setmode(fd, _O_BINARY);
        }
        // Zero when the process has no console: then there is nothing to set or restore.
        if (outputCodePage_ != 0)
            SetConsoleOutputCP(CP_UTF8);
        if (inputCodePage_ != 0)
            SetConsoleCP(CP_UTF8);
    }

    ~Utf8StandardStreams()
    {
        if (outputCodePage_ != 0)
            SetConsoleOutputCP(outputCodePage_);
        if (inputCodePage_ != 0)
            SetConsoleCP(inputCodePage_);
    }

    Utf8StandardStreams(const Utf8StandardStreams&) = delete;
    Utf8StandardStreams& operator=(const Utf8StandardStreams&) = delete;

private:
    // The console's code pages as cfop found them; the console outlives cfop.
    const UINT outputCodePage_ = GetConsoleOutputCP();
    const UINT inputCodePage_ = GetConsoleCP();
};

const Utf8StandardStreams utf8StandardStreams;

} // namespace
