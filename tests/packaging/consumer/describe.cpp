// Uses every part of the installed library's interface once.
#include "describe.h"

#include "core/catalogue.h"
#include "core/edition.h"
#include "core/search.h"

std::string Describe(const std::string& code)
{
    const cfop::TSearchOutcome outcome = cfop::SearchCode(code, U',', U'.');
    switch (outcome.kind) {
    case cfop::soShowText:
        return outcome.text;
    case cfop::soKeepText:
        return "(unchanged)";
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
        entries += node.wording != nullptr;
    });
    return std::to_string(entries) + " entries, " + std::to_string(nodes) +
           " tree nodes, 1101: " + std::string(cfop::FindLookupText(1101));
}
