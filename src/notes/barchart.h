// A bar chart of VL_OPR by CFOP, painted with QPainter from the totals model's CFOP subtotals: one
// horizontal bar per CFOP, its CFOP on the left and its amount in the user's format (exact) on
// the right. Sizes follow the font, so it reads the same at any scale; its accessible description
// says every bar, so a screen reader reads what the picture shows.
#pragma once

#include <QWidget>

namespace notes {

class TotalsModel;

class BarChart : public QWidget
{
    Q_OBJECT

public:
    explicit BarChart(QWidget* parent = nullptr);

    void SetModel(TotalsModel* model);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Changed();

    TotalsModel* model_ = nullptr;
};

} // namespace notes
