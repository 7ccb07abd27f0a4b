// Lumetra CFOP: the program's entry point.
#include "platform/application.h"
#include "unit1.h"

#include <QGuiApplication>

int main(int argc, char** argv)
{
    Q_UNUSED(argc);
    TApplication application(argv[0]);
    Application->Title = "Lumetra CFOP";
    // Lets desktops match the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("br.com.lumetra.Cfop"));
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return application.ExitCode();
}
