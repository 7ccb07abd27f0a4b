// A check's results as CSV (csv_writer.h): the members of the command's JSON objects as columns,
// one header, the same rows for the command's --csv and a window's saved file.
//
//   file,key,item,cfop,cfop_written,rule,valid_from,valid_to,cstat,application,message,
//   state_may_accept,field,value,state,copy_of,error
//
// One row per rejection, per field not in the layout's form, per note not checked (cancelled,
// denied, a copy) and per file that could not be checked; each row fills the columns its JSON
// object has and leaves the others empty, as JSON leaves them out or writes null.
#pragma once

#include "lumetra/nfe/month.h"

#include <string>

namespace cfop::nfe {

void AppendCheckCsvHeader(std::string& out);

// The file's rows, in the order of its notes and, within a note, its unread fields, then its
// rejections (as the command's other outputs give them).
void AppendCheckCsvRows(std::string& out, const MonthFile& file);

} // namespace cfop::nfe
