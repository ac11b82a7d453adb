#pragma once

#include <QString>
#include <QtGlobal>

// The stored recording object: a 24-byte header, then a compound file of the
// object packager whose streams hold the object's OLE information, its
// picture and the package with the sound file. Shared by the build-time
// writer and the reader.
namespace StoredObjectFormat {

namespace Header {
constexpr qint64 headerLength = 0;       // 16 bits: the header's own length
constexpr qint64 compoundLength = 2;     // 32 bits: length of the compound file that follows
constexpr qint64 firstTimestamp = 6;     // 64 bits, a Windows file time
constexpr qint64 secondTimestamp = 14;   // 64 bits, equals the root entry's modification time
constexpr qint64 lastWord = 22;          // 16 bits
constexpr qint64 size = 24;
} // namespace Header

// Stream names begin with a control character, part of the name.
inline QString oleStreamName() { return QStringLiteral("\x01Ole"); }
inline QString compObjStreamName() { return QStringLiteral("\x01" "CompObj"); }
inline QString presentationStreamName() { return QStringLiteral("\x02OlePres000"); }
inline QString packageStreamName() { return QStringLiteral("\x01Ole10Native"); }

// The presentation stream: a 40-byte header before the picture.
namespace Presentation {
constexpr qint64 clipboardFormat = 0;   // 0xFFFFFFFF marker, then the format number
constexpr qint64 targetDeviceSize = 8;  // 4 when there is no target device
constexpr quint32 standardFormatMarker = 0xFFFFFFFF;
constexpr quint32 alternateFormatMarker = 0xFFFFFFFE;
constexpr quint32 metafilePictureFormat = 3;  // CF_METAFILEPICT
constexpr quint32 contentAspect = 1;          // DVASPECT_CONTENT
constexpr qint64 headerSize = 40;
constexpr qint64 trailingReservedSize = 18;
} // namespace Presentation

// Windows file times count 100-nanosecond intervals since 1601-01-01 UTC.
constexpr qint64 fileTimeOfUnixEpoch = 116444736000000000LL;
constexpr qint64 fileTicksPerMillisecond = 10000;

} // namespace StoredObjectFormat
