// The catalogue tree in the real window: what FillCfopTree puts into it, the state it starts
// in, and its independence from the code search.
#include "lumetra/cfop/edition.h"
#include "platform/application.h"
#include "platform/keypressedit.h"
#include "platform/treeview.h"
#include "unit1.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <memory>
#include <string>
#include <vector>

namespace {

// Drives the real window with simulated keys and clicks and checks its tree against the catalogue
// itself. The catalogue walk and the tree are both flattened into lists of Node, where a parent is
// its position in the same list and a root has -1, so one comparison covers text, depth, nesting
// and order. TreeState is a second snapshot, of what a user can change, compared before and after
// input that must leave the tree alone. A fresh window is built before each test and destroyed
// after it, so open or selected nodes do not carry over from one test to the next.
struct Node
{
    int level;
    QString text;
    int parent;

    friend bool operator==(const Node&, const Node&) = default;
};

// The iterator goes depth first, each parent before its children, and has no filter flags, so
// nodes under closed parents are included.
QList<QTreeWidgetItem*> AllItems(QTreeWidget* tree)
{
    QList<QTreeWidgetItem*> items;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr; ++it) {
        items << *it;
    }
    return items;
}

// Counts the steps up to the root: a root is 0, and a code such as the 2501 under ENTRADA, 2000,
// 2500 is 3.
int LevelOf(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* up = item->parent(); up != nullptr; up = up->parent()) {
        ++level;
    }
    return level;
}

// Compares the whole caption, so "2500" finds the heading and not a code whose caption merely
// starts with digits. Gives null when there is no such child; parent itself must not be null.
QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& text)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        if (parent->child(i)->text(0) == text) {
            return parent->child(i);
        }
    }
    return nullptr;
}

std::vector<Node> CatalogueWalk()
{
    std::vector<Node> walked;
    cfop::VisitTree(cfop::WindowEdition(), [&](const cfop::TreeNode& n) {
        // The text is passed with its length, so nothing here relies on a terminating zero. The
        // parent numbers are kept as the walk gives them and must match the list positions that
        // TreeWalk works out.
        walked.push_back(
            {n.level, QString::fromUtf8(n.text.data(), qsizetype(n.text.size())), n.parent});
    });
    return walked;
}

// The tree's nodes in walking order, each with its level, text and the position of its parent.
std::vector<Node> TreeWalk(QTreeWidget* tree)
{
    const QList<QTreeWidgetItem*> items = AllItems(tree);
    std::vector<Node> shown;
    for (QTreeWidgetItem* item : items) {
        shown.push_back({LevelOf(item), item->text(0),
                         item->parent() != nullptr ? int(items.indexOf(item->parent())) : -1});
    }
    return shown;
}

// Everything about the tree that a user could change, to compare before and after.
struct TreeState
{
    // Captions in walking order, including open nodes that are out of sight under a closed parent.
    QStringList expanded;
    // Empty when the tree has no current item.
    QString current;
    QStringList selected;
    int vertical;
    int horizontal;

    friend bool operator==(const TreeState&, const TreeState&) = default;
};

TreeState StateOf(QTreeWidget* tree)
{
    TreeState state{};
    for (QTreeWidgetItem* item : AllItems(tree)) {
        if (item->isExpanded()) {
            state.expanded << item->text(0);
        }
    }
    state.current = tree->currentItem() != nullptr ? tree->currentItem()->text(0) : QString();
    for (QTreeWidgetItem* item : tree->selectedItems()) {
        state.selected << item->text(0);
    }
    state.vertical = tree->verticalScrollBar()->value();
    state.horizontal = tree->horizontalScrollBar()->value();
    return state;
}

} // namespace

class TreeTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TForm1> form;
    // Belongs to the form and is set again by init for each test.
    QTreeWidget* tree = nullptr;

    // Follows captions down from a root, one per level. Without a recursive flag findItems looks
    // at the roots alone, so a heading cannot be mistaken for one. Null comes back as soon as a
    // caption is missing, so callers that use the result directly depend on the whole path being
    // there.
    QTreeWidgetItem* Path(const QStringList& texts)
    {
        QTreeWidgetItem* item = nullptr;
        for (const QString& text : texts) {
            if (item == nullptr) {
                const auto roots = tree->findItems(text, Qt::MatchExactly);
                item = roots.isEmpty() ? nullptr : roots.first();
            } else {
                item = Child(item, text);
            }
            if (item == nullptr) {
                return nullptr;
            }
        }
        return item;
    }

private slots:
    void init()
    {
        form = std::make_unique<TForm1>();
        tree = form->TreeView1;
        form->show();
        // Layout and input need a window that is really on screen. If the wait fails here, Qt Test
        // does not run the test function.
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }

    void cleanup() { form.reset(); }

    void holdsTheCatalogueWalkNodeForNode()
    {
        const QList<QTreeWidgetItem*> items = AllItems(tree);
        // One counter per level, 0 to 3. The totals expected below add up: 2 + 6 + 40 + 546 = 594.
        int perLevel[4] = {0, 0, 0, 0};
        for (QTreeWidgetItem* item : items) {
            ++perLevel[LevelOf(item)];
            // A node carries its caption and nothing else.
            QCOMPARE(item->columnCount(), 1);
            QVERIFY(!item->data(0, Qt::UserRole).isValid());
            QVERIFY(item->icon(0).isNull());
            // An exact match, so an extra flag such as editable or draggable fails as well as a
            // missing one.
            QCOMPARE(item->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        }
        QCOMPARE(items.size(), 594);
        QCOMPARE(perLevel[0], 2);
        QCOMPARE(perLevel[1], 6);
        QCOMPARE(perLevel[2], 40);
        QCOMPARE(perLevel[3], 546);
        QVERIFY(TreeWalk(tree) == CatalogueWalk());
    }

    void placesCodesUnderTheirHeadings()
    {
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("ENTRADA"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("SAÍDA"));

        QTreeWidgetItem* h2500 = Path({"ENTRADA", "2000", "2500"});
        QVERIFY(h2500 != nullptr);
        QCOMPARE(h2500->childCount(), 12);
        QVERIFY(h2500->child(0)->text(0).startsWith(QStringLiteral("2501 - ")));

        QTreeWidgetItem* h2400 = Path({"ENTRADA", "2000", "2400"});
        QVERIFY(h2400 != nullptr);
        QCOMPARE(h2400->childCount(), 10);
        // The tenth child is 2415, which shows that the codes have gaps: a position under a
        // heading cannot be worked out from the code's digits.
        QVERIFY(h2400->child(9)->text(0).startsWith(QStringLiteral("2415 - ")));

        QTreeWidgetItem* h1900 = Path({"ENTRADA", "1000", "1900"});
        QVERIFY(h1900 != nullptr);
        QTreeWidgetItem* c1931 = nullptr;
        for (int i = 0; i < h1900->childCount(); ++i) {
            if (h1900->child(i)->text(0).startsWith(QStringLiteral("1931 - "))) {
                c1931 = h1900->child(i);
            }
        }
        QVERIFY(c1931 != nullptr);
        // Counted in UTF-16 units, not UTF-8 bytes. Together with the ending checked next, it
        // shows that the longest text is not cut.
        QCOMPARE(c1931->text(0).size(), 338);
        QVERIFY(c1931->text(0).endsWith(QStringLiteral("(Ajuste SINIEF 03/04).")));

        QTreeWidgetItem* h7900 = Path({"SAÍDA", "7000", "7900"});
        QVERIFY(h7900 != nullptr);
        QCOMPARE(h7900->childCount(), 2);
        QCOMPARE(h7900->child(1)->text(0),
                 QStringLiteral("7949 - Outra saída de mercadoria ou prestação de serviço não "
                                "especificado."));
    }

    void startsWithOnly7900FlaggedOpen()
    {
        // isExpanded reports a node's own flag even while its parents are closed, which is how
        // 7900 can be open here with no row on screen.
        QStringList expanded;
        for (QTreeWidgetItem* item : AllItems(tree)) {
            if (item->isExpanded()) {
                expanded << item->text(0);
            }
        }
        QCOMPARE(expanded, QStringList({QStringLiteral("7900")}));
        QVERIFY(tree->currentItem() == nullptr);
        QVERIFY(tree->selectedItems().isEmpty());
        QCOMPARE(tree->verticalScrollBar()->value(), 0);
        QCOMPARE(tree->horizontalScrollBar()->value(), 0);

        // Only the two roots have rows.
        QCOMPARE(tree->indexBelow(tree->indexFromItem(tree->topLevelItem(1))), QModelIndex());
    }

    void opening7000ShowsTheFlagged7900Open()
    {
        QTreeWidgetItem* saida = Path({"SAÍDA"});
        saida->setExpanded(true);
        Path({"SAÍDA", "7000"})->setExpanded(true);

        QTreeWidgetItem* h7900 = Path({"SAÍDA", "7000", "7900"});
        QVERIFY(h7900->isExpanded());
        // A node under a closed parent has no row and gives an invalid rectangle, so this proves
        // that the row is really laid out, not just flagged.
        QVERIFY(tree->visualItemRect(h7900->child(1)).isValid());
        for (const char* closed : {"7100", "7200", "7300", "7500", "7600"}) {
            QVERIFY2(!Path({"SAÍDA", "7000", closed})->isExpanded(), closed);
        }
        QVERIFY(!Path({"SAÍDA", "5000"})->isExpanded());
    }

    void closingARootKeepsItsDescendantsOpen()
    {
        for (const QStringList& path : {QStringList{"ENTRADA"}, QStringList{"ENTRADA", "1000"},
                                        QStringList{"ENTRADA", "1000", "1100"}}) {
            Path(path)->setExpanded(true);
        }
        QTreeWidgetItem* entrada = Path({"ENTRADA"});
        tree->setFocus();
        // The arrow keys act on the current item: Left closes it while it is open and Right opens
        // it again.
        tree->setCurrentItem(entrada);
        QTest::keyClick(tree, Qt::Key_Left);
        QVERIFY(!entrada->isExpanded());
        QTest::keyClick(tree, Qt::Key_Right);
        QVERIFY(entrada->isExpanded());
        QVERIFY(Path({"ENTRADA", "1000"})->isExpanded());
        QVERIFY(Path({"ENTRADA", "1000", "1100"})->isExpanded());
    }

    void wideCaptionsMakeTheHorizontalBarUsable()
    {
        QScrollBar* bar = tree->horizontalScrollBar();
        QVERIFY(bar->isVisible());
        QVERIFY(tree->verticalScrollBar()->isVisible());
        // The bar is shown although there is nothing to scroll: with both roots closed the
        // captions fit.
        QCOMPARE(bar->maximum(), 0);

        Path({"ENTRADA"})->setExpanded(true);
        Path({"ENTRADA", "1000"})->setExpanded(true);
        QTreeWidgetItem* h1100 = Path({"ENTRADA", "1000", "1100"});
        h1100->setExpanded(true);
        // The view may work out its new width only once events are processed, so the range is
        // polled and not read at once.
        QTRY_VERIFY(bar->maximum() > 0);

        h1100->setExpanded(false);
        QTRY_COMPARE(bar->maximum(), 0);
    }

    void typingIntoTheTreeChangesNothing()
    {
        // With SAÍDA open there are rows such as 5000 that a type-ahead search for "5" could jump
        // to; with it closed the test would prove little.
        Path({"SAÍDA"})->setExpanded(true);
        tree->setFocus();
        tree->setCurrentItem(Path({"SAÍDA"}));
        const TreeState before = StateOf(tree);
        QTest::keyClicks(tree, QStringLiteral("5102x"));
        QCOMPARE(StateOf(tree), before);
        QVERIFY(form->Edit1->text().isEmpty());
    }

    // Whatever the user does in the tree, its nodes keep the catalogue's order.
    void orderNeverChanges()
    {
        const std::vector<Node> catalogue = CatalogueWalk();
        QWidget* rows = tree->viewport();
        const auto clickOn = [&](QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers = {}) {
            // Item views take mouse input on the viewport, and visualItemRect answers in its
            // coordinates. The node must have a row, so its parents have to be open by now.
            QTest::mouseClick(rows, Qt::LeftButton, modifiers, tree->visualItemRect(item).center());
        };

        tree->setFocus();
        clickOn(Path({"ENTRADA"}));
        QTest::keyClick(tree, Qt::Key_Asterisk, Qt::KeypadModifier); // opens all under ENTRADA
        QVERIFY(Path({"ENTRADA", "2000", "2900"})->isExpanded());
        QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
        // Only 48 nodes lie above the code level (2 + 6 + 40), so more than 200 selected means
        // that the codes opened by the asterisk were included.
        QVERIFY(tree->selectedItems().size() > 200);
        QVERIFY(TreeWalk(tree) == catalogue);

        clickOn(Path({"SAÍDA"}));
        QTest::keyClick(tree, Qt::Key_Asterisk, Qt::KeypadModifier);
        clickOn(Path({"SAÍDA", "5000", "5100"}), Qt::ShiftModifier);
        clickOn(Path({"ENTRADA", "1000"}), Qt::ControlModifier);
        QTest::mouseDClick(rows, Qt::LeftButton, {},
                           tree->visualItemRect(Path({"SAÍDA", "6000"})).center());
        for (const Qt::Key key :
             {Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Home, Qt::Key_Right, Qt::Key_Right,
              Qt::Key_PageDown, Qt::Key_Plus, Qt::Key_Minus}) {
            QTest::keyClick(tree, key,
                            key == Qt::Key_Plus || key == Qt::Key_Minus ? Qt::KeypadModifier
                                                                        : Qt::NoModifier);
        }
        QTest::keyClicks(tree, QStringLiteral("ZA95"));
        // F2 is the usual edit key of item views and Ctrl+Space the usual selection toggle;
        // neither may alter a node.
        QTest::keyClick(tree, Qt::Key_F2);
        QTest::keyClick(tree, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(tree, Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(TreeWalk(tree) == catalogue);

        // Both roots closed from the keyboard, then everything under SAÍDA opened at once.
        clickOn(Path({"ENTRADA"}));
        QTest::keyClick(tree, Qt::Key_Left);
        clickOn(Path({"SAÍDA"}));
        QTest::keyClick(tree, Qt::Key_Left);
        // No row follows the second root, so SAÍDA is closed and the asterisk below starts from a
        // closed branch.
        QCOMPARE(tree->indexBelow(tree->indexFromItem(tree->topLevelItem(1))), QModelIndex());
        QTest::keyClick(tree, Qt::Key_Asterisk, Qt::KeypadModifier);
        QVERIFY(TreeWalk(tree) == catalogue);
    }

    void treeAndSearchLeaveEachOtherAlone()
    {
        Path({"ENTRADA"})->setExpanded(true);
        QTreeWidgetItem* mil = Path({"ENTRADA", "1000"});
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(mil).center());
        QCOMPARE(tree->currentItem(), mil);
        // A second marked node gives the snapshot below a selection of two, so the loss of a mark
        // would show up as well as a moved current item.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          tree->visualItemRect(Path({"SAÍDA"})).center());
        QCOMPARE(tree->selectedItems().size(), 2);
        QVERIFY(form->Edit1->text().isEmpty());
        QVERIFY(form->Edit2->text().isEmpty());

        const TreeState before = StateOf(tree);
        form->Edit1->setFocus();
        QTest::keyClicks(form->Edit1, QStringLiteral("5102"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QCOMPARE(StateOf(tree), before);
    }
};

int main(int argc, char** argv)
{
    // Qt needs an application object before a widget is made, and init makes the form. Declared
    // before the test object, it is also destroyed after it.
    TApplication application(argv[0]);
    Application->Title = "Lumetra CFOP";
    Application->Initialize();
    TreeTest test;
    // qExec returns non-zero when a test fails, which becomes the exit status.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tree.moc"
