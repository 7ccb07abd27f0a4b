#include "barchart.h"

#include "models.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace notes {

BarChart::BarChart(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BarChart::SetModel(TotalsModel* model)
{
    model_ = model;
    connect(model, &QAbstractItemModel::modelReset, this, qOverload<>(&QWidget::update));
    connect(model, &QAbstractItemModel::dataChanged, this, qOverload<>(&QWidget::update));
    update();
}

QSize BarChart::sizeHint() const
{
    const int line = fontMetrics().height();
    return {line * 24, line * 10};
}

QSize BarChart::minimumSizeHint() const
{
    const int line = fontMetrics().height();
    return {line * 10, line * 4};
}

void BarChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const QRect area = rect().adjusted(line / 2, line / 2, -line / 2, -line / 2);
    painter.setPen(palette().text().color());
    const std::vector<TotalRow> empty;
    const std::vector<TotalRow>& rows = model_ ? model_->Rows() : empty;
    if (rows.empty()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Sem totais para mostrar"));
    } else {
        double largest = 0;
        for (const TotalRow& r : rows)
            largest = std::max(largest, std::fabs(r.operationValue));
        const int labelWidth = metrics.horizontalAdvance(QStringLiteral("0000")) + line / 2;
        int amountWidth = 0;
        for (const TotalRow& r : rows)
            amountWidth =
                std::max(amountWidth, metrics.horizontalAdvance(FormatAmount(
                                          r.operationValue, model_->CurrentSeparators())));
        amountWidth += line / 2;
        const int barRoom = std::max(1, area.width() - labelWidth - amountWidth);
        const int rowHeight =
            std::max(line + line / 4, area.height() / static_cast<int>(rows.size()));
        int y = area.top();
        for (const TotalRow& r : rows) {
            if (y + line > area.bottom())
                break;
            const QRect label(area.left(), y, labelWidth, line);
            painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, QString::number(r.cfop));
            const int length =
                largest > 0
                    ? static_cast<int>(std::lround(barRoom * std::fabs(r.operationValue) / largest))
                    : 0;
            painter.fillRect(QRect(area.left() + labelWidth, y + line / 8, length, line - line / 4),
                             palette().highlight());
            painter.drawText(
                QRect(area.left() + labelWidth + length + line / 4, y, amountWidth, line),
                Qt::AlignLeft | Qt::AlignVCenter,
                FormatAmount(r.operationValue, model_->CurrentSeparators()));
            y += std::min(rowHeight, line * 2);
        }
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().base().color();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace notes
