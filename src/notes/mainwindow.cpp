// The window's wiring. Its models hold what the session hands them; the only work done here on
// the window's thread is appending rows, swapping in the "Arquivos" rows and removing the rows of
// notes not checked, each bounded in time.
#include "mainwindow.h"

#include "checksession.h"
#include "focusstyle.h"
#include "models.h"
#include "ui_mainwindow.h"

#include "lumetra/cfop/edition.h"

#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTabBar>
#include <QUrl>

namespace notes {
namespace {

// Each step of removing rows stops once this has passed, so the event loop runs between steps
// (a step removes at least one run of rows; a run costs about a millisecond at 100,000 rows).
constexpr int kRemovalBudgetMs = 10;

// Both the drag and the drop go through this, so what is accepted on entering is what can be
// opened. Null data, or data without URLs, gives an empty list.
QStringList LocalPaths(const QMimeData* mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        // Other URLs are passed over one by one, so a mixed drop still opens its local files.
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

// The choosers the window starts with, until SetChoosers replaces them. A cancelled dialog gives
// an empty list or path, which the callers take as nothing to do.
MainWindow::Choosers DialogChoosers()
{
    MainWindow::Choosers c;
    c.files = [](QWidget* parent) {
        return QFileDialog::getOpenFileNames(
            parent, QStringLiteral("Abrir arquivos"), {},
            QStringLiteral("Notas e arquivos compactados (*.xml *.zip *.tar *.tgz "
                           "*.tar.gz);;Todos (*)"));
    };
    c.folder = [](QWidget* parent) {
        return QFileDialog::getExistingDirectory(parent, QStringLiteral("Abrir pasta"));
    };
    c.saveTo = [](QWidget* parent) {
        QString filter;
        QString path =
            QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar relatório"), {},
                                         QStringLiteral("JSON (*.json);;CSV (*.csv)"), &filter);
        // An ending is added only to a name without one: "maio" under the CSV filter becomes
        // "maio.csv", while "maio.txt" stays and is written as JSON, since SaveReport goes by the
        // ending. The empty path of a cancelled dialog must stay empty, or it would come back as a
        // file named ".json".
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += filter.startsWith(QStringLiteral("CSV")) ? QStringLiteral(".csv")
                                                             : QStringLiteral(".json");
        return path;
    };
    c.saveTotalsTo = [](QWidget* parent) {
        QString filter;
        QString path =
            QFileDialog::getSaveFileName(parent, QStringLiteral("Salvar totais por CFOP"), {},
                                         QStringLiteral("JSON (*.json);;CSV (*.csv)"), &filter);
        // The same rule as for the report, as SaveTotals also picks the format by the ending.
        if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty())
            path += filter.startsWith(QStringLiteral("CSV")) ? QStringLiteral(".csv")
                                                             : QStringLiteral(".json");
        return path;
    };
    return c;
}

QString Count(long n)
{
    return QString::number(n);
}

} // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::MainWindow>()),
      session_(new CheckSession(this)), rejections_(new RejectionModel(this)),
      filter_(new RejectionFilter(this)), files_(new FileModel(this)),
      totals_(new TotalsModel(this)), choosers_(DialogChoosers()), focusStyle_(new FocusStyle)
{
    // Creates the widgets that everything below reaches through ui_, so it comes before any of
    // them is used.
    ui_->setupUi(this);
    setAcceptDrops(true);

    filter_->setSourceModel(rejections_);
    ui_->rejectionsView->setModel(filter_);
    // No sort until the user picks a column: rows then arrive in the report's order, and
    // appending them costs nothing.
    ui_->rejectionsView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // Column -1 puts the proxy back in its source model's order.
    filter_->sort(-1);
    ui_->rejectionsView->horizontalHeader()->setStretchLastSection(true);
    ui_->totalsView->setModel(totals_);
    ui_->totalsView->horizontalHeader()->setStretchLastSection(true);
    ui_->filesView->setModel(files_);
    ui_->filesView->horizontalHeader()->setStretchLastSection(true);
    // The table and the chart share one model, so a new summary or a Clear reaches both together.
    ui_->chart->SetModel(totals_);
    // The regional settings are read once, here, so they have to be loaded before the window is
    // built, as main does. The session gets the same settings for the amounts it writes into the
    // file rows.
    totals_->SetSeparators(Regional().Current());
    session_->SetNumberFormat(NumberFormatOf(Regional().Current()));
    // A permanent label, not a status message: a saved report's message must not hide the
    // counts. Like the progress text, it has no accessible name of its own, so a screen reader
    // reads the counts themselves.
    countsLabel_ = new QLabel(this);
    countsLabel_->setObjectName(QStringLiteral("countsLabel"));
    countsLabel_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    ui_->statusBar->addWidget(countsLabel_, 1);
    // The keyboard's round, in reading order. Set here rather than in the .ui: Designer can name
    // only the tab widget, whose focus goes to its bar, and a chain through the widget alone ends
    // at the bar, so Tab never reached the pages; left out, the widget sent Tab from a page's
    // last control back to the bar.
    QWidget* const tabOrder[] = {ui_->openFilesButton,
                                 ui_->openFolderButton,
                                 ui_->saveButton,
                                 ui_->saveTotalsButton,
                                 ui_->clearButton,
                                 ui_->cancelButton,
                                 ui_->tabs,
                                 ui_->tabs->tabBar(),
                                 ui_->filterEdit,
                                 ui_->appliesCombo,
                                 ui_->rejectionsView,
                                 ui_->noteView,
                                 ui_->totalsView,
                                 ui_->chart,
                                 ui_->filesView};
    // Each call links one neighbour to the next, so the 15 entries take 14 calls; the test on i +
    // 1 keeps the last one from reading past the array.
    for (std::size_t i = 0; i + 1 < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i], tabOrder[i + 1]);
    // setStyle does not take ownership, and one style serves four views, so the window owns it as
    // its parent.
    focusStyle_->setParent(this);
    for (QWidget* view :
         {static_cast<QWidget*>(ui_->rejectionsView), static_cast<QWidget*>(ui_->noteView),
          static_cast<QWidget*>(ui_->totalsView), static_cast<QWidget*>(ui_->filesView)})
        view->setStyle(focusStyle_);

    // The handlers hang on the actions, and the buttons only trigger those, so a button and its
    // action cannot come to do different things.
    connect(ui_->openFilesAction, &QAction::triggered, this, &MainWindow::OpenFiles);
    connect(ui_->openFolderAction, &QAction::triggered, this, &MainWindow::OpenFolder);
    connect(ui_->saveAction, &QAction::triggered, this, &MainWindow::Save);
    connect(ui_->saveTotalsAction, &QAction::triggered, this, &MainWindow::SaveTotalsAs);
    connect(ui_->clearAction, &QAction::triggered, this, &MainWindow::Clear);
    // This one goes straight to the session, whose own signals then bring the rows, the counts and
    // the buttons up to date.
    connect(ui_->cancelAction, &QAction::triggered, session_, &CheckSession::Cancel);
    connect(ui_->quitAction, &QAction::triggered, this, &QWidget::close);
    connect(ui_->openFilesButton, &QPushButton::clicked, ui_->openFilesAction, &QAction::trigger);
    connect(ui_->openFolderButton, &QPushButton::clicked, ui_->openFolderAction, &QAction::trigger);
    connect(ui_->saveButton, &QPushButton::clicked, ui_->saveAction, &QAction::trigger);
    connect(ui_->saveTotalsButton, &QPushButton::clicked, ui_->saveTotalsAction, &QAction::trigger);
    connect(ui_->clearButton, &QPushButton::clicked, ui_->clearAction, &QAction::trigger);
    connect(ui_->cancelButton, &QPushButton::clicked, ui_->cancelAction, &QAction::trigger);

    connect(ui_->filterEdit, &QLineEdit::textChanged, filter_, &RejectionFilter::SetText);
    // Goes by the entries' positions: 1 is mandatory, 2 is optional, and anything else, including
    // the -1 of a combo with no selection, lets all through. Reordering the entries in the .ui
    // means changing this too.
    connect(ui_->appliesCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        filter_->SetApplies(index == 1   ? RejectionFilter::Applies::mandatory
                            : index == 2 ? RejectionFilter::Applies::optional
                                         : RejectionFilter::Applies::any);
    });
    // Where the platform activates on a double click, both signals arrive and ShowNote just sets
    // the same text twice.
    connect(ui_->rejectionsView, &QAbstractItemView::activated, this, &MainWindow::ShowNote);
    connect(ui_->rejectionsView, &QAbstractItemView::doubleClicked, this, &MainWindow::ShowNote);

    // Runs directly inside the session's emit, and the session emits progressChanged after it, so
    // the rows are in the models before the counts that include them are shown.
    connect(session_, &CheckSession::resultsArrived, this,
            [this](const std::vector<FileResult>& batch) {
                rejections_->Append(batch);
                files_->Append(batch);
            });
    connect(session_, &CheckSession::resolved, this, &MainWindow::Resolved);
    // An interval of 0 fires each time the event loop has handled what was pending, which lets
    // input and painting in between two removal steps. Resolved starts the timer, and only when
    // rows are left.
    removeTimer_.setInterval(0);
    connect(&removeTimer_, &QTimer::timeout, this, &MainWindow::RemoveSome);
    connect(session_, &CheckSession::progressChanged, this, &MainWindow::UpdateProgress);
    connect(session_, &CheckSession::started, this, &MainWindow::UpdateActions);
    connect(session_, &CheckSession::finished, this, &MainWindow::UpdateActions);
    // No signal has come yet, so the first texts and the disabled Cancel are set by hand.
    UpdateProgress();
    UpdateActions();
}

// Defaulted here, where ui_mainwindow.h is included, because destroying the unique_ptr needs the
// complete Ui::MainWindow.
MainWindow::~MainWindow() = default;

// Replaces all the choosers together. They are called without a test, so each of them must be
// filled in.
void MainWindow::SetChoosers(Choosers choosers)
{
    choosers_ = std::move(choosers);
}

void MainWindow::OpenPaths(const QStringList& paths)
{
    // A cancelled file dialog and a start without arguments both arrive here as an empty list.
    if (paths.isEmpty())
        return;
    session_->Open(paths);
}

void MainWindow::OpenFiles()
{
    OpenPaths(choosers_.files(this));
}

void MainWindow::OpenFolder()
{
    const QString folder = choosers_.folder(this);
    if (!folder.isEmpty())
        OpenPaths({folder});
}

void MainWindow::Save()
{
    const QString path = choosers_.saveTo(this);
    if (!path.isEmpty())
        SaveReport(path);
}

void MainWindow::SaveTotalsAs()
{
    const QString path = choosers_.saveTotalsTo(this);
    if (!path.isEmpty())
        SaveTotals(path);
}

// The ending alone picks the format, in any case: "MAIO.CSV" gives CSV and everything else JSON.
// The session builds the whole text before WriteFile opens the file, and may hold this thread
// until a running resolution is done.
bool MainWindow::SaveReport(const QString& path)
{
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    return WriteFile(path, csv ? session_->ReportCsv() : session_->ReportJson(),
                     QStringLiteral("Relatório salvo em %1"));
}

bool MainWindow::SaveTotals(const QString& path)
{
    const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
    return WriteFile(path, csv ? session_->TotalsCsv() : session_->TotalsJson(),
                     QStringLiteral("Totais salvos em %1"));
}

// The parameter what is the success message, with %1 standing for the path. Returns true only when
// the whole text went out; otherwise it returns false once the user has closed the warning.
bool MainWindow::WriteFile(const QString& path, const std::string& text, const QString& what)
{
    QFile file(path);
    // A write may only fill QFile's buffer, so an error such as a full disk can show up as late as
    // the flush. That is why success needs the full count written and the flush as well.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
        file.write(text.data(), static_cast<qint64>(text.size())) ==
            static_cast<qint64>(text.size()) &&
        file.flush()) {
        statusBar()->showMessage(what.arg(path), 5000);
        return true;
    }
    QMessageBox box(QMessageBox::Warning, windowTitle(),
                    QStringLiteral("Não foi possível salvar %1: %2").arg(path, file.errorString()),
                    QMessageBox::Ok, this);
    // The message holds a path the user chose; as plain text, a name that looks like markup is
    // shown as it is.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return false;
}

// The session goes first: it stops its timers, so no batch or resolution of the old month reaches
// the models afterwards. Its progressChanged comes while removing_ may still hold the old number,
// so the texts are set again by the UpdateActions at the end.
void MainWindow::Clear()
{
    session_->Clear();
    removeTimer_.stop();
    notChecked_.clear();
    // Goes to zero together with the list, as RemoveSome takes the first removing_ entries of
    // notChecked_ and must never be given more than it holds.
    removing_ = 0;
    rejections_->Clear();
    files_->Clear();
    totals_->Clear();
    ui_->noteView->clear();
    UpdateActions();
}

void MainWindow::Resolved(const MonthView& view)
{
    files_->SetRows(view.files);
    totals_->SetSummary(view.summary);
    // A later resolution's notes include an earlier one's: it takes their place.
    notChecked_ = view.notChecked;
    // Counts the entries at the front of notChecked_ whose rows are still to be removed; at the
    // start that is all of them.
    removing_ = notChecked_.size();
    // The first step runs at once, so a short or empty list is finished here, without the timer,
    // and settled can already be emitted from this call.
    RemoveSome();
    if (removing_ > 0)
        removeTimer_.start();
}

void MainWindow::RemoveSome()
{
    // What is returned becomes the length of the next span: if 500 entries come back as 120, the
    // next step is given only the first 120. The list itself must stay unchanged until the count
    // is zero.
    removing_ = rejections_->RemoveNotes(std::span(notChecked_.data(), removing_),
                                         QDeadlineTimer(kRemovalBudgetMs));
    if (removing_ > 0)
        return;
    // Reached from the timer's last step or straight from Resolved, where the timer may not be
    // running; stopping it then does nothing.
    removeTimer_.stop();
    notChecked_.clear();
    UpdateProgress();
    // Another check or resolution may have begun meanwhile. Then nothing is emitted here, and the
    // Resolved that follows it gets its own turn.
    if (IsSettled())
        emit settled();
}

// Reading, resolving and removing must all be over. An empty removal list is not enough, because a
// resolution's answer can arrive while the next check or resolution is already running.
bool MainWindow::IsSettled() const
{
    return !session_->IsRunning() && !session_->IsResolving() && removing_ == 0;
}

void MainWindow::ShowNote(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // The index is the proxy's. With a filter or a sort its row 0 may be row 37 of the model, so
    // it is mapped back before the row is read.
    const RejectionRow& row = rejections_->Row(filter_->mapToSource(index).row());
    if (!row.cfop) {
        ui_->noteView->setPlainText(
            QStringLiteral("Esta rejeição não se refere a uma CFOP (regra da nota inteira ou "
                           "CFOP ilegível)."));
        return;
    }
    // Looked up for the note's day of issue, not for today, so an old note shows the wording that
    // applied to it. Null means that the table had no such code on that day.
    const cfop::CodeWording* wording =
        cfop::FindWording(cfop::Edition2024(), *row.cfop, row.issueDay);
    if (!wording) {
        ui_->noteView->setPlainText(
            QStringLiteral("CFOP %1: não consta da tabela em vigor no dia da emissão da nota.")
                .arg(*row.cfop));
        return;
    }
    // The wording goes in last, so a percent sign followed by a digit inside it is not taken for a
    // place to fill. It is passed with its size and needs no terminating zero.
    QString text = QStringLiteral("CFOP %1 - %2")
                       .arg(*row.cfop)
                       .arg(QString::fromUtf8(wording->text.data(),
                                              static_cast<qsizetype>(wording->text.size())));
    if (!wording->note.empty())
        text +=
            QStringLiteral("\n\nNota explicativa:\n") +
            QString::fromUtf8(wording->note.data(), static_cast<qsizetype>(wording->note.size()));
    ui_->noteView->setPlainText(text);
}

void MainWindow::UpdateProgress()
{
    const CheckSession& s = *session_;
    const long total = s.FilesTotal();
    if (total < 0) {
        // A range of 0 to 0 makes the bar a busy indicator, for as long as the total is unknown.
        ui_->progressBar->setRange(0, 0);
    } else {
        // At least 1, because a total of 0 would otherwise give the busy range: with nothing open
        // the bar stands at 0 of 1, and after 12 files at 12 of 12.
        ui_->progressBar->setRange(0, static_cast<int>(std::max(1L, total)));
        ui_->progressBar->setValue(static_cast<int>(std::min(s.FilesDone(), std::max(1L, total))));
    }
    QString progress;
    // A check that has just started also has 0 files done, so the running test keeps it from
    // reading as nothing opened.
    if (s.FilesDone() == 0 && !s.IsRunning())
        progress = QStringLiteral("Nenhum arquivo aberto");
    else
        progress = QStringLiteral("Arquivos lidos: %1%2; notas lidas: %3")
                       .arg(Count(s.FilesDone()),
                            total >= 0 ? QStringLiteral(" de %1").arg(total) : QString(),
                            Count(s.NotesRead()));
    // The first match wins. Incomplete comes before the concluded text and lasts until Clear, so a
    // month once cancelled does not read as concluded even if later checks run to their end.
    if (s.IsRunning())
        progress += QStringLiteral(" (verificando...)");
    else if (s.IsIncomplete())
        progress += QStringLiteral(" (incompleto: cancelado)");
    else if (!IsSettled())
        progress += QStringLiteral(" (apurando cancelamentos e cópias...)");
    else if (s.FilesDone() > 0)
        progress += QStringLiteral(" (concluído)");
    ui_->progressLabel->setText(progress);
    QString counts =
        QStringLiteral("Notas verificadas: %1; rejeitadas: %2; canceladas: %3; denegadas: %4; "
                       "cópias: %5; arquivos não lidos: %6")
            .arg(Count(s.NotesChecked()), Count(s.NotesRejected()), Count(s.NotesCancelled()),
                 Count(s.NotesDenied()), Count(s.NoteCopies()), Count(s.FilesFailed()));
    // What the totals could not take as they are, only when there is some, as cfop's line.
    if (s.NotesLeftOut() > 0)
        counts += QStringLiteral("; fora dos totais: %1").arg(Count(s.NotesLeftOut()));
    // This count and its two neighbours come from the last resolution. They stand still while a
    // later check runs, though the checked, rejected and unread numbers before them move with each
    // batch.
    if (s.NotesNotAuthorised() > 0)
        counts += QStringLiteral("; não autorizadas: %1").arg(Count(s.NotesNotAuthorised()));
    if (s.NotesNotAddingUp() > 0)
        counts += QStringLiteral("; vNF diferente da soma dos itens: %1")
                      .arg(Count(s.NotesNotAddingUp()));
    countsLabel_->setText(counts);
}

// Only Cancel depends on a running check; opening stays possible, as the session queues new paths
// behind it. The session sets its running state before it emits started or finished, so IsRunning
// is already right here.
void MainWindow::UpdateActions()
{
    const bool running = session_->IsRunning();
    ui_->cancelAction->setEnabled(running);
    ui_->cancelButton->setEnabled(running);
    UpdateProgress();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // Without this acceptance Qt delivers no drop, so a drag with no local file is refused from
    // the start.
    if (!LocalPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const QStringList paths = LocalPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // From here a drop takes the same way as the dialogs and the command line, and so may come
    // during a check.
    OpenPaths(paths);
}

} // namespace notes
