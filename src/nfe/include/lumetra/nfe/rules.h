// The NF-e and NFC-e authorisation rules that test the CFOP of a note's items (the taxpayer's
// manual, Anexo I, and its technical notes), each with its official rejection code and message,
// in dated versions: a note is checked against the versions in force on its day. Every rule
// rejects the note when it holds; a rule does not apply to an item that lacks a field it needs
// (another rule of the manual rejects the missing field), nor to a field present but not in the
// layout's form (the reader reports that field instead).
#pragma once

#include "lumetra/nfe/note.h"
#include "lumetra/nfe/table.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cfop::nfe {

enum class Application
{
    mandatory, // every state applies it
    optional   // each state decides
};

// The models a version applies to. Where a rule of the NFC-e also covers the NF-e printed as
// "DANFE Simplificado Tipo 2" (ide/tpImp 6), its version says both and applies to such an NF-e
// only.
enum class Models
{
    nfe,  // 55
    nfce, // 65
    both  // 55 65
};

// One version of a rule: a rule that changed has one per period, without gaps or overlaps.
struct Rule
{
    std::string_view id; // as the manual names it: "I08-10"
    int cstat;           // the rejection code
    Application application;
    bool namesItem; // the published message ends with the item: " [nItem:2]"
    Models models;
    std::optional<Date> validFrom; // unset: in force before the first day dated (2024-06-01)
    std::optional<Date> validTo;   // unset: still in force
    std::string_view message;      // the published message, without the item
    std::string_view source;       // the manual and technical notes that set it
};

// Every version of every rule, in the manual's order, a rule's versions together and in order.
std::span<const Rule> Rules();

// The first version of the rule with this id, or nullptr.
const Rule* FindRule(std::string_view id);

// The version of the rule with this id in force on `day`, or nullptr (no such rule, or none of its
// versions is in force that day).
const Rule* FindRule(std::string_view id, Date day);

// Whether the version is in force on `day` (both ends included).
bool InForce(const Rule& rule, Date day);

std::string_view ApplicationName(Application application); // "mandatory", "optional"
// What the application means, as the check's text output says it: "mandatory: every state
// applies it", "optional: each state decides".
std::string_view ApplicationDescription(Application application);
std::string_view ModelsName(Models models); // "55", "65", "55 65"

// Whether a note is an NFC-e (model 65) rather than an NF-e, for counts: a note without a readable
// model is counted as an NF-e, as the NFe element it is read from.
bool IsNfce(const Note& note);

struct Rejection
{
    const Rule* rule;        // the version that rejects
    std::optional<int> item; // nItem; unset for a rule about the whole note
    std::optional<int> cfop; // the item's CFOP; unset for the whole note or an unreadable CFOP
    std::string cfopWritten; // a CFOP that is not four digits, as written (shown safely)
    // The rule's application, or optional where the issuer's state may accept the case by the
    // rule's own observation; then stateMayAccept says which state may accept what.
    Application application;
    std::string_view stateMayAccept;

    bool operator==(const Rejection&) const = default;
};

// Which day a note was checked on.
enum class DayFrom
{
    issue, // the date part of ide/dhEmi as written
    given, // the caller's day, for every note
    today  // the note has no readable dhEmi: today's rules
};

// The day to check on: `given` for every note when set (the rules and the NF-e table of that day),
// else each note's day of issue, else `today`.
struct CheckDay
{
    std::optional<Date> given;
    Date today;
};

struct Verdict
{
    Date day;
    DayFrom dayFrom;
    std::vector<UnreadField> unread; // the note's fields not in the layout's form
    // The whole note's rejections first, then item by item, each in the manual's order.
    std::vector<Rejection> rejections;

    bool Passed() const { return unread.empty() && rejections.empty(); }
};

Verdict Check(const Note& note, const CheckDay& day);

// The official message as the authorising state returns it: with " [nItem:2]" where it names
// the item.
std::string FullMessage(const Rejection& rejection);

} // namespace cfop::nfe
