// Resolving a month's notes: copies by access key, cancellations by the events of any file,
// denials by each note's own protocol.
#include "nfe/month.h"

#include <utility>

namespace cfop::nfe {
namespace {

// Of two notes with one key, the one the state answered is the note that stands: the note as
// sent is a copy of what was authorised (or denied), whichever file came first.
int Rank(Authorisation authorisation)
{
    return authorisation == Authorisation::authorised || authorisation == Authorisation::denied;
}

} // namespace

void Month::Add(const CheckedFile& file)
{
    const auto index = static_cast<std::uint32_t>(files_.size());
    MonthFile kept;
    kept.name = file.name;
    kept.failure = file.failure;
    kept.error = file.error;
    if (file.failure)
        ++counts_.unreadable;
    kept.notes.reserve(file.notes.size());
    for (const CheckedNote& note : file.notes) {
        MonthNote& added = kept.notes.emplace_back();
        added.key = note.key;
        added.checkable = note.checked;
        if (note.checked && !note.rejections.empty())
            added.rejections = note.rejections;
        added.protocolStatus = note.protocolStatus;
        added.authorisation = note.authorisation;
    }
    counts_.events += static_cast<long>(file.events.size());
    for (const Event& event : file.events) {
        if (Cancels(event))
            cancellations_.try_emplace(event.key, index);
    }
    files_.push_back(std::move(kept));

    const std::vector<MonthNote>& notes = files_.back().notes;
    for (std::uint32_t i = 0; i < notes.size(); ++i) {
        // A note without a key cannot be told from another: never a copy.
        if (notes[i].key.empty())
            continue;
        const auto [taken, added] = taken_.try_emplace(notes[i].key, NoteRef{index, i});
        if (!added) {
            const MonthNote& before = files_[taken->second.file].notes[taken->second.note];
            if (Rank(notes[i].authorisation) > Rank(before.authorisation))
                taken->second = NoteRef{index, i};
        }
    }
}

void Month::Resolve()
{
    for (std::uint32_t f = 0; f < files_.size(); ++f) {
        std::vector<MonthNote>& notes = files_[f].notes;
        for (std::uint32_t i = 0; i < notes.size(); ++i) {
            MonthNote& note = notes[i];
            const auto taken = note.key.empty() ? taken_.end() : taken_.find(note.key);
            const auto cancelled =
                note.key.empty() ? cancellations_.end() : cancellations_.find(note.key);
            if (taken != taken_.end() && (taken->second.file != f || taken->second.note != i)) {
                note.state = NoteState::copy;
                note.other = taken->second.file;
                ++counts_.copies;
            } else if (note.authorisation == Authorisation::denied) {
                note.state = NoteState::denied;
                ++counts_.denied;
            } else if (cancelled != cancellations_.end()) {
                note.state = NoteState::cancelled;
                note.other = cancelled->second;
                ++counts_.cancelled;
            } else if (!note.checkable) {
                note.state = NoteState::notChecked;
                ++counts_.notChecked;
            } else {
                note.state = NoteState::checked;
                ++counts_.checked;
                counts_.rejected += !note.rejections.empty();
            }
            if (note.state != NoteState::checked)
                note.rejections = {};
        }
    }
}

} // namespace cfop::nfe
