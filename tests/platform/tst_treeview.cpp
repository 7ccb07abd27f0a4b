// Tests of the catalogue tree control on a small tree of its own: nothing edits, searches or
// reacts where it must not; clicks and keys select and mark as the control promises; headings
// open and close and keep their descendants' flags; the scroll bars follow what is open; and the
// look, read pixel by pixel from an offscreen grab: green boxes, blue one-pixel lines joining
// every node, the highlight behind the caption only, and never yellow.
#include "platform/treestyle.h"
#include "platform/treeview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace {

// A window that records what reaches it from the tree: keys and context-menu requests the tree
// let through.
class Host : public QWidget
{
public:
    QList<int> keys;
    int contextMenus = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.append(event->key()); }
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        Q_UNUSED(event);
        ++contextMenus;
    }
};

// A base style that shows whatever the tree's look lets through: it gives an item's text the
// whole cell and paints a selected item's whole cell, fills a hovered item in orange and draws
// focus rectangles in magenta.
constexpr QRgb hoverColour = qRgb(255, 128, 0);
constexpr QRgb focusFrameColour = qRgb(255, 0, 255);

class EagerStyle : public QProxyStyle
{
public:
    EagerStyle() : QProxyStyle(QStringLiteral("fusion")) {}

    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override
    {
        if (element == SE_ItemViewItemText)
            return option->rect;
        return QProxyStyle::subElementRect(element, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element == PE_FrameFocusRect) {
            painter->fillRect(option->rect, QColor::fromRgb(focusFrameColour));
            return;
        }
        if (element == PE_PanelItemViewItem && (option->state & State_Selected)) {
            painter->fillRect(option->rect, option->palette.brush(QPalette::Highlight));
            return;
        }
        if ((element == PE_PanelItemViewItem || element == PE_PanelItemViewRow) &&
            (option->state & State_MouseOver)) {
            painter->fillRect(option->rect, QColor::fromRgb(hoverColour));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

const QString longCaption =
    QStringLiteral("1931 - Lançamento efetuado pelo tomador do serviço de transporte quando a "
                   "responsabilidade de retenção do imposto for atribuída ao remetente ou "
                   "alienante da mercadoria, pelo serviço de transporte realizado por "
                   "transportador autônomo ou por transportador não inscrito na unidade da "
                   "Federação onde iniciado o serviço.");

// Four levels like the catalogue's, with one caption far wider than the view and one heading
// (7900) flagged open under closed ones.
struct Fixture
{
    Host host;
    CfopTreeView* tree;
    QLineEdit* elsewhere;
    QHash<QString, QTreeWidgetItem*> nodes;

    Fixture()
    {
        host.resize(526, 240);
        tree = new CfopTreeView(&host);
        tree->setGeometry(0, 0, 526, 207);
        elsewhere = new QLineEdit(&host);
        elsewhere->setGeometry(0, 212, 120, 24);

        add({}, "ENTRADA");
        add("ENTRADA", "1000");
        add("1000", "1100");
        add("1100", "1101 - Compra para industrialização.");
        add("1100", "1102 - Compra para comercialização.");
        add("1000", "1900");
        add("1900", longCaption);
        add("ENTRADA", "2000");
        add("2000", "2100");
        add("2100", "2101 - Compra para industrialização ou produção rural.");
        add({}, QStringLiteral("SAÍDA"));
        add(QStringLiteral("SAÍDA"), "7000");
        add("7000", "7100");
        add("7100", "7101 - Venda de produção do estabelecimento.");
        add("7000", "7900");
        add("7900", "7930 - Lançamento efetuado em decorrência de emissão de documento fiscal.");
        add("7900", "7949 - Outra saída de mercadoria não especificada.");
        nodes["7900"]->setExpanded(true);
    }

    void add(const QString& parent, const QString& text)
    {
        QTreeWidgetItem* under = parent.isEmpty() ? nullptr : nodes.value(parent);
        QTreeWidgetItem* node = CfopTreeView::makeNode(under, text);
        if (under == nullptr)
            tree->addTopLevelItem(node);
        nodes.insert(text.section(' ', 0, 0), node);
    }

    QTreeWidgetItem* operator[](const QString& name) const { return nodes.value(name); }

    bool show()
    {
        host.show();
        host.activateWindow();
        return QTest::qWaitForWindowActive(&host);
    }

    void open(const QStringList& names)
    {
        for (const QString& name : names)
            nodes.value(name)->setExpanded(true);
    }
};

QString nameOf(const QTreeWidgetItem* item)
{
    return item != nullptr ? item->text(0).section(' ', 0, 0) : QStringLiteral("none");
}

// The rows on screen, top to bottom, by name.
QStringList shownRows(const CfopTreeView* tree)
{
    QStringList rows;
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item != nullptr;
         item = tree->itemBelow(item))
        rows.append(nameOf(item));
    return rows;
}

QStringList selectedNames(const CfopTreeView* tree)
{
    QStringList names;
    for (const QTreeWidgetItem* item : tree->selectedItems())
        names.append(nameOf(item));
    names.sort();
    return names;
}

// Everything a key or click could change, for comparing before and after.
QStringList snapshot(const Fixture& f)
{
    QStringList open;
    for (auto it = f.nodes.cbegin(); it != f.nodes.cend(); ++it)
        if (it.value()->isExpanded())
            open.append(it.key());
    open.sort();
    return {"current " + nameOf(f.tree->currentItem()),
            "selected " + selectedNames(f.tree).join(','), "open " + open.join(','),
            QStringLiteral("scroll %1,%2")
                .arg(f.tree->horizontalScrollBar()->value())
                .arg(f.tree->verticalScrollBar()->value())};
}

QPoint captionPoint(const CfopTreeView* tree, const QTreeWidgetItem* item)
{
    const QRect rect = tree->visualItemRect(item);
    return {rect.left() + 6, rect.center().y()};
}

QPoint boxPoint(const CfopTreeView* tree, const QTreeWidgetItem* item)
{
    const QRect rect = tree->visualItemRect(item);
    return {rect.left() - tree->indentation() / 2 - 1, rect.center().y()};
}

bool isYellowish(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) > 180 && qBlue(pixel) < 100;
}

using Pixel = std::pair<int, int>; // x, y in the grabbed image

std::set<Pixel> pixelsOf(const QImage& image, QRgb colour, const QRect& area)
{
    std::set<Pixel> found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff))
                found.insert({x, y});
    return found;
}

QImage grabTree(const CfopTreeView* tree)
{
    return const_cast<CfopTreeView*>(tree)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The viewport's area within the grabbed image.
QRect viewportArea(const CfopTreeView* tree)
{
    return tree->viewport()->geometry();
}

} // namespace

class TestTreeView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsClosedUnselectedAndUnscrolled();
    void keysThatChangeNothing_data();
    void keysThatChangeNothing();
    void opensNoEditor();
    void clicksSelectAndMark_data();
    void clicksSelectAndMark();
    void onlyTheLeftButtonTogglesABox();
    void keysMoveAndMark_data();
    void keysMoveAndMark();
    void rightButtonOpensNoMenuAndNoToolTipShows();
    void keysAndDoubleClickOpenAndClose();
    void onlyTheKeypadsPlusMinusAndStarOpenAndClose();
    void closingKeepsDescendantsOpen();
    void hiddenSelectedNodeStandsAtItsHeading();
    void draggingSelectsNothingMore();
    void horizontalBarFollowsWideCaptions();
    void boxesAreGreenSquaresAtEachHeading();
    void linesAreBlueOnePixelAndJoinEveryNode();
    void highlightCoversCaptionInFocusedAndUnfocusedLook();
    void lookDropsHoverAndFocusStates();

private:
    std::unique_ptr<Fixture> f_;
};

void TestTreeView::init()
{
    f_ = std::make_unique<Fixture>();
    QVERIFY(f_->show());
}

void TestTreeView::cleanup()
{
    f_.reset();
}

void TestTreeView::startsClosedUnselectedAndUnscrolled()
{
    CfopTreeView* tree = f_->tree;
    QCOMPARE(shownRows(tree), QStringList({"ENTRADA", QStringLiteral("SAÍDA")}));
    QCOMPARE(snapshot(*f_), QStringList({"current none", "selected ", "open 7900", "scroll 0,0"}));
    QVERIFY(tree->horizontalScrollBar()->isVisible());
    QVERIFY(tree->verticalScrollBar()->isVisible());
    QVERIFY(!tree->horizontalScrollBar()->isEnabled());
    QVERIFY(!tree->verticalScrollBar()->isEnabled());
    QCOMPARE(tree->indentation(), 15);
    QVERIFY(tree->rootIsDecorated());
    QVERIFY(tree->isHeaderHidden());
    QCOMPARE(tree->contextMenuPolicy(), Qt::PreventContextMenu);

    // Coming in with Tab selects nothing yet; the first Down selects the top row.
    f_->elsewhere->setFocus();
    QTest::keyClick(&f_->host, Qt::Key_Tab);
    QVERIFY(tree->hasFocus());
    QCOMPARE(snapshot(*f_), QStringList({"current none", "selected ", "open 7900", "scroll 0,0"}));
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(nameOf(tree->currentItem()), QStringLiteral("ENTRADA"));
    QCOMPARE(selectedNames(tree), QStringList({"ENTRADA"}));

    // Opening SAÍDA and 7000 shows 7900 already open, 7100 closed.
    f_->open({QStringLiteral("SAÍDA"), "7000"});
    QCOMPARE(shownRows(tree), QStringList({"ENTRADA", QStringLiteral("SAÍDA"), "7000", "7100",
                                           "7900", "7930", "7949"}));
}

void TestTreeView::keysThatChangeNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    // Rows starting with 1 and 7 are on screen, so type-ahead would have somewhere to go.
    QTest::newRow("digits") << "1101" << 0 << 0;
    QTest::newRow("digits of a code not shown") << "5102" << 0 << 0;
    QTest::newRow("letters") << "sSe" << 0 << 0;
    QTest::newRow("space") << "" << int(Qt::Key_Space) << 0;
    QTest::newRow("ctrl+space") << "" << int(Qt::Key_Space) << int(Qt::ControlModifier);
    QTest::newRow("return") << "" << int(Qt::Key_Return) << 0;
    QTest::newRow("keypad enter") << "" << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("escape") << "" << int(Qt::Key_Escape) << 0;
    QTest::newRow("f2") << "" << int(Qt::Key_F2) << 0;
}

void TestTreeView::keysThatChangeNothing()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA", "1000", "1100", QStringLiteral("SAÍDA"), "7000"});
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, (*f_)["1000"]));
    QVERIFY(tree->hasFocus());
    const QStringList before = snapshot(*f_);
    QCOMPARE(before.first(), QStringLiteral("current 1000"));

    if (!typed.isEmpty())
        QTest::keyClicks(tree, typed);
    else
        QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(snapshot(*f_), before);
    QVERIFY(tree->findChildren<QLineEdit*>().isEmpty());
    // Enter and Escape are taken by the tree, not passed on to the window.
    for (const int reached : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)})
        QVERIFY2(!f_->host.keys.contains(reached), "the key reached the window");
}

void TestTreeView::opensNoEditor()
{
    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA", "1000", "1100"});
    QTreeWidgetItem* entry = (*f_)["1101"];
    // Even an item that declares itself editable stays read-only in this tree.
    entry->setFlags(entry->flags() | Qt::ItemIsEditable);
    const QPoint at = captionPoint(tree, entry);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at); // second click on the selection
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::keyClick(tree, Qt::Key_F2);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    tree->editItem(entry);
    QCoreApplication::processEvents();

    QVERIFY(tree->findChildren<QLineEdit*>().isEmpty());
    QCOMPARE(QApplication::focusWidget(), tree);
    QCOMPARE(entry->text(0), QStringLiteral("1101 - Compra para industrialização."));
    QCOMPARE(nameOf(tree->currentItem()), QStringLiteral("1101"));
}

void TestTreeView::clicksSelectAndMark_data()
{
    // Each step is "how:node"; how is left, ctrl, shift, ctrlshift, right or box (the expand
    // box, left button), and no node means the empty area below the rows. After the steps: the
    // selected node and every highlighted node.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("selected");

    QTest::newRow("plain click selects one alone")
        << QStringList{"left:1100", "ctrl:1900", "left:1101"} << "1101" << QStringList{"1101"};
    QTest::newRow("ctrl marks and unmarks, the selected node stays")
        << QStringList{"left:1100", "ctrl:1101", "ctrl:2000", "ctrl:1101"} << "1100"
        << QStringList{"1100", "2000"};
    QTest::newRow("ctrl on the selected node keeps it")
        << QStringList{"left:1100", "ctrl:1100"} << "1100" << QStringList{"1100"};
    QTest::newRow("ctrl with nothing selected selects")
        << QStringList{"ctrl:1102"} << "1102" << QStringList{"1102"};
    QTest::newRow("shift marks down to the clicked node")
        << QStringList{"left:1101", "shift:1900"} << "1101" << QStringList{"1101", "1102", "1900"};
    QTest::newRow("shift marks up to the clicked node, replacing earlier marks")
        << QStringList{"left:1102", "ctrl:2000", "shift:1000"} << "1102"
        << QStringList{"1000", "1100", "1101", "1102"};
    QTest::newRow("ctrl+shift adds the range to the marks")
        << QStringList{"left:1102", "ctrl:2000", "ctrlshift:1100"} << "1102"
        << QStringList{"1100", "1101", "1102", "2000"};
    QTest::newRow("right button selects and marks the node alone")
        << QStringList{"left:1100", "ctrl:1101", "right:1900"} << "1900" << QStringList{"1900"};
    QTest::newRow("right button on a marked node selects it alone")
        << QStringList{"left:1100", "ctrl:1101", "right:1101"} << "1101" << QStringList{"1101"};
    QTest::newRow("clicks below the last row change nothing")
        << QStringList{"left:1101", "ctrl:2000", "left:", "right:", "ctrl:"} << "1101"
        << QStringList{"1101", "2000"};
    QTest::newRow("expand box changes no selection")
        << QStringList{"left:1101", "ctrl:2000", "box:1900", "box:1900"} << "1101"
        << QStringList{"1101", "2000"};
}

void TestTreeView::clicksSelectAndMark()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, current);
    QFETCH(QStringList, selected);

    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA", "1000", "1100"});
    const QStringList rows = shownRows(tree);
    for (const QString& step : steps) {
        const QString how = step.section(':', 0, 0);
        // No node named: the empty area below the last row.
        QTreeWidgetItem* node = (*f_)[step.section(':', 1)];
        const QPoint below(40, tree->viewport()->height() - 4);
        QVERIFY2(node != nullptr || tree->itemAt(below) == nullptr, qPrintable(step));
        const Qt::KeyboardModifiers modifiers = how == "ctrl"    ? Qt::ControlModifier
                                                : how == "shift" ? Qt::ShiftModifier
                                                : how == "ctrlshift"
                                                    ? Qt::ControlModifier | Qt::ShiftModifier
                                                    : Qt::NoModifier;
        const bool box = how == "box";
        QTest::mouseClick(tree->viewport(), how == "right" ? Qt::RightButton : Qt::LeftButton,
                          modifiers,
                          node == nullptr ? below
                          : box           ? boxPoint(tree, node)
                                          : captionPoint(tree, node));
    }
    QCOMPARE(nameOf(tree->currentItem()), current);
    QCOMPARE(selectedNames(tree), selected);
    // Selecting never opens or closes anything (the box steps toggle twice).
    QCOMPARE(shownRows(tree), rows);
}

void TestTreeView::onlyTheLeftButtonTogglesABox()
{
    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA"});
    QTreeWidgetItem* thousand = (*f_)["1000"];
    const QStringList rows = shownRows(tree);

    // The right button on a heading's box selects the heading, as on its caption, and leaves it
    // closed; the middle button does nothing at all.
    QTest::mouseClick(tree->viewport(), Qt::MiddleButton, {}, boxPoint(tree, thousand));
    QTest::mouseClick(tree->viewport(), Qt::MiddleButton, {}, captionPoint(tree, thousand));
    QCOMPARE(snapshot(*f_),
             QStringList({"current none", "selected ", "open 7900,ENTRADA", "scroll 0,0"}));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, boxPoint(tree, thousand));
    QCOMPARE(shownRows(tree), rows);
    QCOMPARE(nameOf(tree->currentItem()), QStringLiteral("1000"));
    QCOMPARE(selectedNames(tree), QStringList({"1000"}));

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, boxPoint(tree, thousand));
    QVERIFY(thousand->isExpanded());
    QCOMPARE(selectedNames(tree), QStringList({"1000"}));
}

void TestTreeView::keysMoveAndMark_data()
{
    // Each step is a key, optionally with "shift+" or "ctrl+" in front; the fixture starts with
    // ENTRADA, 1000 and 1100 open and 1100 selected.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("selected");

    QTest::newRow("plain moves select one alone")
        << QStringList{"down", "down", "up"} << "1101" << QStringList{"1101"};
    QTest::newRow("shift+down marks as it goes")
        << QStringList{"shift+down", "shift+down"} << "1102" << QStringList{"1100", "1101", "1102"};
    QTest::newRow("ctrl+down marks as it goes")
        << QStringList{"ctrl+down", "ctrl+down"} << "1102" << QStringList{"1100", "1101", "1102"};
    QTest::newRow("moving back with shift keeps the marks")
        << QStringList{"shift+down", "shift+down", "shift+up"} << "1101"
        << QStringList{"1100", "1101", "1102"};
    QTest::newRow("shift+end marks every row passed")
        << QStringList{"shift+end"} << QStringLiteral("SAÍDA")
        << QStringList{"1100", "1101", "1102", "1900", "2000", QStringLiteral("SAÍDA")};
    QTest::newRow("shift+home marks up to the top")
        << QStringList{"shift+home"} << "ENTRADA" << QStringList{"1000", "1100", "ENTRADA"};
    QTest::newRow("a plain move after marking drops the marks")
        << QStringList{"shift+down", "ctrl+down", "down"} << "1900" << QStringList{"1900"};
    QTest::newRow("shift+right steps into the open heading")
        << QStringList{"shift+right"} << "1101" << QStringList{"1100", "1101"};
    QTest::newRow("shift+left steps out to the parent")
        << QStringList{"down", "shift+left"} << "1100" << QStringList{"1100", "1101"};
}

void TestTreeView::keysMoveAndMark()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, current);
    QFETCH(QStringList, selected);

    const QHash<QString, Qt::Key> keys = {
        {"down", Qt::Key_Down},   {"up", Qt::Key_Up},     {"left", Qt::Key_Left},
        {"right", Qt::Key_Right}, {"home", Qt::Key_Home}, {"end", Qt::Key_End},
    };
    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA", "1000", "1100"});
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, (*f_)["1100"]));
    for (const QString& step : steps) {
        const QString modifier = step.contains('+') ? step.section('+', 0, 0) : QString();
        const Qt::KeyboardModifiers modifiers = modifier == "shift"  ? Qt::ShiftModifier
                                                : modifier == "ctrl" ? Qt::ControlModifier
                                                                     : Qt::NoModifier;
        QVERIFY2(keys.contains(step.section('+', -1)), qPrintable(step));
        QTest::keyClick(tree, keys.value(step.section('+', -1)), modifiers);
    }
    QCOMPARE(nameOf(tree->currentItem()), current);
    QCOMPARE(selectedNames(tree), selected);
}

void TestTreeView::rightButtonOpensNoMenuAndNoToolTipShows()
{
    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA", "1000", "1900"});
    QTreeWidgetItem* wide = (*f_)["1931"];
    wide->setToolTip(0, wide->text(0)); // would be shown by a plain tree view
    const QPoint at = captionPoint(tree, wide);

    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &menu);
    QCOMPARE(f_->host.contextMenus, 0);

    QHelpEvent tip(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &tip);
    QCoreApplication::processEvents();
    QVERIFY(!QToolTip::isVisible());
}

void TestTreeView::keysAndDoubleClickOpenAndClose()
{
    CfopTreeView* tree = f_->tree;
    QTreeWidgetItem* entrada = (*f_)["ENTRADA"];
    QTreeWidgetItem* thousand = (*f_)["1000"];
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, entrada));

    QTest::keyClick(tree, Qt::Key_Right); // opens
    QVERIFY(entrada->isExpanded());
    QCOMPARE(tree->currentItem(), entrada);
    QTest::keyClick(tree, Qt::Key_Right); // steps to the first child
    QCOMPARE(tree->currentItem(), thousand);
    QTest::keyClick(tree, Qt::Key_Plus, Qt::KeypadModifier);
    QVERIFY(thousand->isExpanded());
    QTest::keyClick(tree, Qt::Key_Minus, Qt::KeypadModifier);
    QVERIFY(!thousand->isExpanded());
    QTest::keyClick(tree, Qt::Key_Left); // a closed heading: steps to its parent
    QCOMPARE(tree->currentItem(), entrada);
    QTest::keyClick(tree, Qt::Key_Left); // an open heading: closes it
    QVERIFY(!entrada->isExpanded());
    QCOMPARE(tree->currentItem(), entrada);
    QCOMPARE(selectedNames(tree), QStringList({"ENTRADA"}));

    // A double-click on a heading's caption toggles it; on an entry it opens nothing.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, entrada));
    QVERIFY(entrada->isExpanded());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, thousand));
    QVERIFY(thousand->isExpanded());
    QCOMPARE(tree->currentItem(), thousand);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, entrada));
    QVERIFY(!entrada->isExpanded());

    // Left closes an open heading even while the view is scrolled sideways.
    f_->open({"ENTRADA", "1000", "1900"});
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, (*f_)["1900"]));
    tree->horizontalScrollBar()->setValue(tree->horizontalScrollBar()->maximum());
    QVERIFY(tree->horizontalScrollBar()->value() > 0);
    QTest::keyClick(tree, Qt::Key_Left);
    QVERIFY(!(*f_)["1900"]->isExpanded());
    QCOMPARE(nameOf(tree->currentItem()), QStringLiteral("1900"));
}

void TestTreeView::onlyTheKeypadsPlusMinusAndStarOpenAndClose()
{
    CfopTreeView* tree = f_->tree;
    QTreeWidgetItem* entrada = (*f_)["ENTRADA"];
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, entrada));

    // The main keyboard's + and - are typed characters (with Shift on many layouts), which
    // change nothing in the tree, whether the heading is closed or open.
    const auto typeMainKeyboard = [tree](char sign) {
        QTest::keyClick(tree, sign);
        QTest::keyClick(tree, sign == '+' ? Qt::Key_Plus : Qt::Key_Minus, Qt::ShiftModifier);
    };
    QStringList before = snapshot(*f_);
    typeMainKeyboard('+');
    QCOMPARE(snapshot(*f_), before);

    QTest::keyClick(tree, Qt::Key_Plus, Qt::KeypadModifier);
    QVERIFY(entrada->isExpanded());
    before = snapshot(*f_);
    typeMainKeyboard('-');
    QCOMPARE(snapshot(*f_), before);

    QTest::keyClick(tree, Qt::Key_Minus, Qt::KeypadModifier);
    QVERIFY(!entrada->isExpanded());
    QCOMPARE(nameOf(tree->currentItem()), QStringLiteral("ENTRADA"));

    // The same for *, which opens everything below the heading.
    before = snapshot(*f_);
    QTest::keyClick(tree, '*');
    QTest::keyClick(tree, Qt::Key_Asterisk, Qt::ShiftModifier);
    QCOMPARE(snapshot(*f_), before);
    QTest::keyClick(tree, Qt::Key_Asterisk, Qt::KeypadModifier);
    QVERIFY(entrada->isExpanded());
    QVERIFY((*f_)["1000"]->isExpanded());
    QVERIFY((*f_)["1100"]->isExpanded());
}

void TestTreeView::closingKeepsDescendantsOpen()
{
    CfopTreeView* tree = f_->tree;
    QTreeWidgetItem* entrada = (*f_)["ENTRADA"];
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, boxPoint(tree, entrada));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, boxPoint(tree, (*f_)["1000"]));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, boxPoint(tree, (*f_)["1100"]));
    const QStringList open = shownRows(tree);
    QCOMPARE(open.mid(0, 6), QStringList({"ENTRADA", "1000", "1100", "1101", "1102", "1900"}));

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, boxPoint(tree, entrada));
    QCOMPARE(shownRows(tree), QStringList({"ENTRADA", QStringLiteral("SAÍDA")}));
    QVERIFY((*f_)["1000"]->isExpanded());
    QVERIFY((*f_)["1100"]->isExpanded());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, boxPoint(tree, entrada));
    QCOMPARE(shownRows(tree), open);
    QCOMPARE(tree->currentItem(), nullptr);
}

void TestTreeView::hiddenSelectedNodeStandsAtItsHeading()
{
    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA", "1000", "1100"});
    QTreeWidgetItem* entry = (*f_)["1101"];
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, entry));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, boxPoint(tree, (*f_)["1000"]));

    // Closing a heading hides the selected node but changes no selection ...
    QCOMPARE(shownRows(tree), QStringList({"ENTRADA", "1000", "2000", QStringLiteral("SAÍDA")}));
    QCOMPARE(tree->currentItem(), entry);
    QCOMPARE(selectedNames(tree), QStringList({"1101"}));
    // ... marking every shown row keeps it selected too ...
    QTest::keyClick(tree, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(tree->currentItem(), entry);
    QCOMPARE(selectedNames(tree),
             QStringList({"1000", "1101", "2000", "ENTRADA", QStringLiteral("SAÍDA")}));
    // ... and the next move starts from the closed heading's row, not from the top.
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(nameOf(tree->currentItem()), QStringLiteral("2000"));
    QCOMPARE(selectedNames(tree), QStringList({"2000"}));
}

void TestTreeView::draggingSelectsNothingMore()
{
    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA", "1000", "1100"});
    QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, (*f_)["1100"]));
    QTest::mouseMove(tree->viewport(), captionPoint(tree, (*f_)["1900"]));
    QTest::mouseMove(tree->viewport(), captionPoint(tree, (*f_)["2000"]));
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, (*f_)["2000"]));
    QCOMPARE(nameOf(tree->currentItem()), QStringLiteral("1100"));
    QCOMPARE(selectedNames(tree), QStringList({"1100"}));
}

void TestTreeView::horizontalBarFollowsWideCaptions()
{
    CfopTreeView* tree = f_->tree;
    QScrollBar* across = tree->horizontalScrollBar();
    QScrollBar* down = tree->verticalScrollBar();

    f_->open({"ENTRADA", "1000", "1100", "2000", "2100"});
    QVERIFY2(!across->isEnabled(), "captions as wide as the view need no scrolling");
    QCOMPARE(across->maximum(), 0);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, boxPoint(tree, (*f_)["1900"]));
    QVERIFY(across->isEnabled());
    const int wideRight = tree->visualItemRect((*f_)["1931"]).left() +
                          tree->fontMetrics().horizontalAdvance(longCaption);
    QVERIFY2(across->maximum() >= wideRight - tree->viewport()->width(),
             "the whole caption can be reached");

    // A move keeps the reader's sideways position.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, (*f_)["1100"]));
    across->setValue(40);
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(across->value(), 40);

    // Closing the heading of the wide caption, with the view still scrolled a little.
    across->setValue(20);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, boxPoint(tree, (*f_)["1900"]));
    QVERIFY(!across->isEnabled());
    QCOMPARE(across->maximum(), 0);
    QCOMPARE(across->value(), 0);
    QVERIFY(across->isVisible());

    QVERIFY(!down->isEnabled());
    f_->open({QStringLiteral("SAÍDA"), "7000", "7100", "1900"});
    QVERIFY(down->isEnabled());
    QVERIFY(down->isVisible());
}

void TestTreeView::boxesAreGreenSquaresAtEachHeading()
{
    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA", "1000", "1100"});
    const QImage image = grabTree(tree);
    const QPoint origin = viewportArea(tree).topLeft();

    // Expected: for every heading on screen a 9 x 9 outline centred in the indentation step just
    // left of its caption, a 5-pixel minus bar, and the plus bar's upright while closed.
    std::set<Pixel> expected;
    int headings = 0;
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item != nullptr;
         item = tree->itemBelow(item)) {
        if (item->childCount() == 0)
            continue;
        ++headings;
        const QRect rect = tree->visualItemRect(item).translated(origin);
        const int midX = rect.left() - tree->indentation() + tree->indentation() / 2;
        const int midY = rect.top() + rect.height() / 2;
        for (int d = -4; d <= 4; ++d) {
            expected.insert({midX + d, midY - 4});
            expected.insert({midX + d, midY + 4});
            expected.insert({midX - 4, midY + d});
            expected.insert({midX + 4, midY + d});
        }
        for (int d = -2; d <= 2; ++d) {
            expected.insert({midX + d, midY});
            if (!item->isExpanded())
                expected.insert({midX, midY + d});
        }
    }
    QCOMPARE(headings, 6); // ENTRADA 1000 1100 1900 2000 SAÍDA
    const std::set<Pixel> green = pixelsOf(image, CfopTreeStyle::signColour, image.rect());
    QCOMPARE(green.size(), expected.size());
    QVERIFY(green == expected);

    // An open box shows a minus: no upright bar.
    const QRect open = tree->visualItemRect((*f_)["1000"]).translated(origin);
    const int midX = open.left() - tree->indentation() + tree->indentation() / 2;
    const int midY = open.top() + open.height() / 2;
    QCOMPARE(image.pixel(midX, midY - 2) & 0xffffff,
             tree->palette().color(QPalette::Base).rgb() & 0xffffff);
}

void TestTreeView::linesAreBlueOnePixelAndJoinEveryNode()
{
    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA", "1000", "1100", QStringLiteral("SAÍDA"), "7000"});
    const QImage image = grabTree(tree);
    const QRect area = viewportArea(tree);
    const QPoint origin = area.topLeft();
    const int step = tree->indentation();

    const std::set<Pixel> blue = pixelsOf(image, CfopTreeStyle::lineColour, image.rect());
    QVERIFY(!blue.empty());

    // Every blue pixel lies either on a row's middle line (a horizontal joint) or on the centre
    // of an indentation step (a vertical line), and vertical lines are one pixel wide.
    std::set<int> middles;
    QList<QRect> rows;
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item != nullptr;
         item = tree->itemBelow(item)) {
        const QRect rect = tree->visualItemRect(item).translated(origin);
        if (rect.bottom() < area.top() || rect.top() > area.bottom())
            continue;
        rows.append(rect);
        middles.insert(rect.top() + rect.height() / 2);
    }
    for (const auto& [x, y] : blue) {
        QVERIFY2(area.contains(x, y), "lines stay in the viewport");
        if (middles.count(y) != 0)
            continue;
        QVERIFY2((x - origin.x()) % step == step / 2,
                 qPrintable(QStringLiteral("blue off a step's centre at %1,%2").arg(x).arg(y)));
        QVERIFY2(
            blue.count({x - 1, y}) == 0 && blue.count({x + 1, y}) == 0,
            qPrintable(QStringLiteral("vertical line wider than a pixel at %1,%2").arg(x).arg(y)));
    }

    // Nothing above the first root: its box is the top of the drawing.
    const QRect first = rows.first();
    const int firstBoxTop = first.top() + first.height() / 2 - CfopTreeStyle::boxHalf;
    for (const auto& [x, y] : blue)
        QVERIFY2(y > firstBoxTop, "a line runs above the first root");

    // Every node is joined: a line from its box (or, for an entry, from the corner) runs right
    // to its caption, one runs up to the row above (but for the first root), and one runs down
    // to its next sibling's row, past all the rows of its open descendants.
    const auto allBlue = [&](int x, int top, int bottom) {
        for (int y = std::max(top, area.top()); y <= std::min(bottom, area.bottom()); ++y)
            if (blue.count({x, y}) == 0)
                return false;
        return true;
    };
    for (QTreeWidgetItem* item = tree->topLevelItem(0); item != nullptr;
         item = tree->itemBelow(item)) {
        const QRect row = tree->visualItemRect(item).translated(origin);
        if (row.top() > area.bottom())
            break;
        const int midX = row.left() - step + step / 2;
        const int midY = row.top() + row.height() / 2;
        const int reach = item->childCount() > 0 ? CfopTreeStyle::boxHalf + 1 : 1;
        const QString where = nameOf(item);
        for (int x = midX + reach; x < row.left(); ++x)
            QVERIFY2(blue.count({x, midY}) != 0, qPrintable(where + " not joined to its caption"));
        if (item != tree->topLevelItem(0))
            QVERIFY2(allBlue(midX, row.top(), midY - reach + (reach == 1 ? 1 : 0)),
                     qPrintable(where + " not joined upwards"));
        QTreeWidgetItem* parent = item->parent();
        const int index =
            parent != nullptr ? parent->indexOfChild(item) : tree->indexOfTopLevelItem(item);
        const int count = parent != nullptr ? parent->childCount() : tree->topLevelItemCount();
        if (index + 1 < count) {
            QTreeWidgetItem* next =
                parent != nullptr ? parent->child(index + 1) : tree->topLevelItem(index + 1);
            const QRect nextRow = tree->visualItemRect(next).translated(origin);
            QVERIFY2(allBlue(midX, midY + reach, nextRow.top() - 1),
                     qPrintable(where + " not joined to its next sibling"));
        }
    }
}

void TestTreeView::highlightCoversCaptionInFocusedAndUnfocusedLook()
{
    CfopTreeView* tree = f_->tree;
    f_->open({"ENTRADA", "1000", "1900"}); // the wide caption makes the column wide
    const QRect area = viewportArea(tree);
    const QPoint origin = area.topLeft();

    // The theme's own colours: no yellow in any state.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, captionPoint(tree, (*f_)["1000"]));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      captionPoint(tree, (*f_)["1931"]));
    for (const bool focused : {true, false}) {
        if (focused)
            tree->setFocus();
        else
            f_->elsewhere->setFocus();
        QCOMPARE(tree->hasFocus(), focused);
        const QImage image = grabTree(tree);
        QPoint yellow(-1, -1);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (isYellowish(image.pixel(x, y)))
                    yellow = {x, y};
        QVERIFY2(yellow.x() < 0,
                 qPrintable(QStringLiteral("yellow at %1,%2").arg(yellow.x()).arg(yellow.y())));
    }

    // Distinct focused and unfocused highlight colours show which look is drawn, and where.
    QPalette palette = tree->palette();
    const QColor focusedColour(10, 80, 160);
    const QColor unfocusedColour(150, 190, 230);
    palette.setColor(QPalette::Active, QPalette::Highlight, focusedColour);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, unfocusedColour);
    tree->setPalette(palette);

    QTreeWidgetItem* shortOne = (*f_)["1000"];
    const QRect caption = tree->visualItemRect(shortOne).translated(origin);
    const int textWidth = tree->fontMetrics().horizontalAdvance(shortOne->text(0));
    QVERIFY2(tree->visualItemRect((*f_)["1931"]).width() > 4 * textWidth, "the column is wide");

    // Last, over a base style that paints a selected item's whole cell, as some desktop styles
    // do, and that would draw a focus rectangle: the tree still shows the caption's area only.
    for (const QString& look : QStringList{"focused", "unfocused", "eager style"}) {
        const bool focused = look != "unfocused";
        if (look == "eager style") {
            auto* style = new CfopTreeStyle(new EagerStyle);
            style->setParent(tree);
            tree->setStyle(style);
        }
        if (focused)
            tree->setFocus();
        else
            f_->elsewhere->setFocus();
        const QImage image = grabTree(tree);
        const QColor drawn = focused ? focusedColour : unfocusedColour;
        const QColor other = focused ? unfocusedColour : focusedColour;
        QVERIFY2(pixelsOf(image, other.rgb(), area).empty(), qPrintable(look));
        QVERIFY2(pixelsOf(image, focusFrameColour, area).empty(),
                 qPrintable(look + ": focus rectangle"));

        const std::set<Pixel> lit = pixelsOf(image, drawn.rgb(), caption & area);
        QVERIFY2(!lit.empty(), qPrintable(look));
        int left = INT_MAX;
        int right = INT_MIN;
        for (const auto& [x, y] : lit) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
        QVERIFY2(left >= caption.left(), qPrintable(look + ": highlight on the branch area"));
        QVERIFY2(left <= caption.left() + 4, qPrintable(look + ": highlight after the caption"));
        QVERIFY2(right >= caption.left() + textWidth, qPrintable(look + ": text not covered"));
        QVERIFY2(right <= caption.left() + textWidth + 12,
                 qPrintable(look + ": highlight beyond the caption"));

        // The marked wide caption is highlighted too.
        const QRect marked = tree->visualItemRect((*f_)["1931"]).translated(origin) & area;
        QVERIFY2(!pixelsOf(image, drawn.rgb(), marked).empty(), qPrintable(look));
    }
}

void TestTreeView::lookDropsHoverAndFocusStates()
{
    // What the view hands the style for a hovered, focused current item, drawn over a base
    // style that would show both.
    CfopTreeStyle style(new EagerStyle);
    QImage image(240, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem item;
    item.initFrom(f_->tree);
    item.rect = image.rect();
    item.text = QStringLiteral("1000");
    item.features |= QStyleOptionViewItem::HasDisplay;
    item.state |= QStyle::State_MouseOver | QStyle::State_HasFocus | QStyle::State_Active;
    style.drawPrimitive(QStyle::PE_PanelItemViewRow, &item, &painter, f_->tree);
    style.drawControl(QStyle::CE_ItemViewItem, &item, &painter, f_->tree);
    item.state |= QStyle::State_Selected;
    style.drawControl(QStyle::CE_ItemViewItem, &item, &painter, f_->tree);
    QStyleOptionFocusRect frame;
    frame.initFrom(f_->tree);
    frame.rect = image.rect();
    style.drawPrimitive(QStyle::PE_FrameFocusRect, &frame, &painter, f_->tree);
    painter.end();

    QVERIFY(pixelsOf(image, hoverColour, image.rect()).empty());
    QVERIFY(pixelsOf(image, focusFrameColour, image.rect()).empty());
    QVERIFY2(!pixelsOf(image, item.palette.color(QPalette::Active, QPalette::Highlight).rgb(),
                       image.rect())
                  .empty(),
             "the selected item was drawn");
}

QTEST_MAIN(TestTreeView)
#include "tst_treeview.moc"
