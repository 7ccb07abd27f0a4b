// The main window driven through its real widgets: layout, focus, keyboard, searches and
// the error report a failed conversion brings up.
#include "lumetra_version.h"
#include "platform/application.h"
#include "platform/keypressedit.h"
#include "platform/treeview.h"
#include "unit1.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Qt Test runs the private slots of FormTest one by one against a real main window. Around each
// run, init builds and activates a fresh TForm1, and cleanup destroys it and puts the system's
// locale back. The slots send key and mouse events to the form's widgets and read the outcome from
// the fields. A search that fails opens a modal box which holds up the click or key that caused
// it, so AnswerNextReport has to be armed before that event is sent. Separators are cached
// application-wide until a LocaleChange event arrives, which is why locale changes go through
// ChangeRegionalSettings.
const QString kDigite = QStringLiteral("Digite uma CFOP");
// The answer for text that converts to a number but names no CFOP, such as 1100 or, under en_US,
// 1.5. An empty or blank field gets kDigite instead, and text that does not convert brings up the
// report.
const QString kInvalida = QStringLiteral("CFOP Invalida!");
// The result expected for code 5102, the valid code most tests search for.
const QString k5102 = QStringLiteral("Venda de mercadoria adquirida ou recebida de terceiros");

// What the report box showed, read while it was up.
struct ReportSeen
{
    // Stays false when no box came up, so a test checks this before the other members. The
    // defaults of icon, format and modality differ from what a real report shows, but
    // mainWindowGreyedOut starts at the value that passes and proves nothing unless shown is true.
    bool shown = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextFormat format = Qt::AutoText;
    QStringList buttons;
    QString defaultButton;
    Qt::WindowModality modality = Qt::NonModal;
    bool mainWindowGreyedOut = false;
};

} // namespace

// Qt Test finds the tests through the private slots, so a helper must stay outside that section or
// it would be run as a test. A slot whose name ends in _data fills the table for the slot it is
// named after, which then runs once per row with its own init and cleanup.
class FormTest : public QObject
{
    Q_OBJECT

private:
    // Replaced by init and emptied by cleanup, so no text, focus or selection passes from one test
    // or data row to the next.
    std::unique_ptr<TForm1> form;

    // Sends real key events, so the field's length limit and key handling apply. The text goes in
    // at the cursor and nothing is cleared first: a test that types a second code empties Edit1
    // beforehand.
    void TypeCode(const QString& text)
    {
        form->Edit1->setFocus();
        QTest::keyClicks(form->Edit1, text);
    }

    // Answers the next report box with the given key once it is up, and records what it showed.
    void AnswerNextReport(ReportSeen& seen, Qt::Key key)
    {
        // A modal box runs its own event loop inside the click or key press that opened it, and
        // this zero timer fires in that loop. It must therefore be started before the event that
        // triggers the search. The lambda keeps a reference to seen, so seen has to live until the
        // timer has fired.
        QTimer::singleShot(0, this, [this, &seen, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // No box is up when the search succeeded; seen.shown then stays false and no key is
            // sent.
            if (box == nullptr) {
                return;
            }
            seen.shown = true;
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.format = box->textFormat();
            for (QAbstractButton* button : box->buttons()) {
                // The ampersand marks a button's shortcut letter and depends on the platform's
                // style, so "&OK" and "OK" are both recorded as "OK".
                seen.buttons << button->text().remove(QLatin1Char('&'));
            }
            if (box->defaultButton() != nullptr) {
                seen.defaultButton = box->defaultButton()->text().remove(QLatin1Char('&'));
            }
            seen.modality = box->windowModality();
            // Modality blocks a window's input without disabling it, so isEnabled turns false only
            // if something disabled the form explicitly, which would also draw it grey.
            seen.mainWindowGreyedOut = !form->isEnabled();
            // Comes last, because the key closes the box and lets the blocked search return.
            QTest::keyClick(box, key);
        });
    }

    // A search by "Buscar" with the given code text. Returns the result field's text, or
    // "report" when the search brought up the error report (answered with OK).
    QString SearchByButton(const QString& code)
    {
        // Replaces the whole code without key events. The field's limit of four characters still
        // applies, so "5.102" is searched as "5.10".
        form->Edit1->setText(code);
        ReportSeen seen;
        AnswerNextReport(seen, Qt::Key_Return);
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        // Without this, a timer that has not fired yet would run after seen has gone out of scope
        // and write through a dangling reference, or answer a box belonging to a later search.
        QCoreApplication::processEvents(); // the answer's timer has run, report or not
        return seen.shown ? QStringLiteral("report") : form->Edit2->text();
    }

    // The user's regional settings change, and the system announces it to the application.
    static void ChangeRegionalSettings(const QString& locale, bool announce = true)
    {
        // Changes only what a default-constructed QLocale returns. With announce set to false the
        // application is told nothing and goes on using the separators it has already read.
        QLocale::setDefault(QLocale(locale));
        if (announce) {
            QEvent change(QEvent::LocaleChange);
            QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
        }
    }

private slots:
    void init()
    {
        // The old form was destroyed in cleanup, so two forms never exist side by side.
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Focus belongs to the active window. Without this, QApplication::focusWidget() could be
        // null and the focus and Tab checks would fail wherever the window system does not
        // activate new windows by itself.
        QApplication::setActiveWindow(form.get());
    }

    void cleanup()
    {
        form.reset();
        // Sets the locale back and announces it, so that separators cached under pt_BR or en_US do
        // not leak into the next test.
        ChangeRegionalSettings(QLocale::system().name());
    }

    void layoutMatchesTheDesign()
    {
        QCOMPARE(form->windowTitle(), QStringLiteral("Lumetra CFOP - v." LUMETRA_VERSION));
        QCOMPARE(form->size(), QSize(553, 434));
        QCOMPARE(form->pos(), QPoint(460, 173));

        struct Control
        {
            QWidget* widget;
            QRect bounds;
        };
        // Listed from the bottom of the stack to the top, because the loop below compares by
        // position. A control added to the form needs its entry at the place where it is created.
        const Control controls[] = {
            {form->GroupBox4, {10, 161, 534, 233}}, {form->GroupBox1, {10, 20, 195, 55}},
            {form->GroupBox2, {10, 75, 534, 76}},   {form->Button1, {121, 39, 68, 21}},
            {form->Edit1, {14, 39, 87, 21}},        {form->Edit2, {14, 92, 526, 21}},
            {form->Button2, {17, 121, 75, 25}},     {form->Label1, {224, 397, 320, 12}},
            {form->StatusBar1, {0, 411, 553, 23}},  {form->TreeView1, {14, 182, 526, 207}},
        };

        // Creation order is stacking order: the frames lie beneath what they surround.
        QList<QWidget*> stacking;
        // children() keeps creation order and also holds objects that are not widgets, which the
        // cast drops. Calling raise() or lower() on a control would move it in this list and fail
        // the comparison.
        for (QObject* child : form->children()) {
            if (auto* widget = qobject_cast<QWidget*>(child)) {
                stacking << widget;
            }
        }
        QCOMPARE(stacking.size(), int(std::size(controls)));
        for (size_t i = 0; i < std::size(controls); ++i) {
            QCOMPARE(stacking[int(i)], controls[i].widget);
            // The controls inside a frame are children of the form and not of the frame, so their
            // bounds are in form coordinates and they are siblings of the frame around them.
            QCOMPARE(controls[i].widget->parentWidget(), form.get());
            QCOMPARE(controls[i].widget->geometry(), controls[i].bounds);
        }
        // Every field, button and the tree is what a click at its centre reaches, though each
        // lies inside a frame.
        for (QWidget* control :
             {static_cast<QWidget*>(form->Button1), static_cast<QWidget*>(form->Edit1),
              static_cast<QWidget*>(form->Edit2), static_cast<QWidget*>(form->Button2),
              static_cast<QWidget*>(form->TreeView1)}) {
            // Button1 covers x 121 to 188 and y 39 to 59, so its centre is (154, 49). That point
            // also lies in GroupBox1, and childAt returns whichever is on top. In the tree the hit
            // is its viewport, an inner widget, hence the isAncestorOf alternative.
            QWidget* hit = form->childAt(control->geometry().center());
            QVERIFY2(hit == control || control->isAncestorOf(hit),
                     qPrintable(control->objectName()));
        }
    }

    void windowShowsItsOwnIcon()
    {
        const QIcon icon = form->windowIcon();
        QVERIFY(!icon.isNull());
        // The list must hold this one size and no other, so adding a second image to the icon
        // fails here.
        QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(399, 240)}));
    }

    void controlsAreConfigured()
    {
        QCOMPARE(form->GroupBox4->title(), QStringLiteral("Arvore Dos CFOP's"));
        QCOMPARE(form->GroupBox1->title(), QString());
        QCOMPARE(form->GroupBox2->title(), QString());
        QCOMPARE(form->Button1->text(), QStringLiteral("Buscar"));
        QCOMPARE(form->Button2->text(), QStringLiteral("Limpar"));
        // Neither button is the window's default: away from the focus neither claims Enter.
        form->Edit1->setFocus();
        QVERIFY(!form->Button1->isDefault());
        QVERIFY(!form->Button2->isDefault());

        // The disabled frame disables nothing that lies inside its outline.
        QVERIFY(!form->GroupBox2->isEnabled());
        // Disabling a widget disables its children. These two stay usable because their parent is
        // the form; making them children of GroupBox2 would switch them off.
        QVERIFY(form->Edit2->isEnabled());
        QVERIFY(form->Button2->isEnabled());

        QCOMPARE(form->Edit1->maxLength(), 4);
        QVERIFY(form->Edit1->text().isEmpty());
        QVERIFY(form->Edit2->text().isEmpty());
        QVERIFY(form->Edit2->isReadOnly());
        // Click focus keeps the result field out of the Tab order while the mouse can still put
        // the cursor in it for copying.
        QCOMPARE(form->Edit2->focusPolicy(), Qt::ClickFocus);

        QVERIFY(!form->Label1->text().isEmpty());
        // family() gives the name that was asked for, not the font found for it, so this holds on
        // a machine without Arial.
        QCOMPARE(form->Label1->font().family(), QStringLiteral("Arial"));
        // A font sized in points reports a pixel size of -1, so this also requires the size to be
        // set in pixels, which keeps the text inside its 12 pixel high label whatever the screen's
        // DPI.
        QCOMPARE(form->Label1->font().pixelSize(), 9);
        QCOMPARE(form->Label1->palette().color(QPalette::WindowText), QColor(Qt::black));
        QVERIFY(form->Label1->font() != form->font());
        QCOMPARE(form->Label1->focusPolicy(), Qt::NoFocus);

        QVERIFY(!form->StatusBar1->isSizeGripEnabled());
        QVERIFY(form->StatusBar1->currentMessage().isEmpty());
        QCOMPARE(form->StatusBar1->focusPolicy(), Qt::NoFocus);
        for (QGroupBox* frame : {form->GroupBox1, form->GroupBox2, form->GroupBox4}) {
            QCOMPARE(frame->focusPolicy(), Qt::NoFocus);
        }
    }

    // What a screen reader announces: every control by a Portuguese name of the window's own
    // words and its role; the fields and the tree with a description too. None of it shows on
    // screen: no tool tips.
    void controlsCarryAccessibleNames()
    {
        struct Expected
        {
            QWidget* widget;
            QString name;
            QAccessible::Role role;
            bool described;
        };
        const Expected controls[] = {
            {form->GroupBox4, QStringLiteral("Arvore Dos CFOP's"), QAccessible::Grouping, false},
            {form->GroupBox1, QStringLiteral("Busca"), QAccessible::Grouping, false},
            {form->GroupBox2, QStringLiteral("Resultado"), QAccessible::Grouping, false},
            {form->Button1, QStringLiteral("Buscar"), QAccessible::Button, true},
            {form->Edit1, QStringLiteral("CFOP"), QAccessible::EditableText, true},
            {form->Edit2, QStringLiteral("Descrição da CFOP"), QAccessible::EditableText, true},
            {form->Button2, QStringLiteral("Limpar"), QAccessible::Button, true},
            {form->Label1, form->Label1->text(), QAccessible::StaticText, true},
            {form->StatusBar1, QStringLiteral("Barra de status"), QAccessible::StatusBar, false},
            {form->TreeView1, QStringLiteral("Arvore Dos CFOP's"), QAccessible::Tree, true},
        };
        for (const Expected& control : controls) {
            // Qt owns and caches this interface, so it is not deleted here.
            QAccessibleInterface* accessible =
                QAccessible::queryAccessibleInterface(control.widget);
            QVERIFY(accessible != nullptr);
            const QByteArray which = control.widget->objectName().toUtf8();
            QVERIFY2(accessible->text(QAccessible::Name) == control.name, which.constData());
            QVERIFY2(accessible->role() == control.role, which.constData());
            // The two sides must differ: a control marked as described needs a description that is
            // not empty, and one not marked needs an empty one.
            QVERIFY2(accessible->text(QAccessible::Description).isEmpty() != control.described,
                     which.constData());
            QVERIFY2(control.widget->toolTip().isEmpty(), which.constData());
        }
        QVERIFY(QAccessible::queryAccessibleInterface(form->Edit2)->state().readOnly);

        // The tree's hidden column header is announced as "CFOP", not as Qt's default "1".
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(form->TreeView1);
        // Guards against a loop that meets no header at all, in which case the name comparison
        // inside it would never run.
        bool headerFound = false;
        for (int i = 0; i < tree->childCount(); ++i) {
            QAccessibleInterface* child = tree->child(i);
            if (child != nullptr && child->role() == QAccessible::ColumnHeader) {
                QCOMPARE(child->text(QAccessible::Name), QStringLiteral("CFOP"));
                headerFound = true;
            }
        }
        QVERIFY(headerFound);
        QVERIFY(form->TreeView1->isHeaderHidden());

        // The result field reads out what it shows.
        TypeCode(QStringLiteral("5102"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QAccessibleInterface* result = QAccessible::queryAccessibleInterface(form->Edit2);
        QCOMPARE(result->text(QAccessible::Value), k5102);
    }

    void buscarHasFocusAndTabCyclesBothWays()
    {
        QCOMPARE(QApplication::focusWidget(), form->Button1);

        // Edit2 is missing because it takes focus by click only. The round ends on Button1, where
        // it began, so the backward round can start from there.
        const QList<QWidget*> forward = {form->Edit1, form->Button2, form->TreeView1,
                                         form->Button1};
        for (QWidget* expected : forward) {
            // The key goes to whatever holds the focus now, so a wrong step fails at once instead
            // of being hidden by the next one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
        const QList<QWidget*> backward = {form->TreeView1, form->Button2, form->Edit1,
                                          form->Button1};
        for (QWidget* expected : backward) {
            // Shift+Tab reaches Qt as the separate key Backtab with Shift held, not as Tab.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), expected);
        }
    }

    void enterAtStartSearchesTheEmptyField()
    {
        QTest::keyClick(form->Button1, Qt::Key_Return);
        QCOMPARE(form->Edit2->text(), kDigite);
    }

    void focusedButtonsArePressedBySpaceAndEnter()
    {
        TypeCode(QStringLiteral("5102"));
        form->Button1->setFocus();
        QTest::keyClick(form->Button1, Qt::Key_Space);
        QCOMPARE(form->Edit2->text(), k5102);

        form->Button2->setFocus();
        QTest::keyClick(form->Button2, Qt::Key_Enter);
        QVERIFY(form->Edit1->text().isEmpty());
        QVERIFY(form->Edit2->text().isEmpty());
    }

    void escapeAndEnterElsewhereChangeNothing()
    {
        TypeCode(QStringLiteral("1101"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        const QString shown = form->Edit2->text();
        QCOMPARE(shown, QStringLiteral("Compra para industrialização"));

        // The code no longer belongs to the result on show, so a stray search or clearing has
        // something to change and would be noticed.
        form->Edit1->setText(QStringLiteral("1102"));
        for (QWidget* target :
             {static_cast<QWidget*>(form->Edit2), static_cast<QWidget*>(form->TreeView1),
              static_cast<QWidget*>(form->Edit1)}) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
            // Return in the code field does start a search, so only Escape is tried there.
            if (target != form->Edit1) {
                QTest::keyClick(target, Qt::Key_Return);
            }
            QCOMPARE(form->Edit2->text(), shown);
            QCOMPARE(form->Edit1->text(), QStringLiteral("1102"));
            QVERIFY(form->isVisible());
        }
    }

    void keypadEnterSearchesLikeReturn()
    {
        TypeCode(QStringLiteral("5102"));
        // The keypad's Enter and the main Return are different key codes, and a handler that knows
        // only Key_Return would miss this one.
        QTest::keyClick(form->Edit1, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(form->Edit2->text(), k5102);
        QCOMPARE(form->Edit1->text(), QStringLiteral("5102"));

        form->Edit1->setText(QStringLiteral("1100"));
        QTest::keyClick(form->Edit1, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(form->Edit2->text(), kInvalida);
    }

    // Neither button is a cancel button: Escape on one presses nothing and moves no focus.
    void escapeOnAFocusedButtonChangesNothing()
    {
        TypeCode(QStringLiteral("5102"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        // Pressing Buscar would now show kInvalida and pressing Limpar would empty both fields, so
        // either press leaves a trace.
        form->Edit1->setText(QStringLiteral("1100"));

        // Counts changes as well as comparing text, which catches a result that was altered and
        // then put back.
        QSignalSpy resultChanges(form->Edit2, &QLineEdit::textChanged);
        for (QPushButton* button : {form->Button1, form->Button2}) {
            QSignalSpy clicks(button, &QPushButton::clicked);
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Escape);
            QCOMPARE(clicks.count(), 0);
            QCOMPARE(QApplication::focusWidget(), button);
            QCOMPARE(form->Edit1->text(), QStringLiteral("1100"));
            QCOMPARE(form->Edit2->text(), k5102);
            QVERIFY(form->isVisible());
        }
        QCOMPARE(resultChanges.count(), 0);
    }

    void codeFieldTakesAtMostFourCharacters()
    {
        TypeCode(QStringLiteral("51023"));
        QCOMPARE(form->Edit1->text(), QStringLiteral("5102"));

        form->Edit1->clear();
        // Typing and pasting enter the field by different routes, so the limit is checked for
        // both: 123456 is cut to 1234.
        QApplication::clipboard()->setText(QStringLiteral("123456"));
        form->Edit1->paste();
        QCOMPARE(form->Edit1->text(), QStringLiteral("1234"));
    }

    // A single-line field takes a pasted text up to its first line break, whichever way the
    // paste comes: the keys, or the field's own menu.
    void pasteStopsAtTheFirstLineBreak_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");

        QTest::newRow("CR LF") << QString() << 0 << false << QStringLiteral("1\r\n2")
                               << QStringLiteral("1");
        QTest::newRow("LF alone") << QString() << 0 << false << QStringLiteral("51\n02")
                                  << QStringLiteral("51");
        QTest::newRow("CR alone") << QString() << 0 << false << QStringLiteral("1\r2")
                                  << QStringLiteral("1");
        QTest::newRow("starts with a line break")
            << QString() << 0 << false << QStringLiteral("\r\n5102") << QString();
        // Only "5" comes before the line break. It goes in at position 0, ahead of the "2" already
        // there, giving "52".
        QTest::newRow("at the cursor, before the text")
            << QStringLiteral("2") << 0 << false << QStringLiteral("5\n10") << QStringLiteral("52");
        // The first line is empty, yet the paste still replaces the selection, so 5102 disappears
        // and nothing takes its place.
        QTest::newRow("a line break first replaces the selection by nothing")
            << QStringLiteral("5102") << 4 << true << QStringLiteral("\n7949") << QString();
        QTest::newRow("no line break, cut to four characters")
            << QString() << 0 << false << QStringLiteral("510299") << QStringLiteral("5102");
    }

    void pasteStopsAtTheFirstLineBreak()
    {
        QFETCH(QString, shown);
        QFETCH(int, cursor);
        QFETCH(bool, selectAll);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);

        const QStringList ways = {QStringLiteral("ctrl+v"), QStringLiteral("shift+insert"),
                                  QStringLiteral("menu")};
        for (const QString& way : ways) {
            // Puts the starting text back for each way of pasting, since the previous way has
            // changed it.
            form->Edit1->setText(shown);
            form->Edit1->setFocus();
            form->Edit1->setCursorPosition(cursor);
            // Must follow setCursorPosition, which drops any selection.
            if (selectAll) {
                form->Edit1->selectAll();
            }
            QApplication::clipboard()->setText(pasted);
            if (way == QLatin1String("ctrl+v")) {
                QTest::keyClick(form->Edit1, Qt::Key_V, Qt::ControlModifier);
            } else if (way == QLatin1String("shift+insert")) {
                QTest::keyClick(form->Edit1, Qt::Key_Insert, Qt::ShiftModifier);
            } else {
                const QPoint at = form->Edit1->rect().center();
                QContextMenuEvent request(QContextMenuEvent::Mouse, at,
                                          form->Edit1->mapToGlobal(at));
                QApplication::sendEvent(form->Edit1, &request);
                // The menu has to be open as a popup by the time sendEvent returns; one that
                // blocked until closed would stop the test there.
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                QVERIFY2(menu != nullptr, "the field's menu did not open");
                QAction* paste = nullptr;
                for (QAction* action : menu->actions()) {
                    // Menu texts carry a shortcut marker and may end with a tab and the key, as in
                    // "&Paste\tCtrl+V", so only the beginning is compared. The English word
                    // assumes that no Qt translation is loaded.
                    if (action->text()
                            .remove(QLatin1Char('&'))
                            .startsWith(QLatin1String("Paste"))) {
                        paste = action;
                    }
                }
                QVERIFY2(paste != nullptr, "the field's menu has no Paste");
                paste->trigger();
                // Triggering an action from code leaves the menu open, and an open popup would
                // take the input meant for the next step.
                menu->close();
            }
            QVERIFY2(form->Edit1->text() == expected,
                     qPrintable(way + QStringLiteral(": ") +
                                form->Edit1->text().toUtf8().toPercentEncoding()));
        }

        // The search sees one line and answers for it; no report comes up.
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        // An empty field gets kDigite and 5102 its description; the remaining rows leave 1, 51 or
        // 52, which are numbers but no CFOP.
        QCOMPARE(form->Edit2->text(), expected.isEmpty()                  ? kDigite
                                      : expected == QLatin1String("5102") ? k5102
                                                                          : kInvalida);
    }

    void typingAloneNeverSearches()
    {
        QSignalSpy resultChanges(form->Edit2, &QLineEdit::textChanged);
        TypeCode(QStringLiteral("1101"));
        // Removing and retyping the last digit makes the text a complete, valid code twice, so a
        // search run on text changes would be caught.
        QTest::keyClick(form->Edit1, Qt::Key_Backspace);
        QTest::keyClicks(form->Edit1, QStringLiteral("1"));
        QVERIFY(form->Edit2->text().isEmpty());
        QCOMPARE(resultChanges.count(), 0);
    }

    void searchesThroughTheRealFields()
    {
        struct Step
        {
            const char* typed;
            bool byEnter;
            QString expected;
        };
        // The order matters, because Edit2 is not cleared between steps. "0" must leave the
        // kInvalida from 1100 standing and "-0" the description from 7949; moving either step
        // changes what it should show.
        const Step steps[] = {
            {"5102", true, k5102},
            {"1100", false, kInvalida},
            {"0", true, kInvalida}, // zero keeps whatever is shown
            {"7949", false,
             QStringLiteral("Outra saída de mercadoria ou prestação de serviço não especificado")},
            {"-0", true,
             QStringLiteral("Outra saída de mercadoria ou prestação de serviço não especificado")},
            {"", false, kDigite},
            {"  ", true, kDigite},
        };
        for (const Step& step : steps) {
            form->Edit1->clear();
            TypeCode(QString::fromLatin1(step.typed));
            if (step.byEnter) {
                QTest::keyClick(form->Edit1, Qt::Key_Return);
            } else {
                QTest::mouseClick(form->Button1, Qt::LeftButton);
            }
            QCOMPARE(form->Edit2->text(), step.expected);
            // The carriage return never reaches the field.
            QCOMPARE(form->Edit1->text(), QString::fromLatin1(step.typed));
        }
    }

    // Under Brazilian settings the comma is the decimal separator and the point groups digits,
    // which the conversion refuses; under US settings the reverse.
    void searchFollowsTheRegionalSeparators_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("expected");

        const QString report = QStringLiteral("report");
        // Codes and expected answers are matched by index, so both lists need the same length.
        // "1,5" and "11,0" convert to 1.5 and 11, which name no CFOP, while a point is refused
        // before any lookup.
        QTest::newRow("pt_BR") << QStringLiteral("pt_BR")
                               << QStringList{"1,5", "1.5", "5.102", "5102", "11,0"}
                               << QStringList{kInvalida, report, report, k5102, kInvalida};
        QTest::newRow("en_US") << QStringLiteral("en_US")
                               << QStringList{"1,5", "1.5", "5,102", "5102", "11.0"}
                               << QStringList{report, kInvalida, report, k5102, kInvalida};
    }

    void searchFollowsTheRegionalSeparators()
    {
        QFETCH(QString, locale);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, expected);
#ifdef Q_OS_WIN
        QSKIP("Windows gives the separators from its regional settings, not from Qt's locale; "
              "tests/windows/e2e_window.sh changes those");
#endif

        ChangeRegionalSettings(locale);
        for (qsizetype i = 0; i < codes.size(); ++i) {
            // Without this, an answer left by the previous code could pass for the answer to this
            // one.
            form->Edit2->clear();
            QVERIFY2(SearchByButton(codes[i]) == expected[i], qPrintable(codes[i]));
        }
    }

    // The separators are read again when the system announces a change of its settings, and
    // only then: a search between the change and its announcement still uses the old ones.
    void separatorsAreReadAgainOnASettingsChange()
    {
#ifdef Q_OS_WIN
        QSKIP("Windows gives the separators from its regional settings, not from Qt's locale; "
              "tests/windows/e2e_window.sh changes those");
#endif
        ChangeRegionalSettings(QStringLiteral("en_US"));
        QCOMPARE(SearchByButton(QStringLiteral("1.5")), kInvalida);

        ChangeRegionalSettings(QStringLiteral("pt_BR"), false);
        // The expected text equals the one already on show, so the field is emptied to prove that
        // this search wrote it.
        form->Edit2->clear();
        QCOMPARE(SearchByButton(QStringLiteral("1.5")), kInvalida);

        QEvent change(QEvent::LocaleChange);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
        QCOMPARE(SearchByButton(QStringLiteral("1.5")), QStringLiteral("report"));
        form->Edit2->clear();
        QCOMPARE(SearchByButton(QStringLiteral("1,5")), kInvalida);

        ChangeRegionalSettings(QStringLiteral("en_US"));
        QCOMPARE(SearchByButton(QStringLiteral("1,5")), QStringLiteral("report"));
    }

    void limparEmptiesBothFieldsWithoutSearching()
    {
        TypeCode(QStringLiteral("5102"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QCOMPARE(form->Edit2->text(), k5102);

        QTest::mouseClick(form->Button2, Qt::LeftButton);
        QVERIFY(form->Edit1->text().isEmpty());
        QVERIFY(form->Edit2->text().isEmpty());

        // An empty result above shows that Limpar ran no search, since one would have left kDigite
        // there. This search then gets kDigite because the code is gone too.
        QTest::mouseClick(form->Button1, Qt::LeftButton);
        QCOMPARE(form->Edit2->text(), kDigite);
    }

    void repeatedSearchLeavesTheResultFieldUntouched()
    {
        TypeCode(QStringLiteral("5102"));
        QSignalSpy resultChanges(form->Edit2, &QLineEdit::textChanged);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QCOMPARE(resultChanges.count(), 1);

        // QLineEdit emits no textChanged when it is set to the text it already holds, but setText
        // does drop the selection. The selection, here "de mercad", therefore reveals a rewrite
        // that the signal count would miss.
        form->Edit2->setSelection(6, 9);
        const QString selected = form->Edit2->selectedText();
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QCOMPARE(resultChanges.count(), 1);
        QCOMPARE(form->Edit2->selectedText(), selected);
    }

    void resultFieldCanBeFocusedAndCopiedButNotChanged()
    {
        TypeCode(QStringLiteral("5102"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);

        QTest::mouseClick(form->Edit2, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), form->Edit2);
        QTest::keyClick(form->Edit2, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(form->Edit2, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), k5102);
        // Both an insertion and a deletion are tried, while the whole text is still selected from
        // Ctrl+A, so either would wipe it if it took effect.
        QTest::keyClicks(form->Edit2, QStringLiteral("xyz"));
        QTest::keyClick(form->Edit2, Qt::Key_Delete);
        QCOMPARE(form->Edit2->text(), k5102);
    }

    void failedConversionShowsTheReport_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");

        const QString tail = QStringLiteral(
            "\r\n\r\nPress OK to ignore and risk data corruption.\r\nPress Cancel to kill the "
            "program.");
        // Return presses the default button, OK, in each row. By the message's own words, Cancel
        // would kill the program, which here is the test run itself.
        QTest::newRow("letter") << QStringLiteral("12a4") << int(Qt::Key_Return)
                                << QStringLiteral("\"12a4\" is an invalid float.") + tail;
        QTest::newRow("percent sign") << QStringLiteral("1%") << int(Qt::Key_Return)
                                      << QStringLiteral("\"1%\" is an invalid float.") + tail;
        // The typed text must be quoted as it stands. Passing the finished message through arg()
        // or a printf-style call would replace %1 or %s.
        QTest::newRow("format directive") << QStringLiteral("%1%s") << int(Qt::Key_Return)
                                          << QStringLiteral("\"%1%s\" is an invalid float.") + tail;
        // With the text format left on automatic, the box could take this for markup and swallow
        // the tag.
        QTest::newRow("markup") << QStringLiteral("<b>") << int(Qt::Key_Return)
                                << QStringLiteral("\"<b>\" is an invalid float.") + tail;
        QTest::newRow("blanks kept") << QStringLiteral(" x ") << int(Qt::Key_Return)
                                     << QStringLiteral("\" x \" is an invalid float.") + tail;
    }

    void failedConversionShowsTheReport()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, message);

        // A successful search first puts a known result on show, so the test can tell that the
        // failed one leaves it alone.
        TypeCode(QStringLiteral("5102"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        form->Edit1->clear();
        TypeCode(typed);

        ReportSeen seen;
        AnswerNextReport(seen, Qt::Key(answer));
        // Returns only after the timer has answered the box, so seen is complete on the next line.
        QTest::mouseClick(form->Button1, Qt::LeftButton);

        QVERIFY(seen.shown);
        QCOMPARE(seen.caption, QStringLiteral("Lumetra CFOP"));
        QCOMPARE(seen.text, message);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.format, Qt::PlainText);
        QCOMPARE(seen.buttons, QStringList({QStringLiteral("OK"), QStringLiteral("Cancel")}));
        QCOMPARE(seen.defaultButton, QStringLiteral("OK"));
        // The window takes no input while the box is up, yet is not greyed out.
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        QVERIFY(!seen.mainWindowGreyedOut);

        // OK goes back to the window as the failed search left it, fully usable.
        QCOMPARE(form->Edit2->text(), k5102);
        QCOMPARE(form->Edit1->text(), typed);
        QVERIFY(form->isEnabled());
        form->Edit1->clear();
        TypeCode(QStringLiteral("1100"));
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QCOMPARE(form->Edit2->text(), kInvalida);
    }

    void enterInTheCodeFieldReportsAFailureToo()
    {
        TypeCode(QStringLiteral("abc"));
        ReportSeen seen;
        AnswerNextReport(seen, Qt::Key_Return);
        QTest::keyClick(form->Edit1, Qt::Key_Return);
        QVERIFY(seen.shown);
        // Compares up to the first line break only; the full wording is checked in
        // failedConversionShowsTheReport.
        QVERIFY(seen.text.startsWith(QStringLiteral("\"abc\" is an invalid float.\r\n")));
        QCOMPARE(form->Edit1->text(), QStringLiteral("abc"));
        QVERIFY(form->Edit2->text().isEmpty());
    }

    void statusBarStaysAlongTheBottom()
    {
        // A widget held to a fixed size, as MakeBorderFixed does outside Windows, clamps resize()
        // to that size. Lifting both limits lets the form really grow to 900 by 700.
        form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        form->setMinimumSize(0, 0);
        form->resize(900, 700);
        // The bar may be moved only once events are processed, so the comparison is retried. It
        // keeps its height of 23 and spans the new width, at y 677; the controls checked next keep
        // their design positions.
        QTRY_COMPARE(form->StatusBar1->geometry(), QRect(0, 700 - 23, 900, 23));
        QCOMPARE(form->TreeView1->geometry(), QRect(14, 182, 526, 207));
        QCOMPARE(form->Label1->geometry(), QRect(224, 397, 320, 12));
    }
};

int main(int argc, char** argv)
{
    // Comes before the tests because widgets need a running application object. It gets only the
    // program's name; the full argument list goes to qExec, which reads the test options from it.
    TApplication application(argv[0]);
    // The same text that failedConversionShowsTheReport expects as the report box's caption.
    Application->Title = "Lumetra CFOP";
    Application->Initialize();
    FormTest test;
    // The return value is the number of failed tests, so the process exits with zero only when
    // none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_form.moc"
