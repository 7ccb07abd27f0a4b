// The bare window that the start-up benchmark sets lumetra-cfop against: a plain Qt Widgets
// window of the same client size, 553x434, holding one button and one label and nothing else.
// What lumetra-cfop takes beyond this is the cost of its own window, tree and catalogue.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare window");
    window.resize(553, 434);
    QPushButton button("Buscar", &window);
    button.setGeometry(40, 40, 75, 25);
    QLabel label("Código", &window);
    label.setGeometry(40, 80, 120, 20);
    window.show();
    return application.exec();
}
