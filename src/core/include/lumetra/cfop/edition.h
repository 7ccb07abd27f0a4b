// Editions of the CFOP table. Each edition is built at compile time from its data file:
//   "window"  the table the Lumetra CFOP window carries (the official table as it stood around
//             2005): 546 codes, undated, headings by number only, no notes;
//   "2024"    the table in force, as restated by Ajuste SINIEF 03/24 from 2024-06-01 with the later
//             changes by date, its official headings with their titles and the explanatory notes.
// Everything here is constant data compiled into the program; safe from any thread.
#pragma once

#include "lumetra/cfop/date.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace cfop {

// One wording of a code: its title as published, in force from validFrom to validTo, both days
// included. A code has one wording per change of its text, in date order.
struct CodeWording
{
    int code;
    std::string_view text;
    std::optional<Date> validFrom; // unset in an edition that records no dates (window)
    std::optional<Date> validTo;   // unset while the wording is in force
    std::string_view act;          // the act that gave the wording; empty where none is recorded
    // The official explanatory note, paragraphs separated by '\n'; empty in an edition without
    // notes (window).
    std::string_view note = {};
};

// A heading of an edition's tree: a thousand (1000, 5000...) or a group (1100, 5150...).
struct Heading
{
    int number;
    std::string_view title; // the official title; empty in an edition without titles (window)
    // How the heading is named to a user: its official title where the edition has titles, else
    // its path in the tree ("SAÍDA / 5000 / 5100").
    std::string_view place;
    // The official explanatory note, paragraphs separated by '\n'; empty in an edition without
    // notes (window).
    std::string_view note = {};
};

// A node of an edition's tree, visited in tree order.
struct TreeNode
{
    int level;                  // 0 ENTRADA or SAÍDA, 1 a thousand, 2 a group, 3 a code
    int number;                 // the heading's number or the code; 0 for ENTRADA and SAÍDA
    std::string_view text;      // the caption the tree shows
    int parent;                 // visiting position (from 0) of the parent; -1 at level 0
    const CodeWording* wording; // the code's wording shown (level 3); nullptr for headings
};

namespace detail {
struct EditionTables;
}

struct Edition
{
    std::string_view name;    // as --edition takes it: "window", "2024"
    std::string_view summary; // one line: what the table is
    // The first day the edition covers; unset for an undated table, which answers for any day.
    std::optional<Date> firstDay;
    bool hasNotes; // whether its records carry notes (2024) or every note is empty (window)
    std::span<const CodeWording> wordings; // ascending by code, then by date
    std::span<const Heading> headings;     // ascending by number
    const detail::EditionTables* tables;   // the tree and the index, for the functions below
};

// Every edition, the table in force ("2024") first.
std::span<const Edition* const> Editions();
const Edition& WindowEdition();
const Edition& Edition2024();

// The edition with this name, or nullptr.
const Edition* FindEdition(std::string_view name);

// Whether the edition answers for that day: from its first day on, or any day when undated.
bool Covers(const Edition& edition, Date day);

// The wording of `code` in force on `day` (unset: the latest wording), or nullptr when the
// edition has no such code that day. In an undated edition every day gives the same answer.
const CodeWording* FindWording(const Edition& edition, int code,
                               std::optional<Date> day = std::nullopt);

// The heading numbered `number`, or nullptr (codes, numbers outside the table).
const Heading* FindHeading(const Edition& edition, int number);

// Visits the edition's tree in order: ENTRADA and SAÍDA, the thousands, the groups and the codes
// with the wording in force on `day` (unset: the latest). A parent is always visited first.
void VisitTree(const Edition& edition, const std::function<void(const TreeNode&)>& visit,
               std::optional<Date> day = std::nullopt);

// The number a code is written as: four digits ("5102") or the official table's dotted form
// ("5.102"), blanks around ignored; std::nullopt for anything else (no sign, no other separator,
// no exponent, "510", "51.02"). Whether an edition has that code is the lookups' business.
std::optional<int> ParseCode(std::string_view text);

} // namespace cfop
