// A check's results as the JSON objects of `cfop --check --json`, one file of a resolved month at
// a time: the command writes them to its output, a window into the report it saves, so the two
// are the same bytes.
//
//   a rejection        {"file", "key", "item", "cfop"[, "cfop_written"], "rule", "valid_from",
//                       "valid_to", "cstat", "application", "message"[, "state_may_accept"]}
//   an unread field    {"file", "key", "item", "field", "value"}
//   a note not checked {"file", "key", "state": "cancelled" | "denied"}, or
//                      {"file", "key", "state": "copy", "copy_of"}
//   a file not read    {"file", "error"}
#pragma once

#include "lumetra/nfe/json_writer.h"
#include "lumetra/nfe/month.h"

namespace cfop::nfe {

// The file's objects, in the order of its notes: each note's unread fields, then its rejections.
void AddCheckJson(JsonArray& array, const MonthFile& file);

} // namespace cfop::nfe
