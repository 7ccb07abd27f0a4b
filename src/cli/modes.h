// The modes of cfop, one file each, all run the same way: from the options, to an exit status.
// Their answers go through output.h; main() writes them out.
#pragma once

#include "options.h"

namespace cfopcli {

int RunLookup(const Options& options);  // lookup.cpp
int RunSearch(const Options& options);  // listings.cpp: --search and --search-notes
int RunTree(const Options& options);    // listings.cpp
int RunCheck(const Options& options);   // check.cpp
int RunHelp(const Options& options);    // help.cpp
int RunVersion(const Options& options); // help.cpp

} // namespace cfopcli
