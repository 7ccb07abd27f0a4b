// libFuzzer harness for the NF-e reader and the rules: arbitrary bytes as a file given to
// cfop --check. It checks what must hold for every input and aborts on the first violation:
//   - the reader either reads one or more notes or gives one message with its kind, never both
//     nor neither; the message is one line of valid UTF-8;
//   - a file over the size limit is refused whatever it holds;
//   - every rejection names a rule of the table, with the number and CFOP of an item of its note
//     (or neither, for a rule about the whole note), in note-then-item order;
//   - checking twice gives the same rejections.
// Bytes that an archive starts with are also read as one (in memory, as an archive given to
// cfop --check): every entry is handed over under the archive's name with "!/", its name on one
// line, its bytes within the reader's limit and a byte, and read as above; every entry or archive
// that cannot be read gives one message of one line of UTF-8 with its kind.
// The seeds in corpus-nfe/ are synthetic notes and archives of them, so mutations reach the rules
// and libarchive's readers.
#include "core/utf8.h"
#include "nfe/archive.h"
#include "nfe/reader.h"
#include "nfe/rules.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Violated(const char* property, std::string_view detail)
{
    std::fprintf(stderr, "property violated: %s\n  %.*s\n", property,
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void CheckNote(const cfop::nfe::Note& note)
{
    const auto rejections = cfop::nfe::Check(note);
    if (rejections != cfop::nfe::Check(note))
        Violated("checking twice gives the same rejections", note.key);
    std::size_t itemIndex = 0;
    bool itemSeen = false;
    for (const cfop::nfe::Rejection& r : rejections) {
        if (!r.rule || cfop::nfe::FindRule(r.rule->id) != r.rule)
            Violated("a rejection names a rule of the table", note.key);
        if (!cfop::utf8::IsValid(cfop::nfe::FullMessage(r)))
            Violated("messages are UTF-8", r.rule->id);
        if (!r.item) {
            if (itemSeen || r.cfop)
                Violated("rules about the whole note come first, without a CFOP", r.rule->id);
            continue;
        }
        itemSeen = true;
        // Items in order: this rejection's item is the current one or a later one (numbers may
        // repeat in a file; the CFOP tells them apart well enough here).
        while (itemIndex < note.items.size() &&
               (note.items[itemIndex].number != *r.item || note.items[itemIndex].cfop != r.cfop))
            ++itemIndex;
        if (itemIndex == note.items.size())
            Violated("a rejection names an item of its note with its CFOP, in order", r.rule->id);
    }
}

void CheckFile(std::string_view bytes)
{
    const cfop::nfe::ReadResult read = cfop::nfe::ReadNotes(bytes);
    if (read.error.empty() == read.notes.empty() || read.failure.has_value() == read.error.empty())
        Violated("either notes or a message with its kind", read.error);
    if (!read.error.empty() &&
        (!cfop::utf8::IsValid(read.error) || read.error.find('\n') != std::string::npos))
        Violated("a message is one line of UTF-8", read.error);
    for (const cfop::nfe::Note& note : read.notes)
        CheckNote(note);
}

void CheckName(const std::string& name)
{
    if (name.rfind("a.zip!/", 0) != 0 && name != "a.zip")
        Violated("an entry is named under its archive", name);
    if (!cfop::utf8::IsValid(name) ||
        std::any_of(name.begin(), name.end(), [](char c) { return c >= 0 && c < 0x20; }))
        Violated("a name is one line of UTF-8", name);
}

void CheckArchive(std::string_view bytes)
{
    cfop::nfe::detail::ArchiveVisitor visit;
    visit.file = [](const std::string& name, std::string_view entry) {
        CheckName(name);
        if (entry.size() > cfop::nfe::kMaxFileBytes + 1)
            Violated("an entry is read no further than the limit and a byte", name);
        CheckFile(entry);
    };
    visit.failed = [](const std::string& name, cfop::nfe::ReadFailure, std::string error) {
        CheckName(name);
        if (error.empty() || !cfop::utf8::IsValid(error) || error.find('\n') != std::string::npos)
            Violated("a message is one line of UTF-8", error);
    };
    cfop::nfe::detail::ReadArchive("a.zip", bytes, visit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckFile(bytes);
    if (cfop::nfe::detail::IsArchive(bytes))
        CheckArchive(bytes);

    // The same bytes past the limit are refused before they are parsed.
    if (size > 0 && size < 64) {
        std::string big(cfop::nfe::kMaxFileBytes + 1, ' ');
        big.replace(0, size, bytes);
        const cfop::nfe::ReadResult refused = cfop::nfe::ReadNotes(big);
        if (refused.failure != cfop::nfe::ReadFailure::tooLarge ||
            refused.error.rfind("larger than", 0) != 0)
            Violated("a file over the limit is refused", bytes);
    }
    return 0;
}
