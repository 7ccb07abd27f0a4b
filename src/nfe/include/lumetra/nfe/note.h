// What the authorisation rules read of a note: the fields of its identification, issuer,
// recipient, transport and items that the CFOP rules test, as plain values. A field the note does
// not carry is unset (or false for the groups whose presence is the fact), so a rule can tell
// "missing" from any value. A field that is there but not in the layout's form is unset too, and
// listed in `unread` with its value as written, so that it cannot pass unnoticed.
#pragma once

#include "lumetra/nfe/amounts.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cfop::nfe {

// The fields the rules read whose form the reader checks.
enum class Field
{
    mod,    // ide/mod: 55 or 65
    tpNF,   // ide/tpNF: 0 or 1
    idDest, // ide/idDest: 1 to 3
    finNFe, // ide/finNFe: 1 to 6
    tpImp,  // ide/tpImp: 0 to 6
    dhEmi,  // ide/dhEmi: AAAA-MM-DDThh:mm:ssTZD
    refNFe, // ide/NFref/refNFe: an access key of 44 digits
    crt,    // emit/CRT: 1 to 4
    cst,    // an item's imposto/ICMS/ICMSxx/CST: two digits
    csosn   // an item's imposto/ICMS/ICMSSNxxx/CSOSN: three digits
};

// The field's path in the note, as the layout names it: "ide/idDest".
constexpr std::string_view FieldName(Field field)
{
    switch (field) {
    case Field::mod:
        return "ide/mod";
    case Field::tpNF:
        return "ide/tpNF";
    case Field::idDest:
        return "ide/idDest";
    case Field::finNFe:
        return "ide/finNFe";
    case Field::tpImp:
        return "ide/tpImp";
    case Field::dhEmi:
        return "ide/dhEmi";
    case Field::refNFe:
        return "ide/NFref/refNFe";
    case Field::crt:
        return "emit/CRT";
    case Field::cst:
        return "imposto/ICMS/CST";
    case Field::csosn:
        return "imposto/ICMS/CSOSN";
    }
    return "";
}

// A field present but not in the layout's form.
struct UnreadField
{
    Field field;
    std::optional<int> item; // nItem for a field of an item
    std::string value;       // as written, on one line and short (control characters shown as ?)

    bool operator==(const UnreadField&) const = default;
};

struct Item
{
    int number = 0;          // det/@nItem, or the item's position when that is unreadable
    bool hasCfop = false;    // prod/CFOP is there
    std::optional<int> cfop; // prod/CFOP when it is four digits
    std::string cfopWritten; // prod/CFOP as written when it is not (shown safely)
    std::optional<std::string> ncm;
    bool hasDi = false;                    // prod/DI
    bool hasDiDrawback = false;            // prod/DI/adi/nDraw
    bool hasExportInd = false;             // prod/detExport/exportInd
    bool hasExportDrawback = false;        // prod/detExport/nDraw
    bool hasComb = false;                  // prod/comb
    bool hasEncerrante = false;            // prod/comb/encerrante
    std::optional<std::string> combUfCons; // prod/comb/UFCons
    bool hasIpi = false;                   // imposto/IPI
    bool hasIi = false;                    // imposto/II
    bool hasIssqn = false;                 // imposto/ISSQN
    std::optional<std::string> icmsCst;    // the ICMS group's CST
    std::optional<std::string> icmsCsosn;  // the ICMS group's CSOSN
    std::optional<std::string> motDesIcms; // the ICMS group's motDesICMS
};

struct Note
{
    std::string key;           // infNFe/@Id without its "NFe" prefix
    std::string version;       // infNFe/@versao
    std::optional<int> model;  // ide/mod
    std::optional<int> tpNF;   // 0 entrada, 1 saída
    std::optional<int> idDest; // 1 internal, 2 interstate, 3 abroad
    std::optional<int>
        finNFe; // 1 normal, 2 complementary, 3 adjustment, 4 return, 5 credit, 6 debit
    std::optional<std::string> tpNFCredito;
    std::optional<int> tpImp; // the DANFE's form; 6 "DANFE Simplificado Tipo 2"
    std::optional<std::chrono::year_month_day> issueDay; // the date part of ide/dhEmi as written
    bool hasNfRef = false;                               // ide/NFref
    std::vector<std::string> referencedKeys;             // ide/NFref/refNFe, 44 digits each
    std::optional<std::string> issuerUf;                 // emit/enderEmit/UF
    std::optional<std::string> issuerId;                 // emit/CNPJ or emit/CPF
    std::optional<int> crt;                              // emit/CRT: 1 Simples Nacional ... 4 MEI
    bool issuerWithoutIe = false;                        // emit is there without an IE
    std::optional<std::string> recipientUf;              // dest/enderDest/UF
    std::optional<std::string> recipientId;              // dest/CNPJ or dest/CPF
    bool recipientHasIdEstrangeiro = false;              // dest/idEstrangeiro
    bool hasTransportCfop = false;                       // transp/retTransp/CFOP is there
    std::optional<int> transportCfop; // transp/retTransp/CFOP when it is four digits
    std::string transportCfopWritten; // as written when it is not (shown safely)
    std::vector<Item> items;
    std::optional<NoteAmounts> amounts; // read only when asked (ReadOptions::amounts)
    std::vector<UnreadField> unread;    // in document order
    // The answer of the authorising state that an nfeProc carries (protNFe/infProt/cStat):
    // unset for a note not yet sent (a bare NFe, a batch) or a protocol without a readable cStat.
    std::optional<int> protocolStatus;
};

} // namespace cfop::nfe
