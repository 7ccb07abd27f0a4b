// A check's results as CSV (csv_writer.h): the members of the command's JSON objects as columns,
// one header, the same rows for the command's --csv and a window's saved file.
//
//   file,key,item,cfop,rule,cstat,application,message,error
//
// One row per rejection, its error empty; one row per file that could not be checked, with the
// file and its error and the other columns empty. "item" and "cfop" are empty for a rule about
// the whole note. Notes that are not checked (an NFC-e) give no row, as they give no JSON object.
#pragma once

#include "nfe/inputs.h"

#include <string>

namespace cfop::nfe {

void AppendCheckCsvHeader(std::string& out);

// The file's rows, in the order of its notes and their rejections.
void AppendCheckCsvRows(std::string& out, const CheckedFile& file);

} // namespace cfop::nfe
