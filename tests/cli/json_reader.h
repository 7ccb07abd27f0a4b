// A strict JSON reader (RFC 8259) for checking the cfop command's output: it rejects anything a
// conforming parser would, including raw control characters in strings and invalid UTF-8, so a
// test that reads the output back proves the output is JSON, not just that it looks like it.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jsonreader {

// Turns JSON text into a tree of values in one left-to-right pass of recursive descent, with no
// separate tokenizer. Parse wraps the text in a Reader, whose Document asks Element for one value;
// Element picks the grammar rule from the next byte and calls itself for nested items and members.
// The position pos_ is shared by the parsing steps, each of which leaves it just after what it
// consumed. The first breach of the grammar throws std::runtime_error through Fail, so no partial
// tree is returned. The finished tree owns its strings and doesn't refer to the input.
struct Value
{
    enum class Type
    {
        null,
        boolean,
        number,
        string,
        array,
        object
    };
    // Tells which of the fields below holds the content; the others keep their defaults. A fresh
    // Value is therefore already a JSON null.
    Type type = Type::null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Value> items;
    // A vector of pairs rather than a map, so members stay in the order they were written.
    std::vector<std::pair<std::string, Value>> members;

    bool IsNull() const { return type == Type::null; }

    // Searches linearly and throws for a wrong type or an absent name, so a test that expects a
    // member fails with its name. The reference points into this Value and is valid only as long
    // as it is.
    const Value& operator[](std::string_view key) const
    {
        if (type != Type::object)
            throw std::runtime_error("not an object");
        for (const auto& [name, value] : members) {
            if (name == key)
                return value;
        }
        throw std::runtime_error("no member " + std::string(key));
    }

    // Gives the names in written order; for a value that isn't an object the list is empty and
    // nothing is thrown.
    std::vector<std::string> Keys() const
    {
        std::vector<std::string> keys;
        for (const auto& member : members)
            keys.push_back(member.first);
        return keys;
    }
};

class Reader
{
public:
    // Keeps only a view, so the text must outlive the Reader.
    explicit Reader(std::string_view text) : text_(text) {}

    // Element has already skipped blanks after the value, so any byte left over is an error: "1 "
    // is accepted, "1 2" is not. One Reader serves one document, since pos_ is never reset.
    Value Document()
    {
        Value value = Element();
        if (pos_ != text_.size())
            Fail("text after the value");
        return value;
    }

private:
    // The offset is where reading stood when the fault was noticed, which can be past its start: a
    // duplicate member is reported after its closing quote. Being noreturn, it lets callers leave
    // variables unset on the failing branch.
    [[noreturn]] void Fail(const std::string& what) const
    {
        throw std::runtime_error("JSON: " + what + " at byte " + std::to_string(pos_));
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Yields '\0' at the end, so callers can compare without a bounds check; a NUL byte in the
    // text looks the same, and AtEnd tells the two apart.
    char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

    void SkipWhitespace()
    {
        while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\n' || Peek() == '\r'))
            ++pos_;
    }

    void Expect(char c)
    {
        if (Peek() != c || AtEnd())
            Fail(std::string("expected '") + c + "'");
        ++pos_;
    }

    // A word cut short by the end of the text also fails, because substr then returns fewer
    // characters.
    void Literal(std::string_view word)
    {
        if (text_.substr(pos_, word.size()) != word)
            Fail("bad literal");
        pos_ += word.size();
    }

    Value Element()
    {
        SkipWhitespace();
        Value value;
        switch (Peek()) {
        case '{':
            value.type = Value::Type::object;
            ++pos_;
            SkipWhitespace();
            if (Peek() == '}') {
                ++pos_;
                break;
            }
            for (;;) {
                // Reached again after each comma, where a name must follow; thus {"a":1,} fails on
                // the missing quote.
                SkipWhitespace();
                std::string name = String();
                for (const auto& member : value.members) {
                    if (member.first == name)
                        Fail("duplicate member " + name);
                }
                SkipWhitespace();
                Expect(':');
                value.members.emplace_back(std::move(name), Element());
                SkipWhitespace();
                if (Peek() == ',') {
                    ++pos_;
                    continue;
                }
                Expect('}');
                break;
            }
            break;
        case '[':
            value.type = Value::Type::array;
            ++pos_;
            SkipWhitespace();
            if (Peek() == ']') {
                ++pos_;
                break;
            }
            for (;;) {
                // After a comma a value is required: in [1,] the nested call meets ']' and fails
                // as a bad number.
                value.items.push_back(Element());
                SkipWhitespace();
                if (Peek() == ',') {
                    ++pos_;
                    continue;
                }
                Expect(']');
                break;
            }
            break;
        case '"':
            value.type = Value::Type::string;
            value.string = String();
            break;
        case 't':
            Literal("true");
            value.type = Value::Type::boolean;
            value.boolean = true;
            break;
        case 'f':
            Literal("false");
            value.type = Value::Type::boolean;
            break;
        case 'n':
            Literal("null");
            break;
        // Whatever starts no other kind of value lands here, including the end of the text, so
        // empty input fails with "bad number".
        default:
            value.type = Value::Type::number;
            value.number = Number();
        }
        SkipWhitespace();
        return value;
    }

    bool IsDigit() const { return !AtEnd() && Peek() >= '0' && Peek() <= '9'; }

    double Number()
    {
        const std::size_t start = pos_;
        if (Peek() == '-')
            ++pos_;
        // A leading zero must stand alone: for 01 the number ends after the 0, and the 1 then
        // fails in the caller as unexpected text.
        if (Peek() == '0') {
            ++pos_;
        } else if (IsDigit()) {
            while (IsDigit())
                ++pos_;
        } else {
            Fail("bad number");
        }
        if (Peek() == '.') {
            ++pos_;
            if (!IsDigit())
                Fail("bad fraction");
            while (IsDigit())
                ++pos_;
        }
        if (Peek() == 'e' || Peek() == 'E') {
            ++pos_;
            if (Peek() == '+' || Peek() == '-')
                ++pos_;
            if (!IsDigit())
                Fail("bad exponent");
            while (IsDigit())
                ++pos_;
        }
        // stod accepts more than JSON does, such as hexadecimal or "inf", so the scan above
        // settles the form first and only that slice is converted.
        return std::stod(std::string(text_.substr(start, pos_ - start)));
    }

    // Reads exactly four digits, with pos_ just after the 'u'. For 00e1 the value runs 0, 0, 14,
    // 225.
    unsigned Hex4()
    {
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = Peek();
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                Fail("bad \\u escape");
            value = value * 16 + digit;
            ++pos_;
        }
        return value;
    }

    // Spreads the code point over one to four bytes, six bits in each continuation byte: U+00E1
    // gives 0xC0 | 3 and 0x80 | 0x21, that is C3 A1. Surrogates must be ruled out by the caller.
    static void PutUtf8(std::string& out, unsigned c)
    {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // Copies one raw UTF-8 character, checking it by decoding it to its code point.
    void RawCharacter(std::string& out)
    {
        const auto lead = static_cast<unsigned char>(Peek());
        int extra;
        unsigned c;
        if (lead < 0x80) {
            extra = 0;
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            Fail("invalid UTF-8");
        }
        const std::size_t start = pos_++;
        for (int i = 0; i < extra; ++i) {
            if (AtEnd() || (static_cast<unsigned char>(Peek()) & 0xC0) != 0x80)
                Fail("invalid UTF-8");
            c = (c << 6) | (static_cast<unsigned char>(Peek()) & 0x3F);
            ++pos_;
        }
        // Smallest code point that needs each sequence length, indexed by the number of
        // continuation bytes. C0 AF decodes to 0x2F, below 0x80, and is refused as overlong; ED A0
        // 80 decodes to the surrogate 0xD800 and is refused too.
        static constexpr unsigned kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            Fail("invalid UTF-8");
        out.append(text_.substr(start, pos_ - start));
    }

    std::string String()
    {
        Expect('"');
        std::string out;
        for (;;) {
            if (AtEnd())
                Fail("unterminated string");
            const char c = Peek();
            if (c == '"') {
                ++pos_;
                return out;
            }
            // The cast matters where char is signed: bytes from 0x80 up would be negative and pass
            // for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("raw control character in a string");
            if (c != '\\') {
                RawCharacter(out);
                continue;
            }
            ++pos_;
            // With a backslash as the last byte this is '\0', which ends in "bad escape"; pos_ is
            // then one past the end, which AtEnd allows for.
            const char e = Peek();
            ++pos_;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned c1 = Hex4();
                if (c1 >= 0xD800 && c1 <= 0xDBFF) {
                    Literal("\\u");
                    const unsigned c2 = Hex4();
                    if (c2 < 0xDC00 || c2 > 0xDFFF)
                        Fail("unpaired surrogate");
                    c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                } else if (c1 >= 0xDC00 && c1 <= 0xDFFF) {
                    Fail("unpaired surrogate");
                }
                PutUtf8(out, c1);
                break;
            }
            default:
                Fail("bad escape");
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The temporary Reader lives until the return value is built, and the result keeps no view of the
// text.
inline Value Parse(std::string_view text)
{
    return Reader(text).Document();
}

} // namespace jsonreader
