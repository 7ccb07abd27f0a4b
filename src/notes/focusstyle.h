// The window's frame around a focused view or text: the application's own style, plus a ring in
// the highlight colour. Fusion (and some native styles) show the focus of a view only on its
// current cell and not at all on a read-only text, so an empty table or the CFOP's description
// looked the same with and without the keyboard's focus.
#pragma once

#include <QProxyStyle>

namespace notes {

class FocusStyle : public QProxyStyle
{
    Q_OBJECT

public:
    FocusStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

} // namespace notes
