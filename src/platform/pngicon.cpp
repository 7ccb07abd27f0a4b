// Pictures and icons from PNG files: see pngicon.h.
#include "platform/pngicon.h"

#include <QDirIterator>
#include <QImage>
#include <QImageReader>

QPixmap PngPixmap(const QString& file)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon PngIconFromFolder(const QString& folder)
{
    QIcon icon;
    QDirIterator files(folder, {QStringLiteral("*.png")}, QDir::Files);
    while (files.hasNext()) {
        const QPixmap size = PngPixmap(files.next());
        if (!size.isNull())
            icon.addPixmap(size);
    }
    return icon;
}
