// Resolving a month's notes: copies by access key, cancellations by the events of any file,
// denials by each note's own protocol.
#include "lumetra/nfe/month.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

namespace cfop::nfe {
namespace {

// Of two notes with one key, the one the state answered is the note that stands: the note as
// sent is a copy of what was authorised (or denied), whichever file came first.
int Rank(Authorisation authorisation)
{
    // Authorised and denied both give 1, the rest 0. Between equals Resolve keeps the note read
    // first.
    return authorisation == Authorisation::authorised || authorisation == Authorisation::denied;
}

std::uint32_t Index(std::size_t n)
{
    // Four thousand million notes or bytes of names would take far more than any month has.
    if (n > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("too many notes for one check");
    return static_cast<std::uint32_t>(n);
}

} // namespace

// Texts share one growing buffer and are held as offset and size, which stay right when the buffer
// moves; a pointer would not.
Month::Text Month::Keep(std::string_view text)
{
    const Text kept{Index(text_.size()), Index(text.size())};
    text_ += text;
    // Checks the new total as well: a text may start below the limit and end beyond it.
    Index(text_.size());
    return kept;
}

std::uint32_t Month::KeepSums(const CheckedNote::Sums& sums)
{
    Sums& kept = sums_.emplace_back();
    // A month's notes are mostly one issuer's: the last one is asked first.
    if (issuers_.empty() || issuers_[lastIssuer_] != sums.issuer) {
        // The newline keeps the two parts apart: without it "12" with "3" and "1" with "23" would
        // be one key.
        std::string issuerKey = sums.issuer.id + '\n' + sums.issuer.uf;
        const auto [found, added] = issuerIndex_.try_emplace(std::move(issuerKey), 0);
        if (added) {
            found->second = Index(issuers_.size());
            issuers_.push_back(sums.issuer);
        }
        lastIssuer_ = found->second;
    }
    kept.issuer = lastIssuer_;
    const std::string& bytes = sums.lines.bytes;
    kept.lines = sums.lines.count;
    kept.bytes = Index(bytes.size());
    if (!bytes.empty()) {
        // A note's bytes lie whole in one block, so SumNote can take them as one piece. With 100
        // bytes of room left, a note of 120 opens a new block; one larger than kLineBytes gets a
        // block of its own size. Blocks are filled only up to their reserve, so appending does not
        // move what they hold.
        if (lineBlocks_.empty() ||
            lineBlocks_.back().capacity() - lineBlocks_.back().size() < bytes.size())
            lineBlocks_.emplace_back().reserve(std::max(kLineBytes, bytes.size()));
        std::string& block = lineBlocks_.back();
        kept.lineBlock = Index(lineBlocks_.size() - 1);
        kept.firstByte = Index(block.size());
        block += bytes;
    }
    if (!sums.problem.empty())
        kept.problem = Keep(sums.problem);
    kept.mismatch = sums.mismatch;
    return Index(sums_.size() - 1);
}

// Files are numbered in the order they are added, and that order settles ties between copies.
// States are not decided here: Resolve has to run after the last Add, before ForEachFile or
// Summarise is used.
void Month::Add(const CheckedFile& file)
{
    const std::uint32_t index = Index(files_.size());
    File& kept = files_.emplace_back();
    kept.name = Keep(file.name);
    kept.failure = file.failure;
    if (file.failure) {
        kept.error = Keep(file.error);
        ++counts_.unreadable;
    }
    // A file's notes are stored next to each other, so the first index and the count are enough to
    // find them again.
    kept.firstNote = Index(notes_.size());
    kept.notes = Index(file.notes.size());
    for (const CheckedNote& note : file.notes) {
        Note& added = notes_.emplace_back();
        added.key = Keep(note.key);
        added.file = index;
        added.nfce = note.nfce;
        added.day = note.day;
        added.issueDay = note.issueDay;
        added.dayFrom = note.dayFrom;
        added.authorisation = note.authorisation;
        // A status from 0 to 999 fits the 16-bit field; another is not stored. Readers take a
        // negative status as none.
        if (note.protocolStatus && *note.protocolStatus >= 0 && *note.protocolStatus <= 999)
            added.status = static_cast<std::int16_t>(*note.protocolStatus);
        if (note.checked) {
            added.firstRejection = Index(rejections_.size());
            added.rejections = Index(note.rejections.size());
            rejections_.insert(rejections_.end(), note.rejections.begin(), note.rejections.end());
            added.firstUnread = Index(unread_.size());
            added.unread = Index(note.unread.size());
            unread_.insert(unread_.end(), note.unread.begin(), note.unread.end());
        }
        if (note.sums)
            added.sums = KeepSums(*note.sums);
    }
    counts_.events += static_cast<long>(file.events.size());
    for (const Event& event : file.events) {
        // The key is kept whether or not its note has been read, so the event may come before the
        // note. If two files cancel one key, the first file stays.
        if (Cancels(event))
            cancellations_.try_emplace(event.key, index);
    }
}

// Can be run again after more files are added. A note ends in just one state, tried in this order:
// copy, denied, cancelled, checked; so those four counts add up to the number of notes.
void Month::Resolve()
{
    // What an earlier resolution decided; the counts Add keeps stay.
    for (Note& note : notes_) {
        note.state = NoteState::checked;
        note.other = 0;
    }
    counts_.checked = counts_.nfce = counts_.rejected = 0;
    counts_.cancelled = counts_.denied = counts_.copies = 0;

    // The notes that have a key, by key and then in the order read: each run of one key is a
    // note and its copies. A note without a key cannot be told from another: never a copy.
    std::vector<std::uint32_t> byKey;
    for (std::uint32_t i = 0; i < notes_.size(); ++i) {
        if (notes_[i].key.size > 0)
            byKey.push_back(i);
    }
    // Indices are sorted, not the notes, because files refer to notes by position. The sort must
    // be stable, or the order read would be lost within a key.
    std::stable_sort(byKey.begin(), byKey.end(), [this](std::uint32_t a, std::uint32_t b) {
        return View(notes_[a].key) < View(notes_[b].key);
    });
    for (std::size_t run = 0; run < byKey.size();) {
        std::size_t end = run + 1;
        std::uint32_t taken = byKey[run];
        for (; end < byKey.size() && View(notes_[byKey[end]].key) == View(notes_[taken].key);
             ++end) {
            // Strictly greater, so a later equal does not take over. With ranks 0, 1, 1 the second
            // note stands, and the first and third become its copies.
            if (Rank(notes_[byKey[end]].authorisation) > Rank(notes_[taken].authorisation))
                taken = byKey[end];
        }
        for (std::size_t i = run; i < end; ++i) {
            if (byKey[i] != taken) {
                notes_[byKey[i]].state = NoteState::copy;
                notes_[byKey[i]].other = notes_[taken].file;
            }
        }
        run = end;
    }

    for (Note& note : notes_) {
        if (note.state == NoteState::copy) {
            ++counts_.copies;
        } else if (note.authorisation == Authorisation::denied) {
            // Decided before cancellations are looked up: a denied note with a cancelling event
            // still counts as denied.
            note.state = NoteState::denied;
            ++counts_.denied;
        } else if (const auto cancelled = note.key.size == 0
                                              ? cancellations_.end()
                                              : cancellations_.find(std::string(View(note.key)));
                   cancelled != cancellations_.end()) {
            note.state = NoteState::cancelled;
            // For a cancelled note this is the file with the event; for a copy it is the file of
            // the note that stands.
            note.other = cancelled->second;
            ++counts_.cancelled;
        } else {
            ++counts_.checked;
            counts_.nfce += note.nfce;
            // The whole condition adds 0 or 1: a note with three rejections and two unread fields
            // counts once.
            counts_.rejected += note.rejections > 0 || note.unread > 0;
        }
    }
}

// One vector is refilled for each file, and the texts and spans point into this month's storage,
// so a visitor must copy what it needs beyond a later Add.
void Month::ForEachFile(const std::function<void(const MonthFile&)>& visit) const
{
    std::vector<MonthNote> notes;
    for (const File& file : files_) {
        notes.clear();
        for (std::uint32_t i = file.firstNote; i < file.firstNote + file.notes; ++i) {
            const Note& note = notes_[i];
            MonthNote& shown = notes.emplace_back();
            shown.key = View(note.key);
            shown.state = note.state;
            shown.nfce = note.nfce;
            shown.issueDay = note.issueDay;
            // The findings of a copy, a denied or a cancelled note are stored but not shown.
            if (note.state == NoteState::checked) {
                shown.day = note.day;
                shown.dayFrom = note.dayFrom;
                shown.unread =
                    std::span<const UnreadField>(unread_).subspan(note.firstUnread, note.unread);
                shown.rejections = std::span<const Rejection>(rejections_)
                                       .subspan(note.firstRejection, note.rejections);
            }
            // In the other states the index is 0, which would wrongly name the first file.
            if (note.state == NoteState::copy || note.state == NoteState::cancelled)
                shown.other = View(files_[note.other].name);
            if (note.status >= 0)
                shown.protocolStatus = note.status;
        }
        visit(MonthFile{View(file.name), file.failure, View(file.error), notes});
    }
}

} // namespace cfop::nfe

namespace cfop::nfe {

// Gives nothing for a note that has no part in the sums, and an outcome for the rest. It changes
// only the summer and the scratch lines passed in, so threads that bring their own can run it
// together.
std::optional<SummedNote::Outcome> Month::SumNote(const Note& note, Summer& summer,
                                                  std::vector<C190Line>& lines) const
{
    using Outcome = SummedNote::Outcome;
    if (note.state != NoteState::checked || note.sums == kNoSums)
        return std::nullopt;
    if (note.authorisation == Authorisation::other)
        return Outcome::notAuthorised;
    const Sums& sums = sums_[note.sums];
    // A note without line bytes was given no block, and there may be no block at all, so the
    // blocks must not be indexed for it.
    const std::string_view bytes =
        sums.bytes == 0
            ? std::string_view()
            : std::string_view(lineBlocks_[sums.lineBlock]).substr(sums.firstByte, sums.bytes);
    UnpackLines(bytes, sums.lines, lines);
    switch (summer.Add(issuers_[sums.issuer], note.issueDay, lines, !sums.mismatch,
                       sums.problem.size > 0)) {
    case Summer::Outcome::Counted:
        return Outcome::counted;
    case Summer::Outcome::LeftOut:
        return Outcome::leftOut;
    case Summer::Outcome::OtherIssuer:
        return Outcome::otherIssuer;
    }
    return Outcome::leftOut;
}

Summary Month::Summarise(std::string_view issuer,
                         const std::function<void(const SummedNote&)>& each, unsigned jobs) const
{
    // On several threads, each sums a run of neighbouring notes and the sums are merged: exact
    // integers, so in any order the same totals. A run is large enough to pay for its thread.
    constexpr std::size_t kNotesPerPart = 1024;
    // With 5000 notes the division gives 4, so 8 jobs make 4 parts and 2 jobs make 2. Below 1024
    // notes it gives 0, raised to 1; zero jobs count as one.
    const std::size_t parts =
        std::clamp<std::size_t>(notes_.size() / kNotesPerPart, 1, std::max(jobs, 1U));
    std::vector<Summer> summers;
    summers.reserve(parts);
    for (std::size_t part = 0; part < parts; ++part)
        summers.emplace_back(issuer);
    // The outcome of each note, for `each`, which is told of them in order.
    std::vector<std::optional<SummedNote::Outcome>> outcomes(notes_.size());
    const auto sum = [&](std::size_t part) {
        std::vector<C190Line> lines;
        // Multiplying before dividing makes one part's end the next one's start: 5000 notes in 3
        // parts split at 1666 and 3333. Each outcome slot thus has a single writer and needs no
        // lock.
        const std::size_t end = notes_.size() * (part + 1) / parts;
        for (std::size_t i = notes_.size() * part / parts; i < end; ++i)
            outcomes[i] = SumNote(notes_[i], summers[part], lines);
    };
    {
        // Declared before the threads, so it outlives them: should sum(0) throw, the threads are
        // joined first on the way out.
        std::vector<std::exception_ptr> failures(parts);
        std::vector<std::jthread> threads;
        threads.reserve(parts - 1);
        for (std::size_t part = 1; part < parts; ++part)
            threads.emplace_back([&sum, &failures, part] {
                // An exception that left a thread's function would end the program, so it is kept
                // and thrown again on the calling thread once all have joined.
                try {
                    sum(part);
                } catch (...) {
                    failures[part] = std::current_exception();
                }
            });
        sum(0);
        threads.clear(); // joined
        for (const std::exception_ptr& failure : failures) {
            if (failure)
                std::rethrow_exception(failure);
        }
    }
    for (std::size_t part = 1; part < parts; ++part)
        summers.front().Merge(summers[part]);
    // Called on the calling thread after the merge, so the callback needs no locking of its own.
    if (each) {
        for (std::size_t i = 0; i < notes_.size(); ++i) {
            if (!outcomes[i])
                continue;
            const Note& note = notes_[i];
            // An outcome exists only where SumNote found sums, which makes this index valid.
            const Sums& sums = sums_[note.sums];
            SummedNote summed;
            summed.file = View(files_[note.file].name);
            summed.key = View(note.key);
            summed.outcome = *outcomes[i];
            summed.problem = View(sums.problem);
            if (summed.outcome == SummedNote::Outcome::counted)
                summed.mismatch = sums.mismatch;
            if (note.status >= 0)
                summed.protocolStatus = note.status;
            each(summed);
        }
    }
    return summers.front().Result();
}

} // namespace cfop::nfe
