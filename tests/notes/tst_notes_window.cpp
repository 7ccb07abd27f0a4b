// The notes window driven through its controls and models: opening (buttons, the command line's
// path list, drag and drop), progress, Cancel, sorting, filtering, the CFOP's note for a row,
// and the saved report against cfop's own output for the same folder.
#include "checksession.h"
#include "mainwindow.h"
#include "models.h"
#include "note_template.h"

#include "core/edition.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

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

QByteArray CfopJson(const QString& folder)
{
    QProcess cfop;
    cfop.start(QStringLiteral(LUMETRA_CFOP_PROGRAM), {"--check", "--json", folder});
    if (!cfop.waitForFinished(30000))
        return "cfop did not finish";
    return cfop.readAllStandardOutput();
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

    bool WaitForEnd()
    {
        return QTest::qWaitFor([this] { return !window_->Session().IsRunning(); }, 30000);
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
        QCOMPARE(s.NotesChecked(), 6L); // the NFC-e is not checked
        QCOMPARE(s.FilesFailed(), 1L);
        QVERIFY(!s.IsIncomplete());
        auto* bar = Find<QProgressBar>("progressBar");
        QCOMPARE(bar->value(), bar->maximum());
        QCOMPARE(bar->maximum(), 7);
        QVERIFY(Find<QLabel>("progressLabel")->text().contains("concluído"));
        const QString counts = window_->statusBar()->findChild<QLabel*>()->text();
        QVERIFY2(counts.contains("Notas verificadas: 6;") &&
                     counts.contains("arquivos não lidos: 1"),
                 qPrintable(counts));
        // The unreadable file and the NFC-e are listed with their reasons.
        QCOMPARE(window_->Files().rowCount(), 2);
        QVERIFY(window_->Rejections().rowCount() > 0);
    }

    void openingAgainAddsAndClearForgets()
    {
        OpenMonth();
        const int rows = window_->Rejections().rowCount();
        window_->OpenPaths({month_ + "/a.xml"});
        QVERIFY(WaitForEnd());
        QCOMPARE(window_->Rejections().rowCount(), rows + 1);
        QCOMPARE(window_->Session().FilesDone(), 8L);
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

    void savedCsvHasOneLinePerRow()
    {
        OpenMonth();
        const QString saved = dir_->path() + "/report.csv";
        QVERIFY(window_->SaveReport(saved));
        const QList<QByteArray> lines = ReadAll(saved).split('\n');
        QCOMPARE(lines.front(),
                 QByteArray("file,key,item,cfop,rule,cstat,application,message,error\r"));
        // Header, one line per rejection and per unreadable file, and the empty rest after the
        // last line break.
        QCOMPARE(lines.size(), 1 + window_->Rejections().rowCount() + 1 + 1);
        QVERIFY(lines.contains(month_.toUtf8() + "/f.xml,,,,,,,,malformed XML at line 1, column 1: "
                                                 "No document element found\r") ||
                ReadAll(saved).contains("/f.xml,,,,,,,,\"malformed XML"));
    }

    void cancelStopsAtOnceAndKeepsWhatWasRead()
    {
        // Notes of many items, so that the check is still running when the first rows arrive.
        const QString big = dir_->path() + "/big";
        NoteSpec note = WithItems({}, "35260911111111000191550010000000011000000011");
        for (int i = 0; i < 60; ++i)
            note.items.push_back(Item(i == 0 ? "1102" : "5102"));
        const std::string bytes = AuthorisedFile(note);
        for (int n = 0; n < 4000; ++n)
            Write(QStringLiteral("%1/%2.xml").arg(big).arg(n, 5, 10, QLatin1Char('0')), bytes);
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

    void amountsInTheUsersFormat_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("pt");
        QTest::addColumn<QString>("en");
        QTest::newRow("thousands") << 1234.56 << "1.234,56"
                                   << "1,234.56";
        QTest::newRow("small") << 0.5 << "0,50"
                               << "0.50";
        QTest::newRow("millions") << 1234567.0 << "1.234.567,00"
                                  << "1,234,567.00";
        QTest::newRow("negative") << -1000.005 << "-1.000,01"
                                  << "-1,000.01";
        QTest::newRow("hundreds") << 999.999 << "1.000,00"
                                  << "1,000.00";
    }

    void amountsInTheUsersFormat()
    {
        QFETCH(double, amount);
        QFETCH(QString, pt);
        QFETCH(QString, en);
        QCOMPARE(notes::FormatAmount(amount, {U',', U'.'}), pt);
        QCOMPARE(notes::FormatAmount(amount, {U'.', U','}), en);
    }
};

QTEST_MAIN(NotesWindowTest)
#include "tst_notes_window.moc"
