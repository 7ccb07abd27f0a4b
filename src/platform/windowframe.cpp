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
    FixedBorderFilter(QWidget* window, QSize clientSize) : QObject(window), clientSize_(clientSize)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
            Apply(static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    // The thinner frame would leave the old outer size around a larger client area, so the
    // frame is sized around the client area the window was laid out for. A maximised window
    // keeps the size the system gave it.
    void Apply(QWidget* window) const
    {
        const HWND handle = reinterpret_cast<HWND>(window->winId());
        LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
        style &= ~LONG_PTR(WS_THICKFRAME);
        style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_SYSMENU;
        SetWindowLongPtrW(handle, GWL_STYLE, style);

        const qreal ratio = window->devicePixelRatioF();
        RECT frame{0, 0, qRound(clientSize_.width() * ratio), qRound(clientSize_.height() * ratio)};
        const auto extendedStyle = static_cast<DWORD>(GetWindowLongPtrW(handle, GWL_EXSTYLE));
        UINT flags = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
        if (IsZoomed(handle) ||
            !AdjustWindowRectEx(&frame, static_cast<DWORD>(style), FALSE, extendedStyle))
            flags |= SWP_NOSIZE;
        SetWindowPos(handle, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     flags);
    }

    QSize clientSize_;
};

} // namespace

void MakeBorderFixed(QWidget* window)
{
    window->installEventFilter(new FixedBorderFilter(window, window->size()));
}

#else

void MakeBorderFixed(QWidget* window)
{
    window->setFixedSize(window->size());
}

#endif
