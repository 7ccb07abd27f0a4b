// A small program that lives through one situation of the application object, chosen by its
// argument, so that tests can watch how the program ends: its exit code and what it printed.
// It answers its own report boxes: every box that comes up is printed and answered with the
// next of the answers given after the scenario's name (ok, enter, cancel, escape, close, or
// fail: a handler that fails while the box is up), with a key press for the main window and a
// handler queued right behind it.
#include "platform/application.h"
#include "platform/regional.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::string> answers;
bool answered = false;

void Say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

QString Escaped(QString text)
{
    return text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

void Answer(QMessageBox* box, const std::string& answer)
{
    answered = true;
    if (answer == "ok")
        box->button(QMessageBox::Ok)->click();
    else if (answer == "enter")
        QTest::keyClick(box, Qt::Key_Return);
    else if (answer == "cancel")
        box->button(QMessageBox::Cancel)->click();
    else if (answer == "escape")
        QTest::keyClick(box, Qt::Key_Escape);
    else if (answer == "close")
        box->close();
    else if (answer == "fail")
        Guarded([] { throw std::runtime_error("Failure inside the report"); });
}

// Says when a key reaches it once the program was ended: input must not reach any widget then,
// not even one whose own event handler is not guarded.
class PlainForm : public QWidget
{
public:
    PlainForm() { resize(200, 100); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (Application->Ended())
            Say(QStringLiteral("a key reached the window after the end"));
        QWidget::keyPressEvent(event);
    }
};

PlainForm* Form1 = nullptr;

// A handler for after a report was answered. The first time it runs after an answer it says so
// and closes the main window, if there is one; it must not run at all once the program was ended.
void HandlerAfterAnswer()
{
    Guarded([] {
        static bool said = false;
        if (!answered || said)
            return;
        said = true;
        Say(QStringLiteral("handler ran after the answer"));
        if (Form1 != nullptr)
            Form1->close();
    });
}

// Looks for a new report box every few milliseconds; runs inside the box's own loop too.
void WatchForReports()
{
    static QPointer<QMessageBox> last;
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || box == last || !box->isVisible())
            return;
        last = box;
        Say(QStringLiteral("box: ") + box->windowTitle() + QStringLiteral(" | ") +
            Escaped(box->text()));
        if (answers.empty())
            return;
        const std::string answer = answers.front();
        answers.erase(answers.begin());
        // The answer is given from the queue, with a handler queued behind it: the box's loop
        // delivers both in one pass before exec() returns, on every platform. An answer acted
        // upon only once exec() has returned lets that handler run.
        QMetaObject::invokeMethod(
            qApp,
            [box = QPointer<QMessageBox>(box), answer] {
                if (box != nullptr)
                    Answer(box, answer);
            },
            Qt::QueuedConnection);
        if (Form1 != nullptr)
            QCoreApplication::postEvent(Form1, new QKeyEvent(QEvent::KeyPress, Qt::Key_A,
                                                             Qt::NoModifier, QStringLiteral("a")));
        QMetaObject::invokeMethod(qApp, HandlerAfterAnswer, Qt::QueuedConnection);
    });
    timer->start(5);
}

// The same handler run every millisecond, as a timer of the window would.
void RunHandlerAfterAnswer()
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, HandlerAfterAnswer);
    timer->start(1);
}

class FailingForm : public QWidget
{
public:
    FailingForm() { throw std::runtime_error("Form resource not found"); }
};

// Construction survives, but a handler run while the form is built fails.
class FormWithFailingHandler : public QWidget
{
public:
    FormWithFailingHandler()
    {
        Guarded([] { throw std::runtime_error("Handler failed while building the window"); });
    }
};

FailingForm* FailingForm1 = nullptr;
FormWithFailingHandler* Form2 = nullptr;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string scenario = argv[1];
    for (int i = 2; i < argc; ++i)
        answers.emplace_back(argv[i]);

    TApplication application(argv[0]);
    Application->Title = "Lumetra CFOP";
    WatchForReports();

    if (scenario == "separators") {
        const Separators separators = Regional().Current();
        std::printf("%X %X\n", unsigned(separators.decimal), unsigned(separators.thousands));
        return 0;
    }
    if (scenario == "startup-failure") {
        Application->Initialize();
        Application->CreateForm(FailingForm1);
        Say(FailingForm1 == nullptr ? QStringLiteral("no form") : QStringLiteral("form"));
    } else if (scenario == "startup-failure-uninitialised") {
        Application->CreateForm(FailingForm1);
    } else if (scenario == "startup-handler-failure") {
        Application->Initialize();
        Application->CreateForm(Form2);
    } else if (scenario == "running-failure") {
        Application->Initialize();
        Application->CreateForm(Form1);
        RunHandlerAfterAnswer();
        QTimer::singleShot(
            0, [] { Guarded([] { throw std::runtime_error("\"12a\" is an invalid float"); }); });
    } else if (scenario == "close") {
        Application->Initialize();
        Application->CreateForm(Form1);
        QTimer::singleShot(0, [] { Form1->close(); });
    } else {
        return 2;
    }
    Application->Run();
    Say(QStringLiteral("run returned"));

    // Once the program has been ended no handler runs any more; after a plain close they do.
    Guarded([] { Say(QStringLiteral("handler ran after the loop")); });
    // After the loop a failure is reported no more: the window is closed, or the program ended.
    Application->HandleException(nullptr, std::runtime_error("Failure after the loop"));
    return application.ExitCode();
}
