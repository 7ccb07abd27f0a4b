// Tests of cfop --check on synthetic notes written to a temporary folder: the line and JSON
// output, folders and standard input, each envelope, and the files that are no NF-e, each with
// one line on standard error while the other files are still checked; archives, and the names
// and folders that once were skipped or mangled.
#include "archive_writer.h"
#include "in_process.h"
#include "json.h"
#include "lines.h"
#include "note_template.h"
#include "note_variants.h"
#include "run_process.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace cfop::nfe::testing;
using clitest::Json;
using clitest::Keys;
using clitest::Lines;
using clitest::ParseJson;
using runprocess::Result;

// Runs the check on small made-up notes, events and archives and compares standard output,
// standard error and the exit status exactly. A test usually alters a note template, writes it
// with Put, passes the returned path to Cfop and builds the expected text from that same path.
// Rejections go to standard output, while unreadable files, notes left unchecked and the closing
// summary go to standard error. The exit status is 0 when nothing is rejected, 1 for a rejection
// and 2 as soon as one file cannot be read. Notes sharing a key count as copies, so a test that
// wants several notes checked must give each its own key.
const std::string kCfop = LUMETRA_CFOP_EXE;
// The end of a rejection line in the plain output: the status number, its message, and whether the
// rule is optional or mandatory. The tests put the file, item and CFOP in front.
const std::string k518 =
    "518 Rejeição: CFOP de entrada para NF-e de saída (optional: each state decides)";
const std::string k770 = "770 Rejeição: CFOP Inexistente (mandatory: every state applies it)";

// GoogleTest makes a new fixture object for each test, and TempFolder supplies the folder that Put
// writes into and Dir names. Dir() + "/x.xml" and the path returned by Put("x.xml", ...) are the
// same text, so either can be used in an expected line.
class CfopCheck : public ::testing::Test, public TempFolder
{
protected:
    CfopCheck() : TempFolder("cfop-check") {}

    // In-process, but where the check reads standard input: it reads the process's own.
    static Result Cfop(const std::vector<std::string>& args, const runprocess::Input& input = {})
    {
        // Either sign is enough: an input other than devNull, or a bare "-" anywhere among the
        // arguments. Such a run starts the real program, and the rest call the check inside the
        // test process.
        const bool readsInput = input.kind != runprocess::Stdin::devNull ||
                                std::find(args.begin(), args.end(), "-") != args.end();
        return readsInput ? runprocess::Run(kCfop, args, input) : inprocess::Run(args);
    }
};

TEST_F(CfopCheck, OneLinePerRejectionAndASummary)
{
    NoteSpec passes;
    // Without a key of its own this note would count as a copy of the rejected one and be left
    // unchecked.
    passes.key = FakeKey(2);
    const std::string bad = Put("nota.xml", NoteFile(Rejected()));
    const std::string good = Put("boa.xml", NoteFile(passes));
    Result r = Cfop({"--check", bad, good});
    EXPECT_EQ(r.out, bad + ": item 2: CFOP 1102: " + k518 + "\n");
    // The summary counts notes, not lines, and is written even when nothing is rejected. The
    // shorter run below also covers the singular "1 note".
    EXPECT_EQ(r.err, "cfop: 2 notes checked (2 NF-e, 0 NFC-e), 1 rejected\n");
    EXPECT_EQ(r.exitCode, 1);

    r = Cfop({"--check", good});
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cfop: 1 note checked (1 NF-e, 0 NFC-e), 0 rejected\n");
    EXPECT_EQ(r.exitCode, 0);

    // A rule about the whole note names no item; a CFOP that is no code is shown as written.
    NoteSpec n;
    n.finNFe = "4";
    // The return note names no referenced document, which gives the 321 line for the note as a
    // whole, ahead of its items. Item 1 adds no line of its own, and "5.02" comes back unchanged
    // in the line for item 2.
    n.items = {Item("5202"), Item("5.02")};
    r = Cfop({"--check", Put("devolucao.xml", NoteFile(n))});
    EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                                Dir() + "/devolucao.xml: 321 Rejeição: NF-e de devolução de "
                                        "mercadoria não possui documento fiscal referenciado "
                                        "(mandatory: every state applies it)",
                                Dir() + "/devolucao.xml: item 2: CFOP 5.02: " + k770}));
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(CfopCheck, JsonArrayWithOneObjectPerRejectionOrUnreadableFile)
{
    NoteSpec n = Rejected();
    n.finNFe = "4";
    // The referenced document keeps rejection 321 away, so what remains is about the items: one
    // rejection for item 1 and two for item 2.
    n.ideExtra = kReference;
    const std::string file = Put("nota.xml", AuthorisedFile(n));
    const std::string broken = Put("quebrada.xml", "<NFe");
    const Result r = Cfop({"--json", "--check", file, broken});
    // The unreadable file decides the status: 2, although the other file alone would give 1.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "cfop: " + broken +
                  ": cut short at line 1, column 5: the file ends before its elements "
                  "are closed\n"
                  "cfop: 1 note checked (1 NF-e, 0 NFC-e), 1 rejected, 1 file could not be read\n");
    const Json doc = ParseJson(r.out);
    // Three rejections and one object for the broken file, in the order of the operands.
    ASSERT_EQ(doc.size(), 4u);
    const std::vector<std::string> members = {"file",        "key",        "item",     "cfop",
                                              "rule",        "valid_from", "valid_to", "cstat",
                                              "application", "message"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(Keys(doc[i]), members);
    EXPECT_EQ(doc[0].at("file"), file);
    EXPECT_EQ(doc[0].at("key"), n.key);
    EXPECT_EQ(doc[0].at("item"), 1);
    EXPECT_EQ(doc[0].at("cfop"), 5102);
    EXPECT_EQ(doc[0].at("rule"), "I08-140");
    EXPECT_TRUE(doc[0].at("valid_from").is_null()); // the first version, before 2026-09-17
    EXPECT_EQ(doc[0].at("valid_to"), "2026-09-16");
    EXPECT_EQ(doc[0].at("cstat"), 327);
    EXPECT_EQ(doc[0].at("application"), "mandatory");
    EXPECT_EQ(doc[0].at("message"), "Rejeição: CFOP inválido para Nota Fiscal de devolução ou de "
                                    "retorno de mercadoria [nItem:1]");
    EXPECT_EQ(doc[1].at("item"), 2);
    EXPECT_EQ(doc[1].at("rule"), "I08-10");
    EXPECT_EQ(doc[1].at("application"), "optional");
    EXPECT_EQ(doc[1].at("message"), "Rejeição: CFOP de entrada para NF-e de saída");
    EXPECT_EQ(doc[2].at("rule"), "I08-140");
    // An unreadable file has just these two members; it has no key, item or rule to report.
    EXPECT_EQ(doc[3], (Json{{"file", broken},
                            {"error", "cut short at line 1, column 5: the file ends before its "
                                      "elements are closed"}}));

    NoteSpec whole;
    whole.finNFe = "4";
    whole.items = {Item("5202")};
    const Json note = ParseJson(Cfop({"--check", "--json", Put("d.xml", NoteFile(whole))}).out);
    ASSERT_EQ(note.size(), 1u);
    // For a rejection of the whole note the members are present and null, not left out, so a
    // reader finds the same names in each rejection.
    EXPECT_TRUE(note[0].at("item").is_null());
    EXPECT_TRUE(note[0].at("cfop").is_null());
    EXPECT_EQ(note[0].at("cstat"), 321);

    const Result none = Cfop({"--check", "--json", Put("boa.xml", NoteFile(NoteSpec{}))});
    // With nothing to report the output is still a valid JSON document.
    EXPECT_EQ(none.out, "[]\n");
    EXPECT_EQ(none.exitCode, 0);
}

TEST_F(CfopCheck, CsvRowPerRejectionOrUnreadableFileUnderOneHeader)
{
    // Seventeen columns, and each row fills them all. A rejection ends at message, the eleventh,
    // and so closes with six commas; an unreadable file has its name in the first column and the
    // reason in the last. Lines end in CR LF.
    const std::string kHeader =
        "file,key,item,cfop,cfop_written,rule,valid_from,valid_to,cstat,application,message,"
        "state_may_accept,field,value,state,copy_of,error\r\n";
    NoteSpec n = Rejected();
    n.finNFe = "4";
    n.ideExtra = kReference;
    // Windows takes no quote in a file name: there the name has a comma alone.
#ifdef _WIN32
    const std::string file = Put("nota, 1.xml", AuthorisedFile(n));
    const std::string quoted = "\"" + Dir() + "/nota, 1.xml\"";
#else
    const std::string file = Put("nota, \"1\".xml", AuthorisedFile(n));
    // A field with a comma or a quote is wrapped in quotes and each quote inside it is doubled, so
    // "1" in the name becomes ""1"" in the row.
    const std::string quoted = "\"" + Dir() + "/nota, \"\"1\"\".xml\"";
#endif
    const std::string broken = Put("quebrada.xml", "<NFe");
    NoteSpec whole;
    // Keeps this note from being taken for a copy of the first, which has the template's key.
    whole.key = FakeKey(2);
    whole.finNFe = "4";
    whole.items = {Item("5202")};
    const std::string note = Put("d.xml", NoteFile(whole));
    const Result r = Cfop({"--csv", "--check", file, broken, note});
    EXPECT_EQ(r.exitCode, 2);
    // The messages are those of the other forms.
    EXPECT_EQ(r.err,
              "cfop: " + broken +
                  ": cut short at line 1, column 5: the file ends before its elements are closed\n"
                  "cfop: 2 notes checked (2 NF-e, 0 NFC-e), 2 rejected, 1 file could not "
                  "be read\n");
    // A name with a comma and quotes is quoted, its quotes doubled; a message with a comma too.
    EXPECT_EQ(r.out,
              kHeader + quoted + "," + n.key +
                  ",1,5102,,I08-140,,2026-09-16,327,mandatory,Rejeição: CFOP inválido para Nota "
                  "Fiscal de devolução ou de retorno de mercadoria [nItem:1],,,,,,\r\n" +
                  quoted + "," + n.key +
                  ",2,1102,,I08-10,,,518,optional,Rejeição: CFOP de entrada para NF-e de "
                  "saída,,,,,,\r\n" +
                  quoted + "," + n.key +
                  ",2,1102,,I08-140,,2026-09-16,327,mandatory,Rejeição: CFOP inválido para Nota "
                  "Fiscal de devolução ou de retorno de mercadoria [nItem:2],,,,,,\r\n" +
                  broken +
                  ",,,,,,,,,,,,,,,,\"cut short at line 1, column 5: the file ends before its "
                  "elements are closed\"\r\n" +
                  note + "," + whole.key +
                  ",,,,B25-70,,,321,mandatory,Rejeição: NF-e de devolução de mercadoria não "
                  "possui documento fiscal referenciado,,,,,,\r\n");

    // Nothing to report is the header alone.
    const Result none = Cfop({"--check", "--csv", Put("boa.xml", NoteFile(NoteSpec{}))});
    EXPECT_EQ(none.out, kHeader);
    EXPECT_EQ(none.exitCode, 0);
}

TEST_F(CfopCheck, FolderInNameOrderAndStandardInput)
{
    // Each a note of its own: the same note twice would be a copy.
    int number = 0;
    // Captures the counter by reference, so each call gives the next key: 1 to 4 for the files and
    // 5 for standard input.
    const auto rejected = [&number] {
        NoteSpec n = Rejected();
        n.key = FakeKey(++number);
        return NoteFile(n);
    };
    // Written before a.xml on purpose: the output has to follow the names, not the order of
    // creation.
    Put("lote/b.xml", rejected());
    Put("lote/a.xml", rejected());
    // The capital extension is accepted, while the text file and the .bak file below are passed
    // over. The .bak holds a broken note, so reading it would add an error and change the exit
    // status.
    Put("lote/sub/c.XML", rejected());
    // Sorting whole paths as plain text would put this before sub/c.XML, because "-" sorts before
    // "/". The expected order compares folder by folder, and "sub" comes before "sub-2.xml".
    Put("lote/sub-2.xml", rejected()); // after the folder sub, as a listing of lote shows them
    Put("lote/leia-me.txt", "not a note");
    Put("lote/vazia/d.xml.bak", "<NFe");
    // The bare "-" stands for standard input and is also the name shown in its output line. It
    // makes Cfop start the real program.
    const Result r = Cfop({"--check", Dir() + "/lote", "-"}, runprocess::Text(rejected()));
    const std::string tail = ": item 2: CFOP 1102: " + k518;
    EXPECT_EQ(Lines(r.out),
              (std::vector<std::string>{Dir() + "/lote/a.xml" + tail, Dir() + "/lote/b.xml" + tail,
                                        Dir() + "/lote/sub/c.XML" + tail,
                                        Dir() + "/lote/sub-2.xml" + tail, "-" + tail}));
    EXPECT_EQ(r.err, "cfop: 5 notes checked (5 NF-e, 0 NFC-e), 5 rejected\n");
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(CfopCheck, BatchesNameTheNoteAndNfceIsChecked)
{
    const MixedBatch mixed;
    const NoteSpec& second = mixed.rejected;
    const NoteSpec& nfce = mixed.nfce;
    const std::string batch = Put("lote.xml", mixed.File());
    const Result r = Cfop({"--check", batch});
    // One file holds several notes here, so each line also names its note by key. The NFC-e breaks
    // two rules on the same item and gives two lines, yet counts once among the two rejected in
    // the summary.
    EXPECT_EQ(r.out, batch + ": note " + second.key + ": item 2: CFOP 1102: " + k518 + "\n" +
                         batch + ": note " + nfce.key +
                         ": item 1: CFOP 1102: 725 Rejeição: NFC-e ou NF-e com DANFE Simplificado "
                         "Tipo 2 com CFOP inválido (mandatory: every state applies it)\n" +
                         batch + ": note " + nfce.key +
                         ": item 1: CFOP 1102: 382 Rejeição: CFOP não permitido para o CST "
                         "informado (mandatory: every state applies it)\n");
    EXPECT_EQ(r.err, "cfop: 3 notes checked (2 NF-e, 1 NFC-e), 2 rejected\n");
    EXPECT_EQ(r.exitCode, 1);
}

TEST_F(CfopCheck, EachBadFileHasOneLineAndTheOthersAreStillChecked)
{
    const std::string ns = std::string(" xmlns=\"") + kNamespace + "\"";
    const std::string note = NoteFile(NoteSpec{});
    // Each row is a file name, the bytes to write and the message expected after the name. The
    // failures differ in kind: syntax, root element, structure, encoding, DOCTYPE and size.
    const struct
    {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"malformed.xml", "<NFe" + ns + ">\n<infNFe>\n</NFe>",
         "malformed XML at line 3, column 3: Start-end tags mismatch"},
        {"root.xml", "<html" + ns + "/>",
         "the root element <html> is not an NF-e (nfeProc, NFe or enviNFe)"},
        {"sem-infnfe.xml", "<NFe" + ns + "/>", "NFe has no infNFe"},
        {"latin1.xml", "<NFe" + ns + "><xNome>S\xC3O PAULO</xNome></NFe>",
         "not UTF-8 (line 1, column 57)"},
        {"doctype.xml", "<!DOCTYPE NFe SYSTEM \"file:///etc/passwd\">" + note,
         "has a DOCTYPE, which no NF-e has"},
        {"grande.xml", note + std::string(1024 * 1024, ' '),
         "larger than 1 MiB; a real note is well under that"},
    };
    std::vector<std::string> args = {"--check"};
    std::string expectedErr;
    for (const auto& c : cases) {
        // The expected errors grow in step with the arguments, because the messages must appear in
        // the order the files are given.
        args.push_back(Put(c.name, c.bytes));
        expectedErr += "cfop: " + args.back() + ": " + c.error + "\n";
    }
    // A batch whose second note is broken: named by its place, and nothing of the first is
    // printed.
    std::string batch = BatchFile({Rejected()});
    // Puts an empty second note just before the closing tag. It has no key to be named by, so the
    // message counts it as "NFe 2".
    batch.insert(batch.rfind("</enviNFe>"), "<NFe/>");
    args.push_back(Put("lote.xml", batch));
    expectedErr += "cfop: " + args.back() + ": NFe 2: NFe has no infNFe\n";
    args.push_back(Dir() + "/nao-existe.xml");
    expectedErr += "cfop: " + args.back() + ": cannot open: No such file or directory\n";
    const std::string rejected = Put("nota.xml", NoteFile(Rejected()));
    // Given last, after eight files that fail (six from the table, the batch and the missing one),
    // so its rejection shows that the run goes on past each of them.
    args.push_back(rejected);

    const Result r = Cfop(args);
    EXPECT_EQ(r.out, rejected + ": item 2: CFOP 1102: " + k518 + "\n");
    EXPECT_EQ(
        r.err,
        expectedErr +
            "cfop: 1 note checked (1 NF-e, 0 NFC-e), 1 rejected, 8 files could not be read\n");
    EXPECT_EQ(r.exitCode, 2);
}

// A month as offices get it: notes beside their events and copies. Each state is one line on
// standard error at its note's place, the rejections of notes that stand on standard output.
TEST_F(CfopCheck, CancelledDeniedAndCopiesAreListedNotChecked)
{
    NoteSpec cancelled = Rejected(); // its rejection is not reported: the note no longer stands
    NoteSpec substituted;
    substituted.key = FakeKey(2);
    NoteSpec refusedCancel = Rejected();
    refusedCancel.key = FakeKey(3);
    NoteSpec denied;
    denied.key = FakeKey(4);
    NoteSpec twice = Rejected();
    twice.key = FakeKey(5);
    // Left with its default key, which is the key of the cancelled note above, as the expected
    // output shows.
    EventSpec cancel;
    EventSpec bySubstitution;
    bySubstitution.key = substituted.key;
    bySubstitution.type = "110112";
    // This event type and answer cancel the note as well: it is expected on standard error and not
    // among the checked ones.
    bySubstitution.answer = "155";
    EventSpec refused;
    refused.key = refusedCancel.key;
    // With this answer the cancellation did not take effect, so the note is still checked and its
    // rejection printed.
    refused.answer = "573";
    EventSpec correction;
    correction.key = twice.key;
    // An event of this type does not cancel; the note it names is still checked.
    correction.type = "110110";

    // In name order: the cancellation by substitution comes before its note, in the same folder.
    const std::string folder = Dir() + "/mes";
    // Put in the folder ahead of its note, while the other cancellation is given after its own.
    // Both must work, so no note can be judged until every event has been read.
    Put("mes/a-evento.xml", EventFile(bySubstitution));
    Put("mes/b-nota.xml", AuthorisedFile(substituted));
    const std::string note = Put("nota.xml", AuthorisedFile(cancelled));
    const std::string sent = Put("enviada.xml", NoteFile(twice)); // the authorised copy wins
    const std::string authorised = Put("autorizada.xml", AuthorisedFile(twice));
    const std::string again = Put("autorizada-2.xml", AuthorisedFile(twice));
    const std::string keeps = Put("recusado.xml", AuthorisedFile(refusedCancel));
    const std::string deniedFile = Put("denegada.xml", AuthorisedFile(denied, "302"));
    const std::string events = Put("eventos.xml", EventFile(refused));
    // Carries the same cancellation as cancelamento.xml, but as a batch that was only sent. The
    // expected line names cancelamento.xml as the source, although this file is given first.
    const std::string batch = Put("lote-eventos.xml", EventBatchFile({cancel, correction}));
    const std::string cancelFile = Put("cancelamento.xml", EventFile(cancel)); // after its note
    // The order of the operands is the order of the expected lines, so moving one here means
    // moving its line below.
    const std::vector<std::string> files = {folder, note,       sent,   authorised, again,
                                            keeps,  deniedFile, events, batch,      cancelFile};
    std::vector<std::string> args = {"--check"};
    args.insert(args.end(), files.begin(), files.end());

    Result r = Cfop(args);
    // Only two notes are left to check: the authorised one of the three with key 5, and the one
    // whose cancellation was refused.
    EXPECT_EQ(r.out, authorised + ": item 2: CFOP 1102: " + k518 + "\n" + keeps +
                         ": item 2: CFOP 1102: " + k518 + "\n");
    // Each line stands at the place of the note, not of the event: the folder's note comes first
    // and the copy before the authorised note keeps its own place. The five events are one in each
    // of three files and two in the batch.
    EXPECT_EQ(r.err, "cfop: " + folder + "/b-nota.xml: note " + substituted.key +
                         ": cancelled (event in " + folder +
                         "/a-evento.xml), not checked\n"
                         "cfop: " +
                         note + ": note " + cancelled.key + ": cancelled (event in " + cancelFile +
                         "), not checked\n"
                         "cfop: " +
                         sent + ": note " + twice.key + ": a copy of the note in " + authorised +
                         ", not checked again\n"
                         "cfop: " +
                         again + ": note " + twice.key + ": a copy of the note in " + authorised +
                         ", not checked again\n"
                         "cfop: " +
                         deniedFile + ": note " + denied.key +
                         ": denied (cStat 302), not checked\n"
                         "cfop: 2 notes checked (2 NF-e, 0 NFC-e), 2 rejected, 2 cancelled, 1 "
                         "denied, 2 copies, 5 events\n");
    EXPECT_EQ(r.exitCode, 1);

    args.insert(args.begin(), "--json");
    r = Cfop(args);
    const Json doc = ParseJson(r.out);
    // Five states and two rejections in a single array, in the order of the operands. Events get
    // no object of their own; they show only through the notes they cancel.
    ASSERT_EQ(doc.size(), 7u);
    EXPECT_EQ(
        doc[0],
        (Json{{"file", folder + "/b-nota.xml"}, {"key", substituted.key}, {"state", "cancelled"}}));
    EXPECT_EQ(doc[1], (Json{{"file", note}, {"key", cancelled.key}, {"state", "cancelled"}}));
    EXPECT_EQ(
        doc[2],
        (Json{{"file", sent}, {"key", twice.key}, {"state", "copy"}, {"copy_of", authorised}}));
    // The comparison before treats the object as a whole; this one also fixes the order of its
    // members.
    EXPECT_EQ(Keys(doc[2]), (std::vector<std::string>{"file", "key", "state", "copy_of"}));
    EXPECT_EQ(doc[3].at("file"), authorised);
    EXPECT_EQ(doc[3].at("rule"), "I08-10");
    EXPECT_EQ(
        doc[4],
        (Json{{"file", again}, {"key", twice.key}, {"state", "copy"}, {"copy_of", authorised}}));
    EXPECT_EQ(doc[5].at("file"), keeps);
    EXPECT_EQ(doc[6], (Json{{"file", deniedFile}, {"key", denied.key}, {"state", "denied"}}));
    EXPECT_EQ(r.exitCode, 1);

    // A state alone does not fail the run; a batch of events as sent cancels nothing.
    r = Cfop({"--check", deniedFile, Put("so-envio.xml", EventBatchFile({EventSpec{}})),
              Put("so-nota.xml", NoteFile(NoteSpec{}))});
    // The note has the same default key as the event in the batch and is still checked, so the
    // batch did not cancel it. The denied note is listed, yet the status stays 0.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "cfop: " + deniedFile + ": note " + denied.key +
                         ": denied (cStat 302), not checked\n"
                         "cfop: 1 note checked (1 NF-e, 0 NFC-e), 0 rejected, 1 denied, 1 event\n");
    EXPECT_EQ(r.exitCode, 0);
}

TEST_F(CfopCheck, ABrokenEventIsAFileThatCouldNotBeRead)
{
    std::string broken = EventFile(EventSpec{});
    // Removes the last status element, 18 characters, which is the one in the answer. If the
    // template stopped containing it, rfind would find nothing and replace would throw, so the
    // test cannot pass by accident on an intact event.
    broken.replace(broken.rfind("<cStat>135</cStat>"), 18, "");
    const std::string file = Put("evento.xml", broken);
    const Result r = Cfop({"--check", file});
    EXPECT_EQ(
        r.err,
        "cfop: " + file +
            ": the answer (retEvento) has no cStat\n"
            "cfop: 0 notes checked (0 NF-e, 0 NFC-e), 0 rejected, 1 file could not be read\n");
    EXPECT_EQ(r.exitCode, 2);
}

// A note of its own each time: the same note twice is a copy, checked once.
std::string RejectedNote(int n)
{
    NoteSpec note = Rejected();
    note.key = FakeKey(100 + n); // none of them the template's own key
    return NoteFile(note);
}

TEST_F(CfopCheck, ArchivesNameTheirEntriesAndEachEntryThatCannotBeRead)
{
    const std::string bad = RejectedNote(1);
    const std::string good = NoteFile(NoteSpec{});
    // A zip to be placed inside the other zip. Its note has a key of its own, so it is checked and
    // not listed as a copy.
    const std::string inner =
        WriteArchive(ArchiveFormat::zipDeflated, {{"n.xml", RejectedNote(2)}});
    const std::string month =
        Put("month.zip", WriteArchive(ArchiveFormat::zipDeflated, {{"2026-12/b.xml", bad},
                                                                   {"2026-12/a.xml", good},
                                                                   {"2026-12/c.zip", inner},
                                                                   {"leia-me.txt", "x"}}));
    Put("pasta/dezembro.tar.gz",
        WriteArchive(ArchiveFormat::tarGz, {{"nota.xml", RejectedNote(3)}}));
    const std::string tail = ": item 2: CFOP 1102: " + k518 + "\n";
    Result r = Cfop({"--check", month, Dir() + "/pasta"});
    // "!/" separates an archive from its entry and is repeated for a nested one:
    // month.zip!/2026-12/c.zip!/n.xml. The passing a.xml gives no line but is among the four notes
    // counted; leia-me.txt is not.
    EXPECT_EQ(r.out, month + "!/2026-12/b.xml" + tail + month + "!/2026-12/c.zip!/n.xml" + tail +
                         Dir() + "/pasta/dezembro.tar.gz!/nota.xml" + tail);
    EXPECT_EQ(r.err, "cfop: 4 notes checked (4 NF-e, 0 NFC-e), 3 rejected\n");
    EXPECT_EQ(r.exitCode, 1);

    // The second entry is padded with 2 MiB of spaces to pass the size limit. Only that entry is
    // refused: the rejection in a.xml must still be printed.
    const std::string broken =
        Put("broken.zip",
            WriteArchive(ArchiveFormat::zipDeflated,
                         {{"a.xml", bad}, {"b.xml", bad + std::string(2 * 1024 * 1024, ' ')}}));
    // The last argument encrypts the entry. The error names the entry inside the archive, not just
    // the archive.
    const std::string locked =
        Put("locked.zip", WriteArchive(ArchiveFormat::zipStored, {{"a.xml", bad}}, "fake-pass"));
    // Written only after the first run, which read the same folder and expected no errors in it.
    const std::string fake = Put("pasta/falsa.zip", "not an archive");
    r = Cfop({"--check", broken, locked, fake});
    EXPECT_EQ(r.out, broken + "!/a.xml" + tail);
    EXPECT_EQ(r.err, "cfop: " + broken +
                         "!/b.xml: larger than 1 MiB; a real note is well under that\n"
                         "cfop: " +
                         locked +
                         "!/a.xml: encrypted; cfop reads no passwords\n"
                         "cfop: " +
                         fake +
                         ": not a readable archive: Unrecognized archive format\n"
                         "cfop: 1 note checked (1 NF-e, 0 NFC-e), 1 rejected, 3 files could not "
                         "be read\n");
    EXPECT_EQ(r.exitCode, 2);

    // Named as an archive, a file that is none says so, given or found in a folder.
    r = Cfop({"--check", "--json", Dir() + "/pasta"});
    EXPECT_EQ(r.err, "cfop: " + fake +
                         ": not a readable archive: Unrecognized archive format\n"
                         "cfop: 1 note checked (1 NF-e, 0 NFC-e), 1 rejected, 1 file could not "
                         "be read\n");
    const Json doc = ParseJson(r.out);
    // The folder still yields the rejection from its good archive, followed by the error for the
    // false one, in name order.
    ASSERT_EQ(doc.size(), 2u);
    EXPECT_EQ(doc[0].at("file"), Dir() + "/pasta/dezembro.tar.gz!/nota.xml");
    EXPECT_EQ(doc[1], (Json{{"file", fake},
                            {"error", "not a readable archive: Unrecognized archive format"}}));
}

// Links and names of any bytes: Linux's.
#ifndef _WIN32
TEST_F(CfopCheck, NothingIsSkippedInSilence)
{
    const std::string bad = RejectedNote(1);
    // The byte E3 followed by "O" is not valid UTF-8. The name is expected with that byte written
    // out as \xE3, so the output stays readable text.
    Put("lote/S\xE3O.xml", bad);
    // A line break in the name is written as \x0A; printed as it is, it would split one result
    // over two lines.
    Put("lote/linha\nnova.xml", RejectedNote(2));
    // Two complete notes one after the other are not one XML document. The file must be refused as
    // a whole, and not have its first note checked and its second dropped.
    Put("lote/duas.xml", bad + "\n" + bad);
    // A link to nothing. It must be reported like a missing file and not left out of the folder's
    // listing.
    fs::create_symlink("nao-existe.xml", Path() / "lote/perdido.xml");
    const std::string tail = ": item 2: CFOP 1102: " + k518 + "\n";
    const Result r = Cfop({"--check", Dir() + "/lote"});
    EXPECT_EQ(r.out,
              Dir() + "/lote/S\\xE3O.xml" + tail + Dir() + "/lote/linha\\x0Anova.xml" + tail);
    EXPECT_EQ(r.err, "cfop: " + Dir() +
                         "/lote/duas.xml: malformed XML at line 3, column 1: something after the "
                         "root element\n"
                         "cfop: " +
                         Dir() +
                         "/lote/perdido.xml: cannot open: No such file or directory\n"
                         "cfop: 2 notes checked (2 NF-e, 0 NFC-e), 2 rejected, 2 files could not "
                         "be read\n");
    EXPECT_EQ(r.exitCode, 2);

    const Json doc = ParseJson(Cfop({"--check", "--json", Dir() + "/lote"}).out);
    // Two rejections and two errors, so all four entries of the folder are accounted for. The JSON
    // uses the same written-out names as the plain lines.
    ASSERT_EQ(doc.size(), 4u);
    EXPECT_EQ(doc[0].at("file"), Dir() + "/lote/S\\xE3O.xml");
}
#endif

} // namespace

namespace {

// The same month with one job and with eight: the same bytes on both outputs and the same exit
// status, in every form of output. More files than eight jobs' window, a zip with a zip inside,
// cancelled and denied notes, copies, NFC-e and files that cannot be read.
TEST_F(CfopCheck, EveryNumberOfJobsWritesTheSameBytes)
{
    std::vector<ArchiveEntry> entries;
    // Sixty notes with distinct keys, every third one built from the rejected template. The same
    // bytes go into the folder and into the zip, so the readable ones turn up twice and have to be
    // settled across operands.
    for (int i = 0; i < 60; ++i) {
        NoteSpec note = i % 3 == 0 ? Rejected() : NoteSpec{};
        note.key = FakeKey(500 + i);
        if (i % 7 == 0) {
            note.mod = "65";
            note.key[21] = '6';
            note.key[22] = '5';
        }
        // Starting at 100 keeps the names equally long, so that sorting by name is also sorting by
        // number.
        const std::string name = std::to_string(100 + i) + ".xml";
        // The test for 5 comes first: note 20 is authorised with answer 110 and note 5 with 100,
        // while note 4 is cut short as "<NFe". Twelve files are broken this way, the multiples of
        // 4 that are not multiples of 5.
        const std::string bytes = i % 5 == 0   ? AuthorisedFile(note, i % 10 == 0 ? "110" : "100")
                                  : i % 4 == 0 ? "<NFe"
                                               : NoteFile(note);
        Put("mes/" + std::string(1, static_cast<char>('a' + i % 3)) + "/" + name, bytes);
        entries.push_back({"2026-12/" + name, bytes});
    }
    // Key 501 belongs to note 1, which is 101.xml in this same folder b, so the event has a note
    // to act on.
    Put("mes/b/evento.xml", EventFile(EventSpec{FakeKey(501)}));
    // By name this comes before original.xml, which is the authorised form of the same note, so
    // the one to check is met second.
    Put("mes/c/copia.xml", NoteFile(NoteSpec{}));
    Put("mes/c/original.xml", AuthorisedFile(NoteSpec{}));
    entries.push_back({"dentro.zip", WriteArchive(ArchiveFormat::zipDeflated,
                                                  {{"x.xml", NoteFile(Rejected())}})});
    const std::string zip = Put("mes.zip", WriteArchive(ArchiveFormat::zipDeflated, entries));
    // The last operand does not exist, one more error that has to keep its place at the end
    // whatever the number of jobs.
    const std::vector<std::string> operands = {Dir() + "/mes", zip, Dir() + "/falta.xml"};
    for (const std::vector<std::string>& form :
         {std::vector<std::string>{"--check"}, {"--check", "--json"}, {"--check", "--csv"}}) {
        std::vector<std::string> one = form;
        one.insert(one.end(), {"--jobs", "1"});
        one.insert(one.end(), operands.begin(), operands.end());
        std::vector<std::string> eight = form;
        eight.insert(eight.end(), {"--jobs", "8"});
        eight.insert(eight.end(), operands.begin(), operands.end());
        // Neither run reads standard input, so both take place inside the test process and differ
        // only in the number of jobs.
        const Result a = Cfop(one);
        const Result b = Cfop(eight);
        // Names the form of output in a failure message, as the loop runs the same expectations
        // three times.
        SCOPED_TRACE(form.back());
        EXPECT_EQ(a.exitCode, 2);
        EXPECT_EQ(b.exitCode, a.exitCode);
        EXPECT_EQ(b.out, a.out);
        EXPECT_EQ(b.err, a.err);
        // Two empty or tiny outputs would also be equal; the lower bound makes sure that the
        // comparison covered real work.
        EXPECT_GT(a.out.size() + a.err.size(), 5000u);
    }
}

} // namespace
