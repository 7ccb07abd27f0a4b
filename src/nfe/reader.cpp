// Reading a file's notes with pugixml: no DTD processing and no external entities by design, the
// whole document in memory (bounded by kMaxFileBytes), then the fields the rules need copied out.
#include "nfe/reader.h"

#include "core/edition.h"
#include "core/utf8.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace cfop::nfe {
namespace {

constexpr std::string_view kNamespace = "http://www.portalfiscal.inf.br/nfe";

// "line 3, column 14" for a byte offset: lines by line feed, columns in characters from 1.
std::string Where(std::string_view bytes, std::size_t offset)
{
    offset = std::min(offset, bytes.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    const std::size_t column =
        utf8::CountCodePoints(bytes.substr(lineStart, offset - lineStart)) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The byte offset of the first ill-formed UTF-8 sequence, or npos.
std::size_t FirstInvalidUtf8(std::string_view bytes)
{
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    for (std::size_t i = 0; i < bytes.size();) {
        // Most of a note is ASCII: 32 bytes at a time while none has its high bit set, then
        // eight at a time near the end or near a character beyond ASCII.
        std::uint64_t words[4];
        if (i + sizeof words <= bytes.size() &&
            (std::memcpy(words, bytes.data() + i, sizeof words),
             ((words[0] | words[1] | words[2] | words[3]) & kHighBits) == 0)) {
            i += sizeof words;
            continue;
        }
        if (i + 8 <= bytes.size() &&
            (std::memcpy(words, bytes.data() + i, 8), (words[0] & kHighBits) == 0)) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const utf8::Decoded d = utf8::DecodeAt(bytes, i);
        if (!d.wellFormed)
            return i;
        i += d.length;
    }
    return std::string_view::npos;
}

// A value of the file inside a message: on one line, and short.
std::string Shown(std::string_view text, std::size_t limit = 40)
{
    // Most values (every access key) are short and printable ASCII: shown as they are.
    if (text.size() <= limit &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; }))
        return std::string(text);
    std::string out;
    std::size_t characters = 0;
    utf8::ForEachCodePoint(text, [&](char32_t c) {
        if (++characters > limit)
            return;
        utf8::Append(out, c < 0x20 || c == 0x7F ? U'?' : c);
    });
    return characters > limit ? out + "..." : out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// Whether a node's name is `expected`. Every node of a note is asked, so this is a few unrolled
// comparisons rather than a call to strcmp; they stop at the first difference, so a shorter name
// is never read past its end. N counts the terminating NUL.
template <std::size_t N, std::size_t... I>
bool NameIs(const char* name, const char (&expected)[N], std::index_sequence<I...>)
{
    return ((name[I] == expected[I]) && ...);
}

template <std::size_t N> bool NameIs(const char* name, const char (&expected)[N])
{
    return NameIs(name, expected, std::make_index_sequence<N>());
}

// Calls visit(child, name) for each child of `parent`, of any kind, in document order: one walk
// over a parent's children instead of one lookup by name per field, each of which would walk
// them again. As pugixml's own lookups by name, this sees every node that has a name.
template <typename Visit> void ForEachChild(const pugi::xml_node& parent, Visit visit)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        visit(child, child.name());
}

std::optional<std::string> Text(const pugi::xml_node& node, const char* path)
{
    const pugi::xml_node found = node.first_element_by_path(path);
    if (!found)
        return std::nullopt;
    return std::string(found.child_value());
}

// A small whole number written with digits only ("1", "55", "0001"), as the layout writes them.
inline std::optional<int> Number(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

void ReadProduct(const pugi::xml_node& prod, Item& item)
{
    ForEachChild(prod, [&item](const pugi::xml_node& field, const char* name) {
        // By first letter: prod has a dozen fields and only five matter here.
        switch (name[0]) {
        case 'C':
            if (NameIs(name, "CFOP")) {
                const std::string_view cfop = field.child_value();
                item.hasCfop = true;
                if (cfop.size() == 4)
                    item.cfop = Number(cfop, 4);
            }
            break;
        case 'N':
            if (NameIs(name, "NCM"))
                item.ncm.emplace(field.child_value());
            break;
        case 'D':
            item.hasDi = item.hasDi || NameIs(name, "DI");
            break;
        case 'd':
            if (NameIs(name, "detExport"))
                item.hasExportInd = item.hasExportInd || field.child("exportInd");
            break;
        case 'c':
            if (NameIs(name, "comb") && !item.hasComb) {
                item.hasComb = true;
                item.hasEncerrante = static_cast<bool>(field.child("encerrante"));
                item.combUfCons = Text(field, "UFCons");
            }
            break;
        default:
            break;
        }
    });
}

void ReadTaxes(const pugi::xml_node& imposto, Item& item)
{
    ForEachChild(imposto, [&item](const pugi::xml_node& tax, const char* name) {
        if (NameIs(name, "IPI")) {
            item.hasIpi = true;
        } else if (NameIs(name, "II")) {
            item.hasIi = true;
        } else if (NameIs(name, "ICMS")) {
            // The ICMS group is the one element under ICMS (ICMS00, ICMS40, ICMSSN102...).
            pugi::xml_node group = tax.first_child();
            while (group && group.type() != pugi::node_element)
                group = group.next_sibling();
            ForEachChild(group, [&item](const pugi::xml_node& value, const char* field) {
                if (NameIs(field, "CST")) {
                    if (!item.icmsCst)
                        item.icmsCst.emplace(value.child_value());
                } else if (NameIs(field, "CSOSN")) {
                    if (!item.icmsCsosn)
                        item.icmsCsosn.emplace(value.child_value());
                } else if (NameIs(field, "motDesICMS")) {
                    if (!item.motDesIcms)
                        item.motDesIcms.emplace(value.child_value());
                }
            });
        }
    });
}

// An item's fields, from the first prod and the first imposto of its det.
void ReadItem(const pugi::xml_node& det, int position, Item& item)
{
    item.number = Number(det.attribute("nItem").value(), 3).value_or(position);
    bool product = false;
    bool taxes = false;
    ForEachChild(det, [&](const pugi::xml_node& part, const char* name) {
        if (NameIs(name, "prod")) {
            if (!std::exchange(product, true))
                ReadProduct(part, item);
        } else if (NameIs(name, "imposto")) {
            if (!std::exchange(taxes, true))
                ReadTaxes(part, item);
        }
    });
}

// The first of each name counts, in ide as everywhere a field is read.
void ReadIdentification(const pugi::xml_node& ide, Note& note)
{
    bool seen[6] = {};
    const auto first = [&seen](int i) { return !std::exchange(seen[i], true); };
    ForEachChild(ide, [&](const pugi::xml_node& field, const char* name) {
        switch (name[0]) {
        case 'm':
            if (NameIs(name, "mod") && first(0))
                note.model = Number(field.child_value(), 2);
            break;
        case 't':
            if (NameIs(name, "tpNF")) {
                if (first(1))
                    note.tpNF = Number(field.child_value(), 1);
            } else if (NameIs(name, "tpNFCredito") && first(4)) {
                note.tpNFCredito.emplace(field.child_value());
            }
            break;
        case 'i':
            if (NameIs(name, "idDest") && first(2))
                note.idDest = Number(field.child_value(), 1);
            break;
        case 'f':
            if (NameIs(name, "finNFe") && first(3))
                note.finNFe = Number(field.child_value(), 1);
            break;
        case 'd':
            if (NameIs(name, "dhEmi") && first(5)) {
                const std::string_view dhEmi = field.child_value();
                if (dhEmi.size() >= 10)
                    note.issueDay = ParseIsoDate(dhEmi.substr(0, 10));
            }
            break;
        case 'N':
            if (NameIs(name, "NFref"))
                note.hasNfRef = true;
            break;
        default:
            break;
        }
    });
}

// A party of the note, issuer or recipient: its CNPJ (or else its CPF), the UF of the first
// address that has one, and whether it has an idEstrangeiro.
struct Party
{
    std::optional<std::string> uf;
    std::optional<std::string> id;
    bool hasIdEstrangeiro = false;
};

template <std::size_t N> Party ReadParty(const pugi::xml_node& party, const char (&address)[N])
{
    Party read;
    const char* cnpj = nullptr;
    const char* cpf = nullptr;
    ForEachChild(party, [&](const pugi::xml_node& field, const char* name) {
        if (NameIs(name, "CNPJ")) {
            if (!cnpj)
                cnpj = field.child_value();
        } else if (NameIs(name, "CPF")) {
            if (!cpf)
                cpf = field.child_value();
        } else if (NameIs(name, address)) {
            if (!read.uf) {
                if (const pugi::xml_node uf = field.child("UF"))
                    read.uf.emplace(uf.child_value());
            }
        } else if (NameIs(name, "idEstrangeiro")) {
            read.hasIdEstrangeiro = true;
        }
    });
    if (cnpj)
        read.id.emplace(cnpj);
    else if (cpf)
        read.id.emplace(cpf);
    return read;
}

// Why a file is refused, as ReadResult gives it.
struct Refusal
{
    ReadFailure kind;
    std::string message;
};

// Reads one NFe element; returns why it cannot be read, nothing when read.
std::optional<Refusal> ReadNote(const pugi::xml_node& nfe, Note& note)
{
    const pugi::xml_node inf = nfe.child("infNFe");
    if (!inf)
        return Refusal{ReadFailure::noInfNFe, "NFe has no infNFe"};
    note.version = inf.attribute("versao").value();
    if (note.version != "4.00" && note.version != "3.10")
        return Refusal{ReadFailure::unsupportedLayout,
                       note.version.empty()
                           ? std::string("infNFe has no versao (layout 4.00 or 3.10)")
                           : "layout version \"" + Shown(note.version) +
                                 "\" is not read (4.00 and 3.10 are)"};
    std::string_view id = inf.attribute("Id").value();
    if (id.starts_with("NFe"))
        id.remove_prefix(3);
    note.key = Shown(id, 60); // an access key has 44 digits

    // One walk over infNFe's children for ide, emit and dest (the first of each) and to count
    // the items, then the items from the first of them.
    bool ide = false;
    bool emit = false;
    bool dest = false;
    pugi::xml_node firstDet;
    std::size_t dets = 0;
    ForEachChild(inf, [&](const pugi::xml_node& part, const char* name) {
        switch (name[0]) {
        case 'i':
            if (NameIs(name, "ide") && !std::exchange(ide, true))
                ReadIdentification(part, note);
            break;
        case 'e':
            if (NameIs(name, "emit") && !std::exchange(emit, true)) {
                Party issuer = ReadParty(part, "enderEmit");
                note.issuerUf = std::move(issuer.uf);
                note.issuerId = std::move(issuer.id);
            }
            break;
        case 'd':
            if (NameIs(name, "det")) {
                if (dets++ == 0)
                    firstDet = part;
            } else if (NameIs(name, "dest") && !std::exchange(dest, true)) {
                Party recipient = ReadParty(part, "enderDest");
                note.recipientUf = std::move(recipient.uf);
                note.recipientId = std::move(recipient.id);
                note.recipientHasIdEstrangeiro = recipient.hasIdEstrangeiro;
            }
            break;
        default:
            break;
        }
    });

    note.items.reserve(dets);
    int position = 0;
    for (pugi::xml_node det = firstDet; det; det = det.next_sibling()) {
        if (NameIs(det.name(), "det"))
            ReadItem(det, ++position, note.items.emplace_back());
    }
    return std::nullopt;
}

ReadResult Failure(ReadFailure kind, std::string error)
{
    ReadResult result;
    result.failure = kind;
    result.error = std::move(error);
    return result;
}

} // namespace

ReadResult ReadNotes(std::string_view bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return Failure(ReadFailure::tooLarge, "larger than " +
                                                  std::to_string(kMaxFileBytes / 1024 / 1024) +
                                                  " MiB; a real note is well under that");
    if (bytes.empty())
        return Failure(ReadFailure::empty, "empty file");
    // With a byte order mark, or without one: every XML text starts with '<', which UTF-16 writes
    // with a zero byte after it (little-endian) or before it (big-endian); UTF-8 never does.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") ||
        bytes.starts_with(std::string_view("<\0", 2)) ||
        bytes.starts_with(std::string_view("\0<", 2)))
        return Failure(ReadFailure::utf16, "not UTF-8 (UTF-16); an NF-e is UTF-8");
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    if (const std::size_t bad = FirstInvalidUtf8(bytes); bad != std::string_view::npos)
        return Failure(ReadFailure::notUtf8, "not UTF-8 (" + Where(bytes, bad) + ")");
    if (bytes.find('\0') != std::string_view::npos)
        return Failure(ReadFailure::nulByte,
                       "not an XML text (a NUL byte at " + Where(bytes, bytes.find('\0')) + ")");

    // Line ends and blanks in attributes stay as written (pugixml's default would convert them):
    // no field the rules read holds either. A DOCTYPE is kept as a node so that it can be refused.
    // Parsed as a fragment so that whatever follows the root element is kept and can be refused:
    // otherwise pugixml takes a second root element, and drops text, without a word.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.data(), bytes.size(),
                             pugi::parse_cdata | pugi::parse_escapes | pugi::parse_declaration |
                                 pugi::parse_doctype | pugi::parse_fragment,
                             pugi::encoding_utf8);
    if (!parsed) {
        const auto offset = static_cast<std::size_t>(parsed.offset);
        // pugixml stops at the last byte when the text ends inside a tag or before an element is
        // closed; anything it stops at earlier is written wrong, not cut short.
        const std::size_t end = bytes.find_last_not_of(" \t\r\n");
        if (end != std::string_view::npos && offset >= end)
            return Failure(ReadFailure::cutShort,
                           "cut short at " + Where(bytes, offset + 1) +
                               ": the file ends before its elements are closed");
        return Failure(ReadFailure::malformed,
                       "malformed XML at " + Where(bytes, offset) + ": " + parsed.description());
    }
    bool rootSeen = false;
    for (const pugi::xml_node& node : document.children()) {
        const pugi::xml_node_type type = node.type();
        // Comments and processing instructions may follow the root element; a declaration
        // (another file's, as cat leaves it) may not.
        if (type != pugi::node_element && type != pugi::node_pcdata && type != pugi::node_cdata &&
            (type != pugi::node_declaration || !rootSeen))
            continue;
        if (type == pugi::node_element && !rootSeen) {
            rootSeen = true;
            continue;
        }
        // An element's offset is its name's, one past its '<'; a declaration's, two past.
        const auto at =
            static_cast<std::size_t>(node.offset_debug()) - (type == pugi::node_element       ? 1
                                                             : type == pugi::node_declaration ? 2
                                                                                              : 0);
        return Failure(ReadFailure::malformed, "malformed XML at " + Where(bytes, at) +
                                                   (rootSeen ? ": something after the root element"
                                                             : ": text before the root element"));
    }
    if (!rootSeen)
        return Failure(ReadFailure::malformed, "malformed XML at " + Where(bytes, bytes.size()) +
                                                   ": No document element found");

    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_doctype)
            return Failure(ReadFailure::doctype, "has a DOCTYPE, which no NF-e has");
        if (node.type() == pugi::node_declaration) {
            const std::string_view encoding = node.attribute("encoding").value();
            if (!encoding.empty() && !EqualsIgnoringCase(encoding, "UTF-8"))
                return Failure(ReadFailure::wrongEncoding, "declares the encoding \"" +
                                                               Shown(encoding) +
                                                               "\"; an NF-e is UTF-8");
        }
    }

    const pugi::xml_node root = document.document_element();
    const std::string_view name = root.name();
    if (name != "nfeProc" && name != "NFe" && name != "enviNFe")
        return Failure(ReadFailure::notNfe, "the root element <" + Shown(name) +
                                                "> is not an NF-e (nfeProc, NFe or enviNFe)");
    if (root.attribute("xmlns").value() != kNamespace)
        return Failure(ReadFailure::wrongNamespace, "the root element <" + std::string(name) +
                                                        "> is not in the namespace " +
                                                        std::string(kNamespace));

    ReadResult result;
    const auto read = [&result](const pugi::xml_node& nfe) {
        Note note;
        std::optional<Refusal> refusal = ReadNote(nfe, note);
        result.notes.push_back(std::move(note));
        return refusal;
    };
    std::optional<Refusal> refusal;
    if (name == "NFe") {
        refusal = read(root);
    } else {
        for (const pugi::xml_node& nfe : root.children("NFe")) {
            refusal = read(nfe);
            if (refusal || name == "nfeProc")
                break;
        }
        if (result.notes.empty())
            refusal = Refusal{ReadFailure::emptyBatch, std::string(name) + " holds no NFe"};
    }
    if (refusal)
        return Failure(refusal->kind, std::move(refusal->message));
    return result;
}

} // namespace cfop::nfe
