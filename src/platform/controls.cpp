// Small helpers for the window's standard controls.
#include "platform/controls.h"

#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

void SetControlText(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        field->setText(text);
    }
}

namespace {

class BottomAnchor : public QObject
{
public:
    explicit BottomAnchor(QWidget* widget) : QObject(widget), widget_(widget)
    {
        // The widget must already have a parent, since both this call and Follow use it at once.
        widget->parentWidget()->installEventFilter(this);
        Follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == widget_->parentWidget() && event->type() == QEvent::Resize) {
            Follow();
        }
        // False lets the parent go on to handle its own resize.
        return false;
    }

private:
    void Follow()
    {
        const QWidget* parent = widget_->parentWidget();
        const int height = widget_->height();
        // The widget keeps its height: one 20 high in a parent 300 by 200 lands at y = 180, 300
        // wide.
        widget_->setGeometry(0, parent->height() - height, parent->width(), height);
    }

    QWidget* widget_;
};

} // namespace

void KeepAlongBottom(QWidget* widget)
{
    // Not a leak: the widget owns its anchor as a child object and deletes it.
    new BottomAnchor(widget);
}
