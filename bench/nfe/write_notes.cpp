// Writes synthetic NF-e notes for the check's benchmark: COUNT authorised notes (nfeProc) of
// ITEMS items each into FOLDER, named 00001.xml and on. The items cycle through internal sales,
// sales to another state and returns, so the rules look at a realistic mix; one note in a hundred
// carries an entrada code and is rejected.
// Usage: write_notes FOLDER COUNT ITEMS
#include "note_template.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: write_notes FOLDER COUNT ITEMS\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    const int items = std::atoi(argv[3]);
    std::filesystem::create_directories(folder);
    using namespace cfop::nfe::testing;
    const char* codes[] = {"5102", "5101", "5405", "5949", "5910"};
    for (int n = 1; n <= count; ++n) {
        NoteSpec note;
        const std::string number = std::to_string(n);
        const std::string nine =
            std::string(9 - std::min<std::size_t>(9, number.size()), '0') + number;
        note.key = "352609111111110001915500100" + nine + "1" + nine.substr(2);
        note.items.clear();
        for (int i = 0; i < items; ++i)
            note.items.push_back(Item(codes[(n + i) % 5], "61091000"));
        if (n % 100 == 0)
            note.items.back().cfop = "1102";
        char name[32];
        std::snprintf(name, sizeof name, "%05d.xml", n);
        std::ofstream(folder / name, std::ios::binary) << AuthorisedFile(note);
    }
    return 0;
}
