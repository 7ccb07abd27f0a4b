// Pictures and icons from PNG files, read by Qt's own PNG reader alone, and a window's icon at
// the sizes the window system shows it. Qt's usual loaders (QPixmap(file), QIcon(file)) first
// offer every file to every image plugin, in case one of them wants to override a built-in
// format, and so load all of them at start-up; naming the format and turning detection off reads
// the file with the built-in reader only.
#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

// The picture in a PNG file, or a null pixmap when there is none.
QPixmap PngPixmap(const QString& file);

// An icon with one size per PNG file found in folder (a resource folder such as ":/MAINICON"),
// or a null icon when the folder holds none. Nothing is read, not even the folder, before the
// icon is asked whether it is null, for its sizes (then only the files' headers) or for a picture,
// and a picture asked for at exactly the size of one of the files is read from that file alone: an
// icon set up at start for windows that may never show (the error report's) costs the start
// nothing, and a window system that asks for the sizes a folder holds ready never has its larger
// pictures read.
QIcon PngIconFromFolder(const QString& folder);

// An icon of one picture, the largest PNG file in folder, read as PngIconFromFolder reads; the
// folder's other files are that picture scaled ahead to their sizes, as IconAtWindowSizes would
// scale it, and are read instead of it when the picture is asked for at exactly one of those.
QIcon PngPictureIconFromFolder(const QString& folder);

// The window system's small and large icon sizes (16 and 32 pixels at 96 dpi) in device pixels
// for a screen of the given device pixel ratio: what a title bar and a task switcher show.
QList<QSize> WindowIconSizes(qreal devicePixelRatio);

// The icon a window hands the window system: for each of its small and large sizes, the best of
// icon's images, scaled to exactly that size, as Windows itself does with an icon. The best is
// the one of that size, else the smallest larger one, else the largest; with one image, that one
// is scaled (not kept in its proportions: an icon is square). Handing over only these keeps a
// large picture from travelling to the window manager whole. A null icon stays null.
QIcon IconAtWindowSizes(const QIcon& icon, qreal devicePixelRatio);
