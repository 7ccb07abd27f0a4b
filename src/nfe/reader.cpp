// Reading a file's notes with pugixml: no DTD processing and no external entities by design, the
// whole document in memory (bounded by kMaxFileBytes), then the fields the rules need copied out.
#include "nfe/reader.h"

#include "core/edition.h"
#include "core/utf8.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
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
    for (std::size_t i = 0; i < bytes.size();) {
        // Most of a note is ASCII: eight bytes at a time while none has its high bit set.
        std::uint64_t word;
        if (i + 8 <= bytes.size() &&
            (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080u) == 0)) {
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

std::optional<std::string> Text(const pugi::xml_node& node, const char* path)
{
    const pugi::xml_node found = node.first_element_by_path(path);
    if (!found)
        return std::nullopt;
    return std::string(found.child_value());
}

bool Has(const pugi::xml_node& node, const char* path)
{
    return static_cast<bool>(node.first_element_by_path(path));
}

// A small whole number written with digits only ("1", "55", "0001"), as the layout writes them.
std::optional<int> Number(std::string_view text, std::size_t maxDigits)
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

std::optional<std::string> EitherText(const pugi::xml_node& node, const char* a, const char* b)
{
    auto text = Text(node, a);
    return text ? text : Text(node, b);
}

bool Is(const pugi::xml_node& node, const char* name)
{
    return std::strcmp(node.name(), name) == 0;
}

std::optional<std::string> ValueOf(const pugi::xml_node& node)
{
    return std::string(node.child_value());
}

// One pass over prod's and imposto's children: an item has a few dozen of them, and looking each
// field up by name would walk them again for every field.
Item ReadItem(const pugi::xml_node& det, int position)
{
    Item item;
    item.number = Number(det.attribute("nItem").value(), 3).value_or(position);
    for (pugi::xml_node field = det.child("prod").first_child(); field;
         field = field.next_sibling()) {
        // By first letter: prod has a dozen fields and only five matter here.
        switch (field.name()[0]) {
        case 'C':
            if (Is(field, "CFOP")) {
                const std::string_view cfop = field.child_value();
                item.hasCfop = true;
                if (cfop.size() == 4)
                    item.cfop = Number(cfop, 4);
            }
            break;
        case 'N':
            if (Is(field, "NCM"))
                item.ncm = ValueOf(field);
            break;
        case 'D':
            item.hasDi = item.hasDi || Is(field, "DI");
            break;
        case 'd':
            if (Is(field, "detExport"))
                item.hasExportInd = item.hasExportInd || field.child("exportInd");
            break;
        case 'c':
            if (Is(field, "comb") && !item.hasComb) {
                item.hasComb = true;
                item.hasEncerrante = static_cast<bool>(field.child("encerrante"));
                item.combUfCons = Text(field, "UFCons");
            }
            break;
        default:
            break;
        }
    }

    for (pugi::xml_node tax = det.child("imposto").first_child(); tax; tax = tax.next_sibling()) {
        if (Is(tax, "IPI")) {
            item.hasIpi = true;
        } else if (Is(tax, "II")) {
            item.hasIi = true;
        } else if (Is(tax, "ICMS")) {
            // The ICMS group is the one element under ICMS (ICMS00, ICMS40, ICMSSN102...).
            const pugi::xml_node icms = tax.find_child(
                [](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
            for (pugi::xml_node value = icms.first_child(); value; value = value.next_sibling()) {
                if (Is(value, "CST") && !item.icmsCst)
                    item.icmsCst = ValueOf(value);
                else if (Is(value, "CSOSN") && !item.icmsCsosn)
                    item.icmsCsosn = ValueOf(value);
                else if (Is(value, "motDesICMS") && !item.motDesIcms)
                    item.motDesIcms = ValueOf(value);
            }
        }
    }
    return item;
}

// Reads one NFe element; returns an error text, empty when read.
std::string ReadNote(const pugi::xml_node& nfe, Note& note)
{
    const pugi::xml_node inf = nfe.child("infNFe");
    if (!inf)
        return "NFe has no infNFe";
    note.version = inf.attribute("versao").value();
    if (note.version != "4.00" && note.version != "3.10")
        return note.version.empty() ? std::string("infNFe has no versao (layout 4.00 or 3.10)")
                                    : "layout version \"" + Shown(note.version) +
                                          "\" is not read (4.00 and 3.10 are)";
    std::string_view id = inf.attribute("Id").value();
    if (id.starts_with("NFe"))
        id.remove_prefix(3);
    note.key = Shown(id, 60); // an access key has 44 digits

    // One pass over ide, as over an item's fields; the first of each name counts.
    bool seen[6] = {};
    const auto first = [&seen](int i) { return !std::exchange(seen[i], true); };
    for (pugi::xml_node field = inf.child("ide").first_child(); field;
         field = field.next_sibling()) {
        // Most of ide's twenty fields start with another letter than the seven read here.
        if (!std::strchr("mtifdN", field.name()[0]))
            continue;
        if (Is(field, "mod") && first(0)) {
            note.model = Number(field.child_value(), 2);
        } else if (Is(field, "tpNF") && first(1)) {
            note.tpNF = Number(field.child_value(), 1);
        } else if (Is(field, "idDest") && first(2)) {
            note.idDest = Number(field.child_value(), 1);
        } else if (Is(field, "finNFe") && first(3)) {
            note.finNFe = Number(field.child_value(), 1);
        } else if (Is(field, "tpNFCredito") && first(4)) {
            note.tpNFCredito = ValueOf(field);
        } else if (Is(field, "dhEmi") && first(5)) {
            const std::string_view dhEmi = field.child_value();
            if (dhEmi.size() >= 10)
                note.issueDay = ParseIsoDate(dhEmi.substr(0, 10));
        } else if (Is(field, "NFref")) {
            note.hasNfRef = true;
        }
    }

    const pugi::xml_node emit = inf.child("emit");
    note.issuerUf = Text(emit, "enderEmit/UF");
    note.issuerId = EitherText(emit, "CNPJ", "CPF");
    const pugi::xml_node dest = inf.child("dest");
    note.recipientUf = Text(dest, "enderDest/UF");
    note.recipientId = EitherText(dest, "CNPJ", "CPF");
    note.recipientHasIdEstrangeiro = Has(dest, "idEstrangeiro");

    const auto dets = inf.children("det");
    note.items.reserve(static_cast<std::size_t>(std::distance(dets.begin(), dets.end())));
    int position = 0;
    for (const pugi::xml_node& det : dets)
        note.items.push_back(ReadItem(det, ++position));
    return {};
}

ReadResult Failure(std::string error)
{
    ReadResult result;
    result.error = std::move(error);
    return result;
}

} // namespace

ReadResult ReadNotes(std::string_view bytes)
{
    if (bytes.size() > kMaxFileBytes)
        return Failure("larger than " + std::to_string(kMaxFileBytes / 1024 / 1024) +
                       " MiB; a real note is well under that");
    if (bytes.empty())
        return Failure("empty file");
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
        return Failure("not UTF-8 (UTF-16); an NF-e is UTF-8");
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    if (const std::size_t bad = FirstInvalidUtf8(bytes); bad != std::string_view::npos)
        return Failure("not UTF-8 (" + Where(bytes, bad) + ")");
    if (bytes.find('\0') != std::string_view::npos)
        return Failure("not an XML text (a NUL byte at " + Where(bytes, bytes.find('\0')) + ")");

    // Line ends and blanks in attributes stay as written (pugixml's default would convert them):
    // no field the rules read holds either. A DOCTYPE is kept as a node so that it can be refused.
    pugi::xml_document document;
    const pugi::xml_parse_result parsed = document.load_buffer(
        bytes.data(), bytes.size(),
        pugi::parse_cdata | pugi::parse_escapes | pugi::parse_declaration | pugi::parse_doctype,
        pugi::encoding_utf8);
    if (!parsed)
        return Failure("malformed XML at " + Where(bytes, static_cast<std::size_t>(parsed.offset)) +
                       ": " + parsed.description());

    for (const pugi::xml_node& node : document.children()) {
        if (node.type() == pugi::node_doctype)
            return Failure("has a DOCTYPE, which no NF-e has");
        if (node.type() == pugi::node_declaration) {
            const std::string_view encoding = node.attribute("encoding").value();
            if (!encoding.empty() && !EqualsIgnoringCase(encoding, "UTF-8"))
                return Failure("declares the encoding \"" + Shown(encoding) +
                               "\"; an NF-e is UTF-8");
        }
    }

    const pugi::xml_node root = document.document_element();
    const std::string_view name = root.name();
    if (name != "nfeProc" && name != "NFe" && name != "enviNFe")
        return Failure("the root element <" + Shown(name) +
                       "> is not an NF-e (nfeProc, NFe or enviNFe)");
    if (root.attribute("xmlns").value() != kNamespace)
        return Failure("the root element <" + std::string(name) + "> is not in the namespace " +
                       std::string(kNamespace));

    ReadResult result;
    const auto read = [&result](const pugi::xml_node& nfe) {
        Note note;
        std::string error = ReadNote(nfe, note);
        result.notes.push_back(std::move(note));
        return error;
    };
    std::string error;
    if (name == "NFe") {
        error = read(root);
    } else {
        for (const pugi::xml_node& nfe : root.children("NFe")) {
            error = read(nfe);
            if (!error.empty() || name == "nfeProc")
                break;
        }
        if (result.notes.empty())
            error = std::string(name) + " holds no NFe";
    }
    if (!error.empty())
        return Failure(std::move(error));
    return result;
}

} // namespace cfop::nfe
