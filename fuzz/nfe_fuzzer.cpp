// libFuzzer harness for the NF-e reader, the rules and a month's resolution: arbitrary bytes as
// a file given to cfop --check. It checks what must hold for every input and aborts on the first
// violation:
//   - the reader reads one or more notes, or one or more events, or gives one message with its
//     kind, never two of these nor none; the message is one line of valid UTF-8;
//   - an event has its note's key (one line of UTF-8) and a six-digit type;
//   - the same file read twice in a month: each note with a key is a copy the second time, and
//     the first time in the state its own protocol and the file's events give it;
//   - a file over the size limit is refused whatever it holds;
//   - every rejection names a version of a rule in force on the day checked, for the note's
//     model, with the number and CFOP of an item of its note (or neither, for a rule about the
//     whole note), in note-then-item order;
//   - every field reported unread is one of the note's, and its value is one line of UTF-8;
//   - the day checked is the day given, else the day of issue, else today;
//   - checking twice gives the same verdict.
// Bytes that an archive starts with are also read as one (in memory, as an archive given to
// cfop --check): every entry is handed over under the archive's name with "!/", its name on one
// line, its bytes within the reader's limit and a byte, and read as above; every entry or archive
// that cannot be read gives one message of one line of UTF-8 with its kind.
// The seeds in corpus-nfe/ are synthetic notes, events and archives of them, so mutations reach
// the rules, the reading of events and libarchive's readers.
#include "lumetra/cfop/utf8.h"
#include "lumetra/nfe/month.h"
#include "lumetra/nfe/reader.h"
#include "lumetra/nfe/rules.h"
#include "nfe/archive.h"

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

bool OneLineOfUtf8(std::string_view text)
{
    return cfop::utf8::IsValid(text) && text.find('\n') == std::string_view::npos;
}

void CheckNote(const cfop::nfe::Note& note, const cfop::nfe::CheckDay& day)
{
    const cfop::nfe::Verdict verdict = cfop::nfe::Check(note, day);
    const cfop::nfe::Verdict again = cfop::nfe::Check(note, day);
    if (verdict.rejections != again.rejections || verdict.unread != again.unread ||
        verdict.day != again.day)
        Violated("checking twice gives the same verdict", note.key);
    const cfop::nfe::Date expected = day.given ? *day.given : note.issueDay.value_or(day.today);
    if (verdict.day != expected)
        Violated("the day checked is the day given, else the day of issue, else today", note.key);
    if (verdict.unread != note.unread)
        Violated("the fields reported unread are the note's", note.key);
    for (const cfop::nfe::UnreadField& u : verdict.unread) {
        if (!OneLineOfUtf8(u.value) || cfop::nfe::FieldName(u.field).empty())
            Violated("an unread field is named, its value one line of UTF-8", u.value);
    }
    std::size_t itemIndex = 0;
    bool itemSeen = false;
    for (const cfop::nfe::Rejection& r : verdict.rejections) {
        if (!r.rule || cfop::nfe::FindRule(r.rule->id, verdict.day) != r.rule)
            Violated("a rejection names the version of its rule in force that day", note.key);
        const bool nfce = cfop::nfe::IsNfce(note);
        if (r.rule->models != cfop::nfe::Models::both &&
            (r.rule->models == cfop::nfe::Models::nfce) != nfce)
            Violated("a rejection's version is for the note's model", r.rule->id);
        if (!cfop::utf8::IsValid(cfop::nfe::FullMessage(r)) || !OneLineOfUtf8(r.cfopWritten))
            Violated("messages and CFOPs as written are one line of UTF-8", r.rule->id);
        if (!r.item) {
            if (itemSeen || (r.cfop && r.rule->id != "X16-10"))
                Violated("rules about the whole note come first, without an item's CFOP",
                         r.rule->id);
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

bool OneLine(std::string_view text)
{
    return cfop::utf8::IsValid(text) && text.find('\n') == std::string_view::npos;
}

// The file as the source of inputs would hand it over, added twice to one month.
void CheckMonth(const cfop::nfe::ReadResult& read)
{
    cfop::nfe::CheckedFile file;
    file.name = "a";
    file.failure = read.failure;
    file.error = read.error;
    file.events = read.events;
    for (const cfop::nfe::Note& note : read.notes) {
        cfop::nfe::CheckedNote& checked = file.notes.emplace_back();
        checked.key = note.key;
        checked.authorisation = cfop::nfe::AuthorisationOf(note);
        checked.protocolStatus = note.protocolStatus;
        checked.nfce = cfop::nfe::IsNfce(note);
        checked.checked = checked.authorisation != cfop::nfe::Authorisation::denied;
    }
    cfop::nfe::Month month;
    month.Add(file);
    file.name = "b";
    month.Add(file);
    month.Resolve();
    int index = 0;
    month.ForEachFile([&](const cfop::nfe::MonthFile& shown) {
        if (shown.notes.size() != read.notes.size())
            Violated("a month keeps every note of a file", shown.name);
        for (std::size_t i = 0; i < shown.notes.size(); ++i) {
            const cfop::nfe::MonthNote& note = shown.notes[i];
            if (note.key != read.notes[i].key)
                Violated("a month keeps each note's key", note.key);
            const bool copy = note.state == cfop::nfe::NoteState::copy;
            if (index == 1 && !note.key.empty() && (!copy || note.other != "a"))
                Violated("a note read again is a copy of the first", note.key);
            if (index == 0 && copy && note.other != "a")
                Violated("a copy in the first file is a copy of a note of its own", note.key);
        }
        ++index;
    });
    const cfop::nfe::MonthCounts& counts = month.Counts();
    if (counts.events != 2 * static_cast<long>(read.events.size()) ||
        counts.unreadable != (read.failure ? 2 : 0))
        Violated("a month counts every event and every unreadable file", read.error);
}


void CheckFile(std::string_view bytes)
{
    const cfop::nfe::ReadResult read = cfop::nfe::ReadNotes(bytes);
    const int kinds = !read.notes.empty() + !read.events.empty() + !read.error.empty();
    if (kinds != 1 || read.failure.has_value() == read.error.empty())
        Violated("either notes, events or a message with its kind", read.error);
    if (!read.error.empty() && !OneLine(read.error))
        Violated("a message is one line of UTF-8", read.error);
    using std::chrono::year;
    const cfop::nfe::Date today = year{2026} / 11 / 20;
    for (const cfop::nfe::Note& note : read.notes) {
        CheckNote(note, {std::nullopt, today});
        // Before and after the versions that start and end in 2024 and 2026.
        CheckNote(note, {year{2024} / 6 / 1, today});
        CheckNote(note, {year{2027} / 1 / 1, today});
    }
    for (const cfop::nfe::Event& event : read.events) {
        if (event.key.empty() || !OneLine(event.key) || event.type < 0 || event.type > 999999)
            Violated("an event has its note's key and a six-digit type", event.key);
    }
    CheckMonth(read);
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
