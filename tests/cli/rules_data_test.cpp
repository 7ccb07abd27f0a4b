// The dated rules through the command: data/nfe-cfop-rules.tsv read here on its own, and every
// version's days, models, rejection code, application and message compared with what
// `cfop --check --json` says of a note that version rejects, on its first day (or a day inside
// it) and on the day either side of it, where the neighbouring version or none answers. Then
// --date with --check, and the day a note without dhEmi is checked on.
#include "cfop_data.h"
#include "in_process.h"
#include "json.h"
#include "note_template.h"
#include "note_variants.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace cfop::nfe::testing;
using clitest::Json;
using clitest::ParseJson;

// One line of the rules file, as data/README.md gives its columns.
struct Version
{
    std::string rule;
    int cstat;
    std::string application;
    bool item;
    std::vector<std::string> models;
    std::string from; // empty: before the first day dated
    std::string to;   // empty: still in force
    std::string message;
};

std::vector<Version> ReadVersions()
{
    std::vector<Version> versions;
    for (const auto& f : ReadTsv("nfe-cfop-rules.tsv", 9)) {
        Version v{f[0], std::stoi(f[1]), f[2], f[3] == "yes", {}, f[5], f[6], f[7]};
        std::istringstream models(f[4]);
        for (std::string m; models >> m;)
            v.models.push_back(m);
        versions.push_back(std::move(v));
    }
    return versions;
}

// Days as the file writes them, YYYY-MM-DD, so that comparing two is comparing their text.
std::string DayAfter(const std::string& day, int days)
{
    const std::optional<cfop::Date> parsed = cfop::ParseIsoDate(day);
    EXPECT_TRUE(parsed) << day;
    return cfop::FormatIsoDate(std::chrono::sys_days{parsed.value_or(cfop::Day(2026, 1, 1))} +
                               std::chrono::days{days});
}

bool InForce(const Version& v, const std::string& day)
{
    return (v.from.empty() || v.from <= day) && (v.to.empty() || day <= v.to);
}

bool Takes(const Version& v, const std::string& model)
{
    return std::find(v.models.begin(), v.models.end(), model) != v.models.end();
}

// For each rule, what turns a note of the right model into one that every version of the rule
// rejects: so that on the day before or after a version, the neighbouring version rejects it too.
// The rules of model 55 alone start from the NF-e template; the others from the note given.
const std::map<std::string, std::function<void(NoteSpec&)>>& RejectingEveryVersion()
{
    static const std::map<std::string, std::function<void(NoteSpec&)>> rejected = {
        {"B25-70",
         [](NoteSpec& n) {
             n.finNFe = "4";
             n.items = {Item("5202")};
         }},
        {"I08-04", [](NoteSpec& n) { n.items[0].cfop = "5100"; }},
        {"I08-10", [](NoteSpec& n) { n.items[0].cfop = "1102"; }},
        {"I08-20", [](NoteSpec& n) { n.tpNF = "0"; }},
        {"I08-30", [](NoteSpec& n) { n = With(Export(), [](NoteSpec& e) { e.idDest = "1"; }); }},
        {"I08-40",
         [](NoteSpec& n) { n = With(Interstate(), [](NoteSpec& e) { e.idDest = "1"; }); }},
        {"I08-50", [](NoteSpec& n) { n.idDest = "2"; }},
        {"I08-60",
         [](NoteSpec& n) { n = With(Export(), [](NoteSpec& e) { e.recipientUf = "SP"; }); }},
        {"I08-90",
         [](NoteSpec& n) { n = With(Interstate(), [](NoteSpec& e) { e.recipientUf = "SP"; }); }},
        {"I08-94",
         [](NoteSpec& n) {
             n = With(Interstate(),
                      [](NoteSpec& e) { e.recipientId = "<idEstrangeiro>A1234</idEstrangeiro>"; });
         }},
        {"I08-110",
         [](NoteSpec& n) { n = With(Import(), [](NoteSpec& e) { e.items[0].prodExtra = ""; }); }},
        {"I08-120",
         [](NoteSpec& n) {
             n = With(Import(),
                      [](NoteSpec& e) { e.items[0].impostoExtra = "<II><vII>1.00</vII></II>"; });
         }},
        {"I08-130",
         [](NoteSpec& n) {
             n = With(Import(),
                      [](NoteSpec& e) { e.items[0].impostoExtra = "<IPI><cEnq>999</cEnq></IPI>"; });
         }},
        {"I08-140", [](NoteSpec& n) { n = Return("5102"); }},
        {"I08-141", [](NoteSpec& n) { n = Mei(Return("5201")); }},
        {"I08-144", [](NoteSpec& n) { n = With(Return(), [](NoteSpec& e) { e.finNFe = "1"; }); }},
        {"I08-150", [](NoteSpec& n) { n.items = {Item("5949")}; }},
        {"I08-160", [](NoteSpec& n) { n.items = {WithIcms(Item("5933"), "")}; }},
        {"I08-170", [](NoteSpec& n) { n.items = {WithIssqn(Item("5102"))}; }},
        {"I08-180",
         [](NoteSpec& n) {
             n.items[0].cfop = "5929";
             n.ideExtra = Referencing(kNfceKey);
         }},
        {"I08-184", [](NoteSpec& n) { n.items[0].cfop = "5929"; }},
        {"I08-190",
         [](NoteSpec& n) {
             n = Export("7501");
             n.items[0].prodExtra = "<detExport><exportInd><nRE>1</nRE></exportInd></detExport>";
         }},
        {"I08-191", [](NoteSpec& n) { n = WithoutIe(n); }},
        {"I29a-10", [](NoteSpec& n) { n = Import("3127"); }},
        {"I51-10", [](NoteSpec& n) { n = Export("7127"); }},
        {"I52-10",
         [](NoteSpec& n) {
             n = Export("7501");
             n.ideExtra = kReference;
         }},
        {"LA01-20", [](NoteSpec& n) { n.items[0].cfop = "5656"; }},
        {"LA11-20",
         [](NoteSpec& n) {
             n.items[0].prodExtra = Comb("<encerrante><nBico>1</nBico></encerrante>");
         }},
        {"N12-10",
         [](NoteSpec& n) { n = With(Export(), [](NoteSpec& e) { e.items[0].icms = Cst("00"); }); }},
        {"N12-40", [](NoteSpec& n) { n.items = {WithIcms(Item("5405"), Cst("00"))}; }},
        {"N12-44", [](NoteSpec& n) { n.items = {WithIcms(Item("5102"), Cst("60"))}; }},
        {"N12a-40", [](NoteSpec& n) { n.items = {WithIcms(Item("5405"), Csosn("102"))}; }},
        {"N12a-44", [](NoteSpec& n) { n.items = {WithIcms(Item("5102"), Csosn("500"))}; }},
        {"N12a-90",
         [](NoteSpec& n) {
             n = Mei(n);
             n.items = {WithIcms(Item("5101"), Csosn("102"))};
         }},
        {"N12a-91",
         [](NoteSpec& n) {
             n = Mei(n);
             n.items = {WithIcms(Item("5405"), Csosn("500"))};
         }},
        {"N28-20",
         [](NoteSpec& n) {
             n.items[0].icms =
                 "<ICMS40><orig>0</orig><CST>40</CST><motDesICMS>7</motDesICMS></ICMS40>";
         }},
        {"X16-10", [](NoteSpec& n) { n.afterItems = RetainedOnTransport("5102"); }},
    };
    return rejected;
}

// A rule of the NFC-e: one whose versions once took model 65 alone. Its "55 65" takes an NF-e
// printed as DANFE Simplificado Tipo 2, so that is the NF-e it is tried on.
bool OfTheNfce(const std::vector<Version>& versions, const std::string& rule)
{
    return std::any_of(versions.begin(), versions.end(), [&rule](const Version& v) {
        return v.rule == rule && v.models == std::vector<std::string>{"65"};
    });
}

NoteSpec RejectedBy(const std::vector<Version>& versions, const std::string& rule,
                    const std::string& model, const std::string& day)
{
    NoteSpec n;
    if (model == "65")
        n = Nfce();
    else if (OfTheNfce(versions, rule))
        n = Simplified({Item("5102")});
    RejectingEveryVersion().at(rule)(n);
    n.dhEmi = IssuedOn(day.c_str());
    return n;
}

// The objects `cfop --check --json` gives for the rule on this note.
std::vector<Json> ObjectsOf(const TempFolder& folder, const std::string& rule, const NoteSpec& note)
{
    const runprocess::Result r =
        inprocess::Run({"--check", "--json", folder.Put("nota.xml", NoteFile(note))});
    EXPECT_EQ(r.exitCode == 2, false) << r.err;
    std::vector<Json> objects;
    for (const Json& object : ParseJson(r.out))
        if (object.at("rule") == rule)
            objects.push_back(object);
    return objects;
}

Json DayOrNull(const std::string& day)
{
    return day.empty() ? Json() : Json(day);
}

// The version's days as the JSON object gives them, or "none" where the rule does not reject.
std::string Days(const std::vector<Json>& objects)
{
    if (objects.empty())
        return "none";
    std::string days;
    for (const Json& o : objects)
        days += o.at("valid_from").dump() + " to " + o.at("valid_to").dump() + "; ";
    return days;
}

std::string Days(const Version* v)
{
    return v ? DayOrNull(v->from).dump() + " to " + DayOrNull(v->to).dump() + "; " : "none";
}

TEST(RulesData, EveryVersionAnswersThroughTheCommandAsTheFileHasIt)
{
    const std::vector<Version> versions = ReadVersions();
    ASSERT_EQ(versions.size(), 52u);
    const TempFolder folder("cfop-rules-data");
    for (const Version& v : versions) {
        ASSERT_TRUE(RejectingEveryVersion().contains(v.rule)) << v.rule;
        for (const std::string& model : v.models) {
            const std::string label =
                v.rule + " from " + (v.from.empty() ? "the start" : v.from) + ", model " + model;
            // Its first day; without one, its last; in force throughout, the template's day.
            const std::string day = !v.from.empty() ? v.from : !v.to.empty() ? v.to : "2026-09-10";
            const std::vector<Json> objects =
                ObjectsOf(folder, v.rule, RejectedBy(versions, v.rule, model, day));
            ASSERT_EQ(objects.size(), 1u) << label;
            const Json& o = objects[0];
            EXPECT_EQ(o.at("valid_from"), DayOrNull(v.from)) << label;
            EXPECT_EQ(o.at("valid_to"), DayOrNull(v.to)) << label;
            EXPECT_EQ(o.at("cstat"), v.cstat) << label;
            EXPECT_EQ(o.at("application"), v.application) << label;
            EXPECT_EQ(o.at("message"), v.message + (v.item ? " [nItem:1]" : "")) << label;

            // The day before it and the day after it: the version of the rule in force then for
            // this model, or none.
            std::vector<std::string> edges;
            if (!v.from.empty())
                edges.push_back(DayAfter(v.from, -1));
            if (!v.to.empty())
                edges.push_back(DayAfter(v.to, 1));
            for (const std::string& edge : edges) {
                const auto next =
                    std::find_if(versions.begin(), versions.end(), [&](const Version& w) {
                        return w.rule == v.rule && InForce(w, edge) && Takes(w, model);
                    });
                const Version* expected = next == versions.end() ? nullptr : &*next;
                EXPECT_NE(expected, &v) << label;
                EXPECT_EQ(
                    Days(ObjectsOf(folder, v.rule, RejectedBy(versions, v.rule, model, edge))),
                    Days(expected))
                    << label << ", on " << edge;
            }
        }
    }
}

// --date with --check: every note checked on the day given, whatever its day of issue; a note
// without dhEmi on today's rules, and it says so.
TEST(RulesData, DateWithCheckAndTheDayOfANoteWithoutDhEmi)
{
    const cfop::Date today = cfop::Day(2026, 11, 20);
    struct Case
    {
        const char* name;
        NoteSpec note;
        std::vector<std::string> options;
        std::string objects; // each rejection's rule and days
        std::string err;     // the line before the summary, if any
    };
    const NoteSpec cupom =
        On(With(NoteSpec{}, [](NoteSpec& n) { n.items[0].cfop = "5929"; }), "2026-09-10");
    const NoteSpec noDay = With(NoteSpec{}, [](NoteSpec& n) {
        n.dhEmi.reset();
        n.finNFe = "4";
        n.ideExtra = kReference;
        n.items[0].cfop = "5102";
    });
    const Case cases[] = {
        {"a return issued before I08-140's second version, on its own day",
         On(Return("5102"), "2026-09-10"),
         {},
         "I08-140 null \"2026-09-16\"; ",
         ""},
        {"...and with --date after the version starts",
         On(Return("5102"), "2026-09-10"),
         {"--date", "2026-09-17"},
         "I08-140 \"2026-09-17\" null; ",
         ""},
        {"a rule that ended after the note was issued, on its own day",
         cupom,
         {},
         "I08-184 null \"2026-10-04\"; ",
         ""},
        {"...and with --date after it ended", cupom, {"--date=2026-10-05"}, "", ""},
        {"a rule that starts after the note was issued, with --date on its first day",
         On(WithoutIe(NoteSpec{}), "2026-09-10"),
         {"--date", "2026-11-16"},
         "I08-191 \"2026-11-16\" null; ",
         ""},
        {"no dhEmi: today's rules, and it says so",
         noDay,
         {},
         "I08-140 \"2026-09-17\" null; ",
         "no readable ide/dhEmi: checked on the rules of 2026-11-20 (today)"},
        {"no dhEmi with --date: the day given, nothing to say",
         noDay,
         {"--date", "2026-09-16"},
         "I08-140 null \"2026-09-16\"; ",
         ""},
    };
    const TempFolder folder("cfop-check-date");
    for (const Case& c : cases) {
        const std::string file = folder.Put("nota.xml", NoteFile(c.note));
        std::vector<std::string> args = {"--check", "--json", file};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const runprocess::Result r = inprocess::Run(args, {.today = today});
        std::string objects;
        for (const Json& o : ParseJson(r.out))
            objects += o.at("rule").get<std::string>() + " " + o.at("valid_from").dump() + " " +
                       o.at("valid_to").dump() + "; ";
        EXPECT_EQ(objects, c.objects) << c.name;
        EXPECT_EQ(r.exitCode, c.objects.empty() ? 0 : 1) << c.name;
        const std::string summary = std::string("cfop: 1 note checked (1 NF-e, 0 NFC-e), ") +
                                    (c.objects.empty() ? "0" : "1") + " rejected\n";
        EXPECT_EQ(r.err, (c.err.empty() ? "" : "cfop: " + file + ": " + c.err + "\n") + summary)
            << c.name;
    }
}

} // namespace
