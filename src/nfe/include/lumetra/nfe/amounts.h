// The amounts of a note that its totals per CFOP are made of: per item, the product's values, its
// ICMS group's code, rate, bases and taxes, IPI, II, the returned IPI and the reform's IBS, CBS
// and IS; for the note, vNF. Read only when asked (ReadOptions::amounts), in exact cents.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cfop::nfe {

// The item's values the totals and the note's reconciliation read, each by its field's name.
enum class ItemField : std::uint8_t
{
    vProd,  // prod
    vFrete, // prod
    vSeg,   // prod
    vDesc,  // prod
    vOutro, // prod
    vBC,    // the ICMS group's
    vICMS,
    vFCP,
    vBCST,
    vICMSST,
    vFCPST,
    vICMSDeson,
    vICMSMonoReten,
    vIPI,      // IPI/IPITrib
    vIPIDevol, // impostoDevol/IPI
    vII,       // II
    vIBS,      // IBSCBS/gIBSCBS
    vCBS,      // IBSCBS/gIBSCBS/gCBS
    vIS,       // IS
    vPISST,    // PISST/vPIS where indSomaPISST is 1 (it is then part of vNF), else 0
    vCOFINSST, // COFINSST/vCOFINS where indSomaCOFINSST is 1, else 0
    Count
};

inline constexpr std::size_t kItemFields = static_cast<std::size_t>(ItemField::Count);

struct ItemAmounts
{
    std::array<std::int64_t, kItemFields> values{}; // cents; 0 where the note has no such field
    bool hasIcms = false;             // an ICMS group (an item taxed by ISSQN alone has none)
    std::optional<int> origin;        // the ICMS group's orig, 0 to 8
    std::string cst;                  // the ICMS group's CST (two digits), as written
    std::string csosn;                // or its CSOSN (three digits), as written
    std::optional<std::int32_t> rate; // pICMS in ten-thousandths
    bool deductsDeson = false; // indDeduzDeson is 1: vICMSDeson is taken off the item's value
    bool inTotal = true;       // indTot is not 0: vProd is part of the note's total
    bool directSale = false;   // veicProd/tpOp is 2, a vehicle's direct sale

    std::int64_t operator[](ItemField field) const
    {
        return values[static_cast<std::size_t>(field)];
    }
};

struct NoteAmounts
{
    std::vector<ItemAmounts> items;  // one per Note::items, in the same order
    std::optional<std::int64_t> vNF; // total/ICMSTot/vNF
    // The first amount that is not one, as "item 2, vProd: ..." (or "vNF: ..."); the note's
    // totals cannot be trusted then, so they are not counted. Empty when every amount was read.
    std::string problem;
};

} // namespace cfop::nfe
