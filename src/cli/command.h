// A whole run of cfop: the arguments after the program's name in, the exit status out, with
// standard input and output on the console given. main() runs it on the process's streams, the
// tests on strings.
#pragma once

#include "console.h"
#include "lumetra/cfop/edition.h"

#include <span>
#include <string_view>

namespace cfopcli {

// `today` stands in for the day when --date is not given.
int RunCfop(std::span<const std::string_view> arguments, cfop::Date today, Console& console);

} // namespace cfopcli
