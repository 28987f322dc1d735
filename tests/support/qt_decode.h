#pragma once
// What Qt's own reader makes of a file's bytes, taken in as every picture is: the
// reference our readers are held to.

#include "core/base/safe_file.h"
#include "core/raster/raster.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <optional>

namespace support {

// nullopt where Qt's reader for `format` ("png", "tiff", ...) refuses the bytes.
inline std::optional<derovar::Raster> qt_decode(const derovar::Bytes& bytes, const char* format) {
    QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    QImage image;
    if (!reader.read(&image) || image.isNull()) return std::nullopt;
    return derovar::Raster::from_qimage(image);
}

}  // namespace support
