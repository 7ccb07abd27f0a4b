// Reads the notes of one file: an authorised note (nfeProc), a note (NFe, signed or not) or a
// batch (enviNFe, one or more NFe), in the namespace http://www.portalfiscal.inf.br/nfe, layout
// 4.00 or 3.10. The bytes are untrusted: anything that is not such a file gives one message
// saying what is wrong, and reading never grows beyond a bounded multiple of the input.
#pragma once

#include "nfe/note.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cfop::nfe {

// No real note comes near it (the authorisation services take at most 500 kB per batch).
inline constexpr std::size_t kMaxFileBytes = 1024 * 1024;

struct ReadResult
{
    std::vector<Note> notes; // in document order; empty when error is set
    std::string error;       // what is wrong with the file, without its name; empty when read
};

struct ReadOptions
{
    bool amounts = false; // each note's amounts too (Note::amounts), for its totals per CFOP
};

ReadResult ReadNotes(std::string_view bytes, const ReadOptions& options = {});

} // namespace cfop::nfe
