// Uses every part of the installed library's interface once.
#include "describe.h"

#include "lumetra/cfop/catalogue.h"
#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/search.h"
#include "lumetra/nfe/reader.h"
#include "lumetra/nfe/rules.h"
#include "lumetra/nfe/table.h"

// Turns library answers into plain strings, so that callers need no library types. The three
// functions share no state and can be called in any order. One searches a code and words the
// outcome, one walks the catalogue tree to count it, and one runs a small built-in note through
// reading and checking.
std::string Describe(const std::string& code)
{
    const cfop::TSearchOutcome outcome = cfop::SearchCode(code, U',', U'.');
    switch (outcome.kind) {
    case cfop::soShowText:
        return outcome.text;
    case cfop::soKeepText:
        return "(unchanged)";
    // The outcome's text is not used here; the conversion is repeated below, with the same
    // separators, to obtain the message from its exception.
    case cfop::soConvertError:
        break;
    }
    try {
        cfop::StrToFloat(code, U',', U'.');
    } catch (const cfop::EConvertError& e) {
        return "error: " + e.message();
    }
    return "?";
}

std::string CatalogueSummary()
{
    int entries = 0;
    int nodes = 0;
    cfop::VisitTree(cfop::WindowEdition(), [&](const cfop::TreeNode& node) {
        ++nodes;
        // The comparison adds 1 or 0, so a node without wording counts only as a node.
        entries += node.wording != nullptr;
    });
    return std::to_string(entries) + " entries, " + std::to_string(nodes) +
           " tree nodes, 1101: " + std::string(cfop::FindLookupText(1101));
}

std::string CheckSummary()
{
    const cfop::nfe::TableEntry* entry = cfop::nfe::FindTableEntry(5202);
    // In the NF-e layout tpNF 1 means outgoing, while CFOP 1102 is an incoming code, so the note
    // contradicts itself.
    const cfop::nfe::ReadResult read = cfop::nfe::ReadNotes(
        "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\"><ide>"
        "<tpNF>1</tpNF></ide><det nItem=\"1\"><prod><CFOP>1102</CFOP></prod></det></infNFe></NFe>");
    std::string summary = "5202 devolucao: " + std::to_string(entry && entry->devolution) + ", " +
                          std::to_string(cfop::nfe::Rules().size()) + " rules";
    // at(0) throws if no note was read.
    for (const cfop::nfe::Rejection& r :
         cfop::nfe::Check(read.notes.at(0), {std::nullopt, std::chrono::year{2026} / 11 / 20})
             .rejections)
        summary += ", " + std::to_string(r.rule->cstat);
    return summary;
}
