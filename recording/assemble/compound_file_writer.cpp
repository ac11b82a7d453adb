/*
 * Builds a version 3 compound file in memory whose root storage holds the given streams.
 * writeCompoundFile first plans the layout: streams under the mini stream cutoff are packed into
 * the mini stream, larger ones get whole sectors, and the FAT grows until it indexes every sector,
 * its own included. It then hands out sector runs in a fixed order, zero-fills the file and writes
 * the header, FAT, directory, mini FAT and stream bytes at those positions. buildTree supplies the
 * red-black sibling tree that links the stream entries under the root in nameLess order.
 */
#include "compound_file_writer.h"

#include "byte_writer.h"
#include "compound_file_format.h"

#include <algorithm>
#include <functional>

namespace Cfb = CompoundFileFormat;

namespace {

// Returns how many whole units hold size bytes, not a rounded size: roundUp(100, 64) is 2. Callers
// multiply by the unit where they need bytes.
qint64 roundUp(qint64 size, qint64 unit)
{
    return (size + unit - 1) / unit;
}

// Directory order of names: shorter first, then by upper-case code units.
bool nameLess(const QString &a, const QString &b)
{
    // Length decides first, so "AB" sorts before "ABC" whatever the letters; only names of equal
    // length are compared unit by unit.
    if (a.size() != b.size())
        return a.size() < b.size();
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t ua = a.at(i).toUpper().unicode();
        const char16_t ub = b.at(i).toUpper().unicode();
        if (ua != ub)
            return ua < ub;
    }
    // Names that differ only in case compare as equal.
    return false;
}

// The defaults describe a black leaf with no siblings, which is also what the root entry gets.
struct TreeLinks
{
    quint32 left = Cfb::noStream;
    quint32 right = Cfb::noStream;
    quint8 colour = Cfb::Black;
};

// A balanced red-black tree of the root storage's members: the middle name
// of each range is the parent, so every empty link lies at the deepest or
// next-deepest level; the nodes of an incomplete deepest level are red, all
// others black, which gives every path the same number of black nodes.
QList<TreeLinks> buildTree(const QList<CompoundStream> &streams, quint32 *root)
{
    // Directory id i + 1 belongs to streams[i], since id 0 is the root entry; sorting ids keeps
    // the directory in the caller's order while the tree follows name order.
    QList<quint32> sorted;  // directory ids, which start at 1
    for (qsizetype i = 0; i < streams.size(); ++i)
        sorted.append(quint32(i + 1));
    std::sort(sorted.begin(), sorted.end(), [&](quint32 a, quint32 b) {
        return nameLess(streams.at(a - 1).name, streams.at(b - 1).name);
    });
    QList<TreeLinks> links(streams.size() + 1);
    QList<int> depth(streams.size() + 1);
    int maxDepth = 0;
    // Returns the top id of sorted[first..last], or noStream for an empty range. For 4 streams the
    // top is sorted[1], with sorted[0] on its left and sorted[2] on its right, whose right child
    // sorted[3] sits alone at depth 2.
    const std::function<quint32(qsizetype, qsizetype, int)> build = [&](qsizetype first, qsizetype last, int level) {
        if (first > last)
            return Cfb::noStream;
        const qsizetype middle = (first + last) / 2;
        const quint32 id = sorted.at(middle);
        depth[id] = level;
        maxDepth = std::max(maxDepth, level);
        links[id].left = build(first, middle - 1, level + 1);
        links[id].right = build(middle + 1, last, level + 1);
        return id;
    };
    *root = build(0, sorted.size() - 1, 0);
    // A tree of depth d is full with 2^(d+1) - 1 nodes. With 4 streams maxDepth is 2 and 4 is not
    // 7, so sorted[3] turns red and both paths count two black nodes; 3 streams form a full,
    // all-black tree.
    const bool complete = sorted.size() == (qsizetype(1) << (maxDepth + 1)) - 1;
    for (const quint32 id : sorted)
        links[id].colour = !complete && depth[id] == maxDepth ? Cfb::Red : Cfb::Black;
    return links;
}

// The first three fields go little-endian, the last eight bytes as they stand.
void putClassId(QByteArray &bytes, qsizetype at, const QUuid &id)
{
    putU32(bytes, at, id.data1);
    putU16(bytes, at + 4, id.data2);
    putU16(bytes, at + 6, id.data3);
    for (int i = 0; i < 8; ++i)
        bytes[at + 8 + i] = char(id.data4[i]);
}

// Writes over bytes the caller has zeroed; every field not set here stays zero, including the
// name's NUL terminator. The length counts that NUL in bytes, so "Root Entry" (10 units) gets 22.
void putEntry(QByteArray &bytes, qsizetype at, const QString &name, quint8 type, const TreeLinks &links,
              quint32 child, quint32 startSector, quint64 size)
{
    namespace E = Cfb::Entry;
    for (qsizetype i = 0; i < name.size(); ++i)
        putU16(bytes, at + E::name + 2 * i, name.at(i).unicode());
    putU16(bytes, at + E::nameLength, quint16((name.size() + 1) * 2));
    bytes[at + E::objectType] = char(type);
    bytes[at + E::colour] = char(links.colour);
    putU32(bytes, at + E::leftSibling, links.left);
    putU32(bytes, at + E::rightSibling, links.right);
    putU32(bytes, at + E::child, child);
    putU32(bytes, at + E::startSector, startSector);
    putU64(bytes, at + E::streamSize, size);
}

} // namespace

QByteArray writeCompoundFile(const QUuid &rootClass, quint64 rootModificationTime,
                             const QList<CompoundStream> &streams, CompoundLayout *layoutOut)
{
    namespace H = Cfb::Header;
    namespace E = Cfb::Entry;
    CompoundLayout layout;

    // Small streams go to the mini stream, each from a mini sector's start.
    QList<qint64> miniStart(streams.size(), -1);
    // Small streams take whole mini sectors from the current end: streams of 100 and 30 bytes get
    // mini sectors 0-1 and 2, and the mini stream grows to 192 bytes. Large streams only count
    // their sectors here; their place is chosen once the FAT size is known.
    for (qsizetype i = 0; i < streams.size(); ++i) {
        if (streams.at(i).bytes.size() < Cfb::miniStreamCutoff) {
            miniStart[i] = layout.miniStreamSize / Cfb::miniSectorSize;
            layout.miniStreamSize += roundUp(streams.at(i).bytes.size(), Cfb::miniSectorSize) * Cfb::miniSectorSize;
        } else {
            layout.streamSectors += roundUp(streams.at(i).bytes.size(), Cfb::sectorSize);
        }
    }
    const qint64 miniSectors = layout.miniStreamSize / Cfb::miniSectorSize;
    layout.miniFatSectors = roundUp(miniSectors, Cfb::indicesPerSector);
    // The mini stream itself is stored in regular sectors, like a large stream.
    layout.miniStreamSectors = roundUp(layout.miniStreamSize, Cfb::sectorSize);
    // The root plus one entry per stream, rounded up to whole directory sectors; the surplus
    // becomes empty entries.
    const qint64 entryCount = roundUp(streams.size() + 1, Cfb::entriesPerSector) * Cfb::entriesPerSector;
    layout.directorySectors = entryCount / Cfb::entriesPerSector;

    // The FAT must index every sector, its own included.
    const qint64 otherSectors = layout.directorySectors + layout.miniFatSectors + layout.miniStreamSectors
                                + layout.streamSectors;
    // Each FAT sector adds a sector to index. With 300 other sectors and 128 indices per sector: 1
    // covers 128 < 301, 2 cover 256 < 302, 3 cover 384 >= 303, so 3.
    while (layout.fatSectors * Cfb::indicesPerSector < otherSectors + layout.fatSectors)
        ++layout.fatSectors;
    layout.totalSectors = otherSectors + layout.fatSectors;
    // The header lists up to 109 FAT sectors, enough for about 7 MB; larger
    // files would need DIFAT sectors, which nothing written here needs.
    if (layout.fatSectors > Cfb::headerDifatEntries)
        return QByteArray();

    // Sectors in order: FAT, directory, mini FAT, mini stream, streams.
    QList<quint32> fat(layout.fatSectors * Cfb::indicesPerSector, Cfb::freeSector);
    // Runs are handed out in call order, so the FAT starts at sector 0 and each later run follows
    // the one before.
    quint32 next = 0;
    // Returns the first of count sectors from next, or endOfChain for count 0. A nonzero mark
    // fills every entry of the run; mark 0 chains the run, each entry naming the next sector and
    // the last endOfChain.
    const auto allocate = [&](qint64 count, quint32 mark) {
        const quint32 first = count > 0 ? next : Cfb::endOfChain;
        for (qint64 i = 0; i < count; ++i, ++next)
            fat[next] = mark != 0 ? mark : (i + 1 < count ? next + 1 : Cfb::endOfChain);
        return first;
    };
    const quint32 firstFat = allocate(layout.fatSectors, Cfb::fatSectorMark);
    const quint32 firstDirectory = allocate(layout.directorySectors, 0);
    const quint32 firstMiniFat = allocate(layout.miniFatSectors, 0);
    const quint32 firstMiniStream = allocate(layout.miniStreamSectors, 0);
    QList<quint32> streamStart(streams.size());
    for (qsizetype i = 0; i < streams.size(); ++i) {
        // A mini stream's start is its mini sector index; each large stream gets one run after the
        // mini stream.
        streamStart[i] = miniStart[i] >= 0 ? quint32(miniStart[i])
                                           : allocate(roundUp(streams.at(i).bytes.size(), Cfb::sectorSize), 0);
    }

    // Zero fill supplies the NUL terminators, the unset entry fields and the padding after each
    // stream's last byte.
    QByteArray file(Cfb::headerSize + layout.totalSectors * Cfb::sectorSize, '\0');
    const auto sectorAt = [](quint32 sector) { return Cfb::headerSize + qint64(sector) * Cfb::sectorSize; };

    file.replace(H::signature, 8, Cfb::signatureBytes, 8);
    putU16(file, H::minorVersion, Cfb::minorVersion);
    putU16(file, H::majorVersion, Cfb::majorVersion);
    putU16(file, H::byteOrder, Cfb::byteOrderMark);
    putU16(file, H::sectorShift, Cfb::sectorShift);
    putU16(file, H::miniSectorShift, Cfb::miniSectorShift);
    putU32(file, H::directorySectorCount, 0);  // always 0 with 512-byte sectors
    putU32(file, H::fatSectorCount, quint32(layout.fatSectors));
    putU32(file, H::firstDirectorySector, firstDirectory);
    putU32(file, H::miniStreamCutoff, Cfb::miniStreamCutoff);
    putU32(file, H::firstMiniFatSector, firstMiniFat);
    putU32(file, H::miniFatSectorCount, quint32(layout.miniFatSectors));
    putU32(file, H::firstDifatSector, Cfb::endOfChain);
    putU32(file, H::difatSectorCount, 0);
    // Lists FAT sectors firstFat, firstFat + 1 and so on; the remaining slots are marked free.
    for (qint64 i = 0; i < Cfb::headerDifatEntries; ++i)
        putU32(file, H::difat + 4 * i, i < layout.fatSectors ? quint32(firstFat + i) : Cfb::freeSector);
    for (qint64 i = 0; i < fat.size(); ++i)
        putU32(file, sectorAt(firstFat) + 4 * i, fat.at(i));

    // The directory: the root, the streams, then empty entries.
    quint32 treeRoot = Cfb::noStream;
    const QList<TreeLinks> links = buildTree(streams, &treeRoot);
    const qint64 directoryAt = sectorAt(firstDirectory);
    // The root entry describes the mini stream: its start, or endOfChain when no stream is small,
    // and the rounded miniStreamSize.
    putEntry(file, directoryAt, QStringLiteral("Root Entry"), Cfb::RootStorage, TreeLinks{}, treeRoot,
             layout.miniStreamSize > 0 ? firstMiniStream : Cfb::endOfChain, quint64(layout.miniStreamSize));
    putClassId(file, directoryAt + E::classId, rootClass);
    putU64(file, directoryAt + E::modificationTime, rootModificationTime);
    for (qsizetype i = 0; i < streams.size(); ++i) {
        putEntry(file, directoryAt + (i + 1) * Cfb::directoryEntrySize, streams.at(i).name, Cfb::Stream,
                 links.at(i + 1), Cfb::noStream, streamStart.at(i), quint64(streams.at(i).bytes.size()));
    }
    // Only the links are set; left at zero they would point to entry 0, the root.
    for (qint64 id = streams.size() + 1; id < entryCount; ++id) {
        const qint64 at = directoryAt + id * Cfb::directoryEntrySize;
        putU32(file, at + E::leftSibling, Cfb::noStream);
        putU32(file, at + E::rightSibling, Cfb::noStream);
        putU32(file, at + E::child, Cfb::noStream);
    }

    // The mini FAT and the mini stream, then the large streams.
    const qint64 miniFatAt = sectorAt(firstMiniFat);
    // Every entry starts free, so slots past the last used mini sector stay free.
    for (qint64 i = 0; i < layout.miniFatSectors * Cfb::indicesPerSector; ++i)
        putU32(file, miniFatAt + 4 * i, Cfb::freeSector);
    for (qsizetype i = 0; i < streams.size(); ++i) {
        const QByteArray &bytes = streams.at(i).bytes;
        if (miniStart[i] >= 0) {
            const qint64 count = roundUp(bytes.size(), Cfb::miniSectorSize);
            // A stream's mini sectors are consecutive from miniStart: 100 bytes at mini sector 0
            // give entry 0 pointing to 1 and entry 1 holding endOfChain.
            for (qint64 m = 0; m < count; ++m) {
                putU32(file, miniFatAt + 4 * (miniStart[i] + m),
                       m + 1 < count ? quint32(miniStart[i] + m + 1) : Cfb::endOfChain);
            }
            // The mini stream occupies one contiguous run, so a mini sector's offset inside it is
            // plain arithmetic.
            file.replace(sectorAt(firstMiniStream) + miniStart[i] * Cfb::miniSectorSize, bytes.size(), bytes);
        } else {
            // The rest of the last sector stays zero.
            file.replace(sectorAt(streamStart.at(i)), bytes.size(), bytes);
        }
    }
    if (layoutOut)
        *layoutOut = layout;
    return file;
}
