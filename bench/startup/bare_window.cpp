// The bare window that the start-up benchmark sets lumetra-cfop against: a plain Qt Widgets
// window of the same client size, 553x434, holding one button and one label and nothing else.
// What lumetra-cfop takes beyond this is the cost of its own window, tree and catalogue.
//
// Built a second time as floor-window (LUMETRA_FLOOR_WINDOW): the bare window plus the two
// things lumetra-cfop's window cannot show without, whatever else it does or leaves out.
// - A font measured before the window is shown. Qt measures a group box's title as the box is
//   made, so the form's fonts are set up before its map event; the bare window, whose widgets
//   have fixed places and no titles, sets them up only when it first paints, after its map.
// - The window's own icon, read from its 399x240 picture and handed to the window manager at the
//   small and large icon sizes, as the program's window does.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#ifdef LUMETRA_FLOOR_WINDOW
#include "platform/pngicon.h"

#include <QFontMetrics>
#include <QIcon>
#include <QScreen>
#endif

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
#ifdef LUMETRA_FLOOR_WINDOW
    window.setWindowIcon(IconAtWindowSizes(PngPictureIconFromFolder(QStringLiteral(":/WINDOWICON")),
                                           window.screen()->devicePixelRatio()));
    label.setMinimumHeight(QFontMetrics(label.font()).height());
#endif
    window.show();
    return application.exec();
}
