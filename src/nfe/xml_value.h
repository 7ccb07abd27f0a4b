// A field's value as the NF-e readers take it from pugixml: all the text of its element. Private
// to the readers (reader.cpp, amounts_reader.cpp).
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace cfop::nfe::detail {

// The text and CDATA children of an element joined, the comments and processing instructions
// between them left out: <CFOP>11<!--x-->02</CFOP> and <CFOP><![CDATA[1102]]></CFOP> are both
// 1102 (pugixml's child_value() gives the first piece only). Almost every value is one piece:
// then it is a view of pugixml's text and nothing is copied; only a split value is joined, into
// a string this holds, so a view taken from it lives as long as the value.
class XmlValue
{
public:
    explicit XmlValue(const pugi::xml_node& element)
    {
        // Three calls into pugixml for the usual one piece, rather than a walk over the children
        // asking each its type: the first piece is the element's last child only when nothing
        // follows it. A text node's value points into the parsed text, so two nodes never share
        // it; where no text is at all, the empty view is the answer whichever way it is found.
        const char* const first = element.child_value();
        if (element.last_child().value() == first) [[likely]]
            view_ = first;
        else
            Join(element);
    }

    // A view of a joined value points into this object.
    XmlValue(const XmlValue&) = delete;
    XmlValue& operator=(const XmlValue&) = delete;

    std::string_view View() const { return view_; }

private:
    // Out of line: the one-piece path above stays small enough to be inlined where it is read.
    [[gnu::noinline]] void Join(const pugi::xml_node& element)
    {
        bool found = false;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            const pugi::xml_node_type type = child.type();
            if (type != pugi::node_pcdata && type != pugi::node_cdata)
                continue;
            if (found)
                text_ += child.value();
            else
                text_.assign(child.value());
            found = true;
        }
        view_ = text_;
    }

    std::string_view view_;
    std::string text_;
};

} // namespace cfop::nfe::detail
