// The check's parts that --summary shares (check.cpp): reading a month of files, what standard
// error says of a file and of the notes not taken, and the check's own output, which --check
// --summary writes before the totals.
#pragma once

#include "json_output.h"
#include "lumetra/nfe/month.h"
#include "options.h"

#include <string>

namespace cfopcli {

// The threads that read the files and sum their totals: --jobs, or every processor this process
// may use.
unsigned JobsOf(const Options& options);

// Reads and resolves the files the operands name, with their amounts when asked, showing the
// progress line while it reads.
cfop::nfe::Month ReadMonth(const Options& options, bool amounts);

// On standard error: why the file could not be read, and each note cancelled, denied or a copy,
// "..., not checked" (checking) or "..., not summed"; when checking, the notes checked on today's
// rules too.
void ComplainOfFile(const std::string& file, const cfop::nfe::MonthFile& month, bool checking);

// The check's answers of every file and its counts on standard error; the exit status. Its JSON
// objects go into `shared` when given, which is then left open, else into an array of its own.
int WriteCheck(const Options& options, const cfop::nfe::Month& month, JsonArray* shared);

} // namespace cfopcli
