// libFuzzer harness for the NF-e reader and the rules: arbitrary bytes as a file given to
// cfop --check. It checks what must hold for every input and aborts on the first violation:
//   - the reader either reads one or more notes or gives one message with its kind, never both
//     nor neither; the message is one line of valid UTF-8;
//   - a file over the size limit is refused whatever it holds;
//   - every rejection names a rule of the table, with the number and CFOP of an item of its note
//     (or neither, for a rule about the whole note), in note-then-item order;
//   - checking twice gives the same rejections.
// The seeds in corpus-nfe/ are synthetic notes, so mutations reach the rules.
#include "core/utf8.h"
#include "nfe/reader.h"
#include "nfe/rules.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const cfop::nfe::ReadResult read = cfop::nfe::ReadNotes(bytes);
    if (read.error.empty() == read.notes.empty() || read.failure.has_value() == read.error.empty())
        Violated("either notes or a message with its kind", read.error);
    if (!read.error.empty() &&
        (!cfop::utf8::IsValid(read.error) || read.error.find('\n') != std::string::npos))
        Violated("a message is one line of UTF-8", read.error);
    for (const cfop::nfe::Note& note : read.notes)
        CheckNote(note);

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
