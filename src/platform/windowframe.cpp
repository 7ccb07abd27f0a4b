// The main window's frame: a border the user cannot drag to resize.
#include "platform/windowframe.h"

#include <QWidget>

#ifdef Q_OS_WIN
#include <QEvent>
#include <QObject>
#include <windows.h>

namespace {

// Qt rewrites the frame style when the window's flags change or its native window is
// created again; the filter re-applies ours each time the window is shown.
class FixedBorderFilter : public QObject
{
public:
    explicit FixedBorderFilter(QWidget* window) : QObject(window) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
            Apply(static_cast<QWidget*>(watched));
        }
        return false;
    }

    static void Apply(QWidget* window)
    {
        const HWND handle = reinterpret_cast<HWND>(window->winId());
        LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
        style &= ~LONG_PTR(WS_THICKFRAME);
        style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;
        SetWindowLongPtrW(handle, GWL_STYLE, style);
        SetWindowPos(handle, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
};

} // namespace

void MakeBorderFixed(QWidget* window)
{
    window->installEventFilter(new FixedBorderFilter(window));
}

#else

void MakeBorderFixed(QWidget* window)
{
    window->setFixedSize(window->size());
}

#endif
