// The progress line's timing and its text.
#include "progress.h"

#include "output.h"

#include <string_view>

namespace cfopcli {
namespace {

std::string Count(long n, std::string_view what)
{
    return std::to_string(n) + " " + std::string(what) + (n == 1 ? "" : "s");
}

} // namespace

ProgressLine::ProgressLine() : width_(ErrorTerminalWidth())
{
    if (width_)
        start_ = Now();
}

ProgressLine::~ProgressLine()
{
    // Also on the way out of a failed write: a half-drawn line would stay on the terminal.
    if (drawn_)
        ClearStatus();
}

void ProgressLine::Update(const cfop::nfe::Progress& progress)
{
    if (!width_)
        return;
    const auto now = Now();
    if (now - start_ < kDelay || (drawn_ && now - *drawn_ < kInterval))
        return;
    ShowStatus(Text(progress, *width_));
    drawn_ = now;
}

void ProgressLine::Finish()
{
    if (drawn_)
        ClearStatus();
    drawn_.reset();
    width_.reset();
}

std::string ProgressLine::Text(const cfop::nfe::Progress& progress, int width)
{
    std::string text = "cfop: ";
    if (progress.totalFiles)
        text += std::to_string(progress.files) + " of " + Count(*progress.totalFiles, "file");
    else
        text += Count(progress.files, "file");
    text += ", " + Count(progress.notes, "note") + " read, " + std::to_string(progress.rejected) +
            " rejected";
    if (progress.unreadable > 0)
        text += ", " + std::to_string(progress.unreadable) + " could not be read";
    const std::size_t room = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
    if (text.size() > room)
        text.resize(room);
    return text;
}

} // namespace cfopcli
