// A check's report as JSON: one object per rejection, one per file that could not be read, in the
// order the files were handed over, exactly as `cfop --check --json` writes it. The command
// writes each object as its file comes; the notes window saves the whole array at the end; both
// through the members written here, so the two give the same bytes for the same files.
#pragma once

#include "core/json_writer.h"
#include "nfe/inputs.h"

#include <string>
#include <string_view>

namespace cfop::nfe {

// The members of a rejection's object: file, key, item, cfop, rule, cstat, application, message.
void AddRejectionJson(json::JsonObject& object, std::string_view file, const CheckedNote& note,
                      const Rejection& rejection);

// The members of a file's object when it gave no notes: file, error.
void AddFailureJson(json::JsonObject& object, const CheckedFile& file);

// The whole array, built one file at a time: what `cfop --check --json` writes on standard output
// for the same files, "[]" and a line break when nothing was rejected.
class CheckJson
{
public:
    void Add(const CheckedFile& file);
    // The array so far, closed; the writer is empty again afterwards.
    std::string Finish();

private:
    json::JsonObject Open();

    std::string text_;
};

} // namespace cfop::nfe
