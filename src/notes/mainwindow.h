// The window for a month's notes: opens files and folders (buttons, menu, Ctrl+O, drag and drop,
// the command line), runs the check in the background with progress and Cancel, and shows the
// rejections, the totals per CFOP and the files and notes that were not checked, in tabs. Once a
// check ends its month is resolved, and the views are brought in line with it: the rejections of
// notes that turned out cancelled or copies leave, a run of rows per step of the event loop.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class MainWindow;
}

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QModelIndex;

namespace notes {

struct MonthView;
class CheckSession;
class FocusStyle;
class FileModel;
class RejectionFilter;
class RejectionModel;
class TotalsModel;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // How the window asks the user for paths; tests replace the dialogs with answers of their own.
    struct Choosers
    {
        std::function<QStringList(QWidget*)> files;
        std::function<QString(QWidget*)> folder;
        std::function<QString(QWidget*)> saveTo;       // a name ending in .csv saves CSV, else JSON
        std::function<QString(QWidget*)> saveTotalsTo; // the same, for the totals
    };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void SetChoosers(Choosers choosers);

    // Adds these files and folders to what is open and checks them.
    void OpenPaths(const QStringList& paths);
    // Writes the report to this file; false (with a message shown) when it cannot be written.
    bool SaveReport(const QString& path);
    // Writes the totals per CFOP to this file, as `cfop --summary` writes them (CSV for a name
    // ending in .csv, else JSON); false (with a message shown) when it cannot be written.
    bool SaveTotals(const QString& path);

    CheckSession& Session() const { return *session_; }
    RejectionModel& Rejections() const { return *rejections_; }
    RejectionFilter& RejectionView() const { return *filter_; }
    FileModel& Files() const { return *files_; }
    TotalsModel& Totals() const { return *totals_; }
    // No check runs and the views show the resolved month.
    bool IsSettled() const;

signals:
    // The views show the resolved month: the end of a check, or of Cancel, as a user sees it.
    void settled();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OpenFiles();
    void OpenFolder();
    void Save();
    void SaveTotalsAs();
    bool WriteFile(const QString& path, const std::string& text, const QString& what);
    void Clear();
    void ShowNote(const QModelIndex& index);
    void UpdateProgress();
    void UpdateActions();
    void Resolved(const MonthView& view);
    void RemoveSome();

    std::unique_ptr<Ui::MainWindow> ui_;
    CheckSession* session_;
    RejectionModel* rejections_;
    RejectionFilter* filter_;
    FileModel* files_;
    TotalsModel* totals_;
    Choosers choosers_;
    FocusStyle* focusStyle_;
    QLabel* countsLabel_ = nullptr;
    // The notes whose rejection rows are still to leave, ascending; the first `removing_` of them.
    std::vector<std::uint32_t> notChecked_;
    std::size_t removing_ = 0;
    QTimer removeTimer_;
};

} // namespace notes
