// The chart's painting and its description for screen readers.
#include "barchart.h"

#include "models.h"

#include <QPainter>
#include <QStringList>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace notes {

// Draws one row per subtotal of the attached model and keeps a spoken text of the same rows.
// SetModel ties the model's reset and data-change signals to Changed, which rebuilds that text and
// schedules a repaint. paintEvent reads the bars again each time, so no copy of them is kept
// between paints. Until a model is set, it paints the empty message.
BarChart::BarChart(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void BarChart::SetModel(TotalsModel* model)
{
    model_ = model;
    connect(model, &QAbstractItemModel::modelReset, this, &BarChart::Changed);
    connect(model, &QAbstractItemModel::dataChanged, this, &BarChart::Changed);
    // The model may already hold totals that no later signal would announce. model_ must be set by
    // now, as Changed uses it without a null check.
    Changed();
}

void BarChart::Changed()
{
    QStringList bars;
    for (const TotalsModel::Bar& bar : model_->Bars())
        bars << QStringLiteral("CFOP %1: %2")
                    .arg(bar.cfop)
                    .arg(FormatAmount(bar.value, model_->CurrentSeparators()));
    setAccessibleDescription(bars.isEmpty() ? QStringLiteral("Sem totais para mostrar")
                                            : bars.join(QStringLiteral("; ")));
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
    const std::vector<TotalsModel::Bar> none;
    const std::vector<TotalsModel::Bar>& bars = model_ ? model_->Bars() : none;
    if (bars.empty()) {
        painter.drawText(area, Qt::AlignCenter, QStringLiteral("Sem totais para mostrar"));
    } else {
        // Only the bars' lengths go through floating point; the amounts written are exact.
        double largest = 0;
        for (const TotalsModel::Bar& b : bars)
            largest = std::max(largest, std::fabs(static_cast<double>(b.value)));
        QStringList amounts;
        int labelWidth = 0;
        int amountWidth = 0;
        for (const TotalsModel::Bar& b : bars) {
            amounts << FormatAmount(b.value, model_->CurrentSeparators());
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(QString::number(b.cfop)));
            amountWidth = std::max(amountWidth, metrics.horizontalAdvance(amounts.back()));
        }
        labelWidth += line / 2;
        amountWidth += line / 2;
        // At least one pixel, even when the texts take the whole width. An area 300 wide with 40
        // for labels and 60 for amounts leaves 200.
        const int barRoom = std::max(1, area.width() - labelWidth - amountWidth);
        const int rowHeight =
            std::max(line + line / 4, area.height() / static_cast<int>(bars.size()));
        int y = area.top();
        for (std::size_t i = 0; i < bars.size(); ++i) {
            // A row that would not fit whole ends the drawing; the accessible description still
            // lists it.
            if (y + line > area.bottom())
                break;
            const QRect label(area.left(), y, labelWidth, line);
            painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                             QString::number(bars[i].cfop));
            // Scaled by absolute value, so a negative total also grows rightwards. With barRoom
            // 200 and largest 1000, a total of 250 gives 50 pixels. If all totals are zero, the
            // length is 0 and nothing is divided by zero.
            const int length =
                largest > 0
                    ? static_cast<int>(std::lround(
                          barRoom * std::fabs(static_cast<double>(bars[i].value)) / largest))
                    : 0;
            painter.fillRect(QRect(area.left() + labelWidth, y + line / 8, length, line - line / 4),
                             palette().highlight());
            // The quarter-line gap comes out of the half line added to amountWidth, so the text
            // after the longest bar still fits.
            painter.drawText(
                QRect(area.left() + labelWidth + length + line / 4, y, amountWidth, line),
                Qt::AlignLeft | Qt::AlignVCenter, amounts[static_cast<qsizetype>(i)]);
            // Few bars stay close together: 3 bars in 300 pixels get a rowHeight of 100, but a
            // 16-pixel line limits the step to 32.
            y += std::min(rowHeight, line * 2);
        }
    }
    // Painted last so that the bars don't cover the focus frame.
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.backgroundColor = palette().base().color();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

} // namespace notes
