// Parses the options, runs the mode they select from its row of the table, and ends with the
// output written out: a run that could not write all of it fails, at the first write that
// failed.
#include "command.h"

#include "i18n.h"
#include "modes.h"
#include "options.h"
#include "output.h"

#include <variant>

namespace cfopcli {

int RunCfop(std::span<const std::string_view> arguments, cfop::Date today, Console& console)
{
    const ConsoleBinding binding(console);
    try {
        const auto parsed = ParseOptions(arguments, today);
        if (const auto* error = std::get_if<UsageError>(&parsed))
            return Report(*error);
        const Options& options = std::get<Options>(parsed);
        const int status = ModeOf(options.mode).run(options);
        FinishOutput();
        return status;
    } catch (const OutputFailed&) {
        Complain(_("cannot write the output"));
        return kExitUsage;
    }
}

} // namespace cfopcli
