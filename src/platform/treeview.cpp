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

constexpr int indentPerLevel = 15;

// A scroll bar with nothing to scroll stays on screen but greyed out. The range is read back
// rather than taken from the signal: a relayout inside the signal can set a newer range first.
void greyOutWhenIdle(QScrollBar* bar)
{
    const auto follow = [bar] { bar->setEnabled(bar->maximum() > bar->minimum()); };
    follow();
    QObject::connect(bar, &QScrollBar::rangeChanged, bar, follow);
}

} // namespace

CfopTreeView::CfopTreeView(QWidget* parent) : QTreeWidget(parent), look_(new CfopTreeStyle)
{
    look_->setParent(this);
    setStyle(look_);

    setColumnCount(1);
    setHeaderHidden(true);
    // One column exactly as wide as the widest caption shown, so that captions are never cut
    // and the horizontal scroll bar follows what is open.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(NoEditTriggers);
    setRootIsDecorated(true);
    setIndentation(indentPerLevel);
    setUniformRowHeights(true);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false); // double-clicks are handled here
    setAnimated(false);
    setAllColumnsShowFocus(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setSortingEnabled(false);

    setDragEnabled(false);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    setDragDropMode(NoDragDrop);
    setDropIndicatorShown(false);
    setContextMenuPolicy(Qt::PreventContextMenu);

    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    greyOutWhenIdle(horizontalScrollBar());
    greyOutWhenIdle(verticalScrollBar());
}

CfopTreeView::~CfopTreeView() = default;

QTreeWidgetItem* CfopTreeView::appendNode(QTreeWidgetItem* parent, const QString& text)
{
    auto* node = parent != nullptr ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    node->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    node->setText(0, text);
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
    return false; // captions are read-only, whatever the item's flags say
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
        // Qt opens and closes headings with either kind of + and -; here only the keypad's do,
        // and the main keyboard's are typed characters like any other, which change nothing.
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
    // Qt's own handling is kept for the expand box only: it toggles without touching the
    // selection. Everything else is done here, so Qt's drag-selection never starts.
    pressGoesToBase_ = event->button() == Qt::LeftButton && onExpandBox(index, pos);
    if (pressGoesToBase_) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    if (index.isValid() &&
        (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        selectByClick(index, event->modifiers());
}

void CfopTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    if (pressGoesToBase_) {
        pressGoesToBase_ = false;
        QTreeWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

void CfopTreeView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton) {
        event->accept(); // no drag-selection and no dragging
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CfopTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    if (event->button() == Qt::LeftButton && onExpandBox(index, pos)) {
        pressGoesToBase_ = true;
        QTreeWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The second press of a double-click is a click like the first one ...
    mousePressEvent(event);
    // ... and on a heading's row it also opens or closes the heading.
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

void CfopTreeView::selectByClick(const QModelIndex& index, Qt::KeyboardModifiers modifiers)
{
    QItemSelectionModel* selection = selectionModel();
    const QModelIndex current = currentIndex();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool shift = modifiers & Qt::ShiftModifier;

    // A clicked row is already on screen: no scrolling, least of all sideways.
    const bool autoScroll = hasAutoScroll();
    setAutoScroll(false);
    if (!current.isValid()) {
        selection->setCurrentIndex(index, ctrl ? QItemSelectionModel::Select
                                               : QItemSelectionModel::ClearAndSelect);
    } else if (shift) {
        QItemSelection marks = rowsBetween(shownRow(current), index);
        marks.select(current, current);
        selection->select(marks,
                          ctrl ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
    } else if (ctrl) {
        if (index != current) // the selected node itself always stays highlighted
            selection->select(index, QItemSelectionModel::Toggle);
    } else {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }
    setAutoScroll(autoScroll);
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
