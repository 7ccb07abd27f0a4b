// Reading a file's notes with pugixml: no DTD processing and no external entities by design, the
// whole document in memory (bounded by kMaxFileBytes), then the fields the rules need copied out.
#include "lumetra/nfe/reader.h"

#include "nfe/amounts_reader.h"
#include "nfe/xml_value.h"

#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/text.h"
#include "lumetra/cfop/utf8.h"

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

// Calls visit(child, name) for each child of `parent` that has a name, in document order: one
// walk over a parent's children instead of one lookup by name per field, each of which would walk
// them again. As pugixml's own lookups by name, this sees every node that has a name. Each step is
// two calls into pugixml, not three: a node without a name (the end, or a text) is the only one
// asked whether it is a node at all, since every element has a name and the null node has none.
// The visits of the fields of every item (det, prod, imposto, the ICMS group) are inlined into
// their walks: left to itself the compiler calls each one, and the call's entry and exit cost
// as much as the visit of a field it does not read.
#if defined(__GNUC__)
#define LUMETRA_NFE_INLINE_STEP __attribute__((always_inline))
#else
#define LUMETRA_NFE_INLINE_STEP
#endif

template <typename Visit> void ForEachChild(const pugi::xml_node& parent, Visit visit)
{
    for (pugi::xml_node child = parent.first_child();; child = child.next_sibling()) {
        const char* const name = child.name();
        if (name[0] != '\0')
            visit(child, name);
        else if (!child)
            return;
    }
}

std::optional<std::string> Text(const pugi::xml_node& node, const char* path)
{
    const pugi::xml_node found = node.first_element_by_path(path);
    if (!found)
        return std::nullopt;
    return std::string(detail::XmlValue(found).View());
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

// Exactly `count` digits.
bool IsDigits(std::string_view text, std::size_t count)
{
    if (text.size() != count)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A field the layout writes as one digit from `low` to `high`: no blank, sign or leading zero.
std::optional<int> Digit(std::string_view text, char low, char high)
{
    if (text.size() != 1 || text[0] < low || text[0] > high)
        return std::nullopt;
    return text[0] - '0';
}

// A CFOP as the layout writes it: four digits, the first not 0. Anything else is no code of any
// table, and is kept as written for the rejection that says so.
void ReadCfop(std::string_view text, std::optional<int>& cfop, std::string& written)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.size() == 4 && text[0] >= '1' && text[0] <= '9' && digit(text[1]) && digit(text[2]) &&
        digit(text[3]))
        cfop =
            (text[0] - '0') * 1000 + (text[1] - '0') * 100 + (text[2] - '0') * 10 + (text[3] - '0');
    else
        written = Shown(text);
}

// The date part of a dhEmi in the layout's form, AAAA-MM-DDThh:mm:ssTZD (TZD: -03:00 and the
// like), or nothing when it is not in that form.
std::optional<Date> DayOfIssue(std::string_view text)
{
    // "2026-09-10T10:00:00-03:00": the time's and the offset's digits two by two.
    const auto two = [text](std::size_t at, int limit) {
        return IsDigits(text.substr(at, 2), 2) &&
               (text[at] - '0') * 10 + (text[at + 1] - '0') < limit;
    };
    if (text.size() != 25 || text[10] != 'T' || text[13] != ':' || text[16] != ':' ||
        (text[19] != '-' && text[19] != '+') || text[22] != ':' || !two(11, 24) || !two(14, 60) ||
        !two(17, 60) || !two(20, 15) || !two(23, 60) || !IsDigits(text.substr(0, 4), 4))
        return std::nullopt;
    return ParseIsoDate(text.substr(0, 10));
}

// Reads a field whose form the layout fixes: its value when `parse` accepts it, else it is listed
// as unread with its value as written.
template <typename T, typename Parse>
void ReadChecked(std::string_view text, Parse parse, Field field, std::optional<int> item,
                 std::optional<T>& out, std::vector<UnreadField>& unread)
{
    if (auto value = parse(text))
        out = std::move(*value);
    else
        unread.push_back({field, item, Shown(text)});
}

void ReadProduct(const pugi::xml_node& prod, Item& item, detail::ItemAmountsReader* amounts)
{
    ForEachChild(prod, [&item, amounts](const pugi::xml_node& field,
                                        const char* name) LUMETRA_NFE_INLINE_STEP {
        if (amounts)
            amounts->ProductField(field, name);
        // By first letter: prod has a dozen fields and only five matter here.
        switch (name[0]) {
        case 'C':
            if (NameIs(name, "CFOP") && !item.hasCfop) {
                item.hasCfop = true;
                ReadCfop(detail::XmlValue(field).View(), item.cfop, item.cfopWritten);
            }
            break;
        case 'N':
            if (NameIs(name, "NCM"))
                item.ncm.emplace(detail::XmlValue(field).View());
            break;
        case 'D':
            if (NameIs(name, "DI")) {
                item.hasDi = true;
                for (const pugi::xml_node& adi : field.children("adi"))
                    item.hasDiDrawback = item.hasDiDrawback || adi.child("nDraw");
            }
            break;
        case 'd':
            if (NameIs(name, "detExport")) {
                item.hasExportInd = item.hasExportInd || field.child("exportInd");
                item.hasExportDrawback = item.hasExportDrawback || field.child("nDraw");
            }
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

void ReadTaxes(const pugi::xml_node& imposto, Item& item, std::vector<UnreadField>& unread,
               detail::ItemAmountsReader* amounts)
{
    bool cst = false;
    bool csosn = false;
    ForEachChild(imposto, [&](const pugi::xml_node& tax, const char* name) LUMETRA_NFE_INLINE_STEP {
        if (NameIs(name, "IPI")) {
            item.hasIpi = true;
            if (amounts)
                amounts->Tax(tax, name);
        } else if (NameIs(name, "II")) {
            item.hasIi = true;
            if (amounts)
                amounts->Tax(tax, name);
        } else if (NameIs(name, "ISSQN")) {
            item.hasIssqn = true;
        } else if (NameIs(name, "ICMS")) {
            // The ICMS group is the one element under ICMS (ICMS00, ICMS40, ICMSSN102...).
            pugi::xml_node group = tax.first_child();
            while (group && group.type() != pugi::node_element)
                group = group.next_sibling();
            detail::ItemAmountsReader* const icmsAmounts =
                amounts && group && amounts->IcmsGroup() ? amounts : nullptr;
            // Every item has one: read in place rather than through ReadChecked's copy.
            const auto code = [&](std::string_view text, std::size_t digits, Field which,
                                  std::optional<std::string>& out) {
                if (IsDigits(text, digits))
                    out.emplace(text);
                else
                    unread.push_back({which, item.number, Shown(text)});
            };
            ForEachChild(
                group, [&](const pugi::xml_node& value, const char* field) LUMETRA_NFE_INLINE_STEP {
                    if (icmsAmounts)
                        icmsAmounts->IcmsField(value, field);
                    if (NameIs(field, "CST") || NameIs(field, "CSOSN")) {
                        const bool isCst = field[2] == 'T';
                        if (!std::exchange(isCst ? cst : csosn, true)) {
                            const detail::XmlValue text(value);
                            if (icmsAmounts)
                                icmsAmounts->IcmsCode(field, text.View());
                            if (isCst)
                                code(text.View(), 2, Field::cst, item.icmsCst);
                            else
                                code(text.View(), 3, Field::csosn, item.icmsCsosn);
                        }
                    } else if (NameIs(field, "motDesICMS")) {
                        if (!item.motDesIcms)
                            item.motDesIcms.emplace(detail::XmlValue(value).View());
                    }
                });
        } else if (amounts) {
            amounts->Tax(tax, name);
        }
    });
}

// An item's fields, from the first prod and the first imposto of its det; with its amounts
// (from those and the first impostoDevol) when `amounts` is given, in the same walk.
void ReadItem(const pugi::xml_node& det, int position, Item& item, std::vector<UnreadField>& unread,
              NoteAmounts* amounts)
{
    // nItem is det's only attribute as the layout writes it: asked for first by name, without
    // pugixml's lookup (and its strcmp) unless it is not the first.
    const pugi::xml_attribute first = det.first_attribute();
    const pugi::xml_attribute number =
        NameIs(first.name(), "nItem") ? first : det.attribute("nItem");
    item.number = Number(number.value(), 3).value_or(position);
    std::optional<detail::ItemAmountsReader> reader;
    if (amounts)
        reader.emplace(amounts->items.emplace_back(), amounts->problem, item.number);
    detail::ItemAmountsReader* const values = reader ? &*reader : nullptr;
    bool product = false;
    bool taxes = false;
    ForEachChild(det, [&](const pugi::xml_node& part, const char* name) LUMETRA_NFE_INLINE_STEP {
        if (NameIs(name, "prod")) {
            if (!std::exchange(product, true))
                ReadProduct(part, item, values);
        } else if (NameIs(name, "imposto")) {
            if (!std::exchange(taxes, true))
                ReadTaxes(part, item, unread, values);
        } else if (values && NameIs(name, "impostoDevol")) {
            values->Returned(part);
        }
    });
}

// The first of each name counts, in ide as everywhere a field is read.
void ReadIdentification(const pugi::xml_node& ide, Note& note)
{
    bool seen[7] = {};
    const auto first = [&seen](int i) { return !std::exchange(seen[i], true); };
    const auto digit = [](char low, char high) {
        return [low, high](std::string_view text) { return Digit(text, low, high); };
    };
    const auto read = [&note](const pugi::xml_node& field, auto parse, Field which,
                              std::optional<int>& out) {
        ReadChecked(detail::XmlValue(field).View(), parse, which, std::nullopt, out, note.unread);
    };
    ForEachChild(ide, [&](const pugi::xml_node& field, const char* name) {
        switch (name[0]) {
        case 'm':
            if (NameIs(name, "mod") && first(0))
                read(
                    field,
                    [](std::string_view text) {
                        return text == "55" || text == "65" ? Number(text, 2) : std::nullopt;
                    },
                    Field::mod, note.model);
            break;
        case 't':
            if (NameIs(name, "tpNF")) {
                if (first(1))
                    read(field, digit('0', '1'), Field::tpNF, note.tpNF);
            } else if (NameIs(name, "tpNFCredito")) {
                if (first(4))
                    note.tpNFCredito.emplace(detail::XmlValue(field).View());
            } else if (NameIs(name, "tpImp") && first(6)) {
                read(field, digit('0', '6'), Field::tpImp, note.tpImp);
            }
            break;
        case 'i':
            if (NameIs(name, "idDest") && first(2))
                read(field, digit('1', '3'), Field::idDest, note.idDest);
            break;
        case 'f':
            if (NameIs(name, "finNFe") && first(3))
                read(field, digit('1', '6'), Field::finNFe, note.finNFe);
            break;
        case 'd':
            if (NameIs(name, "dhEmi") && first(5))
                ReadChecked(detail::XmlValue(field).View(), DayOfIssue, Field::dhEmi, std::nullopt,
                            note.issueDay, note.unread);
            break;
        case 'N':
            if (NameIs(name, "NFref")) {
                note.hasNfRef = true;
                for (const pugi::xml_node& ref : field.children("refNFe")) {
                    const detail::XmlValue value(ref);
                    const std::string_view key = value.View();
                    if (IsDigits(key, 44))
                        note.referencedKeys.emplace_back(key);
                    else
                        note.unread.push_back({Field::refNFe, std::nullopt, Shown(key)});
                }
            }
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
    bool hasIe = false;
    pugi::xml_node crt; // the issuer's
};

template <std::size_t N> Party ReadParty(const pugi::xml_node& party, const char (&address)[N])
{
    Party read;
    pugi::xml_node cnpj;
    pugi::xml_node cpf;
    ForEachChild(party, [&](const pugi::xml_node& field, const char* name) {
        if (NameIs(name, "CNPJ")) {
            if (!cnpj)
                cnpj = field;
        } else if (NameIs(name, "CPF")) {
            if (!cpf)
                cpf = field;
        } else if (NameIs(name, address)) {
            if (!read.uf) {
                if (const pugi::xml_node uf = field.child("UF"))
                    read.uf.emplace(detail::XmlValue(uf).View());
            }
        } else if (NameIs(name, "idEstrangeiro")) {
            read.hasIdEstrangeiro = true;
        } else if (NameIs(name, "IE")) {
            read.hasIe = read.hasIe || !detail::XmlValue(field).View().empty();
        } else if (NameIs(name, "CRT")) {
            if (!read.crt)
                read.crt = field;
        }
    });
    if (cnpj)
        read.id.emplace(detail::XmlValue(cnpj).View());
    else if (cpf)
        read.id.emplace(detail::XmlValue(cpf).View());
    return read;
}

// Why a file is refused, as ReadResult gives it.
struct Refusal
{
    ReadFailure kind;
    std::string message;
};

// Reads one NFe element; returns why it cannot be read, nothing when read.
std::optional<Refusal> ReadNote(const pugi::xml_node& nfe, Note& note, const ReadOptions& options)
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
    bool transp = false;
    pugi::xml_node firstDet;
    pugi::xml_node total;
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
                note.issuerWithoutIe = !issuer.hasIe;
                if (issuer.crt)
                    ReadChecked(
                        detail::XmlValue(issuer.crt).View(),
                        [](std::string_view text) { return Digit(text, '1', '4'); }, Field::crt,
                        std::nullopt, note.crt, note.unread);
            }
            break;
        case 't':
            if (NameIs(name, "transp") && !std::exchange(transp, true)) {
                if (const pugi::xml_node cfop = part.child("retTransp").child("CFOP")) {
                    note.hasTransportCfop = true;
                    ReadCfop(detail::XmlValue(cfop).View(), note.transportCfop,
                             note.transportCfopWritten);
                }
            } else if (options.amounts && !total && NameIs(name, "total")) {
                total = part;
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
    NoteAmounts* const amounts = options.amounts ? &note.amounts.emplace() : nullptr;
    if (amounts)
        amounts->items.reserve(dets);
    int position = 0;
    for (pugi::xml_node det = firstDet; det; det = det.next_sibling()) {
        if (NameIs(det.name(), "det"))
            ReadItem(det, ++position, note.items.emplace_back(), note.unread, amounts);
    }
    if (amounts && total)
        detail::ReadTotal(total, *amounts);
    return std::nullopt;
}

// The note's protocol in an nfeProc: its answer, and that it answers this note.
std::optional<Refusal> ReadProtocol(const pugi::xml_node& protNFe, Note& note)
{
    if (!protNFe)
        return std::nullopt;
    if (const std::optional<std::string> status = Text(protNFe, "infProt/cStat"))
        note.protocolStatus = Number(*status, 3);
    const std::optional<std::string> key = Text(protNFe, "infProt/chNFe");
    if (key && Shown(*key, 60) != note.key)
        return Refusal{ReadFailure::protocolMismatch,
                       "the protocol (protNFe) is for note " + Shown(*key, 60) + ", not for " +
                           (note.key.empty() ? std::string("this note") : note.key)};
    return std::nullopt;
}

// One evento element; `answer` is its retEvento, or null for an event not yet answered.
std::optional<Refusal> ReadEvent(const pugi::xml_node& evento, const pugi::xml_node& answer,
                                 Event& event)
{
    const pugi::xml_node inf = evento.child("infEvento");
    if (!inf)
        return Refusal{ReadFailure::badEvent, "evento has no infEvento"};
    const std::optional<std::string> key = Text(inf, "chNFe");
    if (!key || key->empty())
        return Refusal{ReadFailure::badEvent, "the event has no chNFe (the note's access key)"};
    event.key = Shown(*key, 60);
    const std::optional<std::string> type = Text(inf, "tpEvento");
    if (!type)
        return Refusal{ReadFailure::badEvent, "the event has no tpEvento"};
    const std::optional<int> number = type->size() == 6 ? Number(*type, 6) : std::nullopt;
    if (!number)
        return Refusal{ReadFailure::badEvent,
                       "tpEvento \"" + Shown(*type) + "\" is not an event type (six digits)"};
    event.type = *number;
    if (!answer)
        return std::nullopt;
    const std::optional<std::string> status = Text(answer, "infEvento/cStat");
    event.answer = status ? Number(*status, 3) : std::nullopt;
    if (!event.answer)
        return Refusal{ReadFailure::badEvent, "the answer (retEvento) has no cStat"};
    const std::optional<std::string> answered = Text(answer, "infEvento/chNFe");
    if (answered && Shown(*answered, 60) != event.key)
        return Refusal{ReadFailure::protocolMismatch, "the answer (retEvento) is for note " +
                                                          Shown(*answered, 60) + ", not for " +
                                                          event.key};
    return std::nullopt;
}

// The events of procEventoNFe, evento or envEvento.
std::optional<Refusal> ReadEvents(const pugi::xml_node& root, std::string_view name,
                                  std::vector<Event>& events)
{
    if (name == "evento")
        return ReadEvent(root, pugi::xml_node(), events.emplace_back());
    if (name == "procEventoNFe") {
        const pugi::xml_node evento = root.child("evento");
        if (!evento)
            return Refusal{ReadFailure::emptyBatch, "procEventoNFe holds no evento"};
        const pugi::xml_node answer = root.child("retEvento");
        if (!answer)
            return Refusal{ReadFailure::badEvent, "procEventoNFe has no answer (retEvento)"};
        return ReadEvent(evento, answer, events.emplace_back());
    }
    // A batch as sent: no answers yet. A bad event is named by its place in the batch.
    for (const pugi::xml_node& evento : root.children("evento")) {
        if (std::optional<Refusal> refusal =
                ReadEvent(evento, pugi::xml_node(), events.emplace_back())) {
            refusal->message = "evento " + std::to_string(events.size()) + ": " + refusal->message;
            return refusal;
        }
    }
    if (events.empty())
        return Refusal{ReadFailure::emptyBatch, "envEvento holds no evento"};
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

Authorisation AuthorisationOf(const Note& note)
{
    if (!note.protocolStatus)
        return Authorisation::notSent;
    switch (*note.protocolStatus) {
    case 100:
    case 150:
        return Authorisation::authorised;
    case 110:
    case 301:
    case 302:
    case 303:
        return Authorisation::denied;
    default:
        return Authorisation::other;
    }
}

bool Cancels(const Event& event)
{
    return (event.type == 110111 || event.type == 110112) && event.answer &&
           (*event.answer == 135 || *event.answer == 136 || *event.answer == 155);
}

ReadResult ReadNotes(std::string_view bytes, const ReadOptions& options)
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
            if (!encoding.empty() && !text::EqualsIgnoringAsciiCase(encoding, "UTF-8"))
                return Failure(ReadFailure::wrongEncoding, "declares the encoding \"" +
                                                               Shown(encoding) +
                                                               "\"; an NF-e is UTF-8");
        }
    }

    const pugi::xml_node root = document.document_element();
    const std::string_view name = root.name();
    if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
        const std::string_view local = name.substr(colon + 1);
        if (local == "nfeProc" || local == "NFe" || local == "enviNFe")
            return Failure(ReadFailure::namespacePrefix,
                           "the root element <" + Shown(name) + "> has the namespace prefix \"" +
                               Shown(name.substr(0, colon)) +
                               "\"; an NF-e is written without one (the "
                               "authorisers refuse prefixes)");
    }
    const bool events = name == "procEventoNFe" || name == "evento" || name == "envEvento";
    if (name != "nfeProc" && name != "NFe" && name != "enviNFe" && !events)
        return Failure(ReadFailure::notNfe, "the root element <" + Shown(name) +
                                                "> is not an NF-e (nfeProc, NFe or enviNFe)");
    if (root.attribute("xmlns").value() != kNamespace)
        return Failure(ReadFailure::wrongNamespace, "the root element <" + std::string(name) +
                                                        "> is not in the namespace " +
                                                        std::string(kNamespace));

    ReadResult result;
    if (events) {
        if (std::optional<Refusal> refusal = ReadEvents(root, name, result.events))
            return Failure(refusal->kind, std::move(refusal->message));
        return result;
    }
    const auto read = [&result, &options](const pugi::xml_node& nfe) {
        Note note;
        std::optional<Refusal> refusal = ReadNote(nfe, note, options);
        result.notes.push_back(std::move(note));
        return refusal;
    };
    std::optional<Refusal> refusal;
    if (name == "NFe") {
        refusal = read(root);
    } else {
        for (const pugi::xml_node& nfe : root.children("NFe")) {
            refusal = read(nfe);
            // In a batch, a bad note is named by its place, as a bad event is.
            if (refusal && name == "enviNFe")
                refusal->message =
                    "NFe " + std::to_string(result.notes.size()) + ": " + refusal->message;
            if (refusal || name == "nfeProc")
                break;
        }
        if (result.notes.empty())
            refusal = Refusal{ReadFailure::emptyBatch, std::string(name) + " holds no NFe"};
        else if (!refusal && name == "nfeProc")
            refusal = ReadProtocol(root.child("protNFe"), result.notes.front());
    }
    if (refusal)
        return Failure(refusal->kind, std::move(refusal->message));
    return result;
}

} // namespace cfop::nfe
