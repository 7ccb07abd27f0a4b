// Pictures and icons from PNG files, and a window's icon at its shown sizes: see pngicon.h.
#include "platform/pngicon.h"

#include <QDirIterator>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>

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

QList<QSize> WindowIconSizes(qreal devicePixelRatio)
{
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    QList<QSize> sizes;
    for (const int side : {16, 32}) {
        const int scaled = std::max(1, int(std::lround(side * ratio)));
        sizes.push_back(QSize(scaled, scaled));
    }
    return sizes;
}

namespace {

QSize BestImageFor(const QList<QSize>& images, const QSize& wanted)
{
    auto area = [](const QSize& s) { return qint64(s.width()) * s.height(); };
    const QSize* best = nullptr;
    for (const QSize& image : images) {
        if (image == wanted)
            return image;
        if (image.width() >= wanted.width() && image.height() >= wanted.height() &&
            (best == nullptr || area(image) < area(*best)))
            best = &image;
    }
    if (best != nullptr)
        return *best;
    return *std::max_element(images.begin(), images.end(),
                             [&](const QSize& a, const QSize& b) { return area(a) < area(b); });
}

} // namespace

QIcon IconAtWindowSizes(const QIcon& icon, qreal devicePixelRatio)
{
    const QList<QSize> images = icon.availableSizes();
    if (images.isEmpty())
        return icon;
    QIcon sized;
    for (const QSize& size : WindowIconSizes(devicePixelRatio)) {
        // Asked at its own size and a ratio of 1, the icon gives the image itself, unscaled.
        const QSize source = BestImageFor(images, size);
        QPixmap image = icon.pixmap(source, 1.0);
        if (image.size() != size)
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sized.addPixmap(image);
    }
    return sized;
}
