/*
 * Lets the application's style draw each control, then adds a ring two units wide inside the frame
 * of a scroll area that has the keyboard's focus.
 */
#include "focusstyle.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyleOption>

namespace notes {

// No base style named: the proxy follows the application's, whatever the platform gives.
FocusStyle::FocusStyle() : QProxyStyle(nullptr) {}

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_ShapedFrame || !(option->state & State_HasFocus) ||
        !qobject_cast<const QAbstractScrollArea*>(widget))
        return;
    painter->save();
    QPen pen(option->palette.color(QPalette::Active, QPalette::Highlight));
    constexpr int kWidth = 2;
    pen.setWidth(kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The pen lies half on each side of its line, so moving the line in by 2 / 2.0 = 1 keeps the
    // ring inside option->rect.
    painter->drawRect(
        QRectF(option->rect).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
    painter->restore();
}

} // namespace notes
