// The tree an edition's checked data is built into at compile time, and what the functions of
// edition.h read from it; private to the core. The data's own rules are in edition_rules.h; an
// edition's source file asserts those, then builds its tables here and asserts the tree's shape.
#pragma once

#include "core/edition_rules.h"
#include "lumetra/cfop/edition.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace cfop::detail {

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

// --- Headings derived from the codes
// ---------------------------------------------------------------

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
// heading is followed by its first child. Like the data's checks (edition_rules.h), names the
// first node out of place by its number, 0 when the tree is sound; -1 stands for ENTRADA or SAÍDA,
// and for tables that did not come out at the size measured for them.
template <Sizes S> constexpr int FirstMisplacedNode(const Tables<S>& t)
{
    if (t.nodesUsed != S.nodes || t.charsUsed != S.chars)
        return -1;
    for (std::size_t i = 0; i < S.nodes; ++i) {
        const NodeData& n = t.nodes[i];
        const int name = n.level == 0 ? -1 : n.number;
        if (n.level == 0) {
            if (n.parent != -1)
                return name;
        } else {
            if (n.parent < 0 || static_cast<std::size_t>(n.parent) >= i)
                return name;
            const NodeData& p = t.nodes[static_cast<std::size_t>(n.parent)];
            // Under ENTRADA or SAÍDA by its first digit, or under its own thousand's heading.
            const bool parentEntrada = t.chars[p.text.offset] == kEntrada.front();
            const bool rightBranch = p.level == 0 ? IsEntrada(n.number) == parentEntrada
                                                  : Thousand(p.number) == Thousand(n.number);
            if (p.level != n.level - 1 || !rightBranch)
                return name;
        }
        const bool hasChild =
            n.level == 3 || (i + 1 < S.nodes && t.nodes[i + 1].level == n.level + 1);
        if (!hasChild)
            return name;
    }
    return 0;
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
// where the edition has them, one per heading in heading order (FirstUnmatchedNote).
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

// The index by code of wordings ordered by code (FirstUnorderedWording).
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

// The wordings with their notes, which follow the headings' (FirstUnmatchedNote).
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
