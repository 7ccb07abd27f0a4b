// Reads the notes of one file: an authorised note (nfeProc), a note (NFe, signed or not) or a
// batch (enviNFe, one or more NFe), in the namespace http://www.portalfiscal.inf.br/nfe, layout
// 4.00 or 3.10. The bytes are untrusted: anything that is not such a file gives one message
// saying what is wrong, and reading never grows beyond a bounded multiple of the input.
#pragma once

#include "nfe/note.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfop::nfe {

// No real note comes near it (the authorisation services take at most 500 kB per batch).
inline constexpr std::size_t kMaxFileBytes = 1024 * 1024;

// Why a file gives no notes, so that a caller can tell one kind of file from another without
// reading the message. The first two are the source's (inputs.h): the bytes could not be had.
enum class ReadFailure
{
    unreadable,        // the file cannot be opened or read
    folderUnreadable,  // a folder given cannot be walked
    tooLarge,          // over kMaxFileBytes
    empty,             // no bytes at all
    utf16,             // a UTF-16 byte order mark
    notUtf8,           // a byte sequence that is not UTF-8
    nulByte,           // a NUL byte: no XML text
    malformed,         // not well-formed XML
    doctype,           // a DOCTYPE, which no NF-e has
    wrongEncoding,     // the declaration names an encoding other than UTF-8
    notNfe,            // the root element is none of nfeProc, NFe, enviNFe
    wrongNamespace,    // the root element is not in the NF-e namespace
    namespacePrefix,   // the root element is written with a namespace prefix
    noInfNFe,          // an NFe without infNFe
    unsupportedLayout, // infNFe without versao, or a layout other than 4.00 and 3.10
    emptyBatch,        // an nfeProc or enviNFe that holds no NFe
};

struct ReadResult
{
    std::vector<Note> notes;            // in document order; empty when failure is set
    std::optional<ReadFailure> failure; // set when the file gives no notes
    std::string error; // what is wrong with the file, without its name; empty when read
};

struct ReadOptions
{
    bool amounts = false; // each note's amounts too (Note::amounts), for its totals per CFOP
};

ReadResult ReadNotes(std::string_view bytes, const ReadOptions& options = {});

} // namespace cfop::nfe
