// The progress line's timing and its text.
#include "progress.h"

#include "i18n.h"
#include "output.h"

#include <string_view>

namespace cfopcli {
namespace {

// The count for _n: a negative one never comes, and would read as plural.
unsigned long Plural(long n)
{
    return n < 0 ? 2 : static_cast<unsigned long>(n);
}

std::string Count(const char* pattern, long n)
{
    return Format(pattern, {std::to_string(n)});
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
    // TRANSLATORS: the progress line of --check: "3 of 10 files", ", 20 notes read",
    // ", 2 rejected" (notes), ", 1 could not be read" (files).
    if (progress.totalFiles)
        text += Format(_n("%s of %s file", "%s of %s files", Plural(*progress.totalFiles)),
                       {std::to_string(progress.files), std::to_string(*progress.totalFiles)});
    else
        text += Count(_n("%s file", "%s files", Plural(progress.files)), progress.files);
    text += Count(_n(", %s note read", ", %s notes read", Plural(progress.notes)), progress.notes);
    text +=
        Count(_n(", %s rejected", ", %s rejected", Plural(progress.rejected)), progress.rejected);
    if (progress.unreadable > 0)
        text += Count(
            _n(", %s could not be read", ", %s could not be read", Plural(progress.unreadable)),
            progress.unreadable);
    // Cut to the terminal's width, never inside a character: bytes are never fewer than the
    // columns they take.
    const std::size_t room = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
    if (text.size() > room) {
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

} // namespace cfopcli
