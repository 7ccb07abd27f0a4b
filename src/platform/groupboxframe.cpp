#include "platform/groupboxframe.h"

#include "platform/pngicon.h"

#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <QPixmapCache>
#include <QString>
#include <QStyle>

#include <cstddef>

namespace {

// Where Fusion finds the frame's picture (qfusionstyle.cpp, PE_FrameGroupBox).
const char* const kFusionFrame = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";

// A number as QPixmap::load writes it into its cache key: each byte in memory order, its low
// hexadecimal digit first.
template <class T> void AppendKeyHex(QString& key, T value)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) {
        key += QChar(digits[bytes[i] & 0xf]);
        key += QChar(digits[bytes[i] >> 4]);
    }
}

// QPixmap::load's key for a file: "qt_pixmap", the absolute path, then the modification time in
// seconds, the size and the kind of pixmap (0, a plain pixmap).
QString PixmapCacheKey(const QFileInfo& file)
{
    QString key = QStringLiteral("qt_pixmap") + file.absoluteFilePath();
    AppendKeyHex(key, static_cast<unsigned int>(file.lastModified().toSecsSinceEpoch()));
    AppendKeyHex(key, static_cast<quint64>(file.size()));
    AppendKeyHex(key, 0u);
    return key;
}

} // namespace

void CacheGroupBoxFrame()
{
    const QStyle* style = QApplication::style();
    if (style == nullptr || style->name().compare(u"fusion", Qt::CaseInsensitive) != 0)
        return;
    const QFileInfo file(QString::fromLatin1(kFusionFrame));
    if (!file.exists())
        return;
    const QPixmap picture = PngPixmap(file.filePath());
    if (!picture.isNull())
        QPixmapCache::insert(PixmapCacheKey(file), picture);
}
