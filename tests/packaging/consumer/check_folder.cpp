// Checks a folder of notes through the installed cfopnfe alone, as a program of someone else's
// would: one line per file (its name under the folder, then each rejection's rule and code, or
// why it could not be read), then the counts.
#include "lumetra/nfe/inputs.h"

#include <iostream>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: check_folder FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    const std::string_view operands[] = {folder};
    const cfop::nfe::CheckCounts counts = cfop::nfe::CheckInputs(
        operands, {std::nullopt, cfop::Day(2026, 6, 1)},
        [&folder](const cfop::nfe::CheckedFile& file) {
            std::string_view name = file.name;
            if (name.starts_with(folder + "/"))
                name.remove_prefix(folder.size() + 1);
            std::cout << name << ":";
            if (file.failure) {
                const bool malformed = *file.failure == cfop::nfe::ReadFailure::malformed;
                std::cout << (malformed ? " malformed: " : " not read: ") << file.error << '\n';
                return;
            }
            for (const cfop::nfe::CheckedNote& note : file.notes) {
                if (note.rejections.empty())
                    std::cout << " passed";
                for (const cfop::nfe::Rejection& r : note.rejections)
                    std::cout << ' ' << r.rule->id << ' ' << r.rule->cstat;
            }
            std::cout << '\n';
        });
    std::cout << counts.checked << " checked, " << counts.rejected << " rejected, "
              << counts.unreadable << " not read\n";
}
