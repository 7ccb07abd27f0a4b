// The main window's construction and its handlers.
#include "unit1.h"

#include "ui_unit1.h"

#include "lumetra/cfop/edition.h"
#include "lumetra/cfop/search.h"
#include "lumetra_version.h"
#include "platform/application.h"
#include "platform/controls.h"
#include "platform/pngicon.h"
#include "platform/regional.h"
#include "platform/treeview.h"
#include "platform/windowframe.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QTreeWidgetItem>

#include <vector>

TForm1* Form1 = nullptr;

// Set directly rather than by a style sheet, which would wrap the style for this one label and
// cost start-up time for the same pixels; the pixel size is more than the designer format states.
void GiveNoticeItsOwnFont(QLabel* notice)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(9);
    notice->setFont(font);
    QPalette palette = notice->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    notice->setPalette(palette);
}

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm1>())
{
    ui_->setupUi(this);
    // The caption names the version, which the build sets in one place.
    setWindowTitle(QStringLiteral(LUMETRA_WINDOW_CAPTION));
    // The window's one picture, with its icon sizes scaled ahead (a designer file would have the
    // picture read whole as the form is made); only what the window system asks for is read.
    setWindowIcon(PngPictureIconFromFolder(QStringLiteral(":/WINDOWICON")));
    GroupBox4 = ui_->GroupBox4;
    GroupBox1 = ui_->GroupBox1;
    GroupBox2 = ui_->GroupBox2;
    Button1 = ui_->Button1;
    Edit1 = ui_->Edit1;
    Edit2 = ui_->Edit2;
    Button2 = ui_->Button2;
    Label1 = ui_->Label1;
    StatusBar1 = ui_->StatusBar1;
    TreeView1 = ui_->TreeView1;

    // A top-level window's place is not part of what the designer format applies.
    move(property("designedPosition").toPoint());
    MakeBorderFixed(this);
    KeepAlongBottom(StatusBar1);
    Button1->setFocus();
    GiveNoticeItsOwnFont(Label1);

    FillCfopTree(TreeView1);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::Button1Click()
{
    Guarded([this] {
        const Separators separators = Regional().Current();
        const cfop::TSearchOutcome outcome =
            cfop::SearchCode(Edit1->text().toStdString(), separators.decimal, separators.thousands);
        switch (outcome.kind) {
        case cfop::soShowText:
            SetControlText(Edit2, QString::fromStdString(outcome.text));
            break;
        case cfop::soKeepText:
            break;
        case cfop::soConvertError:
            throw cfop::EConvertError(outcome.text);
        }
    });
}

void TForm1::Edit1KeyPress(QObject* Sender, QChar& Key)
{
    Q_UNUSED(Sender);
    if (Key.unicode() == 13) {
        Button1Click();
    }
}

void TForm1::Button2Click()
{
    Guarded([this] {
        SetControlText(Edit1, QString());
        SetControlText(Edit2, QString());
    });
}

// Typing must not search, and creation needs nothing beyond the layout: these handlers are
// connected but deliberately empty.
void TForm1::Edit1Change() {}
void TForm1::Edit2Change() {}
void TForm1::FormCreate() {}

void FillCfopTree(CfopTreeView* tree)
{
    // Nodes are made in visiting order, so a parent's position is an index into this list. The
    // whole catalogue is built before it joins the tree, which then takes it in one step.
    std::vector<QTreeWidgetItem*> nodes;
    QList<QTreeWidgetItem*> roots;
    QTreeWidgetItem* hundred7900 = nullptr;
    cfop::VisitTree(cfop::WindowEdition(), [&](const cfop::TreeNode& n) {
        QTreeWidgetItem* node =
            CfopTreeView::makeNode(n.parent < 0 ? nullptr : nodes[size_t(n.parent)],
                                   QString::fromUtf8(n.text.data(), qsizetype(n.text.size())));
        if (n.parent < 0) {
            roots.push_back(node);
        }
        if (n.level == 2 && n.number == 7900) {
            hundred7900 = node;
        }
        nodes.push_back(node);
    });
    tree->addTopLevelItems(roots);

    // Flagged open without opening its ancestors: it shows open once the user opens them.
    if (hundred7900 != nullptr) {
        hundred7900->setExpanded(true);
    }
}
