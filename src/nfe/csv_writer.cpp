// The quoting of RFC 4180: only where a field needs it, so plain values stay as they read.
#include "lumetra/nfe/csv_writer.h"

#include "lumetra/cfop/utf8.h"

namespace cfop::nfe {

void CsvWriter::Separate()
{
    if (!first_)
        out_ += ',';
    first_ = false;
}

CsvWriter& CsvWriter::Field(std::string_view text)
{
    Separate();
    const std::string valid = utf8::IsValid(text) ? std::string(text) : utf8::Sanitized(text);
    if (valid.find_first_of(",\"\r\n") == std::string::npos) {
        out_ += valid;
        return *this;
    }
    out_ += '"';
    for (const char c : valid) {
        if (c == '"')
            out_ += '"';
        out_ += c;
    }
    out_ += '"';
    return *this;
}

CsvWriter& CsvWriter::Number(long long value)
{
    Separate();
    out_ += std::to_string(value);
    return *this;
}

CsvWriter& CsvWriter::Empty()
{
    Separate();
    return *this;
}

void CsvWriter::EndRecord()
{
    out_ += "\r\n";
    first_ = true;
}

} // namespace cfop::nfe
