// The catalogue tree's own look on top of whatever style the application runs with: green
// plus/minus boxes and solid blue one-pixel tree lines, the highlight behind the caption only,
// and neither a hover highlight nor a focus rectangle.
#pragma once

#include <QColor>
#include <QProxyStyle>

class CfopTreeStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Over a fresh instance of the application's own style, so that the proxy never shares, or
    // takes ownership of, the application's style object.
    CfopTreeStyle();
    // Over a given style object, which the proxy then owns.
    explicit CfopTreeStyle(QStyle* base);

    static constexpr QRgb signColour = qRgb(0, 128, 0); // boxes and their plus/minus bars
    static constexpr QRgb lineColour = qRgb(0, 0, 255); // tree lines

    // Geometry of the expand box, shared with whoever needs to know where it is drawn: a square
    // of 2 * boxHalf + 1 pixels centred in its branch cell, with bars of 2 * barHalf + 1 pixels.
    static constexpr int boxHalf = 4;
    static constexpr int barHalf = 2;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    void drawBranch(const QStyleOption* option, QPainter* painter) const;
    void drawItemPanel(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
};
