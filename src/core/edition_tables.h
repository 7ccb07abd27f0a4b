// How an edition's tables are derived and checked at compile time; private to the core. Each
// edition's source file embeds its data, states the facts that belong to that edition, and runs
// these functions in constant expressions, so a bad data file fails the build.
#pragma once

#include "core/edition.h"
#include "core/utf8.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cfop::detail {

constexpr Date Day(int year, unsigned month, unsigned day)
{
    return std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day};
}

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

// A text inside Tables::chars; offsets keep the tables free of pointers while they are built.
struct TextSpan
{
    std::uint32_t offset;
    std::uint32_t size;
};

struct NodeData
{
    int level;
    int number;
    int parent;
    TextSpan text;    // ENTRADA, SAÍDA and headings; codes take their wording's caption
    int firstWording; // codes: the position of the code's first wording; -1 for headings
    int wordingCount; // codes: how many wordings follow in date order
};

// Where a code's wordings lie in its edition's span, kept for every four-digit number so that a
// lookup by code is one read; count 0 where the edition has no such code.
struct CodeSlot
{
    std::uint16_t first;
    std::uint16_t count;
};
inline constexpr std::size_t kCodeNumbers = 10000;

// What the functions of edition.h read; one per edition.
struct EditionTables
{
    std::span<const NodeData> nodes;
    const char* chars;
    std::span<const std::string_view> captions; // one per wording: "5102 - Venda ..."
    std::span<const CodeSlot, kCodeNumbers> codeIndex;
};

inline constexpr std::string_view kEntrada = "ENTRADA";
inline constexpr std::string_view kSaida = "SAÍDA";
static_assert(kSaida.size() == 6, "texts must be compiled as UTF-8 (g++ default, MSVC /utf-8)");
inline constexpr std::string_view kCaptionSeparator = " - ";
inline constexpr std::string_view kPathSeparator = " / ";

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

// --- Rules every edition's data keeps ------------------------------------------------------------

constexpr bool IsKnownNumber(int number)
{
    const int first = number / 1000;
    return number >= 1000 && number <= 9999 &&
           ((first >= 1 && first <= 3) || (first >= 5 && first <= 7));
}

// Codes ascend, each code's wordings follow each other in date order without gap or overlap,
// and an edition is either dated throughout (each wording from a day, the last may be open) or
// undated with one wording per code.
constexpr bool WordingsAreOrdered(std::span<const CodeWording> wordings)
{
    const bool dated = !wordings.empty() && wordings[0].validFrom.has_value();
    for (std::size_t i = 0; i < wordings.size(); ++i) {
        const CodeWording& w = wordings[i];
        if (!IsKnownNumber(w.code) || w.code % 100 == 0 || w.validFrom.has_value() != dated)
            return false;
        if (dated &&
            (!w.validFrom->ok() || (w.validTo && (!w.validTo->ok() || *w.validTo < *w.validFrom))))
            return false;
        if (!dated && (w.validTo || !w.act.empty()))
            return false;
        if (i == 0)
            continue;
        const CodeWording& previous = wordings[i - 1];
        if (previous.code > w.code)
            return false;
        if (previous.code == w.code) {
            if (!dated || !previous.validTo ||
                std::chrono::sys_days(*previous.validTo) + std::chrono::days(1) !=
                    std::chrono::sys_days(*w.validFrom))
                return false;
        }
    }
    return true;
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
// has a code under it, and no code has a heading's number.
constexpr bool HeadingsFitCodes(std::span<const CodeWording> wordings,
                                std::span<const HeadingSource> headings)
{
    for (std::size_t i = 0; i < headings.size(); ++i) {
        const int number = headings[i].number;
        if (!IsKnownNumber(number) || (i > 0 && headings[i - 1].number >= number))
            return false;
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
            return false;
    }
    for (const CodeWording& w : wordings) {
        bool thousand = false, group = false;
        for (const HeadingSource& h : headings) {
            thousand = thousand || h.number == Thousand(w.code);
            group = group || (!IsThousand(h.number) && Thousand(h.number) == Thousand(w.code) &&
                              h.number < w.code);
        }
        if (!thousand || !group)
            return false;
    }
    return true;
}

// The headings of an undated table that has no published groups: a thousand and a hundred exist
// exactly when a code lies under them.
template <std::size_t N>
constexpr std::size_t CountDerivedHeadings(const std::array<CodeWording, N>& w)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const int previous = i == 0 ? 0 : w[i - 1].code;
        count += Thousand(w[i].code) != Thousand(previous);
        count += Hundred(w[i].code) != Hundred(previous);
    }
    return count;
}

template <std::size_t H, std::size_t N>
constexpr std::array<HeadingSource, H> DeriveHeadings(const std::array<CodeWording, N>& w)
{
    std::array<HeadingSource, H> headings{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const int previous = i == 0 ? 0 : w[i - 1].code;
        if (Thousand(w[i].code) != Thousand(previous))
            headings[count++] = {Thousand(w[i].code), {}};
        if (Hundred(w[i].code) != Hundred(previous))
            headings[count++] = {Hundred(w[i].code), {}};
    }
    return headings;
}

template <std::size_t N>
constexpr std::array<CodeWording, N> Undated(const UndatedEntry (&entries)[N])
{
    std::array<CodeWording, N> wordings{};
    for (std::size_t i = 0; i < N; ++i)
        wordings[i] = CodeWording{entries[i].code, entries[i].text, std::nullopt, std::nullopt, {}};
    return wordings;
}

// --- The derived tree ---------------------------------------------------------------------------

// Whether a code's caption takes a full stop after its text.
using FullStopRule = bool (*)(int code);

struct Sizes
{
    std::size_t wordings;
    std::size_t headings;
    std::size_t nodes;
    std::size_t chars;
};

struct Sources
{
    std::span<const CodeWording> wordings;
    std::span<const HeadingSource> headings;
    FullStopRule addsFullStop;
};

constexpr std::size_t kNumberSize = 4;

constexpr Sizes Measure(Sources s)
{
    Sizes sizes{s.wordings.size(), s.headings.size(), 0, kEntrada.size() + kSaida.size()};
    sizes.nodes = 2 + s.headings.size();
    for (std::size_t i = 0; i < s.wordings.size(); ++i) {
        const CodeWording& w = s.wordings[i];
        sizes.nodes += i == 0 || s.wordings[i - 1].code != w.code;
        sizes.chars +=
            kNumberSize + kCaptionSeparator.size() + w.text.size() + s.addsFullStop(w.code);
    }
    for (const HeadingSource& h : s.headings) {
        sizes.chars += kNumberSize;
        if (!h.title.empty())
            sizes.chars += kCaptionSeparator.size() + h.title.size();
        // The path: direction, then the thousand for a group, then the number.
        sizes.chars +=
            (IsEntrada(h.number) ? kEntrada : kSaida).size() + kPathSeparator.size() + kNumberSize;
        if (!IsThousand(h.number))
            sizes.chars += kPathSeparator.size() + kNumberSize;
    }
    return sizes;
}

template <Sizes S> struct Tables
{
    std::array<char, S.chars> chars{};
    std::array<NodeData, S.nodes> nodes{};
    std::array<TextSpan, S.wordings> captions{};
    std::array<TextSpan, S.headings> paths{};
    std::size_t charsUsed = 0;
    std::size_t nodesUsed = 0;
};

// Headings and codes merged in number order give the tree order, since ENTRADA's first digits
// (1-3) precede SAÍDA's (5-7) and every heading precedes the codes under it.
template <Sizes S> constexpr Tables<S> BuildTables(Sources s)
{
    Tables<S> t{};
    const auto append = [&](std::string_view text) {
        for (char c : text)
            t.chars[t.charsUsed++] = c;
    };
    const auto appendNumber = [&](int n) {
        for (int divisor = 1000; divisor > 0; divisor /= 10)
            t.chars[t.charsUsed++] = static_cast<char>('0' + n / divisor % 10);
    };
    const auto spanFrom = [&](std::size_t start) {
        return TextSpan{static_cast<std::uint32_t>(start),
                        static_cast<std::uint32_t>(t.charsUsed - start)};
    };
    const auto addNode = [&](int level, int number, int parent, TextSpan text, int first,
                             int count) {
        t.nodes[t.nodesUsed] = NodeData{level, number, parent, text, first, count};
        return static_cast<int>(t.nodesUsed++);
    };

    int direction = -1, thousand = -1, group = -1;
    bool entrada = false;
    std::size_t h = 0, w = 0;
    while (h < s.headings.size() || w < s.wordings.size()) {
        const bool heading = h < s.headings.size() &&
                             (w == s.wordings.size() || s.headings[h].number < s.wordings[w].code);
        const int number = heading ? s.headings[h].number : s.wordings[w].code;
        if (direction < 0 || IsEntrada(number) != entrada) {
            entrada = IsEntrada(number);
            const std::size_t start = t.charsUsed;
            append(entrada ? kEntrada : kSaida);
            direction = addNode(0, 0, -1, spanFrom(start), -1, 0);
            thousand = group = -1;
        }
        if (heading) {
            const HeadingSource& source = s.headings[h];
            std::size_t start = t.charsUsed;
            append(entrada ? kEntrada : kSaida);
            append(kPathSeparator);
            if (!IsThousand(number)) {
                appendNumber(Thousand(number));
                append(kPathSeparator);
            }
            appendNumber(number);
            t.paths[h] = spanFrom(start);

            start = t.charsUsed;
            appendNumber(number);
            if (!source.title.empty()) {
                append(kCaptionSeparator);
                append(source.title);
            }
            if (IsThousand(number)) {
                thousand = addNode(1, number, direction, spanFrom(start), -1, 0);
                group = -1;
            } else {
                group = addNode(2, number, thousand, spanFrom(start), -1, 0);
            }
            ++h;
            continue;
        }
        const int first = static_cast<int>(w);
        for (; w < s.wordings.size() && s.wordings[w].code == number; ++w) {
            const std::size_t start = t.charsUsed;
            appendNumber(number);
            append(kCaptionSeparator);
            append(s.wordings[w].text);
            if (s.addsFullStop(number))
                append(".");
            t.captions[w] = spanFrom(start);
        }
        addNode(3, number, group, {}, first, static_cast<int>(w) - first);
    }
    return t;
}

// Every node's parent is visited before it, one level up and with the right number, and every
// heading is followed by its first child.
template <Sizes S> constexpr bool TreeIsWellFormed(const Tables<S>& t)
{
    if (t.nodesUsed != S.nodes || t.charsUsed != S.chars)
        return false;
    for (std::size_t i = 0; i < S.nodes; ++i) {
        const NodeData& n = t.nodes[i];
        if (n.level == 0) {
            if (n.parent != -1)
                return false;
        } else {
            if (n.parent < 0 || static_cast<std::size_t>(n.parent) >= i)
                return false;
            const NodeData& p = t.nodes[static_cast<std::size_t>(n.parent)];
            // Under ENTRADA or SAÍDA by its first digit, or under its own thousand's heading.
            const bool parentEntrada = t.chars[p.text.offset] == kEntrada.front();
            const bool rightBranch = p.level == 0 ? IsEntrada(n.number) == parentEntrada
                                                  : Thousand(p.number) == Thousand(n.number);
            if (p.level != n.level - 1 || !rightBranch)
                return false;
        }
        const bool hasChild =
            n.level == 3 || (i + 1 < S.nodes && t.nodes[i + 1].level == n.level + 1);
        if (!hasChild)
            return false;
    }
    return true;
}

template <Sizes S>
constexpr std::array<std::string_view, S.wordings> CaptionViews(const Tables<S>& t)
{
    std::array<std::string_view, S.wordings> views{};
    for (std::size_t i = 0; i < S.wordings; ++i)
        views[i] = std::string_view(t.chars.data() + t.captions[i].offset, t.captions[i].size);
    return views;
}

// The headings as the API hands them out: the place is the title where there is one; the notes,
// where the edition has them, one per heading in heading order (NotesMatch).
template <Sizes S>
constexpr std::array<Heading, S.headings> HeadingRecords(const Tables<S>& t,
                                                         std::span<const HeadingSource> sources,
                                                         std::span<const NoteSource> notes = {})
{
    std::array<Heading, S.headings> headings{};
    for (std::size_t i = 0; i < S.headings; ++i) {
        const std::string_view path(t.chars.data() + t.paths[i].offset, t.paths[i].size);
        headings[i] = Heading{sources[i].number, sources[i].title,
                              sources[i].title.empty() ? path : sources[i].title,
                              notes.empty() ? std::string_view() : notes[i].text};
    }
    return headings;
}

// The index by code of wordings ordered by code (WordingsAreOrdered).
constexpr std::array<CodeSlot, kCodeNumbers> CodeIndex(std::span<const CodeWording> wordings)
{
    std::array<CodeSlot, kCodeNumbers> index{};
    for (std::size_t i = 0; i < wordings.size(); ++i) {
        CodeSlot& slot = index[static_cast<std::size_t>(wordings[i].code)];
        if (slot.count == 0)
            slot.first = static_cast<std::uint16_t>(i);
        ++slot.count;
    }
    return index;
}

// --- Notes ---------------------------------------------------------------------------------------

// One note per heading, in heading order, then one per wording, matched by code and first day.
constexpr bool NotesMatch(std::span<const NoteSource> notes, std::span<const CodeWording> wordings,
                          std::span<const HeadingSource> headings)
{
    if (notes.size() != headings.size() + wordings.size())
        return false;
    for (std::size_t i = 0; i < headings.size(); ++i) {
        if (notes[i].kind != NoteKind::group || notes[i].code != headings[i].number)
            return false;
    }
    for (std::size_t i = 0; i < wordings.size(); ++i) {
        const NoteSource& n = notes[headings.size() + i];
        if (n.kind != NoteKind::code || n.code != wordings[i].code || !wordings[i].validFrom ||
            n.validFrom != *wordings[i].validFrom)
            return false;
    }
    for (const NoteSource& n : notes) {
        if (!IsCleanText(n.text, true) || n.text.find("\n\n") != std::string_view::npos ||
            n.text.front() == '\n' || n.text.back() == '\n')
            return false;
    }
    return true;
}

// The wordings with their notes, which follow the headings' (NotesMatch).
template <std::size_t N>
constexpr std::array<CodeWording, N> WithNotes(const CodeWording (&wordings)[N],
                                               std::span<const NoteSource> notes, std::size_t first)
{
    std::array<CodeWording, N> noted{};
    for (std::size_t i = 0; i < N; ++i) {
        noted[i] = wordings[i];
        noted[i].note = notes[first + i].text;
    }
    return noted;
}

} // namespace cfop::detail
