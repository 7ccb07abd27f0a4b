// The rules an edition's data keeps, checked at compile time; private to the core. Each edition's
// source file embeds its data and asserts these checks on it (edition_tree.h then builds the tree
// from the checked data), so a bad data file fails the build.
//
// A check returns the first code or heading number that breaks its rule, 0 when none does (every
// number in a data file is four digits, 1000 or more). Its result is kept in a constexpr variable
// that is asserted `== 0`, so a failing build names the offending line's code, as in g++'s "the
// comparison reduces to '(1100 == 0)'": g++ shows a variable's value, but does not evaluate a call
// again for the message when the call reads texts (string_view's search is folded only in a
// constant-evaluated context).
#pragma once

#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/utf8.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace cfop::detail {

// A code and its text from an undated data file (the window's).
struct UndatedEntry
{
    int code;
    std::string_view text;
};

// A heading as an edition's data gives it; the title is empty where the edition has none.
struct HeadingSource
{
    int number;
    std::string_view title;
};

enum class NoteKind
{
    group,
    code
};

struct NoteSource
{
    NoteKind kind;
    int code;
    Date validFrom;
    std::string_view text;
};

template <std::size_t N>
constexpr std::array<CodeWording, N> Undated(const UndatedEntry (&entries)[N])
{
    std::array<CodeWording, N> wordings{};
    for (std::size_t i = 0; i < N; ++i)
        wordings[i] = CodeWording{entries[i].code, entries[i].text, std::nullopt, std::nullopt, {}};
    return wordings;
}

constexpr int Thousand(int number)
{
    return number / 1000 * 1000;
}
constexpr int Hundred(int number)
{
    return number / 100 * 100;
}
constexpr bool IsEntrada(int number)
{
    return number / 1000 <= 3;
}
constexpr bool IsThousand(int number)
{
    return number % 1000 == 0;
}

constexpr bool IsKnownNumber(int number)
{
    const int first = number / 1000;
    return number >= 1000 && number <= 9999 &&
           ((first >= 1 && first <= 3) || (first >= 5 && first <= 7));
}

// Codes ascend, each code's wordings follow each other in date order without gap or overlap,
// and an edition is either dated throughout (each wording from a day, the last may be open) or
// undated with one wording per code. Names the first wording out of line.
constexpr int FirstUnorderedWording(std::span<const CodeWording> wordings)
{
    const bool dated = !wordings.empty() && wordings[0].validFrom.has_value();
    for (std::size_t i = 0; i < wordings.size(); ++i) {
        const CodeWording& w = wordings[i];
        if (!IsKnownNumber(w.code) || w.code % 100 == 0 || w.validFrom.has_value() != dated)
            return w.code;
        if (dated &&
            (!w.validFrom->ok() || (w.validTo && (!w.validTo->ok() || *w.validTo < *w.validFrom))))
            return w.code;
        if (!dated && (w.validTo || !w.act.empty()))
            return w.code;
        if (i == 0)
            continue;
        const CodeWording& previous = wordings[i - 1];
        if (previous.code > w.code)
            return w.code;
        if (previous.code == w.code) {
            if (!dated || !previous.validTo ||
                std::chrono::sys_days(*previous.validTo) + std::chrono::days(1) !=
                    std::chrono::sys_days(*w.validFrom))
                return w.code;
        }
    }
    return 0;
}

// Valid UTF-8; no control character but, where allowed, the line break; no blank at either end.
constexpr bool IsCleanText(std::string_view text, bool lineBreaksAllowed = false)
{
    if (text.empty() || !utf8::IsValid(text) || text.front() == ' ' || text.back() == ' ')
        return false;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b < 0x20 && !(lineBreaksAllowed && c == '\n')) || b == 0x7F)
            return false;
    }
    return true;
}

// Thousands and groups ascend; every code lies under a group of its own thousand, every heading
// has a code under it, and no code has a heading's number. Names the first heading, then the
// first code, that does not fit.
constexpr int FirstMisfitHeading(std::span<const CodeWording> wordings,
                                 std::span<const HeadingSource> headings)
{
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const int number = headings[i].number;
        if (!IsKnownNumber(number) || (i > 0 && headings[i - 1].number >= number))
            return number;
        const bool hasCode = [&] {
            for (const CodeWording& w : wordings) {
                if (w.code == number)
                    return false;
                if (Thousand(w.code) == Thousand(number) && w.code > number) {
                    // Under this heading unless a later group of the same thousand takes it.
                    if (IsThousand(number))
                        return true;
                    const bool later = i + 1 < headings.size() &&
                                       Thousand(headings[i + 1].number) == Thousand(number) &&
                                       headings[i + 1].number < w.code;
                    return !later;
                }
            }
            return false;
        }();
        if (!hasCode)
            return number;
    }
    for (const CodeWording& w : wordings) {
        bool thousand = false, group = false;
        for (const HeadingSource& h : headings) {
            thousand = thousand || h.number == Thousand(w.code);
            group = group || (!IsThousand(h.number) && Thousand(h.number) == Thousand(w.code) &&
                              h.number < w.code);
        }
        if (!thousand || !group)
            return w.code;
    }
    return 0;
}

// One note per heading, in heading order, then one per wording, matched by code and first day;
// each a clean text of paragraphs. Where a note is missing or one too many, the smaller of the
// code expected and the code found is the line to look at (each part of the file ascends).
constexpr int FirstUnmatchedNote(std::span<const NoteSource> notes,
                                 std::span<const CodeWording> wordings,
                                 std::span<const HeadingSource> headings)
{
    const std::size_t expected = headings.size() + wordings.size();
    for (std::size_t i = 0; i < std::max(notes.size(), expected); ++i) {
        if (i >= notes.size())
            return i < headings.size() ? headings[i].number : wordings[i - headings.size()].code;
        const NoteSource& n = notes[i];
        if (i >= expected)
            return n.code;
        const bool group = i < headings.size();
        const int code = group ? headings[i].number : wordings[i - headings.size()].code;
        const bool matches = group ? n.kind == NoteKind::group && n.code == code
                                   : n.kind == NoteKind::code && n.code == code &&
                                         wordings[i - headings.size()].validFrom &&
                                         n.validFrom == *wordings[i - headings.size()].validFrom;
        if (!matches)
            return std::min(n.code, code);
        if (!IsCleanText(n.text, true) || n.text.find("\n\n") != std::string_view::npos ||
            n.text.front() == '\n' || n.text.back() == '\n')
            return n.code;
    }
    return 0;
}

} // namespace cfop::detail
