// The NF-e table and the rules as the library answers them, against the data files read here on
// their own, and against the table in force of the core.
#include "lumetra/cfop/edition.h"
#include "lumetra/nfe/rules.h"
#include "lumetra/nfe/table.h"

#include "cfop_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Table, AnswersEveryLineOfTheDataFile)
{
    // Twelve columns: the code, seven flags, fuel, the IBS/CBS flag and the two dates, read below
    // as f[0] to f[11].
    const auto rows = ReadTsv("nfe-cfop-table.tsv", 12);
    ASSERT_EQ(rows.size(), 619u);
    // With equal sizes and each code of the file found below, the table can hold no extra code as
    // long as the file repeats none.
    ASSERT_EQ(cfop::nfe::Table().size(), rows.size());
    for (const auto& f : rows) {
        const int code = std::stoi(f[0]);
        const cfop::nfe::TableEntry* e = cfop::nfe::FindTableEntry(code);
        // Stops the test here, since the checks below dereference e.
        ASSERT_NE(e, nullptr) << code;
        EXPECT_EQ(e->code, code);
        // The order must follow the file's flag columns, as flags[i] is held against f[1 + i]. The
        // message counts columns from one: i = 3, devolution, reads f[4] and reports column 5.
        const bool flags[] = {e->allowed, e->communication, e->transport, e->devolution,
                              e->retorno, e->annulment,     e->remessa};
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_EQ(flags[i], f[1 + i] == "1") << code << " column " << 2 + i;
        EXPECT_EQ(e->fuel, std::stoi(f[8])) << code;
        EXPECT_EQ(e->ibsCbsOnly, f[9] == "1") << code;
        EXPECT_EQ(cfop::FormatIsoDate(e->validFrom), f[10]) << code;
        // An entry with no last day must match an empty column.
        EXPECT_EQ(e->validTo ? cfop::FormatIsoDate(*e->validTo) : "", f[11]) << code;
        // The same codes as the table in force.
        EXPECT_NE(cfop::FindWording(cfop::Edition2024(), code), nullptr) << code;
    }
    for (const int missing : {0, 1000, 4101, 5100, 8101, 9999})
        EXPECT_EQ(cfop::nfe::FindTableEntry(missing), nullptr) << missing;
}

TEST(Table, InForceFromItsFirstDay)
{
    const cfop::nfe::TableEntry* e = cfop::nfe::FindTableEntry(2451);
    ASSERT_NE(e, nullptr);
    using std::chrono::year;
    // The first day itself counts: 30 November is out, 1 December is in.
    EXPECT_FALSE(cfop::nfe::InForce(*e, year{2019} / 11 / 30));
    EXPECT_TRUE(cfop::nfe::InForce(*e, year{2019} / 12 / 1));
    EXPECT_TRUE(cfop::nfe::InForce(*e, year{2099} / 1 / 1));
}

TEST(Rules, AnswerEveryLineOfTheDataFile)
{
    const auto rows = ReadTsv("nfe-cfop-rules.tsv", 9);
    ASSERT_EQ(rows.size(), 52u);
    // Must stop on a mismatch, because the loop indexes Rules() by the file's row number.
    ASSERT_EQ(cfop::nfe::Rules().size(), rows.size());
    const auto day = [](const std::optional<cfop::Date>& d) {
        return d ? cfop::FormatIsoDate(*d) : std::string();
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& f = rows[i];
        // Kept as a reference because the lookups below compare addresses; a copy would never
        // match.
        const cfop::nfe::Rule& rule = cfop::nfe::Rules()[i];
        EXPECT_EQ(rule.id, f[0]);
        EXPECT_EQ(rule.cstat, std::stoi(f[1])) << f[0];
        EXPECT_EQ(cfop::nfe::ApplicationName(rule.application), f[2]) << f[0];
        EXPECT_EQ(rule.namesItem, f[3] == "yes") << f[0];
        EXPECT_EQ(cfop::nfe::ModelsName(rule.models), f[4]) << f[0];
        EXPECT_EQ(day(rule.validFrom), f[5]) << f[0];
        EXPECT_EQ(day(rule.validTo), f[6]) << f[0];
        EXPECT_EQ(rule.message, f[7]) << f[0];
        EXPECT_EQ(rule.source, f[8]) << f[0];
        // Found by any day it is in force: its first, its last, or the first the project dates.
        const cfop::Date first = rule.validFrom.value_or(std::chrono::year{2024} / 6 / 1);
        EXPECT_EQ(cfop::nfe::FindRule(f[0], first), &rule) << f[0];
        // The last day is inclusive; a rule without one is looked up in 2099 instead.
        EXPECT_EQ(cfop::nfe::FindRule(f[0], rule.validTo.value_or(std::chrono::year{2099} / 1 / 1)),
                  &rule)
            << f[0];
        // Rows may share an id, and a lookup without a day must give the first of them. For ids A,
        // A, B this runs on rows 0 and 2, so rows of one id must stay adjacent.
        if (i == 0 || rows[i - 1][0] != f[0]) {
            EXPECT_EQ(cfop::nfe::FindRule(f[0]), &rule);
        }
    }
    EXPECT_EQ(cfop::nfe::FindRule("I08-99"), nullptr);
}

} // namespace
