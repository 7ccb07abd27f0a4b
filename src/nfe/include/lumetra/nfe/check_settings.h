// How a check of many files is run, beside what it reads: how many files to read at a time and
// whom to tell how far it has got. A command shows a progress line from it, a window a bar.
#pragma once

#include <atomic>
#include <functional>
#include <optional>

namespace cfop::nfe {

// How far a check has got, counted over the files handed to the visitor so far.
struct Progress
{
    long files = 0;      // files handed over, those that could not be read included
    long notes = 0;      // notes read in them, checked or not
    long rejected = 0;   // checked notes with at least one rejection
    long unreadable = 0; // files and folders that could not be read
    // The files the whole check will hand over, once the source knows it; until then unknown.
    std::optional<long> totalFiles;
};

using ProgressFunction = std::function<void(const Progress&)>;

struct CheckSettings
{
    // Files to read and check at a time, at least 1. The source still reads them one after
    // another; a caller sets what it wants already, so its choice needs no change once they are
    // read side by side.
    unsigned jobs = 1;
    // Called after each file is handed over, on the caller's thread; may be empty.
    ProgressFunction progress;
    // When set and true, the check stops before the next file: what was handed over stands, the
    // rest is not read (a window's "Cancelar", set from another thread).
    const std::atomic<bool>* cancel = nullptr;
    // Read each note's amounts too and make its lines of the totals per CFOP (CheckedNote::sums),
    // in the same pass; a check alone leaves them unread and costs nothing more.
    bool amounts = false;
};

} // namespace cfop::nfe
