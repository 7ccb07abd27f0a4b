// Lumetra CFOP: the program's entry point.
#include "platform/application.h"
#include "unit1.h"

int main(int argc, char** argv)
{
    Q_UNUSED(argc);
    TApplication application(argv[0]);
    Application->Title = "Lumetra CFOP";
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
    return application.ExitCode();
}
