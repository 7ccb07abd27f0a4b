// What the authorisation rules read of a note: the fields of its identification, issuer,
// recipient and items that the CFOP rules test, as plain values. A field the note does not carry
// is unset (or false for the groups whose presence is the fact), so a rule can tell "missing"
// from any value.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace cfop::nfe {

struct Item
{
    int number = 0;          // det/@nItem, or the item's position when that is unreadable
    bool hasCfop = false;    // prod/CFOP is there
    std::optional<int> cfop; // prod/CFOP when it is four digits
    std::optional<std::string> ncm;
    bool hasDi = false;                    // prod/DI
    bool hasExportInd = false;             // prod/detExport/exportInd
    bool hasComb = false;                  // prod/comb
    bool hasEncerrante = false;            // prod/comb/encerrante
    std::optional<std::string> combUfCons; // prod/comb/UFCons
    bool hasIpi = false;                   // imposto/IPI
    bool hasIi = false;                    // imposto/II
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
    std::optional<std::chrono::year_month_day> issueDay; // the date part of ide/dhEmi as written
    bool hasNfRef = false;                               // ide/NFref
    std::optional<std::string> issuerUf;                 // emit/enderEmit/UF
    std::optional<std::string> issuerId;                 // emit/CNPJ or emit/CPF
    std::optional<std::string> recipientUf;              // dest/enderDest/UF
    std::optional<std::string> recipientId;              // dest/CNPJ or dest/CPF
    bool recipientHasIdEstrangeiro = false;              // dest/idEstrangeiro
    std::vector<Item> items;
    // The answer of the authorising state that an nfeProc carries (protNFe/infProt/cStat):
    // unset for a note not yet sent (a bare NFe, a batch) or a protocol without a readable cStat.
    std::optional<int> protocolStatus;
};

} // namespace cfop::nfe
