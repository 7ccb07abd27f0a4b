// The middle comparison window of the start-up benchmark: lumetra-cfop's own form from the same
// unit1.ui (its ten controls, the tree's look, the icons, the frame), started the same way, but
// with no catalogue and nothing in the tree. Between the bare window and lumetra-cfop, it splits
// the start-up cost into Qt's price for these controls and the cost of the catalogue.
#include "ui_unit1.h"
#include "unit1.h"

#include "platform/application.h"
#include "platform/controls.h"
#include "platform/windowframe.h"

#include <QGuiApplication>

// Holds the slots the form's connections name, so that uic's connections find them.
class ControlsForm : public QWidget
{
    Q_OBJECT

public:
    ControlsForm()
    {
        ui_.setupUi(this);
        move(property("designedPosition").toPoint());
        MakeBorderFixed(this);
        KeepAlongBottom(ui_.StatusBar1);
        ui_.Button1->setFocus();
        GiveNoticeItsOwnFont(ui_.Label1);
    }

public slots:
    void Button1Click() {}
    void Button2Click() {}
    void Edit1Change() {}
    void Edit2Change() {}
    void Edit1KeyPress(QObject*, QChar&) {}

private:
    Ui::TForm1 ui_;
};

int main(int argc, char** argv)
{
    Q_UNUSED(argc);
    TApplication application(argv[0]);
    Application->Title = "Lumetra CFOP";
    QGuiApplication::setDesktopFileName(QStringLiteral("br.com.lumetra.Cfop"));
    Application->Initialize();
    ControlsForm* form = nullptr;
    Application->CreateForm(form);
    Application->Run();
    return application.ExitCode();
}

#include "controls_window.moc"
