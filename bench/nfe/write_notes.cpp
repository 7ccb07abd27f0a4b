// Writes synthetic NF-e notes for the check's benchmark: COUNT authorised notes (nfeProc) of
// ITEMS items each into FOLDER, named 00001.xml and on. The items cycle through internal sales,
// sales to another state and returns, so the rules look at a realistic mix; one note in a hundred
// carries an entrada code and is rejected. Each item carries its amounts and an ICMS00 group, and
// each note its total, as the totals per CFOP read them.
// Usage: write_notes FOLDER COUNT ITEMS
#include "note_template.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string Amount(long cents)
{
    const long fraction = cents % 100;
    return std::to_string(cents / 100) + (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
}

} // namespace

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
        long total = 0;
        for (int i = 0; i < items; ++i) {
            ItemSpec& item = note.items.emplace_back(Item(codes[(n + i) % 5], "61091000"));
            const long cents = 1000 + (n * 37 + i * 101) % 100000;
            const std::string value = Amount(cents);
            item.prodExtra = "<uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>" + value +
                             "</vUnCom><vProd>" + value + "</vProd><indTot>1</indTot>";
            item.icms = "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>" + value +
                        "</vBC><pICMS>18.00</pICMS><vICMS>" + Amount(cents * 18 / 100) +
                        "</vICMS></ICMS00>";
            total += cents;
        }
        if (n % 100 == 0)
            note.items.back().cfop = "1102";
        char name[32];
        std::snprintf(name, sizeof name, "%05d.xml", n);
        std::string file = AuthorisedFile(note);
        file.insert(file.find("</infNFe>"), "<total><ICMSTot><vProd>" + Amount(total) +
                                                "</vProd><vNF>" + Amount(total) +
                                                "</vNF></ICMSTot></total>");
        std::ofstream(folder / name, std::ios::binary) << file;
    }
    return 0;
}
