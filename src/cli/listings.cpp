// The listings: the codes whose description (and, with --search-notes, note) holds every word
// searched, and the whole tree; as text or as JSON.
#include "i18n.h"
#include "json_output.h"
#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/word_search.h"
#include "modes.h"
#include "output.h"

#include <string>
#include <string_view>
#include <vector>

namespace cfopcli {

// Goes through every wording of the edition in table order and writes each match as it is found,
// so nothing is collected or sorted; `found` alone decides the exit status.
int RunSearch(const Options& options)
{
    const bool inNotes = options.mode == Mode::searchNotes;
    std::vector<std::string> words;
    // The words of all operands go into one list, so a wording must hold the words of every
    // operand, not just of one.
    for (std::string_view operand : options.operands) {
        for (std::string& word : cfop::SearchWords(operand))
            words.push_back(std::move(word));
    }

    const cfop::Edition& edition = *options.edition;
    const bool dated = IsDated(edition);
    JsonArray array;
    bool found = false;
    std::string searched;
    for (const cfop::CodeWording& wording : edition.wordings) {
        // Compared by address: a wording counts only if it is the very one FindWording gives for
        // its code on options.day. A code with several wordings over time is thus listed at most
        // once, which needs the loop to run by reference, not over copies.
        if (cfop::FindWording(edition, wording.code, options.day) != &wording)
            continue;
        const std::string_view note = inNotes ? wording.note : "";
        // The line break keeps the last word of the description from running into the first of the
        // note. The buffer is reused from one wording to the next.
        searched.assign(wording.text);
        searched += '\n';
        searched += note;
        if (!cfop::ContainsEveryWord(searched, words))
            continue;
        found = true;
        if (options.json) {
            JsonObject object = array.Object();
            if (dated)
                object.String("edition", edition.name);
            object.Number("code", wording.code).String("text", wording.text);
            if (dated) {
                object.Day("valid_from", wording.validFrom)
                    .Day("valid_to", wording.validTo)
                    .String("act", wording.act);
            }
            if (inNotes)
                object.String("note", note);
            array.Add();
        } else {
            Write(std::to_string(wording.code) + '\t' + std::string(wording.text) + '\n');
        }
    }
    // With --json a search without matches gives no message; only the exit status and the array
    // without objects tell of it.
    if (options.json)
        array.Close();
    else if (!found)
        Complain(inNotes ? _("no description or note contains every word searched")
                         : _("no lookup text contains every word searched"));
    return found ? kExitOk : kExitNotFound;
}

int RunTree(const Options& options)
{
    const cfop::Edition& edition = *options.edition;
    const bool dated = IsDated(edition);
    JsonArray array;
    std::string line;
    cfop::VisitTree(
        edition,
        [&](const cfop::TreeNode& node) {
            if (!options.json) {
                // Two blanks per level: a node at level 0 starts at the margin, one at level 2
                // after four blanks.
                line.assign(2 * static_cast<std::size_t>(node.level), ' ');
                line += node.text;
                line += '\n';
                Write(line);
                return;
            }
            JsonObject object = array.Object();
            if (dated)
                object.String("edition", edition.name);
            object.Number("level", node.level);
            // Level 0 has no code to give, but the member stays, as null, so every object has the
            // same members.
            if (node.level == 0)
                object.Null("code");
            else
                object.Number("code", node.number);
            object.String("text", node.text);
            array.Add();
        },
        options.day);
    if (options.json)
        array.Close();
    return kExitOk;
}

} // namespace cfopcli
