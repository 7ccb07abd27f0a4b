// Pictures and icons from PNG files, and a window's icon at its shown sizes: see pngicon.h.
#include "platform/pngicon.h"

#include <QDirIterator>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

QPixmap PngPixmap(const QString& file)
{
    QImageReader reader(file, "png");
    // With detection off, the reader keeps to the format named above. A failed read gives a null
    // image and so a null pixmap, which the caller has to test for.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

namespace {

qint64 Area(const QSize& size)
{
    return qint64(size.width()) * size.height();
}

bool SmallerArea(const QSize& a, const QSize& b)
{
    return Area(a) < Area(b);
}

QStringList PngFilesIn(const QString& folder)
{
    QStringList files;
    // Only files directly in the folder are found; subfolders are not entered.
    QDirIterator found(folder, {QStringLiteral("*.png")}, QDir::Files);
    while (found.hasNext())
        files.push_back(found.next());
    return files;
}

// Reads a picture only when it is asked for at exactly its size, as a window system asks for an
// icon's sizes (IconAtWindowSizes), and the sizes from the files' headers alone; anything else
// (painting, a size between the pictures', another mode) reads them all into a plain icon. A
// picture at a size of its own, made ahead, is then all that is read of an icon whose largest
// picture would cost the start more to read than the rest of its window.
class PngFilesIconEngine final : public QIconEngine
{
public:
    // With onePicture, the icon's one image is the folder's largest picture, and the other files
    // are that picture scaled ahead to their sizes: they answer a request for exactly their size
    // and are no images of the icon.
    PngFilesIconEngine(QString folder, bool onePicture)
        : folder_(std::move(folder)), onePicture_(onePicture)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        Pictures().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return Pictures().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        if (mode == QIcon::Normal && state == QIcon::Off && scale == 1.0) {
            const QList<QSize>& sizes = Sizes();
            const qsizetype file = sizes.indexOf(size);
            if (file >= 0)
                return Picture(file);
        }
        return Pictures().pixmap(size, scale, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        // The pictures are the icon's normal, unselected form; Qt derives the others from it.
        if (mode != QIcon::Normal || state != QIcon::Off)
            return {};
        const QList<QSize>& sizes = Sizes();
        if (onePicture_ && !sizes.isEmpty())
            return {sizes[largest_]};
        return sizes;
    }

    bool isNull() override { return Sizes().isEmpty(); }

    // The copy takes pictures already read along with it; one made earlier holds just the file
    // names and reads them itself when first asked.
    QIconEngine* clone() const override { return new PngFilesIconEngine(*this); }
    QString key() const override { return QStringLiteral("PngFilesIconEngine"); }

private:
    // The size of each file that is a PNG; a file that is not has no place in it.
    const QList<QSize>& Sizes()
    {
        if (!sizes_) {
            sizes_.emplace();
            QStringList readable;
            for (const QString& file : PngFilesIn(folder_)) {
                QImageReader reader(file, "png");
                reader.setAutoDetectImageFormat(false);
                const QSize size = reader.size();
                if (size.isValid() && !size.isEmpty()) {
                    readable.push_back(file);
                    sizes_->push_back(size);
                }
            }
            files_ = std::move(readable);
            read_.resize(files_.size());
            largest_ =
                std::max_element(sizes_->begin(), sizes_->end(), SmallerArea) - sizes_->begin();
        }
        return *sizes_;
    }

    const QPixmap& Picture(qsizetype file)
    {
        if (!read_[file])
            read_[file] = PngPixmap(files_[file]);
        return *read_[file];
    }

    const QIcon& Pictures()
    {
        if (!pictures_) {
            pictures_.emplace();
            for (qsizetype file = 0; file < Sizes().size(); ++file) {
                if (onePicture_ && file != largest_)
                    continue;
                const QPixmap& picture = Picture(file);
                if (!picture.isNull())
                    pictures_->addPixmap(picture);
            }
        }
        return *pictures_;
    }

    QString folder_;
    bool onePicture_;
    QStringList files_; // those whose size could be read, once it has been
    std::optional<QList<QSize>> sizes_;
    QList<std::optional<QPixmap>> read_;
    qsizetype largest_ = 0; // the largest picture among files_, once their sizes are read
    std::optional<QIcon> pictures_;
};

} // namespace

QIcon PngIconFromFolder(const QString& folder)
{
    return QIcon(new PngFilesIconEngine(folder, false));
}

QIcon PngPictureIconFromFolder(const QString& folder)
{
    return QIcon(new PngFilesIconEngine(folder, true));
}

QList<QSize> WindowIconSizes(qreal devicePixelRatio)
{
    // A ratio of zero or below counts as 1.
    const qreal ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    QList<QSize> sizes;
    for (const int side : {16, 32}) {
        // A ratio of 1.25 gives sides of 20 and 40; the lower bound of 1 keeps a tiny ratio from
        // rounding to an empty size.
        const int scaled = std::max(1, int(std::lround(side * ratio)));
        sizes.push_back(QSize(scaled, scaled));
    }
    return sizes;
}

namespace {

QSize BestImageFor(const QList<QSize>& images, const QSize& wanted)
{
    const QSize* best = nullptr;
    for (const QSize& image : images) {
        if (image == wanted)
            return image;
        if (image.width() >= wanted.width() && image.height() >= wanted.height() &&
            (best == nullptr || Area(image) < Area(*best)))
            best = &image;
    }
    if (best != nullptr)
        return *best;
    return *std::max_element(images.begin(), images.end(), SmallerArea);
}

} // namespace

QIcon IconAtWindowSizes(const QIcon& icon, qreal devicePixelRatio)
{
    const QList<QSize> images = icon.availableSizes();
    if (images.isEmpty())
        return icon;
    QIcon sized;
    for (const QSize& size : WindowIconSizes(devicePixelRatio)) {
        const QSize source = BestImageFor(images, size);
        QPixmap image;
        // An icon of one picture that needs scaling is first asked for the size itself: one that
        // holds the picture scaled ahead (PngPictureIconFromFolder) gives that, and Qt's own icons
        // give the picture scaled by the same smooth scaling when it fills the size exactly. An
        // answer of another size (a picture kept in its proportions, or smaller) is set aside.
        if (source != size && images.size() == 1) {
            image = icon.pixmap(size, 1.0);
            if (image.size() != size)
                image = QPixmap();
        }
        if (image.isNull()) {
            // Asked at its own size and a ratio of 1, the icon gives the image itself, unscaled.
            image = icon.pixmap(source, 1.0);
            if (image.size() != size)
                image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        sized.addPixmap(image);
    }
    return sized;
}
