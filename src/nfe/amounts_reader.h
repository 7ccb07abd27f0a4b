// Inside the library: reading a note's amounts for ReadNotes, from the nodes its own walk over
// each item hands over, so that asking for the amounts costs no second walk of the items.
#pragma once

#include "lumetra/nfe/amounts.h"
#include "lumetra/nfe/note.h"

#include <bitset>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace cfop::nfe::detail {

// One item's amounts, filled field by field as the reader meets them.
class ItemAmountsReader
{
public:
    // `problem` is the note's: the first amount that is not one, in any item.
    ItemAmountsReader(ItemAmounts& item, std::string& problem, int number)
        : item_(item), problem_(problem), number_(number)
    {
    }

    // A child of prod. Every child of every item is handed over, so the names that are no
    // amount's are let go here, inline, by their first letter, without a call.
    void ProductField(const pugi::xml_node& field, const char* name)
    {
        if (name[0] == 'v' || name[0] == 'i')
            ReadProductField(field, name);
    }
    // The item's ICMS group starts: true for the first, whose fields IcmsField then reads.
    bool IcmsGroup();
    // A child of that group: the values, orig, pICMS and indDeduzDeson.
    void IcmsField(const pugi::xml_node& field, const char* name)
    {
        if (name[0] == 'v' || name[0] == 'o' || name[0] == 'p' || name[0] == 'i')
            ReadIcmsField(field, name);
    }
    // The group's first CST or CSOSN, which the reader reads for the rules and hands on.
    void IcmsCode(const char* name, std::string_view text);
    void Tax(const pugi::xml_node& tax, const char* name); // another child of imposto
    void Returned(const pugi::xml_node& impostoDevol);

private:
    void ReadProductField(const pugi::xml_node& field, const char* name);
    void ReadIcmsField(const pugi::xml_node& field, const char* name);
    void Fail(const char* field, std::string_view text, std::string_view form);
    void Amount(ItemField field, const pugi::xml_node& node, const char* name);
    void ContributionSt(const pugi::xml_node& group, ItemField field, const char* value,
                        const char* included);

    ItemAmounts& item_;
    std::string& problem_;
    int number_;
    std::bitset<kItemFields> seen_;
    bool icms_ = false;
    bool origin_ = false;
    bool code_ = false;
    bool rate_ = false;
    bool deduct_ = false;
    bool returned_ = false;
};

// total/ICMSTot/vNF into amounts.vNF, or the note's problem.
void ReadTotal(const pugi::xml_node& total, NoteAmounts& amounts);

} // namespace cfop::nfe::detail
