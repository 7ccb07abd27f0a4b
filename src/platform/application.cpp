// The application object. Failures never unwind through Qt's frames: event handlers run under
// Guarded, and QApplication::notify is wrapped as the last net. Ending the program from the
// report quits every running event loop instead of calling exit(), so that main returns and the
// windows and Qt's application are destroyed in order.
#include "platform/application.h"

#include "platform/groupboxframe.h"
#include "platform/pngicon.h"
#include "platform/regional.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArrayView>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include <array>
#include <cassert>
#include <functional>
#include <utility>

TApplication* Application = nullptr;

namespace {

const std::runtime_error& UnknownFailure()
{
    static const std::runtime_error failure("Unknown failure");
    return failure;
}

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; the five bytes it leaves undefined map
// to the control characters of the same value, as Windows itself converts them.
QString FromWindows1252(std::string_view text)
{
    static constexpr std::array<char16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString result;
    result.reserve(static_cast<qsizetype>(text.size()));
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        result.append(QChar(byte >= 0x80 && byte <= 0x9F ? high[byte - 0x80] : char16_t(byte)));
    }
    return result;
}

// A failure may strike while a button is held down; without this the grabbing widget (and the
// window system's grab behind it) would keep the mouse while the report is up.
void CancelMouseCapture()
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // Dropping the window system's grab acts on the whole application (an X pointer ungrab,
    // ReleaseCapture on Windows), so one window is enough. Offscreen platforms have no such grab.
    const QString platform = QGuiApplication::platformName();
    if (platform == u"offscreen" || platform == u"minimal")
        return;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->handle() != nullptr) {
            window->setMouseGrabEnabled(false);
            return;
        }
    }
}

// The report box, telling of an answer to end the program the moment it is given. exec()
// returns only once the box's own loop has let go, and that loop still delivers whatever was
// queued before the answer in the same pass (on Windows, Qt's short timers arrive queued too):
// acted upon only then, the answer would let a handler run after the user chose to end.
class ReportBox final : public QMessageBox
{
public:
    ReportBox(const QString& title, const QString& text, QWidget* parent,
              std::function<void()> onEnd)
        : QMessageBox(QMessageBox::Critical, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                      parent),
          onEnd_(std::move(onEnd))
    {
        // A click on a button (Escape clicks Cancel) is told before the box hides, and does not
        // go through done().
        connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* clicked) {
            if (clicked != button(QMessageBox::Ok))
                onEnd_();
        });
    }

    // Closing the box answers Cancel, without a click: it rejects the box through done(),
    // still before the box hides.
    void done(int result) override
    {
        if (result != QMessageBox::Ok)
            onEnd_();
        QMessageBox::done(result);
    }

private:
    std::function<void()> onEnd_;
};

} // namespace

QString StandardReportText(std::string_view message)
{
    // Qt's check is strict: overlong forms, surrogates and values beyond U+10FFFF are invalid.
    const QByteArrayView bytes(message.data(), static_cast<qsizetype>(message.size()));
    QString text = bytes.isValidUtf8() ? QString::fromUtf8(bytes) : FromWindows1252(message);
    if (!text.isEmpty() && !text.endsWith(u'.'))
        text += u'.';
    // Put together piece by piece: the message is never used as a format.
    return text + QStringLiteral("\r\n\r\n") +
           QStringLiteral("Press OK to ignore and risk data corruption.") + QStringLiteral("\r\n") +
           QStringLiteral("Press Cancel to kill the program.");
}

class TApplication::QtApplication final : public QApplication
{
public:
    QtApplication(TApplication& owner, int& argc, char** argv)
        : QApplication(argc, argv), owner_(owner)
    {
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Once the user has ended the program, input already queued (a key pressed, a click
        // given while the report was up) reaches no widget: some widgets handle input in event
        // handlers of their own that no guard wraps.
        if (owner_.Ended() && event->isInputEvent())
            return true;
        try {
            const bool result = QApplication::notify(receiver, event);
            // Closing the main window ends the program; the window asks no question first.
            if (event->type() == QEvent::Close && event->isAccepted() &&
                receiver == owner_.mainForm_)
                owner_.Terminate();
            return result;
        } catch (...) {
            owner_.ReportEscapedFailure(std::current_exception());
        }
        return false;
    }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::LocaleChange)
            Regional().Reload();
        return QApplication::event(event);
    }

private:
    TApplication& owner_;
};

TApplication::TApplication(const char* programName)
    : programName_(programName != nullptr ? programName : "")
{
    assert(Application == nullptr && "one application object per process");
    argv_[0] = programName_.data();
    qt_ = std::make_unique<QtApplication>(*this, argc_, argv_);
    // Only the main window's closing ends the loop, not the last window's.
    QApplication::setQuitOnLastWindowClosed(false);
    Regional().Load();
    Regional().WatchSystemChanges();
    Application = this;
}

TApplication::~TApplication()
{
    // Qt's font database lets go of fontconfig's configuration as Qt ends.
    fontConfiguration_.Wait();
    // The main window was created first and goes last.
    while (!forms_.empty())
        forms_.pop_back();
    mainForm_ = nullptr;
    qt_.reset();
    Application = nullptr;
}

void TApplication::Advance(Stage stage) noexcept
{
    if (stage > stage_)
        stage_ = stage;
}

void TApplication::Initialize()
{
    // One PNG per size, read without Qt's image plugins (see pngicon.h), and only once a window
    // shows it.
    mainIcon_ = PngIconFromFolder(QStringLiteral(":/MAINICON"));
    // Before any form paints a group box (see groupboxframe.h).
    CacheGroupBoxFrame();
    Advance(Stage::Initialized);
}

// Qt hands a new native window the application's icon first and its own icon after, so a window
// with an icon of its own made while the application has one would have MAINICON read and sent
// to the window system for nothing. The application takes the icon once a window needs it, or
// once the main window is shown.
void TApplication::GiveWindowsTheMainIcon()
{
    if (mainIconGiven_)
        return;
    mainIconGiven_ = true;
    if (!mainIcon_.isNull())
        QApplication::setWindowIcon(mainIcon_);
}

void TApplication::AdoptForm(std::unique_ptr<QWidget> form)
{
    // A window with an icon of its own hands the window system only the sizes it shows, not a
    // large picture whole (a window without one shows MAINICON, which has its sizes already).
    if (form->testAttribute(Qt::WA_SetWindowIcon)) {
        const QScreen* screen = form->screen();
        const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
        form->setWindowIcon(IconAtWindowSizes(form->windowIcon(), ratio));
    } else {
        GiveWindowsTheMainIcon();
    }
    if (mainForm_ == nullptr)
        mainForm_ = form.get();
    forms_.push_back(std::move(form));
}

void TApplication::Run()
{
    if (stage_ >= Stage::Terminated)
        return;
    ++startupDepth_;
    if (mainForm_ != nullptr)
        mainForm_->show();
    GiveWindowsTheMainIcon();
    --startupDepth_;
    while (stage_ < Stage::Terminated)
        qt_->exec();
}

void TApplication::Terminate()
{
    Advance(Stage::Terminated);
    QCoreApplication::exit(0);
}

void TApplication::End(int exitCode) noexcept
{
    if (stage_ == Stage::Ended)
        return; // the first ending decides the exit code
    stage_ = Stage::Ended;
    exitCode_ = exitCode;
    // Leaves every running event loop, the report's included, and keeps new ones from starting.
    QCoreApplication::exit(exitCode);
}

void TApplication::HandleException(QObject* sender, const std::exception& failure) noexcept
{
    if (handling_) {
        End(0);
        return;
    }
    handling_ = true;
    CancelMouseCapture();
    try {
        if (OnException)
            OnException(sender, failure);
        else
            ShowException(failure);
    } catch (...) {
        End(0); // a failure inside the report
    }
    handling_ = false;
}

void TApplication::ShowException(const std::exception& failure)
{
    // There is no console to print to: nothing is shown before start-up has initialised the
    // application, once the main window has been closed or once the program has been ended.
    if (stage_ != Stage::Initialized)
        return;
    const char* what = failure.what();
    const QString text = StandardReportText(what != nullptr ? what : "");

    GiveWindowsTheMainIcon();
    QWidget* parent = mainForm_ != nullptr && mainForm_->isVisible() ? mainForm_ : nullptr;
    ReportBox box(Title, text, parent, [this] { End(0); }); // also silences every later report
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    // Application-modal rather than disabling the main window: it takes no input, yet repaints.
    box.setWindowModality(Qt::ApplicationModal);
    // A box left without an answer (its loop ended from elsewhere) counts as Cancel.
    if (box.exec() != QMessageBox::Ok)
        End(0);
}

void TApplication::ReportEscapedFailure(std::exception_ptr failure) noexcept
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& known) {
        HandleException(qt_.get(), known);
    } catch (...) {
        HandleException(qt_.get(), UnknownFailure());
    }
    if (startupDepth_ > 0)
        End(kStartupFailureExitCode);
}

void ReportGuardedFailure(std::exception_ptr failure) noexcept
{
    if (Application == nullptr)
        std::terminate();
    Application->ReportEscapedFailure(failure);
}
