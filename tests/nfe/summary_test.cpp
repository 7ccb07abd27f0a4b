// Totals per CFOP on synthetic notes (obviously fake numbers): exact amounts, the lines of one
// note computed by hand for each kind of ICMS group, the W16-10 reconciliation, the summer's
// subtotals and merging, and each format's exact bytes, the JSON and CSV read back.
#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/utf8.h"
#include "lumetra/nfe/amount.h"
#include "lumetra/nfe/reader.h"
#include "lumetra/nfe/summary.h"
#include "lumetra/nfe/summary_format.h"
#include "note_template.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace cfop::nfe;
using cfop::nfe::testing::ItemSpec;
using cfop::nfe::testing::NoteSpec;

// --- Exact amounts ---------------------------------------------------------------------------

TEST(Amount, ParsesExactlyWhatTheLayoutWrites)
{
    // Text goes in as the note writes it and comes out in cents: "100.10" gives 10010 and "0.05"
    // gives 5. An amount has either no decimals or exactly two, so "1.5" and "1.505" give nothing,
    // as do a sign, a space, a comma or a leading zero. The whole part may have 13 digits:
    // "1000000000000" still parses, to 100000000000000 cents, and one digit more does not.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
        {"0", 0},
        {"0.00", 0},
        {"0.05", 5},
        {"100", 10000},
        {"100.10", 10010},
        {"9999999999999.99", kMaxAmount},
        {"1000000000000", 100000000000000},
        {"", std::nullopt},
        {"00", std::nullopt},
        {"01.00", std::nullopt},
        {"1.5", std::nullopt},
        {"1.505", std::nullopt},
        {"1,50", std::nullopt},
        {"-1.00", std::nullopt},
        {"+1.00", std::nullopt},
        {" 1.00", std::nullopt},
        {"1.00 ", std::nullopt},
        {"1.", std::nullopt},
        {".50", std::nullopt},
        {"1e3", std::nullopt},
        {"10000000000000", std::nullopt}, // 14 digits
        {"1.0.0", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseAmount(text), expected) << '"' << text << '"';
}

// Rates are held in ten-thousandths of a percent, so every accepted length of decimals lands on
// one integer scale: "4.125" is 4.125 * 10000 = 41250, and "12" and "12.00" would both be 120000.
// One decimal, five decimals, four whole digits or a leading zero give nothing.
TEST(Amount, ParsesRatesOfTwoToFourDecimals)
{
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"0", 0},
        {"18.00", 180000},
        {"4.125", 41250},
        {"1.2345", 12345},
        {"999.9999", 9999999},
        {"12", 120000},
        {"0.5", std::nullopt},
        {"1.23456", std::nullopt},
        {"1000", std::nullopt},
        {"018.00", std::nullopt},
        {"18,00", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseRate(text), expected) << '"' << text << '"';
}

TEST(Amount, FormatsTwoDecimalsWithTheGivenSeparators)
{
    // The first separator goes before the decimals and the second between groups of three digits.
    // Without a format the decimals follow a point and there are no groups, which is the form the
    // JSON and CSV expect.
    const NumberFormat br{",", "."};
    // A no-break space takes two bytes in UTF-8, so this format checks that a separator is
    // inserted as a string and not as one char.
    const NumberFormat nbsp{",", "\u00A0"};
    EXPECT_EQ(FormatAmount(0), "0.00");
    EXPECT_EQ(FormatAmount(5), "0.05");
    EXPECT_EQ(FormatAmount(-5), "-0.05");
    EXPECT_EQ(FormatAmount(123456), "1234.56");
    EXPECT_EQ(FormatAmount(123456, br), "1.234,56");
    EXPECT_EQ(FormatAmount(-123456789, br), "-1.234.567,89");
    // Exactly three whole digits: a separator written before the first group would show here as
    // ".999,99".
    EXPECT_EQ(FormatAmount(99999, br), "999,99");
    EXPECT_EQ(FormatAmount(123456, nbsp), "1\u00A0234,56");
    // Far beyond 64 bits: ten million notes of 990 items at the layout's largest value.
    const Cents huge = Cents(kMaxAmount) * 990 * 10'000'000;
    // 999999999999999 * 990 * 10000000 is about 9.9e24 cents, while 64 signed bits end near
    // 9.2e18. The formatter must therefore work on the whole Cents value and not narrow it on the
    // way.
    EXPECT_EQ(FormatAmount(huge), "98999999999999901000000.00");
    EXPECT_EQ(FormatAmount(-huge), "-98999999999999901000000.00");
    // At least two decimals are written, and trailing zeros after those are dropped: 180000 gives
    // "18.00", 41250 gives "4,125" and 12345 keeps all four.
    EXPECT_EQ(FormatRate(180000), "18.00");
    EXPECT_EQ(FormatRate(41250, br), "4,125");
    EXPECT_EQ(FormatRate(12345), "1.2345");
    EXPECT_EQ(FormatRate(0), "0.00");
}

// --- Synthetic notes with amounts --------------------------------------------------------------

std::string Prod(const std::string& vProd, const std::string& more = "")
{
    // The quantity is 1.0000, so the unit value equals vProd and one argument fills both. The
    // extra elements go between vProd and indTot, where the freight, insurance, discount and other
    // costs of the cases below belong.
    return "<uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>" + vProd + "</vUnCom><vProd>" + vProd +
           "</vProd>" + more + "<indTot>1</indTot>";
}

// Argument order matters, since all four are strings: CFOP, then the product's elements, the ICMS
// group, and the other tax groups, which follow the ICMS in the file's imposto.
ItemSpec It(const std::string& cfop, const std::string& prod, const std::string& icms,
            const std::string& imposto = "")
{
    ItemSpec item;
    item.cfop = cfop;
    item.prodExtra = prod;
    item.icms = icms;
    item.impostoExtra = imposto;
    return item;
}

// The origin and the CST together make the line's three-digit code: origin 0 with CST 00 is "000",
// and origin 1 gives "100" as in the import case.
std::string Icms00(const std::string& vBC, const std::string& rate, const std::string& vICMS,
                   const std::string& orig = "0")
{
    return "<ICMS00><orig>" + orig + "</orig><CST>00</CST><modBC>3</modBC><vBC>" + vBC +
           "</vBC><pICMS>" + rate + "</pICMS><vICMS>" + vICMS + "</vICMS></ICMS00>";
}

// The note's file, with total/ICMSTot/vNF and, after the imposto of item `devolItem` (from 1),
// its returned IPI.
std::string File(const NoteSpec& n, const std::string& vNF, int devolItem = 0,
                 const std::string& vIPIDevol = "")
{
    std::string xml = cfop::nfe::testing::NoteFile(n);
    if (devolItem > 0) {
        std::size_t at = 0;
        // Each step finds the next closing tag and moves past its 10 characters, so after the loop
        // the position is just behind the imposto of item devolItem. The item must exist: a search
        // that finds nothing would leave a position unrelated to any item.
        for (int i = 0; i < devolItem; ++i)
            at = xml.find("</imposto>", at) + 10;
        xml.insert(at, "<impostoDevol><pDevol>100.00</pDevol><IPI><vIPIDevol>" + vIPIDevol +
                           "</vIPIDevol></IPI></impostoDevol>");
    }
    // An empty vNF leaves the whole total group out, which the test of the largest amounts uses to
    // get lines with no total to compare. The group's own vProd stays 0.00 whatever the items
    // hold, so no case here may depend on it.
    if (!vNF.empty())
        xml.insert(xml.find("</infNFe>"),
                   "<total><ICMSTot><vProd>0.00</vProd><vNF>" + vNF + "</vNF></ICMSTot></total>");
    return xml;
}

// Every note of these tests passes through here, with amounts switched on; without that option
// LinesOf would have nothing to work on.
Note ReadOne(const std::string& file)
{
    ReadResult read = ReadNotes(file, ReadOptions{.amounts = true});
    EXPECT_EQ(read.error, "");
    // An ASSERT macro cannot be used in a function that returns a value, so the failure is
    // recorded by hand and an empty note returned. The test then goes on and fails, instead of
    // reading past the end of an empty list.
    if (read.notes.size() != 1) {
        ADD_FAILURE() << "notes: " << read.notes.size();
        return Note{};
    }
    return std::move(read.notes[0]);
}

// A line as expected: its key and the columns that are not zero, by their text names.
struct ExpectedLine
{
    // The origin digit followed by the CST, such as "220", or the three-digit CSOSN on its own.
    std::string cst;
    int cfop;
    std::string rate;
    int items;
    std::map<std::string, std::string> values;
};

// Both overloads write the same text for equal lines, so a failed comparison shows whole lines
// that can be read side by side.
std::string Describe(const C190Line& line)
{
    std::string out = line.key.cstIcms + "/" + std::to_string(line.key.cfop) + "/" +
                      FormatRate(line.key.rate) + " items " + std::to_string(line.totals.items);
    for (std::size_t i = 0; i < kColumns; ++i) {
        // Zero columns are left out, so an expected line must leave them out too: an entry of
        // "0.00" in its map would never match. In return, a column that is unexpectedly not zero
        // appears in the text and fails the test.
        if (line.totals.values[i] != 0)
            out += " " + std::string(ColumnTitle(static_cast<Column>(i))) + "=" +
                   FormatAmount(line.totals.values[i]);
    }
    return out;
}

std::string Describe(const ExpectedLine& line)
{
    std::string out = line.cst + "/" + std::to_string(line.cfop) + "/" + line.rate + " items " +
                      std::to_string(line.items);
    // The walk follows the columns and not the map, whose order is alphabetical; otherwise the two
    // texts would list the same values in different orders.
    for (std::size_t i = 0; i < kColumns; ++i) {
        const auto found = line.values.find(std::string(ColumnTitle(static_cast<Column>(i))));
        if (found != line.values.end())
            out += " " + found->first + "=" + found->second;
    }
    return out;
}

struct LinesCase
{
    std::string name;
    std::string file;
    std::vector<ExpectedLine> lines;
    // Empty means that no disagreement may be reported, either because vNF agrees with the items
    // or because the note is not under the rule.
    std::optional<std::pair<std::string, std::string>> mismatch = std::nullopt; // vNF, sum
};

NoteSpec NoteOf(std::vector<ItemSpec> items)
{
    NoteSpec n;
    n.items = std::move(items);
    return n;
}

std::vector<LinesCase> LinesCases()
{
    std::vector<LinesCase> cases;
    const std::string ipi = "<IPI><cEnq>999</cEnq><IPITrib><CST>50</CST><vBC>100.00</vBC>"
                            "<pIPI>10.00</pIPI><vIPI>10.00</vIPI></IPITrib></IPI>";
    // The plainest line, against which the others can be read: origin 0 and CST 00 make "000", and
    // vProd alone is the value of the operation. The ICMS of 18.00 is already inside the price and
    // is not added to it.
    cases.push_back(
        {"one item CST 00",
         File(NoteOf({It("5102", Prod("100.00"), Icms00("100.00", "18.00", "18.00"))}), "100.00"),
         {{"000",
           5102,
           "18.00",
           1,
           {{"VL_OPR", "100.00"},
            {"VL_BC_ICMS", "100.00"},
            {"VL_ICMS", "18.00"},
            {"vProd", "100.00"}}}}});
    // VL_OPR is 100.00 + 10.00 freight, then 50.00 - 5.00 discount: 110.00 + 45.00 = 155.00. The
    // vProd column stays gross at 150.00, with freight and discount shown beside it as positive
    // amounts.
    cases.push_back({"two items of one CST, CFOP and rate make one line",
                     File(NoteOf({It("5102", Prod("100.00", "<vFrete>10.00</vFrete>"),
                                     Icms00("110.00", "18.00", "19.80")),
                                  It("5102", Prod("50.00", "<vDesc>5.00</vDesc>"),
                                     Icms00("45.00", "18.00", "8.10"))}),
                          "155.00"),
                     {{"000",
                       5102,
                       "18.00",
                       2,
                       {{"VL_OPR", "155.00"},
                        {"VL_BC_ICMS", "155.00"},
                        {"VL_ICMS", "27.90"},
                        {"vProd", "150.00"},
                        {"vFrete", "10.00"},
                        {"vDesc", "5.00"}}}}});
    // The 18% item comes first in the note and its line second, so the lines are ordered by key
    // and not by where an item appears.
    cases.push_back({"one CFOP at two rates makes two lines, the lower rate first",
                     File(NoteOf({It("5102", Prod("100.00"), Icms00("100.00", "18.00", "18.00")),
                                  It("5102", Prod("200.00"), Icms00("200.00", "12.00", "24.00"))}),
                          "300.00"),
                     {{"000",
                       5102,
                       "12.00",
                       1,
                       {{"VL_OPR", "200.00"},
                        {"VL_BC_ICMS", "200.00"},
                        {"VL_ICMS", "24.00"},
                        {"vProd", "200.00"}}},
                      {"000",
                       5102,
                       "18.00",
                       1,
                       {{"VL_OPR", "100.00"},
                        {"VL_BC_ICMS", "100.00"},
                        {"VL_ICMS", "18.00"},
                        {"vProd", "100.00"}}}}});
    // Origin 2 with CST 20 gives "220". The base is taken as the note states it, 66.67, and is not
    // recomputed from pRedBC, while VL_OPR keeps the full 100.00.
    cases.push_back(
        {"CST 20: the reduced base",
         File(NoteOf(
                  {It("5102", Prod("100.00"),
                      "<ICMS20><orig>2</orig><CST>20</CST><modBC>3</modBC><pRedBC>33.3333</pRedBC>"
                      "<vBC>66.67</vBC><pICMS>18.00</pICMS><vICMS>12.00</vICMS></ICMS20>")}),
              "100.00"),
         {{"220",
           5102,
           "18.00",
           1,
           {{"VL_OPR", "100.00"},
            {"VL_BC_ICMS", "66.67"},
            {"VL_ICMS", "12.00"},
            {"vProd", "100.00"}}}}});
    // VL_OPR is 100.00 + 7.20 ST + 2.80 FCP-ST = 110.00. VL_ICMS adds the own FCP, 18.00 + 2.00 =
    // 20.00, and VL_ICMS_ST adds the FCP-ST, 7.20 + 2.80 = 10.00. The vFCP and vFCPST columns
    // repeat parts already inside those two, so adding all columns up would count them twice.
    cases.push_back(
        {"CST 10 with own FCP and FCP-ST: both in the taxes, ST in the operation",
         File(NoteOf({It("5401", Prod("100.00"),
                         "<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>100.00</vBC>"
                         "<pICMS>18.00</pICMS><vICMS>18.00</vICMS><vBCFCP>100.00</vBCFCP>"
                         "<pFCP>2.00</pFCP><vFCP>2.00</vFCP><modBCST>4</modBCST>"
                         "<vBCST>140.00</vBCST><pICMSST>18.00</pICMSST><vICMSST>7.20</vICMSST>"
                         "<vBCFCPST>140.00</vBCFCPST><pFCPST>2.00</pFCPST><vFCPST>2.80</vFCPST>"
                         "</ICMS10>")}),
              "110.00"),
         {{"010",
           5401,
           "18.00",
           1,
           {{"VL_OPR", "110.00"},
            {"VL_BC_ICMS", "100.00"},
            {"VL_ICMS", "20.00"},
            {"VL_BC_ICMS_ST", "140.00"},
            {"VL_ICMS_ST", "10.00"},
            {"vProd", "100.00"},
            {"vFCP", "2.00"},
            {"vFCPST", "2.80"}}}}});
    // Every amount in this group belongs to an earlier operation, so none reaches a column, and
    // VL_OPR stays at 100.00 without the 9.40 and 1.60. The group has no pICMS, which makes the
    // rate of the key 0.00.
    cases.push_back(
        {"CST 60: ST collected earlier is not ST of the operation",
         File(NoteOf({It("5405", Prod("100.00"),
                         "<ICMS60><orig>0</orig><CST>60</CST><vBCSTRet>80.00</vBCSTRet>"
                         "<pST>18.00</pST><vICMSSubstituto>5.00</vICMSSubstituto>"
                         "<vICMSSTRet>9.40</vICMSSTRet><vBCFCPSTRet>80.00</vBCFCPSTRet>"
                         "<pFCPSTRet>2.00</pFCPSTRet><vFCPSTRet>1.60</vFCPSTRet></ICMS60>")}),
              "100.00"),
         {{"060", 5405, "0.00", 1, {{"VL_OPR", "100.00"}, {"vProd", "100.00"}}}}});
    // The two groups differ only in the flag, so any difference between the lines below comes from
    // it.
    const auto cst40 = [](const std::string& deduct) {
        return "<ICMS40><orig>0</orig><CST>40</CST><vICMSDeson>18.00</vICMSDeson>"
               "<motDesICMS>7</motDesICMS><indDeduzDeson>" +
               deduct + "</indDeduzDeson></ICMS40>";
    };
    // 100.00 - 18.00 = 82.00, in the line and in vNF. The relief is also kept as a positive amount
    // in its own column.
    cases.push_back({"CST 40 with indDeduzDeson 1: the relief comes off the operation",
                     File(NoteOf({It("6109", Prod("100.00"), cst40("1"))}), "82.00"),
                     {{"040",
                       6109,
                       "0.00",
                       1,
                       {{"VL_OPR", "82.00"}, {"vProd", "100.00"}, {"vICMSDeson", "18.00"}}}}});
    cases.push_back({"CST 40 with indDeduzDeson 0: the relief stays in",
                     File(NoteOf({It("6109", Prod("100.00"), cst40("0"))}), "100.00"),
                     {{"040",
                       6109,
                       "0.00",
                       1,
                       {{"VL_OPR", "100.00"}, {"vProd", "100.00"}, {"vICMSDeson", "18.00"}}}}});
    // VL_OPR follows the flag and stays 100.00, yet vNF is 100.00 - 18.00 = 82.00 and no mismatch
    // is expected. The reconciliation must therefore accept vNF with the relief taken off even
    // where the flag says it was not.
    cases.push_back({"CST 40 with indDeduzDeson 0 and the relief off vNF, as notes could before",
                     File(NoteOf({It("6109", Prod("100.00"), cst40("0"))}), "82.00"),
                     {{"040",
                       6109,
                       "0.00",
                       1,
                       {{"VL_OPR", "100.00"}, {"vProd", "100.00"}, {"vICMSDeson", "18.00"}}}}});
    // 100.00 + 10.00 IPI = 110.00. The IPI group has a CST and a vBC of its own: were its base
    // read as the ICMS base, VL_BC_ICMS would come out as 200.00.
    cases.push_back(
        {"IPI in the operation",
         File(NoteOf({It("5101", Prod("100.00"), Icms00("100.00", "18.00", "18.00"), ipi)}),
              "110.00"),
         {{"000",
           5101,
           "18.00",
           1,
           {{"VL_OPR", "110.00"},
            {"VL_BC_ICMS", "100.00"},
            {"VL_ICMS", "18.00"},
            {"VL_IPI", "10.00"},
            {"vProd", "100.00"}}}}});
    {
        // The returned IPI counts on one side only: vNF is 100.00 + 5.00 = 105.00, while VL_OPR
        // stays 100.00. If the reconciliation compared vNF with VL_OPR alone, this note would be
        // reported wrongly.
        NoteSpec n = NoteOf({It("5202", Prod("100.00"), Icms00("100.00", "18.00", "18.00"))});
        n.finNFe = "4";
        cases.push_back({"a return: the returned IPI beside the operation, in vNF",
                         File(n, "105.00", 1, "5.00"),
                         {{"000",
                           5202,
                           "18.00",
                           1,
                           {{"VL_OPR", "100.00"},
                            {"VL_BC_ICMS", "100.00"},
                            {"VL_ICMS", "18.00"},
                            {"vProd", "100.00"},
                            {"vIPIDevol", "5.00"}}}}});
    }
    // The second item has origin 1 and its line is still "102": a CSOSN already has three digits
    // and takes no origin in front. The credit of 2.00 appears in no column and its rate does not
    // enter the key, so both lines have the rate 0.00.
    cases.push_back(
        {"CSOSN 101 and 102: the CSOSN is the code, the SN credit is not ICMS",
         File(NoteOf({It("5102", Prod("100.00"),
                         "<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>2.00</pCredSN>"
                         "<vCredICMSSN>2.00</vCredICMSSN></ICMSSN101>"),
                      It("5102", Prod("50.00"),
                         "<ICMSSN102><orig>1</orig><CSOSN>102</CSOSN></ICMSSN102>")}),
              "150.00"),
         {{"101", 5102, "0.00", 1, {{"VL_OPR", "100.00"}, {"vProd", "100.00"}}},
          {"102", 5102, "0.00", 1, {{"VL_OPR", "50.00"}, {"vProd", "50.00"}}}}});
    // The first item keeps VL_OPR at 100.00, since its 9.40 was collected earlier; the second adds
    // its own ST, 100.00 + 14.60 = 114.60. Together they give the vNF of 214.60.
    cases.push_back(
        {"CSOSN 500 and 900: ST collected earlier apart, ST of the operation in",
         File(NoteOf({It("5405", Prod("100.00"),
                         "<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN><vBCSTRet>80.00</vBCSTRet>"
                         "<pST>18.00</pST><vICMSSTRet>9.40</vICMSSTRet></ICMSSN500>"),
                      It("5401", Prod("100.00"),
                         "<ICMSSN900><orig>0</orig><CSOSN>900</CSOSN><modBC>3</modBC>"
                         "<vBC>100.00</vBC><pICMS>7.00</pICMS><vICMS>7.00</vICMS>"
                         "<modBCST>4</modBCST><vBCST>120.00</vBCST><pICMSST>18.00</pICMSST>"
                         "<vICMSST>14.60</vICMSST></ICMSSN900>")}),
              "214.60"),
         {{"500", 5405, "0.00", 1, {{"VL_OPR", "100.00"}, {"vProd", "100.00"}}},
          {"900",
           5401,
           "7.00",
           1,
           {{"VL_OPR", "114.60"},
            {"VL_BC_ICMS", "100.00"},
            {"VL_ICMS", "7.00"},
            {"VL_BC_ICMS_ST", "120.00"},
            {"VL_ICMS_ST", "14.60"},
            {"vProd", "100.00"}}}}});
    {
        // VL_OPR is 100.00 + 10.00 IPI = 110.00, and the II of 20.00 only has its own column.
        // Origin 1 with CST 00 gives "100".
        NoteSpec n = NoteOf({It("3102", Prod("100.00"), Icms00("153.40", "18.00", "27.61", "1"),
                                ipi + "<II><vBC>100.00</vBC><vDespAdu>0.00</vDespAdu>"
                                      "<vII>20.00</vII><vIOF>0.00</vIOF></II>")});
        n.tpNF = "0";
        n.idDest = "3";
        // vNF as importers write it (with the ICMS): imports are not under W16-10.
        cases.push_back({"an import: II beside the operation, no reconciliation",
                         File(n, "157.61"),
                         {{"100",
                           3102,
                           "18.00",
                           1,
                           {{"VL_OPR", "110.00"},
                            {"VL_BC_ICMS", "153.40"},
                            {"VL_ICMS", "27.61"},
                            {"VL_IPI", "10.00"},
                            {"vProd", "100.00"},
                            {"vII", "20.00"}}}}});
    }
    // The three taxes add up to 2.00 and neither VL_OPR nor vNF contains them. The IBSCBS group
    // has its own CST and vBC, which must not be mixed with those of the ICMS: VL_BC_ICMS would
    // become 200.00.
    cases.push_back(
        {"a 2026 note: IBS, CBS and IS beside, never in the operation",
         File(NoteOf({It("5102", Prod("100.00"), Icms00("100.00", "18.00", "18.00"),
                         "<IS><CSTIS>000</CSTIS><cClassTribIS>000001</cClassTribIS>"
                         "<vBCIS>100.00</vBCIS><pIS>1.00</pIS><vIS>1.00</vIS></IS>"
                         "<IBSCBS><CST>000</CST><cClassTrib>000001</cClassTrib><gIBSCBS>"
                         "<vBC>100.00</vBC><gIBSUF><pIBSUF>0.10</pIBSUF><vIBSUF>0.10</vIBSUF>"
                         "</gIBSUF><gIBSMun><pIBSMun>0.00</pIBSMun><vIBSMun>0.00</vIBSMun>"
                         "</gIBSMun><vIBS>0.10</vIBS><gCBS><pCBS>0.90</pCBS><vCBS>0.90</vCBS>"
                         "</gCBS></gIBSCBS></IBSCBS>")}),
              "100.00"),
         {{"000",
           5102,
           "18.00",
           1,
           {{"VL_OPR", "100.00"},
            {"VL_BC_ICMS", "100.00"},
            {"VL_ICMS", "18.00"},
            {"vProd", "100.00"},
            {"vIBS", "0.10"},
            {"vCBS", "0.90"},
            {"vIS", "1.00"}}}}});
    {
        // Model 65 goes through the same reading and the same sums as model 55, with the same
        // columns as a result.
        NoteSpec n = NoteOf({It("5102", Prod("10.00"), Icms00("10.00", "18.00", "1.80"))});
        n.mod = "65";
        cases.push_back({"an NFC-e",
                         File(n, "10.00"),
                         {{"000",
                           5102,
                           "18.00",
                           1,
                           {{"VL_OPR", "10.00"},
                            {"VL_BC_ICMS", "10.00"},
                            {"VL_ICMS", "1.80"},
                            {"vProd", "10.00"}}}}});
    }
    // The items give 100.00 + 1.00 = 101.00 against a vNF of 100.00. A disagreement is only
    // reported beside the lines; it does not empty them, unlike a problem such as a malformed
    // amount.
    cases.push_back({"a note that does not add up is reported and still has its lines",
                     File(NoteOf({It("5102", Prod("100.00", "<vOutro>1.00</vOutro>"),
                                     Icms00("100.00", "18.00", "18.00"))}),
                          "100.00"),
                     {{"000",
                       5102,
                       "18.00",
                       1,
                       {{"VL_OPR", "101.00"},
                        {"VL_BC_ICMS", "100.00"},
                        {"VL_ICMS", "18.00"},
                        {"vProd", "100.00"},
                        {"vOutro", "1.00"}}}},
                     std::pair<std::string, std::string>{"100.00", "101.00"}});
    {
        // Four of the largest amounts make one item's VL_OPR, 39999999999999.96, and two items
        // make 79999999999999.92. A line may thus hold far more than any single field of the
        // layout, and an amount limit applied to sums would break here.
        const std::string max = "9999999999999.99";
        const ItemSpec item = It("5102",
                                 Prod(max, "<vFrete>" + max + "</vFrete><vSeg>" + max +
                                               "</vSeg><vOutro>" + max + "</vOutro>"),
                                 Icms00(max, "999.9999", max));
        // The layout's largest vNF is far below what the items add up to.
        cases.push_back({"amounts at the layout's largest value",
                         File(NoteOf({item, item}), max),
                         {{"000",
                           5102,
                           "999.9999",
                           2,
                           {{"VL_OPR", "79999999999999.92"},
                            {"VL_BC_ICMS", "19999999999999.98"},
                            {"VL_ICMS", "19999999999999.98"},
                            {"vProd", "19999999999999.98"},
                            {"vFrete", "19999999999999.98"},
                            {"vSeg", "19999999999999.98"},
                            {"vOutro", "19999999999999.98"}}}},
                         std::pair<std::string, std::string>{max, "79999999999999.92"}});
    }
    return cases;
}

TEST(C190Lines, HandComputedForEachKindOfItem)
{
    for (const LinesCase& c : LinesCases()) {
        SCOPED_TRACE(c.name);
        // The whole path is exercised for each case: the text of the file, the reader, then the
        // grouping of the items into lines.
        const NoteLines lines = LinesOf(ReadOne(c.file));
        EXPECT_EQ(lines.problem, "");
        std::vector<std::string> got, expected;
        for (const C190Line& line : lines.lines) {
            got.push_back(Describe(line));
            // A line counts its note once however many items it gathers; the case with two items
            // in one line would show 2 if items were counted here.
            EXPECT_EQ(line.totals.notes, 1);
        }
        for (const ExpectedLine& line : c.lines)
            expected.push_back(Describe(line));
        // The lists are compared in order, so a case also fixes the order of its lines.
        EXPECT_EQ(got, expected);
        // This has to stop the test when only one side has a mismatch, because the lines below
        // read c.mismatch without checking it again.
        ASSERT_EQ(lines.mismatch.has_value(), c.mismatch.has_value());
        if (lines.mismatch) {
            EXPECT_EQ(FormatAmount(lines.mismatch->vNF), c.mismatch->first);
            EXPECT_EQ(FormatAmount(lines.mismatch->sum), c.mismatch->second);
        }
    }
}

TEST(C190Lines, AMalformedAmountNamesTheItemAndTheFieldAndTheNoteIsLeftOut)
{
    // Each of these is the second item after a good first one, so the messages also prove that
    // items are numbered from 1. In the vICMS case the rate "18" is valid, without decimals, and
    // the first thing wrong is the amount; the vNF case has a good item and names no item at all.
    const struct
    {
        ItemSpec second;
        std::string vNF;
        std::string problem;
    } cases[] = {
        {It("5102", Prod("1,50"), Icms00("1.50", "18.00", "0.27")), "101.50",
         "item 2, vProd: \"1,50\" is not an amount (up to 13 digits, then optionally '.' and two "
         "decimals)"},
        {It("5102", Prod("1.50"), Icms00("1.50", "18", "0.270")), "101.50",
         "item 2, vICMS: \"0.270\" is not an amount (up to 13 digits, then optionally '.' and two "
         "decimals)"},
        {It("5102", Prod("1.50"), Icms00("1.50", "18.0", "0.27")), "101.50",
         "item 2, pICMS: \"18.0\" is not a rate (up to 3 digits, then optionally '.' and two to "
         "four decimals)"},
        {It("5102", Prod("1.50"), Icms00("1.50", "18.00", "0.27")), "10000000000000.00",
         "vNF: \"10000000000000.00\" is not an amount (up to 13 digits, then optionally '.' and "
         "two decimals)"},
        {It("5102", Prod("1.50"), "<ICMS00><orig>9</orig><CST>00</CST></ICMS00>"), "101.50",
         "item 2, orig: not an origin from 0 to 8"},
        {It("5102", Prod("1.50"), "<ICMS00><orig>0</orig><CST>0</CST></ICMS00>"), "101.50",
         "item 2, CST: \"0\" is not two digits"},
        {It("4102", Prod("1.50"), Icms00("1.50", "18.00", "0.27")), "101.50",
         "item 2, CFOP: none that a line can carry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem);
        // The first item is good on purpose: its line would be the one left over if the lines
        // before a bad item were kept.
        NoteSpec n =
            NoteOf({It("5102", Prod("100.00"), Icms00("100.00", "18.00", "18.00")), c.second});
        const Note note = ReadOne(File(n, c.vNF));
        const NoteLines lines = LinesOf(note);
        EXPECT_EQ(lines.problem, c.problem);
        // A note gives all its lines or none, since totals built from half a note would look
        // complete.
        EXPECT_TRUE(lines.lines.empty());
        Summer summer;
        // The summer must come to the same verdict as LinesOf and count the note as left out, not
        // as one of its notes, with no row for the good item either.
        EXPECT_EQ(summer.Add(note).outcome, Summer::Outcome::LeftOut);
        const Summary summary = summer.Result();
        EXPECT_EQ(summary.leftOut, 1);
        EXPECT_EQ(summary.notes, 0);
        EXPECT_TRUE(summary.rows.empty());
    }
}

// A line's columns are 64 bits: exact past the point where they start to be checked (1,024
// items), and a note too large for them is left out rather than wrapped. Each item here adds
// seven of the largest amounts to VL_OPR, which passes 2^63 at the 1,318th.
TEST(C190Lines, ALineOfTheLargestAmountsStaysExactOrIsLeftOut)
{
    const std::string l = "9999999999999.99";
    // Wraps the largest amount in the element named, so each call below adds one field at its
    // maximum.
    const auto v = [&l](const std::string& name) {
        return "<" + name + ">" + l + "</" + name + ">";
    };
    // Seven fields enter VL_OPR: vProd, vFrete, vSeg, vOutro, vICMSST, vFCPST and vIPI. The ICMS
    // group has no rate and the note no total; both are accepted, the missing rate as part of one
    // common key, so all the items fall into a single line.
    const auto lines = [&](int items) {
        const std::vector<ItemSpec> all(
            static_cast<std::size_t>(items),
            It("5102", v("vProd") + v("vFrete") + v("vSeg") + v("vOutro"),
               "<ICMS10><orig>0</orig><CST>10</CST>" + v("vICMSST") + v("vFCPST") + "</ICMS10>",
               "<IPI><IPITrib>" + v("vIPI") + "</IPITrib></IPI>"));
        return LinesOf(ReadOne(File(NoteOf(all), "")));
    };
    // 1317 * 7 = 9219 amounts of 999999999999999 cents are 9218999999999990781, just below 2^63 =
    // 9223372036854775808. The other two columns take 2 and 1 amounts per item.
    const NoteLines fits = lines(1317);
    ASSERT_EQ(fits.problem, "");
    ASSERT_EQ(fits.lines.size(), 1u);
    EXPECT_EQ(fits.lines[0].totals.items, 1317);
    EXPECT_EQ(FormatAmount(fits.lines[0].totals[Column::VL_OPR]), "92189999999999907.81");
    EXPECT_EQ(FormatAmount(fits.lines[0].totals[Column::VL_ICMS_ST]), "26339999999999973.66");
    EXPECT_EQ(FormatAmount(fits.lines[0].totals[Column::vProd]), "13169999999999986.83");

    // One more item makes 1318 * 7 = 9226 amounts, 9225999999999990774 cents, which is past 2^63.
    // The problem names the item whose addition no longer fits, and no line is returned.
    const NoteLines beyond = lines(1318);
    EXPECT_EQ(beyond.problem, "item 1318, its line's sums are beyond what one note can hold");
    EXPECT_TRUE(beyond.lines.empty());
}

TEST(C190Lines, NotReadWithoutAskingForAmounts)
{
    const std::string file =
        File(NoteOf({It("5102", Prod("100.00"), Icms00("100.00", "18.00", "18.00"))}), "100.00");
    // Amounts are read on request only. A caller that forgets the option gets a stated problem and
    // not an empty list, which could be taken for a note without items.
    EXPECT_FALSE(ReadNotes(file).notes.at(0).amounts.has_value());
    EXPECT_EQ(LinesOf(ReadNotes(file).notes.at(0)).problem, "its amounts were not read");
}

// Packed lines come back exactly, whatever their numbers: zero, negative, the extremes of 64 bits,
// every column at once, codes of any length; bytes cut short give lines of zeros, never a read past
// their end.
TEST(PackedLines, UnpackGivesBackExactlyWhatWasPacked)
{
    // Four lines with different difficulties: ordinary values with most columns zero, an empty
    // code with a negative rate, extremes in every column, and a single negative column.
    std::vector<C190Line> lines(4);
    lines[0].key = {"000", 5102, 180000};
    lines[0].totals.items = 3;
    lines[0].totals.values[static_cast<std::size_t>(Column::VL_OPR)] = 100000;
    lines[0].totals.values[static_cast<std::size_t>(Column::vIS)] = 1;
    lines[1].key = {"", 1, -1};
    lines[1].totals.notes = 0;
    lines[2].key = {"a much longer code than three digits", 9999, INT32_MIN};
    // Neighbouring columns alternate between the two ends of the range, so an encoding that stored
    // differences between columns, or negated a value, would overflow here.
    for (std::size_t i = 0; i < kColumns; ++i)
        lines[2].totals.values[i] = i % 2 ? INT64_MIN : INT64_MAX;
    lines[2].totals.items = -5;
    lines[3].key = {"900", 6949, INT32_MAX};
    lines[3].totals.values[static_cast<std::size_t>(Column::vICMSDeson)] = -127;

    const PackedLines packed = PackLines(lines);
    EXPECT_EQ(packed.count, 4u);
    // Starting with more lines than were packed shows that UnpackLines sets the size itself; the
    // caller need not clear the vector first.
    std::vector<C190Line> back(7); // its room reused, the extra lines dropped
    UnpackLines(packed.bytes, packed.count, back);
    ASSERT_EQ(back.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Key and totals are compared apart, with the index in the message, so a failure tells
        // which half of which line was lost.
        EXPECT_EQ(back[i].key, lines[i].key) << i;
        EXPECT_EQ(back[i].totals, lines[i].totals) << i;
    }

    // Every prefix is tried, from no bytes to one byte short, while the count still says four. The
    // result must keep the four lines promised by the count, whatever could be read of them.
    for (std::size_t cut = 0; cut < packed.bytes.size(); ++cut) {
        std::vector<C190Line> partial;
        UnpackLines(std::string_view(packed.bytes).substr(0, cut), packed.count, partial);
        ASSERT_EQ(partial.size(), lines.size());
    }
    std::vector<C190Line> none;
    // With no bytes at all the lines have zero in every field, the note count included, so they
    // add nothing if they are summed.
    UnpackLines({}, 2, none);
    EXPECT_EQ(none.size(), 2u);
    EXPECT_EQ(none[1].totals, LineTotals{.notes = 0});
}

// --- The summer and its formats ----------------------------------------------------------------

// Two issuers; the first with two notes (a sale at two rates and a return of a purchase) and an
// entry, the second with one sale.
std::vector<Note> PeriodNotes()
{
    // The tests below pick notes by position: the first alone, the first two, or the last alone.
    // Adding or reordering notes here changes what those tests measure. The days are out of order
    // on purpose of the check on the first and last day.
    std::vector<Note> notes;
    NoteSpec a = NoteOf({It("5102", Prod("1000.00"), Icms00("1000.00", "18.00", "180.00")),
                         It("5102", Prod("200.00"), Icms00("200.00", "12.00", "24.00")),
                         It("6102", Prod("300.00"), Icms00("300.00", "12.00", "36.00"))});
    a.dhEmi = "2026-09-03T10:00:00-03:00";
    notes.push_back(ReadOne(File(a, "1500.00")));
    // Both items share CFOP, CST and rate, so this note adds one line of two items, 50.00 + 25.00
    // = 75.00.
    NoteSpec b = NoteOf({It("5102", Prod("50.00"), Icms00("50.00", "18.00", "9.00")),
                         It("5102", Prod("25.00"), Icms00("25.00", "18.00", "4.50"))});
    b.dhEmi = "2026-09-28T10:00:00-03:00";
    notes.push_back(ReadOne(File(b, "70.00"))); // does not add up: 75.00
    // The entry of the first issuer: it gives that taxpayer a second direction, so the subtotal
    // per direction differs from the one per issuer.
    NoteSpec c = NoteOf({It("1202", Prod("40.00"), Icms00("40.00", "18.00", "7.20"))});
    c.tpNF = "0";
    c.dhEmi = "2026-09-15T10:00:00-03:00";
    notes.push_back(ReadOne(File(c, "40.00")));
    NoteSpec d = NoteOf({It("5102", Prod("10.00"), Icms00("10.00", "18.00", "1.80"))});
    // The spec takes the whole identifying element, so an issuer with a CPF of 11 digits can stand
    // where the others have a CNPJ.
    d.issuerId = "<CPF>12345678909</CPF>";
    d.issuerUf = "MG";
    d.dhEmi = "2026-09-01T10:00:00-03:00";
    notes.push_back(ReadOne(File(d, "10.00")));
    return notes;
}

Summary SumAll(const std::vector<Note>& notes, std::string_view issuer = {})
{
    // Without an issuer every note is taken. The outcome of each Add is not looked at here, since
    // the summary counts what was left out, filtered or not adding up.
    Summer summer(issuer);
    for (const Note& note : notes)
        summer.Add(note);
    return summer.Result();
}

std::string Json(const Summary& summary)
{
    std::string out;
    // The writer hands out text piece by piece to a callback, and the lambda captures nothing: it
    // reaches the string through the context pointer. The string must therefore outlive the array,
    // and Close must come before the text is used, as it completes the JSON.
    JsonArray array([](void* context,
                       std::string_view text) { static_cast<std::string*>(context)->append(text); },
                    &out);
    AddSummaryJson(array, summary);
    array.Close();
    return out;
}

// JSON rows write every column, zeros too, unlike the text table, which leaves some out. Each
// piece starts with a comma, so it can follow any earlier field directly.
std::string Zeros(std::initializer_list<std::string_view> names)
{
    std::string out;
    for (const std::string_view name : names)
        out += ", \"" + std::string(name) + "\": \"0.00\"";
    return out;
}

TEST(Summer, SubtotalsCountEachNoteOnceAndComeInOrder)
{
    const Summary s = SumAll(PeriodNotes());
    EXPECT_EQ(s.notes, 4);
    // Only the second note disagrees, 70.00 against 75.00. It still counts among the four.
    EXPECT_EQ(s.notAddingUp, 1);
    // The first day comes from the last note added and the last day from the second, so the range
    // must be found by comparing days and not by order of arrival.
    EXPECT_EQ(cfop::FormatIsoDate(*s.firstDay), "2026-09-01");
    EXPECT_EQ(cfop::FormatIsoDate(*s.lastDay), "2026-09-28");
    std::vector<std::string> rows;
    // Each row becomes one string: kind, issuer, CFOP, code, rate, notes, items and VL_OPR.
    // Subtotals have no code and a rate of zero, which is why two spaces follow their CFOP.
    for (const SummaryRow& row : s.rows)
        rows.push_back(std::to_string(static_cast<int>(row.kind)) + " " + row.issuer.id + " " +
                       std::to_string(row.cfop) + " " + row.cstIcms + " " + FormatRate(row.rate) +
                       " n" + std::to_string(row.totals.notes) + " i" +
                       std::to_string(row.totals.items) + " " +
                       FormatAmount(row.totals[Column::VL_OPR]));
    // Rows come by kind first, and by issuer within a kind. CFOP 5102 has 1 note at 12% and 2 at
    // 18%, yet its subtotal says 2 and not 3, because one note is in both. Its value is 200.00 +
    // 1075.00 = 1275.00. In the directions the entry of 40.00 comes before the 1575.00 going out,
    // and the issuer's row adds both: 1615.00, 3 notes, 6 items.
    const std::vector<std::string> expected = {
        // groups: the first issuer's CFOP 1202, 5102 at 12% and 18%, 6102; then the CPF's
        "0 11111111000191 1202 000 18.00 n1 i1 40.00",
        "0 11111111000191 5102 000 12.00 n1 i1 200.00",
        "0 11111111000191 5102 000 18.00 n2 i3 1075.00",
        "0 11111111000191 6102 000 12.00 n1 i1 300.00",
        "0 12345678909 5102 000 18.00 n1 i1 10.00",
        // per CFOP: the first note has two lines in 5102 and counts once there
        "1 11111111000191 1202  0.00 n1 i1 40.00",
        "1 11111111000191 5102  0.00 n2 i4 1275.00",
        "1 11111111000191 6102  0.00 n1 i1 300.00",
        "1 12345678909 5102  0.00 n1 i1 10.00",
        "2 11111111000191 0  0.00 n1 i1 40.00",
        "2 11111111000191 0  0.00 n2 i5 1575.00",
        "2 12345678909 0  0.00 n1 i1 10.00",
        "3 11111111000191 0  0.00 n3 i6 1615.00",
        "3 12345678909 0  0.00 n1 i1 10.00",
    };
    EXPECT_EQ(rows, expected);
}

TEST(Summer, IssuerFilterKeepsThatTaxpayersNotes)
{
    // The filter is given with its punctuation while the notes hold bare digits, so it must be
    // reduced to digits before comparing. Notes of other issuers are counted in otherIssuer and
    // not in notes.
    const Summary s = SumAll(PeriodNotes(), "123.456.789-09");
    EXPECT_EQ(s.notes, 1);
    EXPECT_EQ(s.otherIssuer, 3);
    ASSERT_FALSE(s.rows.empty());
    for (const SummaryRow& row : s.rows)
        EXPECT_EQ(row.issuer.id, "12345678909");
    EXPECT_EQ(SumAll(PeriodNotes(), "11.111.111/0001-91").notes, 3);
}

TEST(SummaryFormats, JsonExactly)
{
    std::vector<Note> notes = PeriodNotes();
    // Keeps the first note: three groups, two CFOPs, one direction and one issuer, so seven
    // objects in all.
    notes.resize(1);
    const std::string json = Json(SumAll(notes));
    // The zero columns are split in two because vProd, which is not zero, stands between them in
    // the fixed order of the columns.
    const std::string rest = Zeros({"vl_bc_icms_st", "vl_icms_st", "vl_ipi"});
    const std::string sums = Zeros({"vDesc", "vFrete", "vSeg", "vOutro", "vFCP", "vFCPST",
                                    "vICMSDeson", "vII", "vIPIDevol", "vIBS", "vCBS", "vIS"});
    const std::string issuer = "\"issuer\": \"11111111000191\", \"uf\": \"SP\"";
    // Each kind of row carries only the fields that describe it: code and rate for a group, the
    // direction for a direction, the two days for an issuer. For CFOP 5102 the ICMS is 24.00 +
    // 180.00 = 204.00, and the accented letter is written as it is, not escaped.
    const std::string expected =
        "[\n  {\"kind\": \"group\", " + issuer +
        ", \"cfop\": 5102, \"cst_icms\": \"000\", \"aliq_icms\": \"12.00\", \"notes\": 1, "
        "\"items\": 1, \"vl_opr\": \"200.00\", \"vl_bc_icms\": \"200.00\", \"vl_icms\": \"24.00\"" +
        rest + ", \"vProd\": \"200.00\"" + sums + "},\n  {\"kind\": \"group\", " + issuer +
        ", \"cfop\": 5102, \"cst_icms\": \"000\", \"aliq_icms\": \"18.00\", \"notes\": 1, "
        "\"items\": 1, \"vl_opr\": \"1000.00\", \"vl_bc_icms\": \"1000.00\", \"vl_icms\": "
        "\"180.00\"" +
        rest + ", \"vProd\": \"1000.00\"" + sums + "},\n  {\"kind\": \"group\", " + issuer +
        ", \"cfop\": 6102, \"cst_icms\": \"000\", \"aliq_icms\": \"12.00\", \"notes\": 1, "
        "\"items\": 1, \"vl_opr\": \"300.00\", \"vl_bc_icms\": \"300.00\", \"vl_icms\": \"36.00\"" +
        rest + ", \"vProd\": \"300.00\"" + sums + "},\n  {\"kind\": \"cfop\", " + issuer +
        ", \"cfop\": 5102, \"notes\": 1, \"items\": 2, \"vl_opr\": \"1200.00\", \"vl_bc_icms\": "
        "\"1200.00\", \"vl_icms\": \"204.00\"" +
        rest + ", \"vProd\": \"1200.00\"" + sums + "},\n  {\"kind\": \"cfop\", " + issuer +
        ", \"cfop\": 6102, \"notes\": 1, \"items\": 1, \"vl_opr\": \"300.00\", \"vl_bc_icms\": "
        "\"300.00\", \"vl_icms\": \"36.00\"" +
        rest + ", \"vProd\": \"300.00\"" + sums + "},\n  {\"kind\": \"direction\", " + issuer +
        ", \"direction\": \"saídas\", \"notes\": 1, \"items\": 3, \"vl_opr\": \"1500.00\", "
        "\"vl_bc_icms\": \"1500.00\", \"vl_icms\": \"240.00\"" +
        rest + ", \"vProd\": \"1500.00\"" + sums + "},\n  {\"kind\": \"issuer\", " + issuer +
        ", \"first_day\": \"2026-09-03\", \"last_day\": \"2026-09-03\", \"notes\": 1, \"items\": "
        "3, \"vl_opr\": \"1500.00\", \"vl_bc_icms\": \"1500.00\", \"vl_icms\": \"240.00\"" +
        rest + ", \"vProd\": \"1500.00\"" + sums + "}\n]\n";
    EXPECT_EQ(json, expected);
}

TEST(SummaryFormats, JsonReadsBackWithEveryAmountAStringOfTwoDecimals)
{
    const Summary s = SumAll(PeriodNotes());
    std::string out;
    JsonArray array([](void* context,
                       std::string_view text) { static_cast<std::string*>(context)->append(text); },
                    &out);
    AddSummaryJson(array, s);
    // The quotes in the file name would end the JSON string early if they were not escaped. The
    // amounts are cents, vNF first and the sum of the items second.
    AddMismatchJson(array, "notas/a \"b\".xml", "3526", Mismatch{7000, 7500});
    array.Close();
    const nlohmann::json parsed = nlohmann::json::parse(out);
    // One object for each row and one for the mismatch, which shares the array and is told apart
    // by its kind.
    ASSERT_EQ(parsed.size(), s.rows.size() + 1);
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        const auto& object = parsed[i];
        EXPECT_EQ(object["notes"].get<std::int64_t>(), s.rows[i].totals.notes);
        for (std::size_t c = 0; c < kColumns; ++c) {
            // Reading the value as a string throws if it was written as a number. Amounts beyond
            // what a double holds exactly would lose cents in many JSON readers if they were
            // numbers.
            const std::string value =
                object[std::string(ColumnName(static_cast<Column>(c)))].get<std::string>();
            EXPECT_EQ(value, FormatAmount(s.rows[i].totals.values[c]));
            EXPECT_EQ(value[value.size() - 3], '.');
        }
    }
    // Row 0 is CFOP 1202 and row 1 is 5102 at 12%, so this is 5102 at 18%.
    EXPECT_EQ(parsed[2]["aliq_icms"], "18.00");
    EXPECT_EQ(parsed.back(), nlohmann::json::parse(R"({"kind": "mismatch",
        "file": "notas/a \"b\".xml", "key": "3526", "rule": "W16-10", "cstat": 610,
        "vNF": "70.00", "sum": "75.00"})"));
}

// RFC 4180: fields separated by commas, quoted where they hold a comma, a quote or a line end,
// a quote inside doubled; records end in CR LF.
std::vector<std::vector<std::string>> ReadCsv(const std::string& text)
{
    // One record with one empty field is open from the start, and the last field of the last
    // record is always the one being filled. That keeps every branch below free of a check for an
    // empty list.
    std::vector<std::vector<std::string>> records(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes this comes before the tests for commas and line ends, so both are taken as
        // ordinary text there.
        if (quoted) {
            // Two quotes in a row stand for one, and both are consumed. The field "1,""2""" is
            // read as 1,"2": the comma is kept, each pair gives one quote, and the last quote
            // closes the field.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                records.back().back() += text[++i];
            else if (c == '"')
                quoted = false;
            else
                records.back().back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            records.back().emplace_back();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // Skips the LF of the pair and opens the next record with its first field, so a CR or
            // LF alone stays part of the text.
            ++i;
            records.emplace_back(1);
        } else {
            records.back().back() += c;
        }
    }
    // After the final CR LF a record with one empty field has just been opened. Anything else in
    // its place means the text stopped in the middle of a record. It is removed, since it holds no
    // data.
    EXPECT_EQ(records.back(), std::vector<std::string>(1)) << "the last record ends in CR LF";
    records.pop_back();
    return records;
}

TEST(SummaryFormats, CsvExactlyAndReadBack)
{
    std::vector<Note> notes = PeriodNotes();
    notes.erase(notes.begin(), notes.begin() + 3); // the CPF's note
    const std::string csv = SummaryCsv(SumAll(notes));
    const std::string header =
        "kind,issuer,uf,direction,cfop,cst_icms,aliq_icms,notes,items,vl_opr,vl_bc_icms,vl_icms,"
        "vl_bc_icms_st,vl_icms_st,vl_ipi,vProd,vDesc,vFrete,vSeg,vOutro,vFCP,vFCPST,vICMSDeson,"
        "vII,vIPIDevol,vIBS,vCBS,vIS,first_day,last_day\r\n";
    // One note with one item makes the four rows equal in all their sums, so a single string
    // serves them all: the counts, then 19 columns.
    const std::string values =
        "1,1,10.00,10.00,1.80,0.00,0.00,0.00,10.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
        "0.00,0.00,0.00";
    // Every row has the same number of fields, and those that do not apply to its kind are empty,
    // not zero. The days are filled for the issuer only, and the direction for every row but the
    // issuer's.
    EXPECT_EQ(csv, header + "group,12345678909,MG,saídas,5102,000,18.00," + values + ",,\r\n" +
                       "cfop,12345678909,MG,saídas,5102,,," + values + ",,\r\n" +
                       "direction,12345678909,MG,saídas,,,," + values + ",,\r\n" +
                       "issuer,12345678909,MG,,,,," + values + ",2026-09-01,2026-09-01\r\n");

    // An issuer as a hostile file could write it still reads back as one field.
    NoteSpec odd = NoteOf({It("5102", Prod("1.00"), Icms00("1.00", "18.00", "0.18"))});
    odd.issuerId = "<CNPJ>1,\"2\"</CNPJ>";
    const auto records = ReadCsv(SummaryCsv(SumAll({ReadOne(File(odd, "1.00"))})));
    // The header, then a group, a CFOP, a direction and the issuer.
    ASSERT_EQ(records.size(), 5u);
    for (const auto& record : records)
        EXPECT_EQ(record.size(), 30u);
    EXPECT_EQ(records[1][1], "1,\"2\"");
    // Field 9 is vl_opr, the first value after the counts, so it also shows that nothing after the
    // issuer was shifted.
    EXPECT_EQ(records[1][9], "1.00");
}

TEST(SummaryFormats, TextTableExactly)
{
    std::vector<Note> notes = PeriodNotes();
    notes.erase(notes.begin() + 2, notes.end()); // the first issuer's sales, one not adding up
    const std::string text = SummaryText(SumAll(notes), NumberFormat{",", "."}, 80);
    // In the table a CFOP's total follows its own groups, while the summary's rows list all groups
    // first. The six tax columns are printed even when zero; of the others only vProd appears
    // here, as the rest are zero. The last line counts the second note, 70.00 against 75.00, as
    // the one that disagrees.
    const std::string expected =
        "issuer 11111111000191 (SP)\n"
        "  CFOP 5102  CST_ICMS 000  ALIQ_ICMS 12,00  notes 1  items 1\n"
        "      VL_OPR          200,00  VL_BC_ICMS      200,00  VL_ICMS          24,00\n"
        "      VL_BC_ICMS_ST     0,00  VL_ICMS_ST        0,00  VL_IPI            0,00\n"
        "      vProd           200,00\n"
        "  CFOP 5102  CST_ICMS 000  ALIQ_ICMS 18,00  notes 2  items 3\n"
        "      VL_OPR        1.075,00  VL_BC_ICMS    1.075,00  VL_ICMS         193,50\n"
        "      VL_BC_ICMS_ST     0,00  VL_ICMS_ST        0,00  VL_IPI            0,00\n"
        "      vProd         1.075,00\n"
        "  total CFOP 5102  notes 2  items 4\n"
        "      VL_OPR        1.275,00  VL_BC_ICMS    1.275,00  VL_ICMS         217,50\n"
        "      VL_BC_ICMS_ST     0,00  VL_ICMS_ST        0,00  VL_IPI            0,00\n"
        "      vProd         1.275,00\n"
        "  CFOP 6102  CST_ICMS 000  ALIQ_ICMS 12,00  notes 1  items 1\n"
        "      VL_OPR          300,00  VL_BC_ICMS      300,00  VL_ICMS          36,00\n"
        "      VL_BC_ICMS_ST     0,00  VL_ICMS_ST        0,00  VL_IPI            0,00\n"
        "      vProd           300,00\n"
        "  total CFOP 6102  notes 1  items 1\n"
        "      VL_OPR          300,00  VL_BC_ICMS      300,00  VL_ICMS          36,00\n"
        "      VL_BC_ICMS_ST     0,00  VL_ICMS_ST        0,00  VL_IPI            0,00\n"
        "      vProd           300,00\n"
        "  total saídas  notes 2  items 5\n"
        "      VL_OPR        1.575,00  VL_BC_ICMS    1.575,00  VL_ICMS         253,50\n"
        "      VL_BC_ICMS_ST     0,00  VL_ICMS_ST        0,00  VL_IPI            0,00\n"
        "      vProd         1.575,00\n"
        "total issuer 11111111000191 (SP)  notes 2  items 5  issued 2026-09-03 to 2026-09-28\n"
        "      VL_OPR        1.575,00  VL_BC_ICMS    1.575,00  VL_ICMS         253,50\n"
        "      VL_BC_ICMS_ST     0,00  VL_ICMS_ST        0,00  VL_IPI            0,00\n"
        "      vProd         1.575,00\n"
        "notes counted 2, issued 2026-09-03 to 2026-09-28; 1 of them with a vNF that is not the "
        "sum of their items\n";
    EXPECT_EQ(text, expected);
    // Every line of values fits the width asked for; a narrow terminal gets one value a line.
    for (const std::size_t width : {std::size_t{40}, std::size_t{60}, std::size_t{120}}) {
        const std::string table = SummaryText(SumAll(notes), NumberFormat{",", "."}, width);
        std::size_t start = 0;
        // Visits each line up to its line end; the table ends with one, so the last line is
        // covered too.
        for (std::size_t end; (end = table.find('\n', start)) != std::string::npos;
             start = end + 1) {
            const std::string line = table.substr(start, end - start);
            // Six spaces mark a line of values. Headings and totals have less indent and are not
            // held to the width.
            if (line.starts_with("      ")) {
                // Width is counted in code points and not bytes, as a separator outside ASCII
                // takes several bytes but one place on the terminal.
                EXPECT_LE(cfop::utf8::CountCodePoints(line), width) << line;
            }
        }
    }
}

// --- Property: exact totals whatever the split -------------------------------------------------

TEST(SummerProperty, TotalsEqualIndependentSumsForAnySplit)
{
    // The seed is fixed, so the same notes are drawn on every run and a failure can be repeated.
    std::mt19937_64 random(20260931);
    // Draws from 0 to max, both included; the + 1 is what makes the maximum itself possible.
    const auto amount = [&random](std::int64_t max) {
        return static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(max + 1));
    };
    // Writes the cents without FormatAmount, so an error there cannot hide itself: 5 becomes
    // "0.05", the zero coming from the test on values below 10.
    const auto text = [](std::int64_t cents) {
        return std::to_string(cents / 100) + "." + (cents % 100 < 10 ? "0" : "") +
               std::to_string(cents % 100);
    };
    // Few choices, so that groups fill up: at most 2 issuers * 4 CFOPs * 3 rates = 24 keys for 300
    // notes. The code is "000" throughout, which is why the maps can leave it out of their keys.
    const char* cfops[] = {"5102", "6102", "5405", "1202"};
    const char* rates[] = {"18.00", "12.00", "7.00"};
    const char* issuers[] = {"<CNPJ>11111111000191</CNPJ>", "<CNPJ>33333333000191</CNPJ>"};

    // Expected per (issuer, cfop, rate): VL_OPR, VL_BC_ICMS, VL_ICMS, items, in exact integers.
    std::map<std::tuple<std::string, int, std::string>, std::array<Cents, 4>> expected;
    std::vector<Note> notes;
    for (int noteIndex = 0; noteIndex < 300; ++noteIndex) {
        NoteSpec n;
        n.issuerId = issuers[random() % 2];
        // Takes the 14 digits after the 6 characters of the opening tag, to match the issuer's id
        // in the rows.
        const std::string issuer = n.issuerId.substr(6, 14);
        n.items.clear();
        Cents vNF = 0;
        const int count = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < count; ++i) {
            // Mostly small values, now and then the layout's largest.
            const std::int64_t max = random() % 10 == 0 ? kMaxAmount : 100000;
            // The discount is drawn up to vProd, so no item has a negative value. For instance
            // 80.00 with a discount of 30.00 and a freight of 5.00 adds 55.00.
            const std::int64_t vProd = amount(max), vDesc = amount(vProd), vFrete = amount(max);
            const std::int64_t vBC = amount(max), vICMS = amount(max);
            const std::string cfop = cfops[random() % 4];
            const std::string rate = rates[random() % 3];
            n.items.push_back(It(cfop,
                                 Prod(text(vProd), "<vFrete>" + text(vFrete) + "</vFrete><vDesc>" +
                                                       text(vDesc) + "</vDesc>"),
                                 Icms00(text(vBC), rate, text(vICMS))));
            auto& sums = expected[{issuer, std::stoi(cfop), rate}];
            sums[0] += Cents(vProd) + vFrete - vDesc;
            sums[1] += vBC;
            sums[2] += vICMS;
            sums[3] += 1;
            vNF += Cents(vProd) + vFrete - vDesc;
        }
        // A sum above the layout's largest amount could not be written as vNF without making the
        // note malformed. Those notes, and about one in five of the others, get 0.01 instead. They
        // are still counted in full, so the expected sums need no exception.
        const bool addsUp = vNF <= kMaxAmount && random() % 5 != 0;
        notes.push_back(ReadOne(File(n, text(addsUp ? static_cast<std::int64_t>(vNF) : 1))));
    }

    const Summary whole = SumAll(notes);
    std::map<std::tuple<std::string, int, std::string>, std::array<Cents, 4>> got;
    for (const SummaryRow& row : whole.rows) {
        // Only groups are compared with the hand-kept sums. The subtotals are covered below,
        // through the bytes of the formats.
        if (row.kind == SummaryRow::Kind::Group)
            got[{row.issuer.id, row.cfop, FormatRate(row.rate)}] = {
                row.totals[Column::VL_OPR], row.totals[Column::VL_BC_ICMS],
                row.totals[Column::VL_ICMS], row.totals.items};
    }
    // Equal maps also mean equal keys: a group that is missing, or one too many, fails as well as
    // a wrong sum.
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(whole.notes, 300);

    // Any split into workers, each note to any worker, merged in any order: the same bytes.
    const std::string reference = Json(whole) + SummaryCsv(whole);
    for (int trial = 0; trial < 20; ++trial) {
        // From 1 to 8 summers, with every note going to exactly one of them. A note given to two
        // would be counted twice, as merging only adds.
        const std::size_t workers = 1 + random() % 8;
        std::vector<Summer> summers(workers);
        for (const Note& note : notes)
            summers[random() % workers].Add(note);
        // Shuffled so that the merged result cannot lean on the order in which the workers finish.
        std::shuffle(summers.begin(), summers.end(), random);
        Summer merged;
        for (const Summer& summer : summers)
            merged.Merge(summer);
        const Summary s = merged.Result();
        // Comparing the text checks values, note counts, days and the order of the rows at once.
        EXPECT_EQ(Json(s) + SummaryCsv(s), reference) << workers << " workers";
        // Checked by itself, as the CSV has no column for it.
        EXPECT_EQ(s.notAddingUp, whole.notAddingUp);
    }
}

} // namespace
