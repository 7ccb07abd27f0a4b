// The main window: the code field, "Buscar", the result field, "Limpar" and the catalogue
// tree. Its layout and event connections are data in unit1.ui; the handlers below only read
// the fields, ask the search and apply its outcome.
#pragma once

#include <QWidget>

#include <memory>

class CfopTreeView;
class KeyPressEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The controls, in creation order (bottom to top). All are children of the window.
    QGroupBox* GroupBox4;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QPushButton* Button1;
    KeyPressEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* Button2;
    QLabel* Label1;
    QStatusBar* StatusBar1;
    CfopTreeView* TreeView1;

public slots:
    void Button1Click();
    void Button2Click();
    void Edit1Change();
    void Edit1KeyPress(QObject* Sender, QChar& Key);
    void Edit2Change();
    void FormCreate();

private:
    std::unique_ptr<Ui::TForm1> ui_;
};

// The one main window, created at start-up.
extern TForm1* Form1;

// Gives the notice line its own font, not the window's: Arial, 9 pixels high, black.
void GiveNoticeItsOwnFont(QLabel* notice);

// Fills an empty tree with every heading and code of the catalogue, in catalogue order,
// with only the hundred heading "7900" flagged open.
void FillCfopTree(CfopTreeView* tree);
