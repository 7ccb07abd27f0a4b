// The floor for cfop --check: every .xml file under FOLDER, in name order, read whole and parsed
// with pugixml, and the CFOP of each item touched (summed), nothing checked.
// Usage: parse_only FOLDER
#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: parse_only FOLDER\n");
        return 2;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1])) {
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    long sum = 0;
    std::string buffer(1 << 20, '\0'); // as cfop reads: one buffer for every file
    for (const auto& path : files) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return 1;
        const std::size_t size = std::fread(buffer.data(), 1, buffer.size(), file);
        std::fclose(file);
        pugi::xml_document document;
        if (!document.load_buffer(buffer.data(), size))
            return 1;
        for (const pugi::xml_node& det :
             document.document_element().child("NFe").child("infNFe").children("det"))
            sum += det.child("prod").child("CFOP").text().as_int();
    }
    std::printf("%zu files, CFOP sum %ld\n", files.size(), sum);
    return 0;
}
