// The window for a month's notes: opens files and folders (buttons, menu, Ctrl+O, drag and drop,
// the command line), runs the check in the background with progress and Cancel, and shows the
// rejections, the totals per CFOP and the files that were not read, in tabs.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class MainWindow;
}

class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QModelIndex;

namespace notes {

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
        std::function<QString(QWidget*)> saveTo; // a name ending in .csv saves CSV, else JSON
    };

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void SetChoosers(Choosers choosers);

    // Adds these files and folders to what is open and checks them.
    void OpenPaths(const QStringList& paths);
    // Writes the report to this file; false (with a message shown) when it cannot be written.
    bool SaveReport(const QString& path);

    CheckSession& Session() const { return *session_; }
    RejectionModel& Rejections() const { return *rejections_; }
    RejectionFilter& RejectionView() const { return *filter_; }
    FileModel& Files() const { return *files_; }
    TotalsModel& Totals() const { return *totals_; }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void OpenFiles();
    void OpenFolder();
    void Save();
    void Clear();
    void ShowNote(const QModelIndex& index);
    void UpdateProgress();
    void UpdateActions();

    std::unique_ptr<Ui::MainWindow> ui_;
    CheckSession* session_;
    RejectionModel* rejections_;
    RejectionFilter* filter_;
    FileModel* files_;
    TotalsModel* totals_;
    Choosers choosers_;
    FocusStyle* focusStyle_;
    QLabel* countsLabel_ = nullptr;
};

} // namespace notes
