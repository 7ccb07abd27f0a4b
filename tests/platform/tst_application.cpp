// The application object: the standard error report's box and text, failures reaching it from
// handlers and from event delivery, and how the program ends (watched in a child process).
#include "platform/application.h"

#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <stdexcept>

namespace {

// Ends the text of the standard report. The tests append it to the expected message, so line ends
// are compared exactly, as "\r\n".
const QString kTail = QStringLiteral(
    "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the program.");

// What a report box showed, read while it was up.
struct ReportSeen
{
    // Counts the boxes answered; the other fields are overwritten by each new box and describe the
    // latest one.
    int count = 0;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::StandardButtons buttons;
    bool okIsDefault = false;
    bool cancelIsEscape = false;
    Qt::WindowModality modality = Qt::NonModal;
};

// Answers every report box that comes up while it lives, recording what the box showed.
class ReportAnswerer
{
public:
    // A report keeps its caller waiting in the box's own event loop, so the answer has to come
    // from a timer that this loop runs. Boxes already answered are not remembered: an answer that
    // leaves its box open is given again at the next tick, 5 ms later, and counted again. The
    // answer must therefore close the box.
    explicit ReportAnswerer(std::function<void(QMessageBox*)> answer) : answer_(std::move(answer))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // With no modal widget up this is null, and qobject_cast passes null through, so one
            // test covers both no box and some other modal widget.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible())
                return;
            ++seen.count;
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.format = box->textFormat();
            seen.buttons = box->standardButtons();
            // button() is null when the box has no such button. Without the first check, a box
            // with neither a default button nor OK would compare null with null and count as
            // right.
            seen.okIsDefault = box->defaultButton() != nullptr &&
                               box->defaultButton() == box->button(QMessageBox::Ok);
            seen.cancelIsEscape = box->escapeButton() != nullptr &&
                                  box->escapeButton() == box->button(QMessageBox::Cancel);
            seen.modality = box->windowModality();
            // Comes last, since the answer closes the box that was just read.
            answer_(box);
        });
        timer_.start(5);
    }

    ReportSeen seen;

private:
    std::function<void(QMessageBox*)> answer_;
    // Declared after answer_ and so destroyed before it: the timer cannot call an answer that is
    // already gone.
    QTimer timer_;
};

void ClickOk(QMessageBox* box)
{
    box->button(QMessageBox::Ok)->click();
}

// An object whose event handling fails outside any guard: only notify() can catch it.
class FailingReceiver : public QObject
{
public:
    bool event(QEvent* event) override
    {
        // Only the user event fails; the others take the normal path, so creating and destroying
        // the object raises nothing.
        if (event->type() == QEvent::User)
            throw std::runtime_error("Failure in event delivery");
        return QObject::event(event);
    }
};

// Splits what the scenario program printed into lines. "a\nb\n" splits into "a", "b" and an empty
// piece, which is dropped; empty output gives an empty list. Removing the carriage returns loses
// nothing of a report's text, because the program prints those as a visible "\\r".
QStringList Lines(const QByteArray& output)
{
    // A Windows child writes its standard output in text mode, ending lines with "\r\n".
    QStringList lines = QString::fromUtf8(output).remove(u'\r').split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Starts the scenario program. wine's CreateProcessW fails now and then with an internal error,
// about one start in 2000 to 3000 (tests/windows/wine_createprocess.c shows it without our code),
// so on Windows a start that fails is tried again; a program that cannot start fails every time.
bool StartScenario(QProcess& process, const QStringList& arguments)
{
#ifdef Q_OS_WIN
    // If the failures are independent, three in a row at one in 2000 come to about one in
    // 8,000,000,000.
    constexpr int kAttempts = 3;
#else
    constexpr int kAttempts = 1;
#endif
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        process.start(QStringLiteral(SCENARIO_PROGRAM), arguments);
        // A start that failed leaves the process not running, so the same object can be started
        // again.
        if (process.waitForStarted())
            return true;
    }
    return false;
}

} // namespace

// The tests up to the mouse capture run in this process and share the one application object made
// in main(). They may only give answers that let the program go on, and must leave nothing set on
// that object, or the tests after them are affected. How a program ends, and what it reads from
// its environment, is watched from outside in a child process. Qt Test calls a slot named with
// _data first, to fill the rows for the slot of the same name.
class ApplicationTest : public QObject
{
    Q_OBJECT

private slots:
    void reportText_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("expected");

        // A full stop is added only if the message does not already end in one.
        QTest::newRow("full stop added") << QByteArray("\"12a\" is an invalid float")
                                         << QStringLiteral("\"12a\" is an invalid float.");
        QTest::newRow("full stop kept single") << QByteArray("Done.") << QStringLiteral("Done.");
        QTest::newRow("two full stops kept") << QByteArray("Wait..") << QStringLiteral("Wait..");
        // Nothing stands before the tail here, not even a full stop, while the single blank below
        // does get one.
        QTest::newRow("empty message, no full stop") << QByteArray("") << QString();
        QTest::newRow("blank is not empty") << QByteArray(" ") << QStringLiteral(" .");
        // The message must not pass through any formatting: "%1" or "%%" would be replaced or
        // shortened on the way.
        QTest::newRow("percent signs and directives")
            << QByteArray("\"1%\" %s %1 %d %%") << QStringLiteral("\"1%\" %s %1 %d %%.");
        QTest::newRow("markup as typed")
            << QByteArray("\"<b>\" &amp;") << QStringLiteral("\"<b>\" &amp;.");
        // The literal is cut after \x8D because a hexadecimal escape takes all the hexadecimal
        // digits that follow, and the D and A of the word are such digits.
        QTest::newRow("UTF-8 kept") << QByteArray("SA\xC3\x8D"
                                                  "DA \xE2\x82\xAC")
                                    << QStringLiteral("SAÍDA €.");
        // Bytes that are not valid UTF-8 are read as Windows-1252, the whole message at once. Here
        // CD would open a two-byte sequence, but the letter D follows instead of a continuation
        // byte, so CD becomes Í and 80 becomes €.
        QTest::newRow("Windows-1252") << QByteArray("SA\xCD"
                                                    "DA \x80 \x93x\x94 \xE9.")
                                      << QStringLiteral("SAÍDA € “x” é.");
        // Windows-1252 has no character for these five bytes; they become the control characters
        // of the same number, so 81 gives U+0081.
        QTest::newRow("Windows-1252 undefined bytes")
            << QByteArray("\x81\x8D\x8F\x90\x9D")
            << QStringLiteral("\u0081\u008D\u008F\u0090\u009D.");
        // C3 announces one more byte and the message ends, so it is read as Ã.
        QTest::newRow("truncated sequence") << QByteArray("x\xC3") << QStringLiteral("xÃ.");
        // As lenient UTF-8 this would be a slash written in two bytes. Strict UTF-8 forbids the
        // longer form, so the bytes are read singly.
        QTest::newRow("overlong form") << QByteArray("\xC0\xAF") << QStringLiteral("À¯.");
        // The three bytes would encode U+D800, half of a surrogate pair, which is not valid UTF-8.
        QTest::newRow("encoded surrogate")
            << QByteArray("\xED\xA0\x80") << QStringLiteral("í\u00A0€.");
        // F4 90 80 80 would work out to U+110000, one past the last code point.
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("ô\u0090€€.");
        QTest::newRow("four-byte UTF-8 kept")
            << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600.");
    }

    void reportText()
    {
        QFETCH(QByteArray, message);
        QFETCH(QString, expected);
        QCOMPARE(StandardReportText(std::string_view(message.constData(), size_t(message.size()))),
                 expected + kTail);
    }

    // The message carries markup and percent signs so that the box's text and its format are
    // tested together: in plain text format the tags are shown as typed.
    void reportBoxShowsTheFailure()
    {
        ReportAnswerer answerer(ClickOk);
        Application->HandleException(nullptr, std::runtime_error("Value <b>1%</b> %s"));

        const ReportSeen& seen = answerer.seen;
        QCOMPARE(seen.count, 1);
        // The caption is the title that main() gives the application.
        QCOMPARE(seen.caption, QStringLiteral("Lumetra CFOP"));
        QCOMPARE(seen.text, QStringLiteral("Value <b>1%</b> %s.") + kTail);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.buttons, QMessageBox::Ok | QMessageBox::Cancel);
        QVERIFY(seen.okIsDefault);
        QVERIFY(seen.cancelIsEscape);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        QVERIFY(!Application->Ended());
    }

    void answersThatGoOn_data()
    {
        QTest::addColumn<std::function<void(QMessageBox*)>>("answer");
        // Wrapped explicitly, because the type of the value given to a row must be the type of its
        // column; a bare function or lambda has another.
        QTest::newRow("OK clicked") << std::function<void(QMessageBox*)>(ClickOk);
        QTest::newRow("Enter") << std::function<void(QMessageBox*)>(
            [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    }

    void answersThatGoOn()
    {
        QFETCH(std::function<void(QMessageBox*)>, answer);
        ReportAnswerer answerer(answer);
        Application->ShowException(std::runtime_error("Failed"));
        QCOMPARE(answerer.seen.count, 1);
        QVERIFY(!Application->Ended());

        // A second failure is reported again: nothing was left behind by the first.
        Application->ShowException(std::runtime_error("Failed again"));
        QCOMPARE(answerer.seen.count, 2);
        QCOMPARE(answerer.seen.text, QStringLiteral("Failed again.") + kTail);
    }

    // Three ways into the same report: a standard exception in a guarded handler, a thrown value
    // of another type, and an exception that leaves an object's event().
    void failuresReachTheReport_data()
    {
        QTest::addColumn<std::function<void()>>("fail");
        QTest::addColumn<QString>("message");

        QTest::newRow("handler, standard failure") << std::function<void()>([] {
            Guarded([] { throw std::invalid_argument("\"x\" is an invalid float"); });
        }) << QStringLiteral("\"x\" is an invalid float.");
        // An int has no what(), so a fixed text stands in for the message.
        QTest::newRow("handler, unknown failure")
            << std::function<void()>([] { Guarded([] { throw 42; }); })
            << QStringLiteral("Unknown failure.");
        // sendEvent() delivers at once, so the receiver and the event can live on the stack and
        // the failure is handled before the function returns.
        QTest::newRow("event delivery, outside any guard") << std::function<void()>([] {
            FailingReceiver receiver;
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(&receiver, &event);
        }) << QStringLiteral("Failure in event delivery.");
    }

    void failuresReachTheReport()
    {
        QFETCH(std::function<void()>, fail);
        QFETCH(QString, message);

        ReportAnswerer answerer(ClickOk);
        fail();
        QCOMPARE(answerer.seen.count, 1);
        QCOMPARE(answerer.seen.text, message + kTail);
        QVERIFY(!Application->Ended());
    }

    void handlerRunsThroughTheGuard()
    {
        int runs = 0;
        Guarded([&runs] { ++runs; });
        QCOMPARE(runs, 1);
    }

    // With OnException set, the failure goes to that function and no box comes up. The mouse
    // capture must already be released by the time the function runs, not only after it.
    void mouseCaptureIsCancelledAndTheEventReplacesTheBox()
    {
        QWidget widget;
        widget.show();
        // The window has to be on screen before it can take the mouse.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        widget.grabMouse();
        QCOMPARE(QWidget::mouseGrabber(), &widget);

        QObject* seenSender = nullptr;
        QString seenMessage;
        // Starts as the widget, not null: if the function is not called, the null check below
        // fails instead of passing by accident.
        QWidget* grabberDuringReport = &widget;
        Application->OnException = [&](QObject* sender, const std::exception& failure) {
            seenSender = sender;
            seenMessage = QString::fromUtf8(failure.what());
            grabberDuringReport = QWidget::mouseGrabber();
        };
        ReportAnswerer answerer(ClickOk);
        Application->HandleException(&widget, std::runtime_error("Failed while grabbing"));
        // The function holds references to local variables, while the application object outlives
        // this test; left in place, a later failure would write to variables that are gone. It is
        // cleared before the comparisons because a failed one returns at once.
        Application->OnException = nullptr;

        QCOMPARE(answerer.seen.count, 0);
        QCOMPARE(seenSender, &widget);
        QCOMPARE(seenMessage, QStringLiteral("Failed while grabbing"));
        QCOMPARE(grabberDuringReport, nullptr);
        QCOMPARE(QWidget::mouseGrabber(), nullptr);
    }

    // A row gives the scenario with its answers, the exit code, and the exact lines the program
    // must print, in order.
    void howTheProgramEnds_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("output");

        // Written out as the scenario program prints it, with visible \r and \n, so that a box
        // takes up one line of output. The copy keeps kTail itself unchanged.
        const QString tail = QString(kTail)
                                 .replace(u'\r', QStringLiteral("\\r"))
                                 .replace(u'\n', QStringLiteral("\\n"));
        const QString startupBox =
            QStringLiteral("box: Lumetra CFOP | Form resource not found.") + tail;
        const QString runningBox =
            QStringLiteral("box: Lumetra CFOP | \"12a\" is an invalid float.") + tail;
        const QString returned = QStringLiteral("run returned");
        const QString goesOn = QStringLiteral("handler ran after the answer");
        const QString noForm = QStringLiteral("no form");
        const QString afterLoop = QStringLiteral("handler ran after the loop");

        // Closing the window ends the loop but not the program in the sense of Ended(), so a
        // guarded handler still runs afterwards.
        QTest::newRow("window closed")
            << QStringList{"close"} << 0 << QStringList{returned, afterLoop};

        // After OK the queued handler runs and closes the window, which is what ends the loop.
        QTest::newRow("running: OK") << QStringList{"running-failure", "ok"} << 0
                                     << QStringList{runningBox, goesOn, returned, afterLoop};
        QTest::newRow("running: Enter") << QStringList{"running-failure", "enter"} << 0
                                        << QStringList{runningBox, goesOn, returned, afterLoop};
        // These answers end the program: neither the handler queued behind the answer nor the one
        // after the loop may print its line. The exit code is still 0.
        for (const char* answer : {"cancel", "escape", "close"})
            QTest::addRow("running: %s", answer)
                << QStringList{"running-failure", answer} << 0 << QStringList{runningBox, returned};
        // A failure while the box is up ends the program instead of opening a second box. The "ok"
        // stands ready for such a box, which would show as one more box line.
        QTest::newRow("running: failure inside the report")
            << QStringList{"running-failure", "fail", "ok"} << 0
            << QStringList{runningBox, returned};

        // OK lets handlers go on, but a form that could not be built still ends the program with
        // 217, and the line after the loop is missing. The handler's line comes before "no form"
        // because the box is answered while CreateForm() is still running.
        QTest::newRow("start-up: OK") << QStringList{"startup-failure", "ok"} << 217
                                      << QStringList{startupBox, goesOn, noForm, returned};
        QTest::newRow("start-up: Enter") << QStringList{"startup-failure", "enter"} << 217
                                         << QStringList{startupBox, goesOn, noForm, returned};
        // Here the answer ends the program, and the code is 0 instead of the 217 that follows OK.
        for (const char* answer : {"cancel", "escape", "close"})
            QTest::addRow("start-up: %s", answer) << QStringList{"startup-failure", answer} << 0
                                                  << QStringList{startupBox, noForm, returned};
        QTest::newRow("start-up: failure inside the report")
            << QStringList{"startup-failure", "fail", "ok"} << 0
            << QStringList{startupBox, noForm, returned};
        // With no box there is no answer, so no handler line either; only the exit code tells of
        // the failure.
        QTest::newRow("start-up: before Initialize, nothing shown")
            << QStringList{"startup-failure-uninitialised"} << 217 << QStringList{returned};
        // The form does get built, since the guard stops the exception inside the constructor.
        // Even so, a failure during start-up gives 217.
        QTest::newRow("start-up: a handler fails while the window is built")
            << QStringList{"startup-handler-failure", "ok"} << 217
            << QStringList{QStringLiteral("box: Lumetra CFOP | Handler failed while building "
                                          "the window.") +
                               tail,
                           goesOn, returned};
    }

    // Each situation runs in a program of its own, which answers its report boxes itself, with a
    // handler queued behind each answer (it must not run once the answer ended the program), and
    // finally reports one more failure after its loop: that one must never show a box.
    void howTheProgramEnds()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QStringList, output);

        QProcess process;
        QVERIFY(StartScenario(process, arguments));
        // A box that nobody answers would keep the child running for good. After 30 seconds it is
        // killed, and waited for so that it is gone before the test returns.
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            QFAIL("the program did not end");
        }
        // Everything the program said, for a failure that the comparisons alone would not explain.
        const QStringList lines = Lines(process.readAllStandardOutput());
        const QByteArray errors = process.readAllStandardError();
        // Printed before the comparisons, because the first one that fails leaves the function and
        // the rest would go unseen.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != exitCode ||
            lines != output)
            qInfo().noquote() << "ended with" << process.exitStatus() << process.exitCode()
                              << "after printing" << lines << "and on its error output"
                              << QString::fromUtf8(errors);
        // Checked first, since the exit code means something only after a normal exit; the lines
        // come before the code because they tell more about what went wrong.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(lines, output);
        QCOMPARE(process.exitCode(), exitCode);
    }

    // The expected text is the decimal separator and then the thousands separator, as hexadecimal
    // code units: "2C 2E" is a comma and a point, "2E 2C" the reverse.
    void separatorsComeFromTheUsersLocale_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("separators");

        QTest::newRow("LANG pt_BR") << QStringList{"LANG=pt_BR.UTF-8"} << QStringLiteral("2C 2E");
        QTest::newRow("LANG en_US") << QStringList{"LANG=en_US.UTF-8"} << QStringLiteral("2E 2C");
        // The more specific variable wins: LC_NUMERIC beats LANG, and LC_ALL beats them both.
        QTest::newRow("LC_NUMERIC over LANG")
            << QStringList{"LANG=en_US.UTF-8", "LC_NUMERIC=pt_BR.UTF-8"} << QStringLiteral("2C 2E");
        QTest::newRow("LC_ALL over both")
            << QStringList{"LANG=pt_BR.UTF-8", "LC_NUMERIC=pt_BR.UTF-8", "LC_ALL=en_US.UTF-8"}
            << QStringLiteral("2E 2C");
        QTest::newRow("narrow no-break space")
            << QStringList{"LANG=fr_FR.UTF-8"} << QStringLiteral("2C 202F");
        QTest::newRow("nothing set") << QStringList{} << QStringLiteral("2E 2C");
    }

    void separatorsComeFromTheUsersLocale()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows reads the separators from its regional settings, not from these variables "
              "(tested end to end on lumetra-cfop.exe under wine)");
#endif
        QFETCH(QStringList, environment);
        QFETCH(QString, separators);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Cleared first, or a variable set where the tests run would win over the row: an LC_ALL
        // from outside would hide any LANG given here. The rest of the environment is kept for the
        // child.
        for (const char* name : {"LANG", "LANGUAGE", "LC_ALL", "LC_NUMERIC"})
            env.remove(QString::fromLatin1(name));
        for (const QString& setting : environment)
            env.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(SCENARIO_PROGRAM), {QStringLiteral("separators")});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(Lines(process.readAllStandardOutput()), QStringList{separators});
    }
};

// The application object must exist before any widget is made, and Initialize() must come before
// the tests: as the scenario without it shows, a failure before that call brings up no box, and
// the tests in this process would count none.
int main(int argc, char** argv)
{
    TApplication application(argv[0]);
    Application->Title = "Lumetra CFOP";
    Application->Initialize();
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_application.moc"
