// Reads the catalogue's data file on its own, so tests compare the library with the source data
// rather than with itself.
#pragma once

#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// Turns the catalogue's tab-separated files into plain rows for tests to compare with the library.
// ReadCatalogueData reads its two-column file directly, while the 2024 readers go through ReadTsv,
// which splits the lines and checks the number of columns before numbers are converted. The row
// readers keep the order of the file; the two note maps are built from those rows and are ordered
// by key. A file that cannot be opened or a line with the wrong layout throws, so damaged data
// cannot pass for a shorter table. Nothing is kept between calls.
struct DataLine
{
    int code;
    std::string text;
};

inline std::vector<DataLine> ReadCatalogueData()
{
    // Binary mode keeps the bytes as they are. A carriage return before the line break would stay
    // in the text and make the comparison fail.
    std::ifstream in(LUMETRA_CFOP_TSV, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " LUMETRA_CFOP_TSV);
    std::vector<DataLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        // The tab must follow exactly four characters, as in "1101", a tab and the text. A line
        // without a tab, even an empty one, is turned down as well.
        if (tab != 4)
            throw std::runtime_error("malformed line: " + line);
        lines.push_back({std::stoi(line.substr(0, 4)), line.substr(tab + 1)});
    }
    return lines;
}

// --- The 2024 edition's files (data/README.md describes them) ------------------------------------

#include <sstream>

// Keeps empty fields, so the number of fields is one more than the number of tabs. An empty line
// gives no field at all.
inline std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t'))
        fields.push_back(field);
    // getline gives no field after a final tab, so the last empty one is added here: "a", tab,
    // "b", tab gives three fields.
    if (!line.empty() && line.back() == '\t')
        fields.emplace_back();
    return fields;
}

inline std::vector<std::vector<std::string>> ReadTsv(const std::string& name, std::size_t columns)
{
    const std::string path = std::string(LUMETRA_DATA_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (std::getline(in, line)) {
        rows.push_back(SplitTabs(line));
        // The typed readers index the fields without a check of their own and rely on this count.
        if (rows.back().size() != columns)
            throw std::runtime_error("malformed line in " + name + ": " + line);
    }
    return rows;
}

// One line of the file is one wording, so a code whose text changed has several. Dates stay as ISO
// text, to be compared without the library's parser.
struct Wording2024
{
    int code;
    std::string text, validFrom, validTo, act; // validTo empty while in force
};

inline std::vector<Wording2024> Read2024Wordings()
{
    std::vector<Wording2024> wordings;
    for (const auto& f : ReadTsv("cfop-2024.tsv", 5))
        wordings.push_back({std::stoi(f[0]), f[1], f[2], f[3], f[4]});
    return wordings;
}

struct Heading2024
{
    int number;
    std::string title;
};

inline std::vector<Heading2024> Read2024Headings()
{
    std::vector<Heading2024> headings;
    for (const auto& f : ReadTsv("cfop-2024-groups.tsv", 2))
        headings.push_back({std::stoi(f[0]), f[1]});
    return headings;
}

struct Note2024
{
    std::string kind; // "group" or "code"
    int code;
    std::string validFrom;
    std::string text; // paragraph breaks as real line breaks
};

inline std::vector<Note2024> Read2024Notes()
{
    std::vector<Note2024> notes;
    for (const auto& f : ReadTsv("cfop-2024-notes.tsv", 4)) {
        std::string text = f[3];
        // The file writes a paragraph break as a backslash and an n. Each pass replaces one such
        // pair by a line break and searches again, until none is left.
        for (std::size_t at; (at = text.find("\\n")) != std::string::npos;)
            text.replace(at, 2, "\n");
        notes.push_back({f[0], std::stoi(f[1]), f[2], text});
    }
    return notes;
}

// The notes of the codes' wordings by code and first day, and of the headings by number; a note
// given twice is an error in the data.
inline std::map<std::pair<int, std::string>, std::string> CodeNotes2024()
{
    std::map<std::pair<int, std::string>, std::string> notes;
    for (const auto& n : Read2024Notes()) {
        // The kind is tested first, so notes on headings are never inserted. emplace leaves an
        // existing key alone and reports false, which reveals the second note.
        if (n.kind == "code" && !notes.emplace(std::pair(n.code, n.validFrom), n.text).second)
            throw std::runtime_error("two notes for " + std::to_string(n.code) + " from " +
                                     n.validFrom);
    }
    return notes;
}

// The number alone is the key here; the note's first day plays no part.
inline std::map<int, std::string> GroupNotes2024()
{
    std::map<int, std::string> notes;
    for (const auto& n : Read2024Notes()) {
        if (n.kind == "group" && !notes.emplace(n.code, n.text).second)
            throw std::runtime_error("two notes for heading " + std::to_string(n.code));
    }
    return notes;
}
