// What a month of files holds, once every file is read: the final state of each note, which the
// files alone cannot tell. A cancellation may come in a file after its note's, and the same note
// may come twice (the note as sent, then as authorised), so the files handed over by CheckInputs
// are added as they come and resolved at the end. Only what an output needs is kept of each
// file: its name, its failure, and per note the key, the rejections and the protocol, so a month
// costs memory in proportion to its notes and a little more than a hundred bytes for each.
#pragma once

#include "nfe/inputs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cfop::nfe {

enum class NoteState
{
    checked,    // checked against the rules: its rejections are the note's
    notChecked, // an NFC-e (model 65), whose rules these are not
    cancelled,  // a registered cancellation of the note was read, in whatever file
    denied,     // its own protocol denies its use
    copy,       // another file holds the same note and was checked instead
};

struct MonthNote
{
    std::string key;
    NoteState state = NoteState::checked;
    std::vector<Rejection> rejections; // kept when checked; the rules' word on the others is moot
    // copy: the file of the copy taken instead; cancelled: the file of the cancellation.
    std::uint32_t other = 0;
    std::optional<int> protocolStatus; // the protocol's cStat (the reason of a denial)
    Authorisation authorisation = Authorisation::notSent;
    bool checkable = false; // CheckedNote::checked as handed over
};

struct MonthFile
{
    std::string name;
    std::optional<ReadFailure> failure;
    std::string error;
    std::vector<MonthNote> notes; // in document order
};

struct MonthCounts
{
    long checked = 0;    // NF-e notes checked against the rules
    long notChecked = 0; // NFC-e notes, listed as not checked
    long rejected = 0;   // checked notes with at least one rejection
    long cancelled = 0;
    long denied = 0;
    long copies = 0;
    long events = 0;     // every event read, cancellations included
    long unreadable = 0; // files and folders that could not be read
};

class Month
{
public:
    // A file as CheckInputs hands it over, in the order of the operands.
    void Add(const CheckedFile& file);

    // Sets every note's final state and the counts. Call once, after the last Add.
    void Resolve();

    // In the order added; each note's state is final after Resolve().
    const std::vector<MonthFile>& Files() const { return files_; }
    const MonthCounts& Counts() const { return counts_; }

private:
    struct NoteRef
    {
        std::uint32_t file;
        std::uint32_t note;
    };

    std::vector<MonthFile> files_;
    // Access key -> the note taken for it so far. The keys viewed are those of the notes in
    // files_, whose elements never move once added (a MonthFile moves its notes' buffer whole).
    std::unordered_map<std::string_view, NoteRef> taken_;
    // Access key -> the file of the first registered cancellation.
    std::unordered_map<std::string, std::uint32_t> cancellations_;
    MonthCounts counts_;
};

} // namespace cfop::nfe
