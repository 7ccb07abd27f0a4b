// The progress line of a long check: on standard error's terminal only, first drawn once the
// run has taken about a second (a short run shows nothing), redrawn at most ten times a second
// however fast the files come, and taken away at the end. Timed by the console's clock, so a
// test drives it with a clock of its own.
#pragma once

#include "lumetra/nfe/check_settings.h"

#include <chrono>
#include <optional>
#include <string>

namespace cfopcli {

class ProgressLine
{
public:
    static constexpr std::chrono::milliseconds kDelay{1000};
    static constexpr std::chrono::milliseconds kInterval{100};

    // Asks the bound console (output.h) whether standard error is a terminal, and starts timing.
    ProgressLine();
    ~ProgressLine();

    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void Update(const cfop::nfe::Progress& progress);
    // Takes the line away, if drawn; nothing is drawn after.
    void Finish();

    // "cfop: 120 of 3000 files, 130 notes read, 7 rejected", cut to fit `width` columns with
    // one to spare (a line that reaches the last column wraps on some terminals).
    static std::string Text(const cfop::nfe::Progress& progress, int width);

private:
    std::optional<int> width_; // std::nullopt: standard error is no terminal, nothing is drawn
    std::chrono::steady_clock::time_point start_;
    std::optional<std::chrono::steady_clock::time_point> drawn_; // when last drawn
};

} // namespace cfopcli
