// The library's cost of the totals per CFOP: every .xml file under FOLDER read as cfop reads it
// (one buffer), its notes read and checked; with --summary their amounts read too, each note
// added to a summer and the summary written as JSON at the end.
// Usage: summary_pass [--summary] FOLDER
#include "lumetra/nfe/reader.h"
#include "lumetra/nfe/rules.h"
#include "lumetra/nfe/summary.h"
#include "lumetra/nfe/summary_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const bool summary = argc == 3 && std::strcmp(argv[1], "--summary") == 0;
    if (argc != 2 && !summary) {
        std::fprintf(stderr, "usage: summary_pass [--summary] FOLDER\n");
        return 2;
    }
    // The rules of one fixed day, so that the figures do not move with the calendar.
    const cfop::nfe::CheckDay day{std::nullopt, cfop::Day(2026, 6, 1)};
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[argc - 1])) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::string buffer(cfop::nfe::kMaxFileBytes + 1, '\0');
    cfop::nfe::Summer summer;
    long rejections = 0;
    for (const auto& path : files) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return 1;
        const std::size_t size = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        const cfop::nfe::ReadResult read = cfop::nfe::ReadNotes(
            std::string_view(buffer.data(), size), cfop::nfe::ReadOptions{.amounts = summary});
        for (const cfop::nfe::Note& note : read.notes) {
            rejections += static_cast<long>(cfop::nfe::Check(note, day).rejections.size());
            if (summary)
                summer.Add(note);
        }
    }
    std::string out;
    if (summary) {
        cfop::nfe::JsonArray array(
            [](void* context, std::string_view text) {
                static_cast<std::string*>(context)->append(text);
            },
            &out);
        cfop::nfe::AddSummaryJson(array, summer.Result());
        array.Close();
    }
    std::printf("%zu files, %ld rejections, %zu bytes of summary\n", files.size(), rejections,
                out.size());
    return 0;
}
