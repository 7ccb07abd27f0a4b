// Inside the library: reading a note's amounts from its infNFe element, for ReadNotes.
#pragma once

#include "nfe/note.h"

#include <pugixml.hpp>

namespace cfop::nfe::detail {

// Fills note.amounts from infNFe, whose items ReadNotes has read into note.items.
void ReadAmounts(const pugi::xml_node& infNFe, Note& note);

} // namespace cfop::nfe::detail
