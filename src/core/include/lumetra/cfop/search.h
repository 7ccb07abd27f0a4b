// The code search: turns the code field's text into the result field's text, with the number
// conversion it relies on. Needs no window and keeps no state.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace cfop {

// A text that is not a number. The message holds the text as typed, NUL bytes included.
class EConvertError : public std::exception
{
public:
    explicit EConvertError(std::string message);

    const std::string& message() const noexcept { return *message_; }
    const char* what() const noexcept override { return message_->c_str(); }

private:
    // Shared so that copying the exception cannot throw.
    std::shared_ptr<const std::string> message_;
};

// Converts `text` (UTF-8) to a number, honouring the user's decimal and thousands separators
// (Unicode code points). Accepts an optional sign, digits with at most one decimal separator and
// an optional exponent, with blanks and control characters around them; digit grouping is
// refused. Independent of the C library's locale. Throws EConvertError.
double StrToFloat(std::string_view text, char32_t decimalSeparator, char32_t thousandsSeparator);

enum TSearchKind
{
    soShowText,
    soKeepText,
    soConvertError
};

struct TSearchOutcome
{
    TSearchKind kind;
    // soShowText: the new result text; soConvertError: the whole failure message; else empty.
    std::string text;
};

// Searches the catalogue for the code in `codeText`: "Digite uma CFOP" for a blank text, the
// lookup text of a code, "CFOP Invalida!" for any other number but zero, which keeps the result.
TSearchOutcome SearchCode(std::string_view codeText, char32_t decimalSeparator,
                          char32_t thousandsSeparator);

} // namespace cfop
