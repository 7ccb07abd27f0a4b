// The rows of a check's CSV, in the columns of check_csv.h.
#include "nfe/check_csv.h"

#include "nfe/csv_writer.h"
#include "nfe/rules.h"

namespace cfop::nfe {

void AppendCheckCsvHeader(std::string& out)
{
    CsvWriter csv(out);
    for (const char* column :
         {"file", "key", "item", "cfop", "rule", "cstat", "application", "message", "error"})
        csv.Field(column);
    csv.EndRecord();
}

void AppendCheckCsvRows(std::string& out, const CheckedFile& file)
{
    CsvWriter csv(out);
    if (file.failure) {
        csv.Field(file.name);
        for (int i = 0; i < 7; ++i)
            csv.Empty();
        csv.Field(file.error).EndRecord();
        return;
    }
    for (const CheckedNote& note : file.notes) {
        for (const Rejection& r : note.rejections) {
            csv.Field(file.name).Field(note.key);
            if (r.item)
                csv.Number(*r.item);
            else
                csv.Empty();
            if (r.cfop)
                csv.Number(*r.cfop);
            else
                csv.Empty();
            csv.Field(r.rule->id)
                .Number(r.rule->cstat)
                .Field(ApplicationName(r.rule->application))
                .Field(FullMessage(r))
                .Empty()
                .EndRecord();
        }
    }
}

} // namespace cfop::nfe
