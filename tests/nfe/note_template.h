// Synthetic NF-e notes and their events for tests, fuzz seeds and benchmarks: small templates
// whose fields a test changes one at a time. Every party is fictitious: fake CNPJs (11111111000191
// issues, 22222222000191 receives) and the homologation recipient name.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cfop::nfe::testing {

struct ItemSpec
{
    std::string cfop = "5102";
    std::string ncm = "61091000";
    std::string prodExtra; // after prod/CFOP: DI, detExport, comb groups
    std::string icms = "<ICMS00><orig>0</orig><CST>00</CST></ICMS00>";
    std::string impostoExtra; // after ICMS: IPI, II, ISSQN
    std::string nItem;        // empty: the item's position
};

// An item with this CFOP, NCM and extra groups of prod, the rest as the template has it.
inline ItemSpec Item(std::string cfop, std::string ncm = "61091000", std::string prodExtra = "")
{
    ItemSpec item;
    item.cfop = std::move(cfop);
    item.ncm = std::move(ncm);
    item.prodExtra = std::move(prodExtra);
    return item;
}

struct NoteSpec
{
    std::string version = "4.00";
    std::string key = "35260911111111000191550010000000011000000010";
    // The fields of ide the rules read; unset leaves the element out.
    std::optional<std::string> mod = "55";
    std::optional<std::string> dhEmi = "2026-09-10T10:00:00-03:00";
    std::optional<std::string> tpNF = "1";
    std::optional<std::string> idDest = "1";
    std::optional<std::string> tpImp = "1";
    std::optional<std::string> finNFe = "1";
    std::string ideExtra; // after finNFe: tpNFCredito, NFref
    std::string issuerUf = "SP";
    std::string issuerId = "<CNPJ>11111111000191</CNPJ>";
    std::string issuerExtra = "<IE>111111111111</IE><CRT>3</CRT>"; // after enderEmit
    std::string afterItems; // between the items and the end of infNFe: transp
    std::string recipientUf = "SP";
    std::string recipientId = "<CNPJ>22222222000191</CNPJ>";
    std::vector<ItemSpec> items{ItemSpec{}};
};

inline constexpr const char* kNamespace = "http://www.portalfiscal.inf.br/nfe";

// <name>value</name>, or nothing when unset.
inline std::string Element(const char* name, const std::optional<std::string>& value)
{
    if (!value)
        return {};
    return std::string("<") + name + ">" + *value + "</" + name + ">";
}
inline constexpr const char* kReference =
    "<NFref><refNFe>35260911111111000191550010000000021000000020</refNFe></NFref>";

// The NFe element, unsigned unless `signature` is set.
inline std::string NFeXml(const NoteSpec& n, bool signature = false)
{
    std::string x =
        std::string("<NFe xmlns=\"") + kNamespace + "\"><infNFe versao=\"" + n.version +
        "\" Id=\"NFe" + n.key + "\"><ide><cUF>35</cUF><natOp>VENDA</natOp>" +
        Element("mod", n.mod) + "<serie>1</serie><nNF>1</nNF>" + Element("dhEmi", n.dhEmi) +
        Element("tpNF", n.tpNF) + Element("idDest", n.idDest) + Element("tpImp", n.tpImp) +
        "<tpAmb>2</tpAmb>" + Element("finNFe", n.finNFe) + n.ideExtra + "</ide><emit>" +
        n.issuerId + "<xNome>EMITENTE DE TESTE LTDA</xNome><enderEmit><xMun>SAO PAULO</xMun><UF>" +
        n.issuerUf + "</UF></enderEmit>" + n.issuerExtra + "</emit><dest>" + n.recipientId +
        "<xNome>NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR "
        "FISCAL</xNome><enderDest><UF>" +
        n.recipientUf + "</UF></enderDest></dest>";
    for (std::size_t i = 0; i < n.items.size(); ++i) {
        const ItemSpec& item = n.items[i];
        x += "<det nItem=\"" + (item.nItem.empty() ? std::to_string(i + 1) : item.nItem) +
             "\"><prod><cProd>" + std::to_string(i + 1) + "</cProd><xProd>PRODUTO " +
             std::to_string(i + 1) + "</xProd><NCM>" + item.ncm + "</NCM><CFOP>" + item.cfop +
             "</CFOP>" + item.prodExtra + "</prod><imposto><ICMS>" + item.icms + "</ICMS>" +
             item.impostoExtra + "</imposto></det>";
    }
    x += n.afterItems + "</infNFe>";
    if (signature)
        x += "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/>"
             "<SignatureValue>AAAA</SignatureValue></Signature>";
    return x + "</NFe>";
}

inline constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A file holding the note alone.
inline std::string NoteFile(const NoteSpec& n)
{
    return kDeclaration + NFeXml(n);
}

// A note as the state answered it: the signed note and its protocol, authorised (100) unless
// `cStat` says otherwise (110, 301, 302, 303: denied).
inline std::string AuthorisedFile(const NoteSpec& n, const std::string& cStat = "100")
{
    return kDeclaration + std::string("<nfeProc xmlns=\"") + kNamespace + "\" versao=\"4.00\">" +
           NFeXml(n, true) + "<protNFe versao=\"4.00\"><infProt><chNFe>" + n.key +
           "</chNFe><cStat>" + cStat + "</cStat></infProt></protNFe></nfeProc>";
}

// The access key of the template's issuer for note number `n` (1 to 99,999,999): as fake as the
// template's own, which is number 1.
inline std::string FakeKey(int n)
{
    std::string number = std::to_string(n);
    number.insert(0, 9 - number.size(), '0');
    return "3526091111111100019155001" + number + "1" + number.substr(1) + "0";
}

// A batch of notes as sent for authorisation.
inline std::string BatchFile(const std::vector<NoteSpec>& notes)
{
    std::string x = kDeclaration + std::string("<enviNFe xmlns=\"") + kNamespace +
                    "\" versao=\"4.00\"><idLote>1</idLote><indSinc>0</indSinc>";
    for (const NoteSpec& n : notes)
        x += NFeXml(n, true);
    return x + "</enviNFe>";
}

struct EventSpec
{
    std::string key = NoteSpec{}.key; // infEvento/chNFe
    std::string type = "110111";      // cancellation; 110112 by substitution, 110110 correction
    std::string answer = "135";       // retEvento's cStat: registered; 573 and others refuse
};

// The evento element, signed, as the issuer sends it.
inline std::string EventXml(const EventSpec& e)
{
    return "<evento versao=\"1.00\"><infEvento Id=\"ID" + e.type + e.key +
           "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11111111000191</CNPJ><chNFe>" + e.key +
           "</chNFe><dhEvento>2026-09-11T10:00:00-03:00</dhEvento><tpEvento>" + e.type +
           "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento "
           "versao=\"1.00\"><descEvento>EVENTO DE TESTE</descEvento><xJust>TESTE EM AMBIENTE DE "
           "HOMOLOGACAO</xJust></detEvento></infEvento><Signature "
           "xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/>"
           "<SignatureValue>AAAA</SignatureValue></Signature></evento>";
}

// An event and the state's answer to it.
inline std::string EventFile(const EventSpec& e)
{
    return kDeclaration + std::string("<procEventoNFe xmlns=\"") + kNamespace +
           "\" versao=\"1.00\">" + EventXml(e) +
           "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><cOrgao>35</cOrgao><cStat>" +
           e.answer + "</cStat><xMotivo>RESPOSTA DE TESTE</xMotivo><chNFe>" + e.key +
           "</chNFe><tpEvento>" + e.type +
           "</tpEvento><nSeqEvento>1</nSeqEvento></infEvento>"
           "</retEvento></procEventoNFe>";
}

// A batch of events as sent, not yet answered.
inline std::string EventBatchFile(const std::vector<EventSpec>& events)
{
    std::string x = kDeclaration + std::string("<envEvento xmlns=\"") + kNamespace +
                    "\" versao=\"1.00\"><idLote>1</idLote>";
    for (const EventSpec& e : events)
        x += EventXml(e);
    return x + "</envEvento>";
}

} // namespace cfop::nfe::testing
