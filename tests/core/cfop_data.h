// Reads the catalogue's data file on its own, so tests compare the library with the source data
// rather than with itself.
#pragma once

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

struct DataLine
{
    int code;
    std::string text;
};

inline std::vector<DataLine> ReadCatalogueData()
{
    std::ifstream in(LUMETRA_CFOP_TSV, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " LUMETRA_CFOP_TSV);
    std::vector<DataLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab != 4)
            throw std::runtime_error("malformed line: " + line);
        lines.push_back({std::stoi(line.substr(0, 4)), line.substr(tab + 1)});
    }
    return lines;
}
