// The catalogue tree's look: see treestyle.h.
#include "treestyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace {

QString applicationStyleName()
{
    return QApplication::style() != nullptr ? QApplication::style()->name() : QString();
}

} // namespace

CfopTreeStyle::CfopTreeStyle() : QProxyStyle(applicationStyleName()) {}

CfopTreeStyle::CfopTreeStyle(QStyle* base) : QProxyStyle(base) {}

void CfopTreeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_IndicatorBranch:
        drawBranch(option, painter);
        return;
    case PE_FrameFocusRect:
        return;
    case PE_PanelItemViewItem:
        drawItemPanel(option, painter, widget);
        return;
    case PE_PanelItemViewRow:
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
            QStyleOptionViewItem row(*item);
            row.state &= ~State_MouseOver;
            QProxyStyle::drawPrimitive(element, &row, painter, widget);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void CfopTreeStyle::drawControl(ControlElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const
{
    if (element == CE_ItemViewItem) {
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
            QStyleOptionViewItem plain(*item);
            plain.state &= ~(State_MouseOver | State_HasFocus);
            QProxyStyle::drawControl(element, &plain, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

int CfopTreeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_ItemView_ShowDecorationSelected: // keeps the highlight off the branch area
        return 0;
    case SH_ItemView_ArrowKeysNavigateIntoChildren: // Right to the first child, Left to the parent
        return 1;
    case SH_ItemView_ActivateItemOnSingleClick:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// One branch cell: the node's own cell (State_Item) gets the lines to its parent's line and to
// its next sibling plus, for a heading, the box; an ancestor's cell only carries that ancestor's
// line down to its next sibling (State_Sibling). When the option names the node, the first root
// gets no line above it, as there is nothing to join it to.
void CfopTreeStyle::drawBranch(const QStyleOption* option, QPainter* painter) const
{
    const QRect cell = option->rect;
    const QColor line = QColor::fromRgb(lineColour);
    const int midX = cell.x() + cell.width() / 2;
    const int midY = cell.y() + cell.height() / 2;
    const bool sibling = option->state & State_Sibling;

    if (!(option->state & State_Item)) {
        if (sibling)
            painter->fillRect(QRect(midX, cell.top(), 1, cell.height()), line);
        return;
    }

    bool somethingAbove = true;
    if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
        item != nullptr && item->index.isValid())
        somethingAbove = item->index.row() > 0 || item->index.parent().isValid();

    const bool heading = option->state & State_Children;
    const int gap = heading ? boxHalf + 1 : 0; // how far the lines stay off the centre

    if (somethingAbove) {
        const int bottom = heading ? midY - boxHalf : midY + 1; // exclusive
        painter->fillRect(QRect(midX, cell.top(), 1, bottom - cell.top()), line);
    }
    if (sibling) {
        const int top = midY + (heading ? gap : 1);
        painter->fillRect(QRect(midX, top, 1, cell.bottom() + 1 - top), line);
    }
    const int reach = heading ? gap : 1;
    if (option->direction == Qt::RightToLeft)
        painter->fillRect(QRect(cell.left(), midY, midX - reach - cell.left() + 1, 1), line);
    else
        painter->fillRect(QRect(midX + reach, midY, cell.right() - (midX + reach) + 1, 1), line);

    if (!heading)
        return;
    const QColor sign = QColor::fromRgb(signColour);
    const QRect box(midX - boxHalf, midY - boxHalf, 2 * boxHalf + 1, 2 * boxHalf + 1);
    painter->fillRect(box.adjusted(1, 1, -1, -1), option->palette.base());
    painter->fillRect(QRect(box.left(), box.top(), box.width(), 1), sign);
    painter->fillRect(QRect(box.left(), box.bottom(), box.width(), 1), sign);
    painter->fillRect(QRect(box.left(), box.top(), 1, box.height()), sign);
    painter->fillRect(QRect(box.right(), box.top(), 1, box.height()), sign);
    painter->fillRect(QRect(midX - barHalf, midY, 2 * barHalf + 1, 1), sign);
    if (!(option->state & State_Open))
        painter->fillRect(QRect(midX, midY - barHalf, 1, 2 * barHalf + 1), sign);
}

// The item's background, with the selection highlight narrowed to the caption's own width: the
// cell is as wide as the widest caption shown, and some styles paint a selected item's whole cell.
void CfopTreeStyle::drawItemPanel(const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option);
    if (item == nullptr) {
        QProxyStyle::drawPrimitive(PE_PanelItemViewItem, option, painter, widget);
        return;
    }
    QStyleOptionViewItem plain(*item);
    plain.state &= ~(State_MouseOver | State_Selected);
    QProxyStyle::drawPrimitive(PE_PanelItemViewItem, &plain, painter, widget);
    if (!(item->state & State_Selected))
        return;

    const QRect textArea = subElementRect(SE_ItemViewItemText, item, widget);
    const int margin = pixelMetric(PM_FocusFrameHMargin, item, widget) + 1;
    QRect caption = textArea;
    caption.setWidth(
        qMin(textArea.width(), item->fontMetrics.horizontalAdvance(item->text) + 2 * margin));
    if (item->direction == Qt::RightToLeft)
        caption.moveRight(textArea.right());

    QStyleOptionViewItem selected(*item);
    selected.state &= ~State_MouseOver;
    selected.rect = caption;
    selected.backgroundBrush = Qt::NoBrush;
    QProxyStyle::drawPrimitive(PE_PanelItemViewItem, &selected, painter, widget);
}
