// CSV text as RFC 4180 writes it, for the results a user takes into a spreadsheet: the command's
// --csv and a window's "save as CSV" write the same bytes through this.
#pragma once

#include <string>
#include <string_view>

namespace cfop::nfe {

// Records appended to a string: fields separated by commas, each record ended by CRLF; a field
// that holds a comma, a quote, CR or LF is quoted, its quotes doubled. Every ill-formed UTF-8
// sequence becomes U+FFFD, so the text is UTF-8 whatever the bytes given. No byte order mark: a
// header row of plain names is what readers of RFC 4180 expect first.
class CsvWriter
{
public:
    explicit CsvWriter(std::string& out) : out_(out) {}

    CsvWriter& Field(std::string_view text);
    CsvWriter& Number(long long value);
    CsvWriter& Empty(); // a field with nothing in it: what JSON writes as null
    void EndRecord();

private:
    void Separate();

    std::string& out_;
    bool first_ = true;
};

} // namespace cfop::nfe
