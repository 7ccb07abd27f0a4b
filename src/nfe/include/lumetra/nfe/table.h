// The Portal da NF-e's "Tabela de CFOP": for each code of the table in force, whether an NF-e may
// carry it, what kind of operation it is (devolução, retorno, remessa, anulação, fuel,
// communication, transport) and from when. The authorisation rules read it; other programs may
// ask it by code. Constant data compiled into the library; safe from any thread.
#pragma once

#include "lumetra/cfop/date.h"

#include <optional>
#include <span>

namespace cfop::nfe {

// The core's, named here too for the table's readers (cfop::nfe::Date, cfop::nfe::InForce).
using cfop::Date;

struct TableEntry
{
    int code;
    bool allowed;       // indNFe: may be used in an NF-e or NFC-e
    bool communication; // indComunica
    bool transport;     // indTransp
    bool devolution;    // indDevol: a devolução code
    bool retorno;       // indRetor
    bool annulment;     // indAnula
    bool remessa;       // indRemes
    int fuel;           // indComb: 0 not fuel, 1 or 2 fuel
    bool ibsCbsOnly;    // indExcIBSCBS: only for a taxpayer liable to IBS/CBS
    Date validFrom;
    std::optional<Date> validTo; // unset while in force
};

// Every code of the table, ascending.
std::span<const TableEntry> Table();

// The table's line for `code`, or nullptr when the table has no such code.
const TableEntry* FindTableEntry(int code);

// InForce(entry, day): whether the entry is in force on `day` (both ends included).
using cfop::InForce;

} // namespace cfop::nfe
