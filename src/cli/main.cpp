// cfop: the CFOP table on the command line, for scripts and batch checks. It looks up codes on a
// date, searches the titles and the official notes, and prints the tree, from the table in force
// (edition 2024) or from the window's table (edition window, whose output is that of earlier
// versions, byte for byte); it checks the CFOPs of NF-e notes against the authorisation rules.
#include "command.h"
#include "i18n.h"
#include "lumetra/cfop/date.h"
#include "terminal.h"

#include <string_view>
#include <vector>

int main(int argc, char** argv)
{
    cfop::ReadLocalTimeZoneOnce();
    cfopcli::InitTranslations();
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    cfopcli::ProcessConsole console;
    return cfopcli::RunCfop(arguments, cfop::LocalToday(), console);
}
