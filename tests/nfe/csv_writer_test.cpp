// The CSV writer: the quoting of RFC 4180 on the fields that need it and on no other, and
// UTF-8 out whatever bytes come in.
#include "lumetra/nfe/csv_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using cfop::nfe::CsvWriter;

TEST(CsvWriter, QuotesOnlyWhatNeedsIt)
{
    const struct
    {
        std::string field;
        std::string written;
    } cases[] = {
        {"plain", "plain"},
        {"", ""},
        {" blanks kept ", " blanks kept "},
        {"Rejeição: ação", "Rejeição: ação"},
        {"a,b", "\"a,b\""},
        {"say \"x\"", "\"say \"\"x\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\r", "\"cr\r\""},
        // Ill-formed UTF-8 becomes U+FFFD, also inside a quoted field.
        {"S\xC3O", "S\xEF\xBF\xBDO"},
        {"\xFF,", "\"\xEF\xBF\xBD,\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        std::string out;
        CsvWriter(out).Field(c.field).EndRecord();
        EXPECT_EQ(out, c.written + "\r\n");
    }
}

TEST(CsvWriter, RecordsOfFieldsNumbersAndEmptyFields)
{
    std::string out;
    CsvWriter csv(out);
    csv.Field("file").Field("item").Field("error");
    csv.EndRecord();
    csv.Field("a.xml").Number(-12).Empty().EndRecord();
    csv.Empty().Empty().EndRecord();
    EXPECT_EQ(out, "file,item,error\r\na.xml,-12,\r\n,\r\n");
}

} // namespace
