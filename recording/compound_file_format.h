#pragma once

#include <QtGlobal>

// The published layout of an OLE compound file, version 3 with 512-byte
// sectors: offsets of the header's fields and of a directory entry's fields,
// and the special values of the sector tables. Shared by the build-time
// writer and the reader.
namespace CompoundFileFormat {

constexpr char signatureBytes[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};

constexpr quint16 minorVersion = 0x003E;
constexpr quint16 majorVersion = 3;
constexpr quint16 byteOrderMark = 0xFFFE;
constexpr quint16 sectorShift = 9;
constexpr quint16 miniSectorShift = 6;
constexpr qint64 sectorSize = 1 << sectorShift;
constexpr qint64 miniSectorSize = 1 << miniSectorShift;
constexpr quint32 miniStreamCutoff = 4096;
constexpr qint64 headerSize = 512;
constexpr qint64 directoryEntrySize = 128;
constexpr qint64 entriesPerSector = sectorSize / directoryEntrySize;
constexpr qint64 indicesPerSector = sectorSize / 4;
constexpr int headerDifatEntries = 109;

// Sector table values above the last regular sector index.
constexpr quint32 maxRegularSector = 0xFFFFFFFA;
constexpr quint32 difatSectorMark = 0xFFFFFFFC;
constexpr quint32 fatSectorMark = 0xFFFFFFFD;
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr quint32 freeSector = 0xFFFFFFFF;
constexpr quint32 noStream = 0xFFFFFFFF;

namespace Header {
constexpr qint64 signature = 0x00;
constexpr qint64 classId = 0x08;
constexpr qint64 minorVersion = 0x18;
constexpr qint64 majorVersion = 0x1A;
constexpr qint64 byteOrder = 0x1C;
constexpr qint64 sectorShift = 0x1E;
constexpr qint64 miniSectorShift = 0x20;
constexpr qint64 directorySectorCount = 0x28;
constexpr qint64 fatSectorCount = 0x2C;
constexpr qint64 firstDirectorySector = 0x30;
constexpr qint64 transactionSignature = 0x34;
constexpr qint64 miniStreamCutoff = 0x38;
constexpr qint64 firstMiniFatSector = 0x3C;
constexpr qint64 miniFatSectorCount = 0x40;
constexpr qint64 firstDifatSector = 0x44;
constexpr qint64 difatSectorCount = 0x48;
constexpr qint64 difat = 0x4C;
} // namespace Header

namespace Entry {
constexpr qint64 name = 0x00;
constexpr qint64 nameCapacity = 64;
constexpr qint64 nameLength = 0x40;
constexpr qint64 objectType = 0x42;
constexpr qint64 colour = 0x43;
constexpr qint64 leftSibling = 0x44;
constexpr qint64 rightSibling = 0x48;
constexpr qint64 child = 0x4C;
constexpr qint64 classId = 0x50;
constexpr qint64 stateBits = 0x60;
constexpr qint64 creationTime = 0x64;
constexpr qint64 modificationTime = 0x6C;
constexpr qint64 startSector = 0x74;
constexpr qint64 streamSize = 0x78;
} // namespace Entry

enum ObjectType : quint8 { Unallocated = 0, Storage = 1, Stream = 2, RootStorage = 5 };
enum Colour : quint8 { Red = 0, Black = 1 };

} // namespace CompoundFileFormat
