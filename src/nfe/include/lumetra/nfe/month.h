// What a month of files holds, once every file is read: the final state of each note, which the
// files alone cannot tell. A cancellation may come in a file after its note's, and the same note
// may come twice (the note as sent, then as authorised), so the files handed over by CheckInputs
// are added as they come and resolved at the end. Only what an output needs is kept, packed: the
// names and keys in one block of text, a few numbers per note and per file, the rejections of
// the notes that have any, so a month costs memory in proportion to its notes and about a
// hundred bytes for each.
#pragma once

#include "lumetra/nfe/inputs.h"
#include "lumetra/nfe/summary.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cfop::nfe {

enum class NoteState : std::uint8_t
{
    checked,   // checked against the rules: its rejections are the note's
    cancelled, // a registered cancellation of the note was read, in whatever file
    denied,    // its own protocol denies its use
    copy,      // another file holds the same note and was checked instead
};

// A note as a resolved month shows it. The views are valid while the Month lives.
struct MonthNote
{
    std::string_view key;
    NoteState state = NoteState::checked;
    bool nfce = false;                     // an NFC-e (model 65) rather than an NF-e
    std::optional<Date> issueDay;          // the date part of its ide/dhEmi, when readable
    Date day{};                            // when checked: the day whose rules it was checked on
    DayFrom dayFrom = DayFrom::issue;      // and where that day came from
    std::span<const UnreadField> unread;   // when checked: fields not in the layout's form
    std::span<const Rejection> rejections; // when checked; the rules' word on the others is moot
    std::string_view other; // copy: the file of the copy taken instead; cancelled: the event's
    std::optional<int> protocolStatus; // the protocol's cStat (the reason of a denial)
};

struct MonthFile
{
    std::string_view name;
    std::optional<ReadFailure> failure;
    std::string_view error;
    std::span<const MonthNote> notes; // in document order
};

struct MonthCounts
{
    long checked = 0;  // notes checked against the rules, NF-e and NFC-e
    long nfce = 0;     // of which NFC-e
    long rejected = 0; // checked notes that did not pass: a rejection or a field not read
    long cancelled = 0;
    long denied = 0;
    long copies = 0;
    long events = 0;     // every event read, cancellations included
    long unreadable = 0; // files and folders that could not be read
};

// A note that stands, as the month's totals per CFOP took it (Month::Summarise).
struct SummedNote
{
    enum class Outcome : std::uint8_t
    {
        counted,
        leftOut,       // `problem` says why its amounts cannot be summed
        otherIssuer,   // issued by another than the one asked for
        notAuthorised, // its protocol answers neither an authorisation nor a denial
    };
    std::string_view file;
    std::string_view key;
    Outcome outcome = Outcome::counted;
    std::string_view problem;
    std::optional<Mismatch> mismatch; // counted, though its vNF is not its items' sum
    std::optional<int> protocolStatus;
};

class Month
{
public:
    // A file as CheckInputs hands it over, in the order of the operands.
    void Add(const CheckedFile& file);

    // Sets every note's final state and the counts. Call after the last Add; files added after
    // that are resolved with the others by the next call, which starts afresh.
    void Resolve();

    // Each file in the order added, with its notes' final states; the file handed over is valid
    // for the call only.
    void ForEachFile(const std::function<void(const MonthFile&)>& visit) const;

    const MonthCounts& Counts() const { return counts_; }

    // The totals per CFOP of the notes that stand, authorised or not yet sent (cancelled and
    // denied notes and copies left out), issued by `issuer` when given; the files must have been
    // read with CheckSettings::amounts. `each`, when given, is told of every note that stands, in
    // the order of the files, with what became of it. Call after Resolve().
    // With jobs above one, a large month is summed on that many threads at most (the totals the
    // same as on one; `each` is still told in order, on the calling thread).
    Summary Summarise(std::string_view issuer = {},
                      const std::function<void(const SummedNote&)>& each = {},
                      unsigned jobs = 1) const;

private:
    // A piece of text_.
    struct Text
    {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };

    struct Note
    {
        Text key;
        std::uint32_t firstRejection = 0;
        std::uint32_t rejections = 0;
        std::uint32_t firstUnread = 0;
        std::uint32_t unread = 0;
        Date day{};
        std::optional<Date> issueDay;
        std::uint32_t file = 0;       // the index of the note's file
        std::uint32_t other = 0;      // a file's index
        std::uint32_t sums = kNoSums; // its index in sums_
        std::int16_t status = -1;     // the protocol's cStat, -1 when none
        Authorisation authorisation = Authorisation::notSent;
        NoteState state = NoteState::checked;
        DayFrom dayFrom = DayFrom::issue;
        bool nfce = false;
    };

    static constexpr std::uint32_t kNoSums = std::numeric_limits<std::uint32_t>::max();

    // A note's part of the totals: its lines, packed side by side in one of lineBlocks_, its
    // issuer in issuers_.
    struct Sums
    {
        std::uint32_t issuer = 0;
        std::uint32_t lineBlock = 0;
        std::uint32_t firstByte = 0; // in its block
        std::uint32_t bytes = 0;
        std::uint32_t lines = 0;
        Text problem;
        std::optional<Mismatch> mismatch;
    };

    struct File
    {
        Text name;
        Text error;
        std::uint32_t firstNote = 0;
        std::uint32_t notes = 0;
        std::optional<ReadFailure> failure;
    };

    Text Keep(std::string_view text);
    std::uint32_t KeepSums(const CheckedNote::Sums& sums);
    // What became of a note in the totals, added to `summer` when it counts; nothing for a note
    // that does not stand or has no amounts.
    std::optional<SummedNote::Outcome> SumNote(const Note& note, Summer& summer,
                                               std::vector<C190Line>& lines) const;
    std::string_view View(Text text) const { return {text_.data() + text.offset, text.size}; }

    std::string text_;
    std::vector<File> files_;
    std::vector<Note> notes_;
    std::vector<Rejection> rejections_;
    std::vector<UnreadField> unread_;
    std::vector<Sums> sums_;
    // The lines of the totals as packed where they were read (PackLines), a note's side by side,
    // in blocks that never move, each reserved whole when it is begun: adding a file never copies
    // what is kept (a window adds files on its own thread, between events).
    static constexpr std::size_t kLineBytes = 64 * 1024;
    std::vector<std::string> lineBlocks_;
    std::vector<Issuer> issuers_;
    std::unordered_map<std::string, std::uint32_t> issuerIndex_; // id, '\n', UF
    std::uint32_t lastIssuer_ = 0;                               // the last note's
    // Access key -> the file of the first registered cancellation; events are few.
    std::unordered_map<std::string, std::uint32_t> cancellations_;
    MonthCounts counts_;
};

} // namespace cfop::nfe
