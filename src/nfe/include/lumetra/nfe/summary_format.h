// The summary's formats, so that cfop and any window write the same bytes: JSON objects into an
// array (every amount a string with exactly two decimals: exact, where a JSON number would be a
// double), CSV by RFC 4180, and a text table that fits a terminal's width.
#pragma once

#include "lumetra/nfe/amount.h"
#include "lumetra/nfe/json_writer.h"
#include "lumetra/nfe/summary.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace cfop::nfe {

// One object per row of the summary, in its order: "kind" "group", "cfop", "direction" or
// "issuer", then the row's keys, "notes", "items" and every column by ColumnName.
void AddSummaryJson(JsonArray& array, const Summary& summary);

// {"kind": "mismatch", "file", "key", "rule": "W16-10", "cstat": 610, "vNF", "sum"}.
void AddMismatchJson(JsonArray& array, std::string_view file, std::string_view key,
                     const Mismatch& mismatch);

// A header row, then one row per row of the summary (lines end in CR LF, as RFC 4180 has them):
// kind, issuer, uf, direction, cfop, cst_icms, aliq_icms, notes, items, the columns, first_day,
// last_day; empty where the row has no such key. Amounts with a decimal point.
std::string SummaryCsv(const Summary& summary);

// Per issuer, each group with its values under it, the subtotals per CFOP after the CFOP's
// groups, then per direction and the issuer's; the register's six values always, the NF-e's
// sums where they are not zero. Numbers in `format`, lines at most `width` columns where the
// values allow it.
std::string SummaryText(const Summary& summary, const NumberFormat& format, std::size_t width = 80);

} // namespace cfop::nfe
