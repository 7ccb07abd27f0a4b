// Pictures and icons from PNG files, read by Qt's own PNG reader alone. Qt's usual loaders
// (QPixmap(file), QIcon(file)) first offer every file to every image plugin, in case one of
// them wants to override a built-in format, and so load all of them at start-up; naming the
// format and turning detection off reads the file with the built-in reader only.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The picture in a PNG file, or a null pixmap when there is none. Also the .ui files' pixmap
// function, so the window's icon is read this way too.
QPixmap PngPixmap(const QString& file);

// An icon with one size per PNG file found in folder (a resource folder such as ":/MAINICON"),
// or a null icon when there is none.
QIcon PngIconFromFolder(const QString& folder);
