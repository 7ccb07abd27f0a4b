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
        if (element.last_child().value() == first) {
            view_ = first;
            return;
        }
        bool found = false;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            const pugi::xml_node_type type = child.type();
            if (type != pugi::node_pcdata && type != pugi::node_cdata)
                continue;
            if (!found) {
                found = true;
                view_ = child.value();
                continue;
            }
            if (!joined_) {
                joined_ = true;
                text_.assign(view_);
            }
            text_ += child.value();
        }
    }

    std::string_view View() const { return joined_ ? std::string_view(text_) : view_; }

private:
    std::string_view view_;
    std::string text_;
    bool joined_ = false;
};

} // namespace cfop::nfe::detail
