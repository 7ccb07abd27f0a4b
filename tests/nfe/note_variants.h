// The variants of the template note that the rules' tests start from: exports, imports, returns,
// an NFC-e, an NF-e printed as DANFE Simplificado, an MEI, the ICMS groups and the fields only
// some rules read. Shared by the library's rule tests and the command's tests of the rules data.
#pragma once

#include "note_template.h"

#include <string>
#include <utility>
#include <vector>

namespace cfop::nfe::testing {

// A dhEmi on that day, at noon in Brasília.
inline std::string IssuedOn(const char* day)
{
    return std::string(day) + "T12:00:00-03:00";
}

// The export, import and fuel notes the variants start from; each passes every rule.
inline NoteSpec Export(const std::string& cfop = "7102")
{
    NoteSpec n;
    n.idDest = "3";
    n.recipientUf = "EX";
    n.recipientId = "<idEstrangeiro>A1234</idEstrangeiro>";
    n.items[0].cfop = cfop;
    n.items[0].icms = "<ICMS40><orig>0</orig><CST>41</CST></ICMS40>";
    return n;
}

inline NoteSpec Import(const std::string& cfop = "3102")
{
    NoteSpec n = Export(cfop);
    n.tpNF = "0";
    n.items[0].prodExtra = "<DI><nDI>1</nDI></DI>";
    n.items[0].impostoExtra = "<IPI><cEnq>999</cEnq></IPI><II><vII>1.00</vII></II>";
    n.items[0].icms = "<ICMS00><orig>1</orig><CST>00</CST></ICMS00>";
    return n;
}

inline NoteSpec Interstate(const std::string& cfop = "6102")
{
    NoteSpec n;
    n.idDest = "2";
    n.recipientUf = "RJ";
    n.items[0].cfop = cfop;
    return n;
}

inline NoteSpec Return(const std::string& cfop = "5202")
{
    NoteSpec n;
    n.finNFe = "4";
    n.ideExtra = kReference;
    n.items[0].cfop = cfop;
    return n;
}

inline std::string Comb(const std::string& inside = "")
{
    return "<comb><cProdANP>210203001</cProdANP>" + inside + "</comb>";
}

template <typename F> inline NoteSpec With(NoteSpec n, F change)
{
    change(n);
    return n;
}

inline NoteSpec On(NoteSpec n, const char* day)
{
    n.dhEmi = IssuedOn(day);
    return n;
}

// An NFC-e: model 65 in the field and in the key, a sale to a consumer of the issuer's state.
inline constexpr const char* kNfceKey = "35260911111111000191650010000000011000000010";
inline NoteSpec Nfce(std::vector<ItemSpec> items = {Item("5102")})
{
    NoteSpec n;
    n.mod = "65";
    n.key = kNfceKey;
    n.tpImp = "4";
    n.recipientId = "<CPF>11111111111</CPF>";
    n.items = std::move(items);
    return n;
}

// An NF-e printed as DANFE Simplificado Tipo 2.
inline NoteSpec Simplified(std::vector<ItemSpec> items)
{
    NoteSpec n;
    n.tpImp = "6";
    n.items = std::move(items);
    return n;
}

// The ICMS groups an item may carry.
inline std::string Cst(const std::string& cst)
{
    return "<ICMS00><orig>0</orig><CST>" + cst + "</CST></ICMS00>";
}
inline std::string Csosn(const std::string& csosn)
{
    return "<ICMSSN102><orig>0</orig><CSOSN>" + csosn + "</CSOSN></ICMSSN102>";
}

inline ItemSpec WithIcms(ItemSpec item, std::string icms)
{
    item.icms = std::move(icms);
    return item;
}

inline ItemSpec WithIssqn(ItemSpec item)
{
    item.impostoExtra = "<ISSQN><vBC>1.00</vBC><vAliq>2.00</vAliq></ISSQN>";
    return item;
}

// An issuer that is an MEI (CRT 4), and one liable only to IBS/CBS (no IE).
inline NoteSpec Mei(NoteSpec n)
{
    n.issuerExtra = "<IE>111111111111</IE><CRT>4</CRT>";
    return n;
}
inline NoteSpec WithoutIe(NoteSpec n)
{
    n.issuerExtra = "<CRT>3</CRT>";
    return n;
}

inline std::string Referencing(const std::string& key)
{
    return "<NFref><refNFe>" + key + "</refNFe></NFref>";
}

inline std::string RetainedOnTransport(const std::string& cfop)
{
    return "<transp><modFrete>0</modFrete><retTransp><vServ>10.00</vServ><CFOP>" + cfop +
           "</CFOP></retTransp></transp>";
}

// A note whose second item has an entrada code on a saída note: one rejection, I08-10.
inline NoteSpec Rejected()
{
    NoteSpec n;
    n.items = {Item("5102"), Item("1102")};
    return n;
}

// The notes of a batch: one that passes, one rejected on its second item, and an NFC-e with an
// entrada code, which none of the NFC-e's codes is.
struct MixedBatch
{
    NoteSpec passes;
    NoteSpec rejected = With(
        Rejected(), [](NoteSpec& n) { n.key = "35260911111111000191550010000000031000000030"; });
    NoteSpec nfce = With(NoteSpec{}, [](NoteSpec& n) {
        n.mod = "65";
        n.key = "35260911111111000191650010000000041000000040";
        n.items = {Item("1102")};
    });

    std::string File() const { return BatchFile({passes, rejected, nfce}); }
};

} // namespace cfop::nfe::testing
