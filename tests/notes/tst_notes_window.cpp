// The notes window driven through its controls and models: opening (buttons, the command line's
// path list, drag and drop of a folder and of a zip), progress, Cancel, sorting, filtering, the
// CFOP's note for a row on its day of issue, the saved report against cfop's own output for the
// same folder, and a month whose notes turn out cancelled, denied or copies once every file is
// read: its rows, the "Arquivos" tab and the counts against cfop's; and for everyone: the
// keyboard reaches every control in order with a visible focus, mnemonics are unambiguous, no
// control is cut short at the scale the test runs at (ctest runs it at 100 % and 200 %) or with
// a large font, and nothing relies on a tool tip.
#include "archive_writer.h"
#include "checksession.h"
#include "mainwindow.h"
#include "models.h"
#include "note_template.h"

#include "lumetra/cfop/edition.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

#include <map>
#include <memory>

using namespace cfop::nfe::testing;

namespace {

void Write(const QString& path, const std::string& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

NoteSpec WithItems(std::vector<ItemSpec> items, std::string key)
{
    NoteSpec n;
    n.items = std::move(items);
    n.key = std::move(key);
    return n;
}

// A small month: rejections under mandatory and optional rules, a clean note, a batch of two,
// an NFC-e, a file that is no XML and a note in a subfolder.
void WriteMonth(const QString& folder)
{
    Write(folder + "/a.xml", AuthorisedFile(WithItems(
                                 {Item("1102")}, "35260911111111000191550010000000011000000011")));
    Write(folder + "/b.xml",
          AuthorisedFile(WithItems({Item("5102"), Item("6102")},
                                   "35260911111111000191550010000000021000000021")));
    Write(folder + "/c.xml", AuthorisedFile(WithItems(
                                 {Item("5102")}, "35260911111111000191550010000000031000000031")));
    Write(folder + "/d.xml",
          BatchFile({WithItems({Item("5999")}, "35260911111111000191550010000000041000000041"),
                     WithItems({Item("2102")}, "35260911111111000191550010000000051000000051")}));
    NoteSpec nfce = WithItems({Item("5102")}, "35260911111111000191650010000000061000000061");
    nfce.mod = "65";
    Write(folder + "/e.xml", NoteFile(nfce));
    Write(folder + "/f.xml", "not a note");
    Write(folder + "/sub/g.xml",
          AuthorisedFile(WithItems({Item("1102"), Item("7102")},
                                   "35260911111111000191550010000000071000000071")));
}

// An item of one unit at `vProd` (an amount as the layout writes it), ICMS 00 at `rate` %.
ItemSpec Sold(const std::string& cfop, const std::string& vProd, const std::string& rate,
              const std::string& vICMS)
{
    ItemSpec item;
    item.cfop = cfop;
    item.prodExtra = "<uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>" + vProd + "</vUnCom><vProd>" +
                     vProd + "</vProd><indTot>1</indTot>";
    item.icms = "<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>" + vProd +
                "</vBC><pICMS>" + rate + "</pICMS><vICMS>" + vICMS + "</vICMS></ICMS00>";
    return item;
}

// A note of these items whose own total is `vNF`.
NoteSpec Totalled(std::vector<ItemSpec> items, int number, const std::string& vNF)
{
    NoteSpec n = WithItems(std::move(items), FakeKey(number));
    n.afterItems = "<total><ICMSTot><vProd>0.00</vProd><vNF>" + vNF + "</vNF></ICMSTot></total>";
    return n;
}

// A month for the totals: two CFOPs, 5102 at two rates; a note cancelled by a later event, a
// copy, a note whose total is not its items' sum (still summed) and one with an amount that is
// none (left out). Obviously fake numbers.
void WriteTotalsMonth(const QString& folder)
{
    Write(folder + "/a.xml", AuthorisedFile(Totalled({Sold("5102", "1000.00", "18.00", "180.00"),
                                                      Sold("5102", "500.00", "12.00", "60.00"),
                                                      Sold("6102", "2000.00", "12.00", "240.00")},
                                                     21, "3500.00")));
    const std::string copied =
        AuthorisedFile(Totalled({Sold("5102", "1234.56", "18.00", "222.22")}, 22, "1234.56"));
    Write(folder + "/b.xml", copied);
    Write(folder + "/c.xml",
          AuthorisedFile(Totalled({Sold("6102", "999999.99", "12.00", "1.00")}, 23, "999999.99")));
    Write(folder + "/d.xml",
          AuthorisedFile(Totalled({Sold("6102", "99.00", "12.00", "11.88")}, 24, "100.00")));
    Write(folder + "/e.xml", AuthorisedFile(Totalled({Sold("5102", "1.00", "18.00", "0.18"),
                                                      Sold("5102", "1,50", "18.00", "0.27")},
                                                     25, "2.50")));
    EventSpec cancellation;
    cancellation.key = FakeKey(23);
    Write(folder + "/x-event.xml", EventFile(cancellation));
    Write(folder + "/y-copy.xml", copied);
}

// "1234.56" (an amount as cfop's JSON writes it) in pt_BR's form, "1.234,56", written here
// apart from the window's formatting.
QString InPortuguese(const QString& amount)
{
    const qsizetype point = amount.indexOf('.');
    QString whole = amount.left(point);
    const qsizetype digits = whole.startsWith('-') ? 1 : 0;
    for (qsizetype at = whole.size() - 3; at > digits; at -= 3)
        whole.insert(at, '.');
    return whole + ',' + amount.mid(point + 1);
}

// cfop's summary rows (groups and subtotals) as the totals table shows them under pt_BR.
QStringList CfopTotals(const QByteArray& json)
{
    static const char* const columns[] = {
        "vl_opr", "vl_bc_icms", "vl_icms", "vl_bc_icms_st", "vl_icms_st", "vl_ipi", "vProd",
        "vDesc",  "vFrete",     "vSeg",    "vOutro",        "vFCP",       "vFCPST", "vICMSDeson",
        "vII",    "vIPIDevol",  "vIBS",    "vCBS",          "vIS"};
    QStringList rows;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject o = value.toObject();
        const QString kind = o["kind"].toString();
        if (kind == "mismatch")
            continue;
        const QString line = kind == "group"                ? "Grupo"
                             : kind == "cfop"               ? "Subtotal da CFOP"
                             : kind == "issuer"             ? "Total do emitente"
                             : o["direction"] == "entradas" ? "Subtotal das entradas"
                                                            : "Subtotal das saídas";
        QStringList cells{line,
                          o["issuer"].toString(),
                          o["uf"].toString(),
                          o.contains("cfop") ? QString::number(o["cfop"].toInt()) : QString(),
                          o["cst_icms"].toString(),
                          o.contains("aliq_icms") ? InPortuguese(o["aliq_icms"].toString())
                                                  : QString(),
                          QString::number(o["notes"].toInt()),
                          QString::number(o["items"].toInt())};
        for (const char* column : columns)
            cells << InPortuguese(o[column].toString());
        cells << o["first_day"].toString() << o["last_day"].toString();
        rows << cells.join('|');
    }
    return rows;
}

struct CfopRun
{
    QByteArray out;
    QByteArray summary; // the last line of standard error
};

// wine's CreateProcessW fails now and then with an internal error (tests/windows/
// wine_createprocess.c), so on Windows a start that fails is tried again.
// What cfop writes for the folder in the given form (--json or --csv).
CfopRun RunCfopWith(const QStringList& arguments)
{
#ifdef Q_OS_WIN
    constexpr int kAttempts = 3;
#else
    constexpr int kAttempts = 1;
#endif
    QProcess cfop;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        cfop.start(QStringLiteral(LUMETRA_CFOP_PROGRAM), arguments);
        if (cfop.waitForStarted())
            break;
    }
    if (!cfop.waitForFinished(30000))
        return {"cfop did not finish", {}};
    const QByteArray out = cfop.readAllStandardOutput();
    const QList<QByteArray> errors = cfop.readAllStandardError().trimmed().split('\n');
    return {out, errors.isEmpty() ? QByteArray() : errors.back().trimmed()};
}

CfopRun RunCfop(const QString& folder, const QString& form)
{
    return RunCfopWith({"--check", form, folder});
}

QByteArray CfopReport(const QString& folder, const QString& form)
{
    return RunCfop(folder, form).out;
}

QByteArray CfopJson(const QString& folder)
{
    return CfopReport(folder, "--json");
}

// The window's counts line as cfop's summary line gives the figures.
QString CountsOf(const QByteArray& summary)
{
    const QString line = QString::fromUtf8(summary);
    const auto n = [&line](const char* pattern) {
        const QRegularExpressionMatch m = QRegularExpression(pattern).match(line);
        return m.hasMatch() ? m.captured(1) : QStringLiteral("0");
    };
    return QStringLiteral("Notas verificadas: %1; rejeitadas: %2; canceladas: %3; denegadas: %4; "
                          "cópias: %5; arquivos não lidos: %6")
        .arg(n("(\\d+) notes? checked"), n("(\\d+) rejected"), n("(\\d+) cancelled"),
             n("(\\d+) denied"), n("(\\d+) cop(?:y|ies)"), n("(\\d+) files? could not be read"));
}

// cfop's rejections as the table shows them: file, key, item, CFOP, rule, one line each.
QStringList CfopRejections(const QByteArray& json)
{
    QStringList rows;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject o = value.toObject();
        if (!o.contains("rule"))
            continue;
        const auto number = [&o](const char* name) {
            return o[name].isNull() ? QString() : QString::number(o[name].toInt());
        };
        rows << QStringList{o["file"].toString(), o["key"].toString(), number("item"),
                            number("cfop"), o["rule"].toString()}
                    .join('|');
    }
    return rows;
}

QStringList TableRows(const QAbstractItemModel& model, int columns)
{
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < columns; ++column)
            cells << model.index(row, column).data().toString();
        rows << cells.join('|');
    }
    return rows;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

QList<int> Column(const QAbstractItemModel& model, int column)
{
    QList<int> values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, column).data(notes::kSortRole).toInt();
    return values;
}

// The letter after a single '&', lower case; none when the text has no mnemonic.
QChar Mnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return text[i + 1].toLower();
        ++i;
    }
    return {};
}

// The width a tab asks for (QTabBar keeps it protected).
struct TabHint : QTabBar
{
    static QSize Of(const QTabBar& bar, int index) { return (bar.*(&TabHint::tabSizeHint))(index); }
};

bool TakesTabFocus(const QWidget* w, const QWidget* window)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window) && w->isEnabled() &&
           !w->focusProxy();
}

// What a name the test can compare: the object's name, or its class for Qt's inner parts.
QString NameOf(const QWidget* w)
{
    return w ? w->objectName() : QStringLiteral("(none)");
}

// Checks that `w` shows all of what it asks for: controls whose text must be read whole get their
// size hint, the others at least their minimum; and that it lies inside its window.
void ExpectNotClipped(const QWidget* w, const QWidget* window)
{
    const bool wholeText = qobject_cast<const QAbstractButton*>(w) ||
                           qobject_cast<const QLabel*>(w) || qobject_cast<const QComboBox*>(w);
    const QSize wanted = wholeText ? w->sizeHint() : w->minimumSizeHint();
    const QString what = NameOf(w) + " (" + w->metaObject()->className() + ")";
    QVERIFY2(w->width() >= wanted.width() && w->height() >= wanted.height(),
             qPrintable(QStringLiteral("%1 is %2x%3, wants %4x%5")
                            .arg(what)
                            .arg(w->width())
                            .arg(w->height())
                            .arg(wanted.width())
                            .arg(wanted.height())));
    const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
    QVERIFY2(window->rect().contains(inWindow), qPrintable(what + " lies outside the window"));
}

} // namespace

class NotesWindowTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<notes::MainWindow> window_;
    QString month_;

    template <class T> T* Find(const char* name)
    {
        T* widget = window_->findChild<T*>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }

    // Until the check ended and the views show the resolved month.
    bool WaitForEnd()
    {
        return QTest::qWaitFor([this] { return window_->IsSettled(); }, 30000);
    }

    void OpenMonth()
    {
        window_->OpenPaths({month_});
        QVERIFY(WaitForEnd());
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        month_ = dir_->path() + "/month";
        WriteMonth(month_);
        window_ = std::make_unique<notes::MainWindow>();
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }

    void cleanup()
    {
        window_.reset();
        dir_.reset();
    }

    void windowAndControlsAreNamed()
    {
        QCOMPARE(window_->windowTitle(), QStringLiteral("Lumetra CFOP - Notas"));
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(window_.get()) ||
                qobject_cast<QAbstractButton*>(w->parentWidget()) || w->objectName().isEmpty() ||
                w->objectName().startsWith("qt_"))
                continue;
            if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                qobject_cast<QPlainTextEdit*>(w))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
        QVERIFY(!Find<QPushButton>("cancelButton")->isEnabled());
    }

    void openFolderButtonChecksTheFolder()
    {
        notes::MainWindow::Choosers choosers;
        choosers.folder = [this](QWidget*) { return month_; };
        window_->SetChoosers(choosers);
        QTest::mouseClick(Find<QPushButton>("openFolderButton"), Qt::LeftButton);
        QVERIFY(WaitForEnd());
        const notes::CheckSession& s = window_->Session();
        QCOMPARE(s.FilesDone(), 7L);
        QCOMPARE(s.FilesTotal(), 7L);
        QCOMPARE(s.NotesChecked(), 7L); // the NFC-e too, by its own rules
        QCOMPARE(s.FilesFailed(), 1L);
        QVERIFY(!s.IsIncomplete());
        auto* bar = Find<QProgressBar>("progressBar");
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bar->maximum(), 7);
        QVERIFY(Find<QLabel>("progressLabel")->text().contains("concluído"));
        const QString counts = window_->statusBar()->findChild<QLabel*>()->text();
        QVERIFY2(counts.contains("Notas verificadas: 7;") &&
                     counts.contains("arquivos não lidos: 1"),
                 qPrintable(counts));
        // The unreadable file is listed with its reason; the NFC-e is checked like the rest.
        QCOMPARE(window_->Files().rowCount(), 1);
        QVERIFY(window_->Rejections().rowCount() > 0);
    }

    // What is opened again joins the month: a file already open is a copy of itself, whose
    // rows leave again; a new note adds its rows.
    void openingAgainAddsAndClearForgets()
    {
        OpenMonth();
        const int rows = window_->Rejections().rowCount();
        const QStringList before =
            TableRows(window_->Rejections(), notes::RejectionModel::ColumnCount);
        window_->OpenPaths({month_ + "/a.xml"});
        QVERIFY(WaitForEnd());
        QCOMPARE(TableRows(window_->Rejections(), notes::RejectionModel::ColumnCount), before);
        QCOMPARE(window_->Files().rowCount(), 2);
        QCOMPARE(window_->Files().index(1, notes::FileModel::Reason).data().toString(),
                 "cópia da nota em " + month_ + "/a.xml");
        QCOMPARE(window_->Session().NoteCopies(), 1L);
        QCOMPARE(window_->Session().NotesChecked(), 7L);
        const QString other = dir_->path() + "/other.xml";
        Write(other, AuthorisedFile(WithItems({Item("1102")}, FakeKey(900))));
        window_->OpenPaths({other});
        QVERIFY(WaitForEnd());
        QCOMPARE(window_->Rejections().rowCount(), rows + 1);
        QCOMPARE(window_->Session().FilesDone(), 9L);
        QCOMPARE(window_->Session().NotesChecked(), 8L);
        QTest::mouseClick(Find<QPushButton>("clearButton"), Qt::LeftButton);
        QCOMPARE(window_->Rejections().rowCount(), 0);
        QCOMPARE(window_->Files().rowCount(), 0);
        QCOMPARE(window_->Session().FilesDone(), 0L);
        QCOMPARE(Find<QLabel>("progressLabel")->text(), QStringLiteral("Nenhum arquivo aberto"));
    }

    void savedJsonIsWhatCfopWrites_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a month") << "month";
        QTest::newRow("nothing rejected") << "clean";
        QTest::newRow("a missing file") << "missing";
    }

    void savedJsonIsWhatCfopWrites()
    {
        QFETCH(QString, what);
        QString path = month_;
        if (what == "clean")
            path = month_ + "/c.xml";
        else if (what == "missing")
            path = month_ + "/none.xml";
        window_->OpenPaths({path});
        QVERIFY(WaitForEnd());
        notes::MainWindow::Choosers choosers;
        const QString saved = dir_->path() + "/report.json";
        choosers.saveTo = [&saved](QWidget*) { return saved; };
        window_->SetChoosers(choosers);
        QTest::mouseClick(Find<QPushButton>("saveButton"), Qt::LeftButton);
        QCOMPARE(ReadAll(saved), CfopJson(path));
    }

    void savedCsvIsWhatCfopWrites()
    {
        OpenMonth();
        const QString saved = dir_->path() + "/report.csv";
        QVERIFY(window_->SaveReport(saved));
        QCOMPARE(ReadAll(saved), CfopReport(month_, "--csv"));
        // Header, one line per rejection and per unreadable file, and the empty rest after the
        // last line break.
        QCOMPARE(ReadAll(saved).split('\n').size(), 1 + window_->Rejections().rowCount() + 1 + 1);
    }

    void cancelStopsAtOnceAndKeepsWhatWasRead()
    {
        // Notes of many items, so that the check is still running when the first rows arrive.
        const QString big = dir_->path() + "/big";
        NoteSpec note = WithItems({}, {});
        for (int i = 0; i < 60; ++i)
            note.items.push_back(Item(i == 0 ? "1102" : "5102"));
        for (int n = 0; n < 4000; ++n) {
            note.key = FakeKey(n + 1);
            Write(QStringLiteral("%1/%2.xml").arg(big).arg(n, 5, 10, QLatin1Char('0')),
                  AuthorisedFile(note));
        }
        // Read on one thread: on every processor the worker reads all of them before the first
        // drain, and there is nothing left to cancel.
        window_->Session().SetJobs(1);
        auto* cancel = Find<QPushButton>("cancelButton");
        // Pressed from the first batch of results on, as a user would once rows are seen.
        QMetaObject::Connection pressOnce;
        pressOnce = connect(&window_->Session(), &notes::CheckSession::progressChanged, this,
                            [this, cancel, &pressOnce] {
                                if (window_->Session().FilesDone() == 0)
                                    return;
                                disconnect(pressOnce);
                                QVERIFY(cancel->isEnabled());
                                QTest::mouseClick(cancel, Qt::LeftButton);
                            });
        window_->OpenPaths({big});
        QVERIFY(QTest::qWaitFor([this] { return !window_->Session().IsRunning(); }, 30000));
        // No waiting: the window knows at once.
        QVERIFY(!window_->Session().IsRunning());
        QVERIFY(window_->Session().IsIncomplete());
        QVERIFY(!cancel->isEnabled());
        QVERIFY(Find<QLabel>("progressLabel")->text().contains("incompleto"));
        // What was read is resolved all the same.
        QVERIFY(WaitForEnd());
        const int kept = window_->Rejections().rowCount();
        QVERIFY(kept > 0 && kept < 3000);
        QCOMPARE(static_cast<long>(kept), window_->Session().FilesDone());
        // Nothing more arrives from the stopped check.
        QTest::qWait(200);
        QCOMPARE(window_->Rejections().rowCount(), kept);
        // Opening again afterwards works and adds.
        window_->OpenPaths({month_ + "/a.xml"});
        QVERIFY(WaitForEnd());
        QCOMPARE(window_->Rejections().rowCount(), kept + 1);
    }

    void headerClickSortsByTheColumn_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("CFOP") << int(notes::RejectionModel::Cfop);
        QTest::newRow("cStat") << int(notes::RejectionModel::Cstat);
        QTest::newRow("Item") << int(notes::RejectionModel::Item);
    }

    void headerClickSortsByTheColumn()
    {
        QFETCH(int, column);
        OpenMonth();
        auto* view = Find<QTableView>("rejectionsView");
        QHeaderView* header = view->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        QList<int> values = Column(*view->model(), column);
        QVERIFY(values.size() > 2);
        QList<int> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        if (header->sortIndicatorOrder() == Qt::DescendingOrder)
            std::reverse(sorted.begin(), sorted.end());
        QCOMPARE(values, sorted);
        QVERIFY(sorted.front() != sorted.back());
    }

    void filtersByTextAndByApplication()
    {
        OpenMonth();
        auto* view = Find<QTableView>("rejectionsView");
        const int all = view->model()->rowCount();
        QTest::keyClicks(Find<QLineEdit>("filterEdit"), "1102");
        QCOMPARE(view->model()->rowCount(), 2); // a.xml and sub/g.xml
        Find<QLineEdit>("filterEdit")->clear();
        QCOMPARE(view->model()->rowCount(), all);
        auto* applies = Find<QComboBox>("appliesCombo");
        applies->setCurrentIndex(1);
        const int mandatory = view->model()->rowCount();
        for (int row = 0; row < mandatory; ++row)
            QCOMPARE(
                view->model()->index(row, notes::RejectionModel::Application).data().toString(),
                QStringLiteral("Obrigatória"));
        applies->setCurrentIndex(2);
        const int optional = view->model()->rowCount();
        for (int row = 0; row < optional; ++row)
            QCOMPARE(
                view->model()->index(row, notes::RejectionModel::Application).data().toString(),
                QStringLiteral("Facultativa"));
        QVERIFY(mandatory > 0 && optional > 0);
        QCOMPARE(mandatory + optional, all);
    }

    void enterOnARowShowsTheCfopsNote()
    {
        OpenMonth();
        auto* view = Find<QTableView>("rejectionsView");
        Find<QLineEdit>("filterEdit")->setText("1102");
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Return);
        const cfop::CodeWording* wording = cfop::FindWording(
            cfop::Edition2024(), 1102, cfop::Date{std::chrono::year{2026} / 9 / 10});
        QVERIFY(wording && !wording->note.empty());
        const QString shown = Find<QPlainTextEdit>("noteView")->toPlainText();
        QVERIFY2(
            shown.startsWith("CFOP 1102 - " + QString::fromUtf8(wording->text.data(),
                                                                qsizetype(wording->text.size()))),
            qPrintable(shown));
        QVERIFY(shown.contains(
            QString::fromUtf8(wording->note.data(), qsizetype(wording->note.size()))));
        // A code the table does not have is said so, not left blank.
        Find<QLineEdit>("filterEdit")->setText("5999");
        QCOMPARE(view->model()->rowCount(), 1);
        const QPoint cell = view->visualRect(view->model()->index(0, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY2(Find<QPlainTextEdit>("noteView")->toPlainText().contains("não consta"),
                 qPrintable(Find<QPlainTextEdit>("noteView")->toPlainText()));
    }

    void droppingAFolderOpensIt()
    {
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl::fromLocalFile(month_)});
        const QPoint at = window_->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &drop);
        QVERIFY(drop.isAccepted());
        QVERIFY(WaitForEnd());
        QCOMPARE(window_->Session().FilesDone(), 7L);
        // Something that is no local file is refused.
        QMimeData text;
        text.setText("5102");
        QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        refused.setAccepted(false);
        QApplication::sendEvent(window_.get(), &refused);
        QVERIFY(!refused.isAccepted());
    }

    void droppingAZipOpensIt()
    {
        const QString zip = dir_->path() + "/month.zip";
        Write(zip, WriteArchive(ArchiveFormat::zipDeflated,
                                {{"2026-09/", ""},
                                 {"2026-09/a.xml", ReadAll(month_ + "/a.xml").toStdString()},
                                 {"2026-09/b.xml", ReadAll(month_ + "/b.xml").toStdString()},
                                 {"2026-09/f.xml", "not a note"}}));
        auto mime = std::make_unique<QMimeData>();
        mime->setUrls({QUrl::fromLocalFile(zip)});
        const QPoint at = window_->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &drop);
        QVERIFY(WaitForEnd());
        QCOMPARE(window_->Session().FilesDone(), 3L);
        QStringList files;
        for (int row = 0; row < window_->Rejections().rowCount(); ++row)
            files
                << window_->Rejections().index(row, notes::RejectionModel::File).data().toString();
        files.removeDuplicates();
        QCOMPARE(files, (QStringList{zip + "!/2026-09/a.xml", zip + "!/2026-09/b.xml"}));
        QCOMPARE(window_->Files().rowCount(), 1);
        QCOMPARE(window_->Files().index(0, notes::FileModel::File).data().toString(),
                 zip + "!/2026-09/f.xml");
        QCOMPARE(CfopRejections(window_->Session().ReportJson().c_str()),
                 CfopRejections(CfopJson(zip)));
    }

    // A month whose notes' states are known only at the end: a note cancelled by an event in a
    // later file, a note that comes again in a later file (the copy), a denied note. The rows,
    // the "Arquivos" tab, the counts and the saved report are what cfop says of the same folder.
    void aMonthResolvedAsCfopResolvesIt()
    {
        const QString folder = dir_->path() + "/resolved";
        const std::string cancelledKey = FakeKey(11);
        const std::string copiedKey = FakeKey(12);
        Write(folder + "/a.xml",
              AuthorisedFile(WithItems({Item("1102"), Item("1102")}, cancelledKey)));
        const std::string copied = AuthorisedFile(WithItems({Item("1102")}, copiedKey));
        Write(folder + "/b.xml", copied);
        Write(folder + "/c.xml", AuthorisedFile(WithItems({Item("5102")}, FakeKey(13)), "302"));
        Write(folder + "/d.xml",
              AuthorisedFile(WithItems({Item("6102"), Item("1102")}, FakeKey(14))));
        EventSpec cancellation;
        cancellation.key = cancelledKey;
        Write(folder + "/x-event.xml", EventFile(cancellation));
        Write(folder + "/y-copy.xml", copied);
        window_->OpenPaths({folder});
        QVERIFY(WaitForEnd());

        const CfopRun json = RunCfop(folder, "--json");
        QCOMPARE(TableRows(window_->Rejections(), notes::RejectionModel::Rule + 1),
                 CfopRejections(json.out));
        for (const QString& row : TableRows(window_->Rejections(), notes::RejectionModel::Key + 1))
            QVERIFY2(!row.contains(QString::fromStdString(cancelledKey)) &&
                         !row.startsWith(folder + "/y-copy.xml"),
                     qPrintable(row));
        QCOMPARE(
            TableRows(window_->Files(), notes::FileModel::ColumnCount),
            (QStringList{
                folder + "/a.xml|" + QString::fromStdString(cancelledKey) +
                    "|cancelada (evento em " + folder + "/x-event.xml)",
                folder + "/c.xml|" + QString::fromStdString(FakeKey(13)) + "|denegada (cStat 302)",
                folder + "/y-copy.xml|" + QString::fromStdString(copiedKey) + "|cópia da nota em " +
                    folder + "/b.xml",
            }));
        QVERIFY2(json.summary.contains("1 cancelled, 1 denied, 1 copy"), json.summary.constData());
        QCOMPARE(window_->statusBar()->findChild<QLabel*>("countsLabel")->text(),
                 CountsOf(json.summary));
        QVERIFY(Find<QLabel>("progressLabel")->text().contains("concluído"));
        const QString saved = dir_->path() + "/resolved.json";
        QVERIFY(window_->SaveReport(saved));
        QCOMPARE(ReadAll(saved), json.out);
    }

    // The totals tab once the month is resolved: the rows and values of cfop --summary for the
    // same folder (the cancelled note and the copy left out), each CFOP's subtotal under its
    // groups and the subtotals in bold; the notes the totals could not take as they are, in the
    // "Arquivos" tab and the counts; the saved totals byte for byte what cfop writes.
    void totalsAreCfopsSummary()
    {
        const QString folder = dir_->path() + "/totals";
        WriteTotalsMonth(folder);
        window_->Totals().SetSeparators({U',', U'.'});
        window_->Session().SetNumberFormat(notes::NumberFormatOf({U',', U'.'}));
        window_->OpenPaths({folder});
        QVERIFY(WaitForEnd());

        const CfopRun json = RunCfopWith({"--summary", "--json", folder});
        const notes::TotalsModel& totals = window_->Totals();
        QStringList shown = TableRows(totals, notes::TotalsModel::ColumnCount);
        QStringList expected = CfopTotals(json.out);
        QVERIFY(expected.size() > 6);
        // The two rates of 5102 are two groups; the cancelled note's 999.999,99 is nowhere.
        QCOMPARE(expected.filter(QRegularExpression("^Grupo\\|.*\\|5102\\|")).size(), 2);
        QVERIFY(!json.out.contains("999999.99"));
        std::sort(shown.begin(), shown.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(shown, expected);

        // Each CFOP's subtotal follows its groups; the issuer's total comes last.
        for (int row = 0; row < totals.rowCount(); ++row) {
            const auto kind = totals.Row(row).kind;
            const bool bold = totals.index(row, 0).data(Qt::FontRole).value<QFont>().bold();
            QCOMPARE(bold, kind != cfop::nfe::SummaryRow::Kind::Group);
            if (kind == cfop::nfe::SummaryRow::Kind::Cfop) {
                QVERIFY(row > 0);
                QCOMPARE(totals.Row(row - 1).kind, cfop::nfe::SummaryRow::Kind::Group);
                QCOMPARE(totals.Row(row - 1).cfop, totals.Row(row).cfop);
            }
        }
        QCOMPARE(totals.Row(totals.rowCount() - 1).kind, cfop::nfe::SummaryRow::Kind::Issuer);

        // The files tab and the counts tell of the note left out and the one not adding up, as
        // cfop does on standard error.
        const QStringList files = TableRows(window_->Files(), notes::FileModel::ColumnCount);
        const QString prefix = folder + "/";
        QVERIFY2(files.contains(prefix + "d.xml|" + QString::fromStdString(FakeKey(24)) +
                                "|vNF 100,00 difere da soma dos itens 99,00 (regra W16-10, "
                                "cStat 610)"),
                 qPrintable(files.join('\n')));
        QVERIFY2(files.filter(QRegularExpression("^" + QRegularExpression::escape(prefix) +
                                                 "e\\.xml\\|.*\\|valor fora do formato: item "
                                                 "2, vProd: \"1,50\" .*; fora dos totais$"))
                         .size() == 1,
                 qPrintable(files.join('\n')));
        QVERIFY2(json.summary.contains("1 not adding up, 1 left out"), json.summary.constData());
        const QString counts = window_->statusBar()->findChild<QLabel*>("countsLabel")->text();
        QVERIFY2(counts.endsWith("; fora dos totais: 1; vNF diferente da soma dos itens: 1"),
                 qPrintable(counts));

        // Saved through the button, as cfop writes them.
        notes::MainWindow::Choosers choosers;
        const QString savedJson = dir_->path() + "/totals.json";
        choosers.saveTotalsTo = [&savedJson](QWidget*) { return savedJson; };
        window_->SetChoosers(choosers);
        QTest::mouseClick(Find<QPushButton>("saveTotalsButton"), Qt::LeftButton);
        QCOMPARE(ReadAll(savedJson), json.out);
        QVERIFY(json.out.contains("\"kind\": \"mismatch\""));
        const QString savedCsv = dir_->path() + "/totals.csv";
        QVERIFY(window_->SaveTotals(savedCsv));
        QCOMPARE(ReadAll(savedCsv), RunCfopWith({"--summary", "--csv", folder}).out);
    }

    // The amounts follow the user's number format, pt_BR's and C's; the chart has one bar per
    // CFOP, the CFOP subtotals' VL_OPR, and says them to a screen reader in the same format.
    void totalsInTheUsersFormatAndTheChart_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("vlOpr5102");
        QTest::addColumn<QString>("rate");
        QTest::newRow("pt_BR") << "pt_BR"
                               << "2.734,56"
                               << "12,00";
        QTest::newRow("C") << "C"
                           << "2,734.56"
                           << "12.00";
    }

    void totalsInTheUsersFormatAndTheChart()
    {
        QFETCH(QString, locale);
        QFETCH(QString, vlOpr5102);
        QFETCH(QString, rate);
        const QString folder = dir_->path() + "/totals";
        WriteTotalsMonth(folder);
        window_->OpenPaths({folder});
        QVERIFY(WaitForEnd());
        notes::TotalsModel& totals = window_->Totals();
        totals.SetSeparators(SeparatorsOf(QLocale(locale)));
        QString cfop5102;
        QString firstRate;
        for (int row = 0; row < totals.rowCount(); ++row) {
            const cfop::nfe::SummaryRow& r = totals.Row(row);
            if (r.kind == cfop::nfe::SummaryRow::Kind::Cfop && r.cfop == 5102)
                cfop5102 = totals.index(row, notes::TotalsModel::FirstValue).data().toString();
            if (r.kind == cfop::nfe::SummaryRow::Kind::Group && firstRate.isEmpty())
                firstRate = totals.index(row, notes::TotalsModel::AliqIcms).data().toString();
        }
        QCOMPARE(cfop5102, vlOpr5102); // 1.000,00 + 500,00 + 1.234,56; e.xml left out, the copy too
        QCOMPARE(firstRate, rate);     // 5102 at 12 % sorts before 18 %
        QCOMPARE(totals.headerData(notes::TotalsModel::FirstValue, Qt::Horizontal).toString(),
                 "VL_OPR");

        const std::vector<notes::TotalsModel::Bar>& bars = totals.Bars();
        QCOMPARE(bars.size(), std::size_t{2});
        QCOMPARE(bars[0].cfop, 5102);
        QVERIFY(bars[0].value == 273456);
        QCOMPARE(bars[1].cfop, 6102);
        QVERIFY(bars[1].value == 209900); // 2.000,00 + 99,00; the cancelled note left out
        auto* chart = Find<QWidget>("chart");
        QVERIFY2(
            chart->accessibleDescription().startsWith("CFOP 5102: " + vlOpr5102 + "; CFOP 6102: "),
            qPrintable(chart->accessibleDescription()));
        QVERIFY(!chart->accessibleName().isEmpty());
        QTest::mouseClick(Find<QPushButton>("clearButton"), Qt::LeftButton);
        QCOMPARE(totals.rowCount(), 0);
        QVERIFY(totals.Bars().empty());
    }

    // The rows of notes not checked leave a run at a time, each step within its time: even with
    // no time at all a step removes one run, and what is left is exactly the other notes' rows,
    // through a sorted and filtered view too.
    void rowsOfNotesNotCheckedLeaveInSteps()
    {
        notes::RejectionModel model;
        notes::RejectionFilter view;
        view.setSourceModel(&model);
        view.sort(notes::RejectionModel::Cfop, Qt::DescendingOrder);
        view.SetText("I");
        std::vector<notes::FileResult> batch(1);
        // Notes 0 to 29; note n has n % 3 rows, so some notes have none.
        for (std::uint32_t note = 0; note < 30; ++note) {
            for (std::uint32_t r = 0; r < note % 3; ++r) {
                notes::RejectionRow row;
                row.note = note;
                row.cfop = static_cast<int>(5000 + note * 10 + r);
                row.rule = "I08-10";
                batch[0].rejections.push_back(row);
            }
        }
        model.Append(batch);
        // Neighbours with no row kept between them, one at either end, notes without rows.
        const std::vector<std::uint32_t> gone = {0, 1, 2, 3, 4, 8, 9, 10, 20, 28, 29};
        std::size_t left = gone.size();
        int steps = 0;
        while (left > 0) {
            const std::size_t before = left;
            left = model.RemoveNotes(std::span(gone.data(), left), QDeadlineTimer(0));
            QVERIFY(left < before);
            ++steps;
        }
        QVERIFY(steps > 1 && steps < static_cast<int>(gone.size()));
        QList<int> kept;
        for (int row = 0; row < model.rowCount(); ++row)
            kept << *model.Row(row).cfop;
        QList<int> expected;
        for (std::uint32_t note = 0; note < 30; ++note) {
            if (std::find(gone.begin(), gone.end(), note) != gone.end())
                continue;
            for (std::uint32_t r = 0; r < note % 3; ++r)
                expected << static_cast<int>(5000 + note * 10 + r);
        }
        QCOMPARE(kept, expected);
        QCOMPARE(view.rowCount(), model.rowCount());
        QList<int> shown = Column(view, notes::RejectionModel::Cfop);
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(shown, expected);
    }

    // The CFOP's wording is the one in force on the note's day of issue: 7667 changed on
    // 2026-02-01.
    void theNoteShownIsTheOneOfTheDayOfIssue_data()
    {
        QTest::addColumn<QString>("issued");
        QTest::addColumn<QString>("wording");
        QTest::addColumn<QString>("note");
        QTest::newRow("before the change") << "2026-01-31T23:00:00-03:00"
                                           << "CFOP 7667 - Venda de combustíveis"
                                           << "as vendas de combustíveis";
        QTest::newRow("from the change") << "2026-02-01T08:00:00-03:00"
                                         << "CFOP 7667 - Saída de combustíveis"
                                         << "as saídas de combustíveis";
    }

    void theNoteShownIsTheOneOfTheDayOfIssue()
    {
        QFETCH(QString, issued);
        QFETCH(QString, wording);
        QFETCH(QString, note);
        NoteSpec sale = WithItems({Item("7667")}, FakeKey(21));
        sale.dhEmi = issued.toStdString();
        const QString file = dir_->path() + "/7667.xml";
        Write(file, AuthorisedFile(sale));
        window_->OpenPaths({file});
        QVERIFY(WaitForEnd());
        auto* view = Find<QTableView>("rejectionsView");
        Find<QLineEdit>("filterEdit")->setText("7667");
        QVERIFY(view->model()->rowCount() > 0);
        const QPoint cell = view->visualRect(view->model()->index(0, 0)).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
        const QString shown = Find<QPlainTextEdit>("noteView")->toPlainText();
        QVERIFY2(shown.startsWith(wording) && shown.contains(note), qPrintable(shown));
    }

    void amountsInTheUsersFormat_data()
    {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("pt");
        QTest::addColumn<QString>("en");
        QTest::newRow("thousands") << qint64{123456} << "1.234,56"
                                   << "1,234.56";
        QTest::newRow("small") << qint64{50} << "0,50"
                               << "0.50";
        QTest::newRow("millions") << qint64{123456700} << "1.234.567,00"
                                  << "1,234,567.00";
        QTest::newRow("negative") << qint64{-100001} << "-1.000,01"
                                  << "-1,000.01";
        QTest::newRow("hundreds") << qint64{99999} << "999,99"
                                  << "999.99";
        // Beyond what a double holds to the cent: the layout's largest value, a hundred times.
        QTest::newRow("exact") << qint64{99'999'999'999'999'901} << "999.999.999.999.999,01"
                               << "999,999,999,999,999.01";
    }

    void amountsInTheUsersFormat()
    {
        QFETCH(qint64, cents);
        QFETCH(QString, pt);
        QFETCH(QString, en);
        QCOMPARE(notes::FormatAmount(cents, {U',', U'.'}), pt);
        QCOMPARE(notes::FormatAmount(cents, {U'.', U','}), en);
    }

    // Tab from the first button goes round every control of the page shown, in reading order
    // (buttons, the tabs, then the page top to bottom) and back; every control
    // that takes focus by Tab is in the round; each one draws itself differently with the focus
    // than without it, so the user sees where the keyboard is.
    void tabReachesEveryControlInOrderWithAVisibleFocus_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QStringList>("order");
        const QStringList buttons = {"openFilesButton",  "openFolderButton", "saveButton",
                                     "saveTotalsButton", "clearButton",      "qt_tabwidget_tabbar"};
        QTest::newRow("Rejeições")
            << 0
            << buttons + QStringList{"filterEdit", "appliesCombo", "rejectionsView", "noteView"};
        QTest::newRow("Totais") << 1 << buttons + QStringList{"totalsView", "chart"};
        QTest::newRow("Arquivos") << 2 << buttons + QStringList{"filesView"};
    }

    void tabReachesEveryControlInOrderWithAVisibleFocus()
    {
        QFETCH(int, page);
        QFETCH(QStringList, order);
        OpenMonth();
        Find<QTabWidget>("tabs")->setCurrentIndex(page);
        // A current row, as the user has one after the first arrow key: a view shows its focus
        // on its current cell.
        for (const char* view : {"rejectionsView", "totalsView", "filesView"}) {
            auto* v = Find<QTableView>(view);
            v->setCurrentIndex(v->model()->index(0, 0));
        }
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        QWidget* first = Find<QWidget>("openFilesButton");
        first->setFocus(Qt::TabFocusReason);
        // Arrived at by the keyboard, as a user would: focus is shown once the keyboard moved it.
        QTest::keyClick(first, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);

        QStringList visited;
        std::map<QWidget*, QImage> focused;
        QWidget* previous = nullptr;
        for (QWidget* w = first; visited.size() < 40;) {
            QCOMPARE(QApplication::focusWidget(), w);
            visited << NameOf(w);
            focused[w] = w->grab().toImage();
            if (previous)
                QVERIFY2(previous->grab().toImage() != focused[previous],
                         qPrintable(NameOf(previous) + " looks the same with and without focus"));
            previous = w;
            QTest::keyClick(w, Qt::Key_Tab);
            w = QApplication::focusWidget();
            if (w == first)
                break;
        }
        QVERIFY2(previous->grab().toImage() != focused[previous],
                 qPrintable(NameOf(previous) + " looks the same with and without focus"));
        QVERIFY2(visited == order, qPrintable(visited.join(", ")));
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            if (TakesTabFocus(w, window_.get()) && !w->objectName().startsWith("qt_scrollarea"))
                QVERIFY2(focused.count(w), qPrintable(NameOf(w) + " is not reached by Tab"));
        }
    }

    // Alt and a letter reaches one control only: a letter used twice makes Qt move the focus
    // between the two instead of pressing the button.
    void mnemonicsAreUnambiguous()
    {
        std::map<QChar, QString> owners;
        auto claim = [&owners](const QString& text, const QString& owner) {
            const QChar letter = Mnemonic(text);
            QVERIFY2(!letter.isNull(), qPrintable(owner + " has no mnemonic: " + text));
            const auto [it, added] = owners.emplace(letter, owner);
            QVERIFY2(
                added,
                qPrintable(QStringLiteral("Alt+%1: %2 and %3").arg(letter, it->second, owner)));
        };
        for (QAbstractButton* b : window_->findChildren<QPushButton*>())
            claim(b->text(), b->objectName());
        for (QLabel* l : window_->findChildren<QLabel*>()) {
            if (l->buddy())
                claim(l->text(), l->objectName());
        }
        auto* tabs = Find<QTabWidget>("tabs");
        for (int i = 0; i < tabs->count(); ++i)
            claim(tabs->tabText(i), tabs->widget(i)->objectName());
        for (QAction* menu : window_->menuBar()->actions())
            claim(menu->text(), menu->text());
        QVERIFY(owners.size() >= 12);
    }

    // Every control of the shown window has the room its text and frame ask for, at the scale
    // the test runs at and with a font twice the size; the window fits a 1920 x 1080 screen at
    // 200 % (960 x 540 for the window's layout).
    void noControlIsClipped_data()
    {
        QTest::addColumn<double>("fontScale");
        QTest::newRow("the default font") << 1.0;
        QTest::newRow("a font twice the size") << 2.0;
    }

    void noControlIsClipped()
    {
        QFETCH(double, fontScale);
        const QFont before = QApplication::font();
        QFont font = before;
        font.setPointSizeF(before.pointSizeF() * fontScale);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
        if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
            QCOMPARE(window_->devicePixelRatio(),
                     qEnvironmentVariable("QT_SCALE_FACTOR").toDouble());

        notes::MainWindow window;
        window.OpenPaths({month_});
        QVERIFY(QTest::qWaitFor([&window] { return !window.Session().IsRunning(); }, 30000));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (fontScale == 1.0)
            QVERIFY2(window.minimumSizeHint().width() <= 960 &&
                         window.minimumSizeHint().height() <= 540,
                     qPrintable(QStringLiteral("%1x%2")
                                    .arg(window.minimumSizeHint().width())
                                    .arg(window.minimumSizeHint().height())));
        auto* tabs = window.findChild<QTabWidget*>("tabs");
        int checked = 0;
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QApplication::processEvents();
            for (QWidget* w : window.findChildren<QWidget*>()) {
                if (!w->isVisibleTo(&window) || w->objectName().startsWith("qt_") ||
                    w->objectName().isEmpty())
                    continue;
                if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                    qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                    qobject_cast<QProgressBar*>(w) || qobject_cast<QAbstractItemView*>(w)) {
                    ExpectNotClipped(w, &window);
                    ++checked;
                }
            }
            // Every tab's title whole, with no scroll arrows to hide one.
            QTabBar* bar = tabs->tabBar();
            for (int i = 0; i < bar->count(); ++i)
                QVERIFY2(bar->tabRect(i).width() >= TabHint::Of(*bar, i).width(),
                         qPrintable(bar->tabText(i)));
            for (QToolButton* arrow : bar->findChildren<QToolButton*>())
                QVERIFY(!arrow->isVisible());
        }
        QVERIFY(checked > 15);
    }

    // Nothing is explained only in a tool tip: every control says what it is on screen.
    void noToolTips()
    {
        int widgets = 0;
        for (QWidget* w : window_->findChildren<QWidget*>()) {
            QVERIFY2(w->toolTip().isEmpty(), qPrintable(NameOf(w) + ": " + w->toolTip()));
            ++widgets;
        }
        auto* tabs = Find<QTabWidget>("tabs");
        for (int i = 0; i < tabs->count(); ++i)
            QVERIFY(tabs->tabToolTip(i).isEmpty());
        QVERIFY(widgets > 20);
    }
};

QTEST_MAIN(NotesWindowTest)
#include "tst_notes_window.moc"
