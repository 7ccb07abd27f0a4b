// cfop: the CFOP table on the command line, for scripts and batch checks. It looks up codes on a
// date, searches the titles and the official notes, and prints the tree, from the table in force
// (edition 2024) or from the window's table (edition window, whose output is that of earlier
// versions, byte for byte); it checks the CFOPs of NF-e notes against the authorisation rules.
#include "i18n.h"
#include "modes.h"
#include "output.h"
#include "terminal.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace {

int Run(const cfopcli::Options& options)
{
    using cfopcli::Mode;
    switch (options.mode) {
    case Mode::lookup:
        return cfopcli::RunLookup(options);
    case Mode::search:
    case Mode::searchNotes:
        return cfopcli::RunSearch(options);
    case Mode::tree:
        return cfopcli::RunTree(options);
    case Mode::check:
        return cfopcli::RunCheck(options);
    case Mode::help:
        return cfopcli::RunHelp(options);
    case Mode::version:
        return cfopcli::RunVersion(options);
    }
    return cfopcli::kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    cfopcli::InitTranslations();
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto parsed = cfopcli::ParseOptions(arguments, cfopcli::LocalToday());
    if (const auto* exit = std::get_if<cfopcli::Exit>(&parsed)) {
        std::fwrite(exit->message.data(), 1, exit->message.size(), stderr);
        return exit->status;
    }
    int status = Run(std::get<cfopcli::Options>(parsed));
    if (!cfopcli::FinishOutput()) {
        cfopcli::Complain("cannot write the output");
        status = cfopcli::kExitUsage;
    }
    return status;
}
