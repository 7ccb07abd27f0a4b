// The application object: owns Qt's application and the program's windows, runs the message
// loop, and turns a failure that escapes an event handler into the standard error report.
#pragma once

#include "platform/fontconfiguration.h"

#include <QIcon>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class TApplication
{
public:
    // The exit code after a failure during start-up whose report returned. It is Free Pascal's
    // run-time error 217, "unhandled exception", with which the program ended in that case when
    // it was a Lazarus program; kept for scripts and launchers that check for it.
    static constexpr int kStartupFailureExitCode = 217;

    // Only the program's name is passed on to Qt, so Qt's own command-line options
    // (-reverse, -qwindowgeometry, ...) have no effect: the program takes no options.
    explicit TApplication(const char* programName);
    ~TApplication();

    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The caption of the error report. Deliberately not Qt's application display name, which
    // Qt would append to every window title.
    QString Title;

    // When set, called instead of the report box.
    std::function<void(QObject* sender, const std::exception& failure)> OnException;

    // Initialises the program (from here on failures are shown in the box) and gives every
    // window without an icon of its own the icon from the resource folder ":/MAINICON" (one PNG
    // per size) when the program carries one. The application takes that icon when the first
    // such window joins it, a report is shown or the main window shows, whichever comes first.
    // Also reads ahead the picture the style draws group box frames from (groupboxframe.h).
    void Initialize();

    // Constructs a window; the first becomes the main window. The application owns them all.
    // A window with an icon of its own keeps it at the window system's small and large icon
    // sizes only (IconAtWindowSizes).
    // A failure during construction is a start-up failure: reported, then the program ends
    // (ExitCode() 217 when the report returned, 0 after Cancel) and later calls do nothing.
    template <class T> void CreateForm(T*& reference);

    // Shows the main window and runs the message loop until the program is terminated or
    // ended from the report. Does nothing when the program has already ended.
    void Run();

    // Terminates the program and ends the message loop. Closing the main window calls it.
    void Terminate();

    // The standard error report for a failure that escaped an event handler. Its Cancel (also
    // Escape or closing the box) ends the program the moment it is given: no handler runs after.
    void HandleException(QObject* sender, const std::exception& failure) noexcept;
    void ShowException(const std::exception& failure);

    // True once the program has been ended (from the report or by a start-up failure).
    bool Ended() const { return stage_ == Stage::Ended; }

    // What main returns: 0, or 217 after a start-up failure whose report returned.
    int ExitCode() const { return exitCode_; }

private:
    class QtApplication;
    friend class QtApplication;
    friend void ReportGuardedFailure(std::exception_ptr failure) noexcept;

    // Where the program is in its life. It only ever moves forward: a later stage includes what
    // the earlier ones mean. The report box is shown only while Initialized; Terminated (the main
    // window closed) and Ended (ended from the report or by a start-up failure, which silences
    // every later report) both stop the message loop, and Ended also every handler.
    enum class Stage
    {
        Created,
        Initialized,
        Terminated,
        Ended
    };

    void Advance(Stage stage) noexcept;
    void GiveWindowsTheMainIcon();
    void AdoptForm(std::unique_ptr<QWidget> form);
    void ReportEscapedFailure(std::exception_ptr failure) noexcept;
    void End(int exitCode) noexcept;

    // Before any Qt: it reads beside Qt's own start.
    FontConfigurationReader fontConfiguration_;
    std::string programName_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    std::unique_ptr<QtApplication> qt_;
    std::vector<std::unique_ptr<QWidget>> forms_;
    QIcon mainIcon_;
    bool mainIconGiven_ = false;
    QWidget* mainForm_ = nullptr;

    Stage stage_ = Stage::Created;
    bool handling_ = false; // a failure is being reported
    int startupDepth_ = 0;  // > 0 while start-up code runs: its failures end the program
    int exitCode_ = 0;
};

// The one application object while it exists, else nullptr.
extern TApplication* Application;

// The report's text for a failure message: the message (read as Windows-1252 when it is not
// valid UTF-8) with a full stop added unless it is empty or already ends in one, an empty line,
// and the two lines that explain OK and Cancel. The message is put in literally.
QString StandardReportText(std::string_view message);

// Hands a failure that escaped a guarded handler to the application object (a failure with no
// application object to report it ends the process).
void ReportGuardedFailure(std::exception_ptr failure) noexcept;

// Runs an event handler so that no failure unwinds into Qt: a failure that escapes it goes to
// Application->HandleException (and, during start-up, ends the program). Once the program has
// been ended no handler runs any more. Every event connection of the program goes through it.
template <class F> void Guarded(F&& handler) noexcept
{
    if (Application != nullptr && Application->Ended())
        return;
    try {
        std::forward<F>(handler)();
    } catch (...) {
        ReportGuardedFailure(std::current_exception());
    }
}

template <class T> void TApplication::CreateForm(T*& reference)
{
    static_assert(std::is_base_of_v<QWidget, T>, "a form is a widget");
    // A failure here counts as one during start-up: it ends the program.
    ++startupDepth_;
    Guarded([&] {
        reference = nullptr;
        // A form measures its text as it is made.
        fontConfiguration_.Wait();
        auto form = std::make_unique<T>();
        T* const created = form.get();
        AdoptForm(std::move(form));
        reference = created;
    });
    --startupDepth_;
}
