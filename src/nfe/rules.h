// The NF-e authorisation rules that test the CFOP of a note's items (the taxpayer's manual,
// Anexo I, and its technical notes), each with its official rejection code and message. Every
// rule rejects the note when it holds; a rule does not apply to an item that lacks a field it
// needs (another rule of the manual rejects the missing field).
#pragma once

#include "nfe/note.h"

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

struct Rule
{
    std::string_view id; // as the manual names it: "I08-10"
    int cstat;           // the rejection code
    Application application;
    bool namesItem;           // the published message ends with the item: " [nItem:2]"
    std::string_view message; // the published message, without the item
    std::string_view source;  // the manual and technical notes that set it
};

// Every rule, in the manual's order.
std::span<const Rule> Rules();

// The rule with this id, or nullptr.
const Rule* FindRule(std::string_view id);

std::string_view ApplicationName(Application application); // "mandatory", "optional"
// What the application means, as the check's text output says it: "mandatory: every state
// applies it", "optional: each state decides".
std::string_view ApplicationDescription(Application application);

struct Rejection
{
    const Rule* rule;
    std::optional<int> item; // nItem; unset for a rule about the whole note
    std::optional<int> cfop; // the item's CFOP; unset for the whole note or an unreadable CFOP

    bool operator==(const Rejection&) const = default;
};

// An NFC-e (model 65) is not an NF-e: these rules are not its rules.
bool IsChecked(const Note& note);

// The rejections of a checked note: the whole note's first, then item by item, each in the
// manual's order. Empty when the note passes every rule.
std::vector<Rejection> Check(const Note& note);

// The official message as the authorising state returns it: with " [nItem:2]" where it names
// the item.
std::string FullMessage(const Rejection& rejection);

} // namespace cfop::nfe
