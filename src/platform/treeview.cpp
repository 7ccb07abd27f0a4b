// The read-only catalogue tree control: see treeview.h.
#include "treeview.h"

#include "treestyle.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionViewItem>

#include <optional>

namespace {

// 15 pixels per level is the default indent of the tree control this window was first built
// with (the LCL's TTreeView, used with its defaults), which the window keeps; Qt's own default
// is 20 and would widen every level.
constexpr int indentPerLevel = 15;

// A scroll bar with nothing to scroll stays on screen but greyed out. The range is read back
// rather than taken from the signal: a relayout inside the signal can set a newer range first.
void greyOutWhenIdle(QScrollBar* bar)
{
    const auto follow = [bar] { bar->setEnabled(bar->maximum() > bar->minimum()); };
    follow();
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, follow);
}

// The tree's header is never shown, yet the tree still asks it for its size, and the header
// measures its title in bold, which loads a font of its own before the first paint. Its size
// decides nothing: the header is hidden, and the one column takes its width from the captions
// shown, which are always wider than the title. So the hidden header measures as nothing.
class UnshownHeader final : public QHeaderView
{
public:
    explicit UnshownHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        // As the tree view's own header is set up.
        setSectionsMovable(true);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        Q_UNUSED(logicalIndex);
        return {};
    }
};

} // namespace

CfopTreeView::CfopTreeView(QWidget* parent) : QTreeWidget(parent)
{
    // Before the style is set, which makes the tree measure its header at once.
    setHeader(new UnshownHeader(this));
    setHeaderHidden(true);

    auto* look = new CfopTreeStyle;
    look->setParent(this);
    setStyle(look);

    // One column exactly as wide as the widest caption shown, so that captions are never cut
    // and the horizontal scroll bar follows what is open.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    setIndentation(indentPerLevel);
    setUniformRowHeights(true);
    setTextElideMode(Qt::ElideNone);
    setContextMenuPolicy(Qt::PreventContextMenu);

    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    greyOutWhenIdle(horizontalScrollBar());
    greyOutWhenIdle(verticalScrollBar());
}

QTreeWidgetItem* CfopTreeView::makeNode(QTreeWidgetItem* parent, const QString& text)
{
    auto* node = new QTreeWidgetItem;
    node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    node->setText(0, text);
    if (parent != nullptr)
        parent->addChild(node);
    return node;
}

void CfopTreeView::keyboardSearch(const QString& search)
{
    Q_UNUSED(search);
}

void CfopTreeView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    QScrollBar* bar = horizontalScrollBar();
    const int kept = bar->value();
    // Qt also scrolls sideways to the column's start whenever the column is wider than the view,
    // which would throw the reader back to the left edge on every move.
    QTreeWidget::scrollTo(index, hint);
    bar->setValue(kept);
    const QRect rect = visualRect(index);
    if (rect.isValid() && (rect.left() < 0 || rect.left() >= viewport()->width()))
        bar->setValue(kept + rect.left() - indentation());
}

void CfopTreeView::selectAll()
{
    QTreeWidget::selectAll();
    // Only shown rows take part; a selected node hidden under a closed heading keeps its highlight.
    const QModelIndex current = currentIndex();
    if (current.isValid())
        selectionModel()->select(current, QItemSelectionModel::Select);
}

bool CfopTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    Q_UNUSED(index);
    Q_UNUSED(trigger);
    Q_UNUSED(event);
    // The one block on editing: it covers every trigger, a forced one (editItem()) included,
    // whatever an item's flags say.
    return false;
}

QModelIndex CfopTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const QModelIndex shown = shownRow(current);
    if (shown == current)
        return QTreeWidget::moveCursor(action, modifiers);

    // The selected node is hidden under a closed heading: moves start from that heading's row,
    // which stands for it. Qt would start from the top row instead.
    QItemSelectionModel* selection = selectionModel();
    const QSignalBlocker quiet(selection);
    selection->setCurrentIndex(shown, QItemSelectionModel::NoUpdate);
    const QModelIndex target = QTreeWidget::moveCursor(action, modifiers);
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    return target;
}

QItemSelectionModel::SelectionFlags CfopTreeView::selectionCommand(const QModelIndex& index,
                                                                   const QEvent* event) const
{
    if (event == nullptr || event->type() == QEvent::KeyPress)
        return QTreeWidget::selectionCommand(index, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // Either button selects the node pressed, alone, at once (Qt would wait for the release
        // on a highlighted node, and keep the marks for the right button). With Ctrl it is
        // added to the marks; Ctrl and Shift with a selected node are markByClick()'s.
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (!index.isValid() ||
            (mouse->button() != Qt::LeftButton && mouse->button() != Qt::RightButton))
            return QItemSelectionModel::NoUpdate;
        return mouse->modifiers() & Qt::ControlModifier ? QItemSelectionModel::Select
                                                        : QItemSelectionModel::ClearAndSelect;
    }
    default:
        // Releases and moves select nothing: no selection by dragging.
        return QItemSelectionModel::NoUpdate;
    }
}

void CfopTreeView::drawBranches(QPainter* painter, const QRect& rect,
                                const QModelIndex& index) const
{
    // Same cells and flags as QTreeView's own, plus the node's index in the option so that the
    // style can leave the first root without a line above it.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State common =
        option.state & (QStyle::State_Enabled | QStyle::State_Active | QStyle::State_HasFocus);
    const int step = indentation();
    const bool reverse = isRightToLeft();
    QRect cell(reverse ? rect.left() : rect.right() + 1 - step, rect.top(), step, rect.height());

    bool own = true;
    for (QModelIndex node = index; node.isValid(); node = node.parent()) {
        QStyle::State state = common;
        if (node.row() + 1 < model()->rowCount(node.parent()))
            state |= QStyle::State_Sibling;
        if (own) {
            state |= QStyle::State_Item;
            if (model()->hasChildren(node))
                state |= QStyle::State_Children;
            if (isExpanded(node))
                state |= QStyle::State_Open;
        }
        option.state = state;
        option.rect = cell;
        option.index = node;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &option, painter, this);
        cell.translate(reverse ? step : -step, 0);
        own = false;
    }
}

void CfopTreeView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Select:
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Asterisk:
        // Qt opens and closes headings with either kind of +, - and * (which opens everything
        // below); here only the keypad's do, and the main keyboard's are typed characters like
        // any other, which change nothing.
        if (!(event->modifiers() & Qt::KeypadModifier)) {
            event->accept();
            return;
        }
        break;
    case Qt::Key_Left: {
        // Qt scrolls sideways instead of closing the heading while the view is scrolled right.
        const QModelIndex row = shownRow(currentIndex());
        if (row.isValid() && isExpanded(row) && model()->hasChildren(row)) {
            collapse(row);
            event->accept();
            return;
        }
        break;
    }
    default:
        break;
    }

    const auto action = cursorActionFor(event->key());
    if (action && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        extendMarks(*action, event->modifiers());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CfopTreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const bool left = event->button() == Qt::LeftButton;
    const bool right = event->button() == Qt::RightButton;
    const bool onBox = onExpandBox(index, pos);
    const bool marking = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) &&
                         currentIndex().isValid();
    // Qt's own handling, which selects through selectionCommand(), wherever it keeps the rules.
    // It does not where it would make a node pressed with Ctrl or Shift the selected one (the
    // selected node stays), nor where it would toggle a heading whose box the right button
    // presses (only the left one toggles).
    if ((left && (onBox || !marking)) || (right && !onBox && !marking)) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (!index.isValid() || !(left || right))
        return;
    if (marking)
        markByClick(index, event->modifiers());
    else
        selectionModel()->setCurrentIndex(index, selectionCommand(index, event));
}

void CfopTreeView::mouseMoveEvent(QMouseEvent* event)
{
    // Qt would move the selected node along under a held button, even with no selection made.
    if (event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CfopTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && onExpandBox(index, pos)) {
        QTreeWidget::mouseDoubleClickEvent(event); // the press already toggled the heading
        return;
    }
    // The second press of a double-click is a click like the first one, and on a heading's
    // row it also opens or closes the heading. Qt opens nothing when the first click went to
    // another row.
    mousePressEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid() && model()->hasChildren(index))
        setExpanded(index, !isExpanded(index));
}

void CfopTreeView::focusInEvent(QFocusEvent* event)
{
    const bool hadCurrent = currentIndex().isValid();
    QTreeWidget::focusInEvent(event);
    // Qt makes the first row current (unselected) when the focus arrives; here the tree keeps
    // having no selected node until the user picks one.
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

bool CfopTreeView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
    case QEvent::WhatsThis:
        event->accept();
        return true; // no tool tips, not even for captions wider than the view
    default:
        return QTreeWidget::viewportEvent(event);
    }
}

bool CfopTreeView::onExpandBox(const QModelIndex& index, const QPoint& pos) const
{
    if (!index.isValid() || !model()->hasChildren(index))
        return false;
    // The box's cell is the indentation step just before the caption (mirrored right to left).
    const QRect caption = visualRect(index);
    const int step = indentation();
    const QRect cell = isRightToLeft()
                           ? QRect(caption.right() + 1, caption.top(), step, caption.height())
                           : QRect(caption.left() - step, caption.top(), step, caption.height());
    return cell.contains(pos);
}

std::optional<QAbstractItemView::CursorAction> CfopTreeView::cursorActionFor(int key)
{
    switch (key) {
    case Qt::Key_Up:
        return QAbstractItemView::MoveUp;
    case Qt::Key_Down:
        return QAbstractItemView::MoveDown;
    case Qt::Key_Left:
        return QAbstractItemView::MoveLeft;
    case Qt::Key_Right:
        return QAbstractItemView::MoveRight;
    case Qt::Key_PageUp:
        return QAbstractItemView::MovePageUp;
    case Qt::Key_PageDown:
        return QAbstractItemView::MovePageDown;
    case Qt::Key_Home:
        return QAbstractItemView::MoveHome;
    case Qt::Key_End:
        return QAbstractItemView::MoveEnd;
    default:
        return std::nullopt;
    }
}

QModelIndex CfopTreeView::shownRow(const QModelIndex& index) const
{
    QModelIndex shown = index;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        if (!isExpanded(up))
            shown = up;
    }
    return shown;
}

QItemSelection CfopTreeView::rowsBetween(const QModelIndex& from, const QModelIndex& to) const
{
    QItemSelection rows;
    for (const bool downwards : {true, false}) {
        rows.clear();
        QModelIndex row = from;
        while (row.isValid()) {
            rows.select(row, row);
            if (row == to)
                return rows;
            row = downwards ? indexBelow(row) : indexAbove(row);
        }
    }
    rows.clear();
    rows.select(to, to);
    return rows;
}

void CfopTreeView::markByClick(const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex current = currentIndex();
    if (modifiers & Qt::ShiftModifier) {
        QItemSelection marks = rowsBetween(shownRow(current), index);
        marks.select(current, current);
        selection->select(marks, modifiers & Qt::ControlModifier
                                     ? QItemSelectionModel::Select
                                     : QItemSelectionModel::ClearAndSelect);
    } else if (index != current) { // the selected node itself always stays highlighted
        selection->select(index, QItemSelectionModel::Toggle);
    }
}

void CfopTreeView::extendMarks(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const QModelIndex target = moveCursor(action, modifiers);
    if (!target.isValid() || target == current)
        return;
    const QModelIndex from = shownRow(current);
    selectionModel()->select(rowsBetween(from.isValid() ? from : target, target),
                             QItemSelectionModel::Select);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::Select);
}
