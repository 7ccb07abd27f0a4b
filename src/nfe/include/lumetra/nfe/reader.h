// Reads the notes of one file: an authorised note (nfeProc), a note (NFe, signed or not) or a
// batch (enviNFe, one or more NFe), in the namespace http://www.portalfiscal.inf.br/nfe, layout
// 4.00 or 3.10; or its events: an event with its answer (procEventoNFe), an event alone (evento)
// or a batch of events as sent (envEvento). The bytes are untrusted: anything that is not such a
// file gives one message saying what is wrong, and reading never grows beyond a bounded multiple of
// the input.
#pragma once

#include "lumetra/nfe/note.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfop::nfe {

// No real note comes near it (the authorisation services take at most 500 kB per batch).
inline constexpr std::size_t kMaxFileBytes = 1024 * 1024;

// Why a file gives no notes, so that a caller can tell one kind of file from another without
// reading the message. The first two and the last four are the source's (inputs.h): the bytes
// could not be had.
enum class ReadFailure
{
    unreadable,        // the file cannot be opened or read
    folderUnreadable,  // a folder given cannot be walked
    tooLarge,          // over kMaxFileBytes
    empty,             // no bytes at all
    utf16,             // a UTF-16 byte order mark
    notUtf8,           // a byte sequence that is not UTF-8
    nulByte,           // a NUL byte: no XML text
    malformed,         // not well-formed XML, or anything but comments after the root element
    cutShort,          // ends before its elements are closed
    doctype,           // a DOCTYPE, which no NF-e has
    wrongEncoding,     // the declaration names an encoding other than UTF-8
    notNfe,            // the root element is none of nfeProc, NFe, enviNFe and the events'
    wrongNamespace,    // the root element is not in the NF-e namespace
    namespacePrefix,   // the root element is written with a namespace prefix
    noInfNFe,          // an NFe without infNFe
    unsupportedLayout, // infNFe without versao, or a layout other than 4.00 and 3.10
    emptyBatch,        // an nfeProc or enviNFe that holds no NFe, an event file without evento
    badEvent,          // an event without what every event has (chNFe, tpEvento, an answer's cStat)
    protocolMismatch,  // a protocol or an event's answer for another note than its own
    // The source's again: folders and archives.
    tooDeep,        // a folder too many levels down, or an archive inside too many archives
    tooManyEntries, // an archive of more entries than kMaxArchiveEntries
    archiveDamaged, // an archive, or an entry of one, that cannot be read as written
    encrypted,      // an encrypted archive entry
};

// What the authorising state answered of a note, from its protocol.
enum class Authorisation
{
    notSent,    // no protocol: a bare NFe or a batch as sent
    authorised, // cStat 100 or 150
    denied,     // cStat 110, 301, 302 or 303: the use of the note was denied
    other,      // a protocol with any other answer: the note is not authorised
};

Authorisation AuthorisationOf(const Note& note);

// One event of a note, as far as the check needs it.
struct Event
{
    std::string key;           // infEvento/chNFe, the note's access key
    int type = 0;              // infEvento/tpEvento: 110111 cancellation, 110110 correction...
    std::optional<int> answer; // retEvento/infEvento/cStat; unset when not answered (envEvento)
};

// A cancellation (110111, or 110112 by substitution) the state registered (135, 136 or 155).
bool Cancels(const Event& event);

struct ReadResult
{
    std::vector<Note> notes;            // in document order; empty when failure is set
    std::vector<Event> events;          // an event file's, in document order; no file has both
    std::optional<ReadFailure> failure; // set when the file gives no notes
    std::string error; // what is wrong with the file, without its name; empty when read
};

struct ReadOptions
{
    bool amounts = false; // each note's amounts too (Note::amounts), for its totals per CFOP
};

// The notes or the events of a file, or why it has neither.
ReadResult ReadNotes(std::string_view bytes, const ReadOptions& options = {});

} // namespace cfop::nfe
