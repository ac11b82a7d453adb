/*
 * Parses a version 3 compound file from a byte view and gives access to the streams of its root
 * storage. The constructor runs the header, FAT with DIFAT, directory, mini FAT with mini stream
 * and root tree stages in that order, each only while no defect has been recorded and each using
 * the tables the earlier ones filled. m_sectorRoles records which sectors hold the file's own
 * structure, so that followChain can refuse chains running through them. Afterwards findStream
 * locates a root member by name and readStream returns its bytes, as a view into the file or as an
 * assembled copy.
 */
#include "compound_file.h"

#include "compound_file_format.h"

#include <QSet>

namespace Cfb = CompoundFileFormat;

// Borrows the bytes, so the result is valid only while the buffer behind them lives.
StreamBytes StreamBytes::viewOf(QByteArrayView bytes)
{
    StreamBytes stream;
    stream.m_view = bytes;
    return stream;
}

StreamBytes StreamBytes::copyOf(QByteArray bytes)
{
    StreamBytes stream;
    stream.m_isCopy = true;
    stream.m_copy = std::move(bytes);
    return stream;
}

namespace {

// Whole sectors needed for size bytes, in unsigned 64-bit arithmetic: 1000 bytes in 512-byte
// sectors give 2.
qint64 sectorsFor(quint64 size, qint64 sectorSize)
{
    return qint64((size + quint64(sectorSize) - 1) / quint64(sectorSize));
}

QUuid readClassId(const ByteView &bytes, qint64 at)
{
    return QUuid(bytes.u32(at), bytes.u16(at + 4), bytes.u16(at + 6),
                 bytes.u8(at + 8), bytes.u8(at + 9), bytes.u8(at + 10), bytes.u8(at + 11),
                 bytes.u8(at + 12), bytes.u8(at + 13), bytes.u8(at + 14), bytes.u8(at + 15));
}

} // namespace

// m_file only views the bytes, so they must outlive this object and every view it hands out;
// objectOffset is added to each reported offset.
CompoundFile::CompoundFile(QByteArrayView bytes, qint64 objectOffset)
    : m_file(bytes), m_objectOffset(objectOffset)
{
    readHeader();
    if (m_defects.isEmpty())
        readFat();
    if (m_defects.isEmpty())
        readDirectory();
    if (m_defects.isEmpty())
        readMiniStream();
    if (m_defects.isEmpty())
        walkRootTree();
    // On a defect nothing partial stays visible: root() falls back to an empty entry, findStream
    // finds nothing and readStream returns the recorded defects.
    if (!m_defects.isEmpty()) {
        m_directory.clear();
        m_rootMembers.clear();
        m_miniStream.reset();
    }
}

const DirectoryEntry &CompoundFile::root() const
{
    // Stands in when the directory was never read or was cleared, so callers always get a
    // reference.
    static const DirectoryEntry none;
    return m_directory.isEmpty() ? none : m_directory.first();
}

void CompoundFile::report(DefectReport &defects, qint64 fileOffset, const QString &what) const
{
    defects.add(QStringLiteral("compound file"), m_objectOffset + fileOffset, what);
}

QString CompoundFile::roleName(SectorRole role)
{
    switch (role) {
    case SectorRole::Fat: return QStringLiteral("FAT");
    case SectorRole::Difat: return QStringLiteral("DIFAT");
    case SectorRole::Directory: return QStringLiteral("directory");
    case SectorRole::MiniFat: return QStringLiteral("mini FAT");
    case SectorRole::None: break;
    }
    return QString();
}

// Sector 0 starts right after the header, sector 2 at headerSize + 1024; callers check the index
// against m_sectorCount first.
qint64 CompoundFile::sectorOffset(quint32 sector)
{
    return Cfb::headerSize + qint64(sector) * Cfb::sectorSize;
}

void CompoundFile::readHeader()
{
    namespace H = Cfb::Header;
    const ByteView &f = m_file;
    if (!f.has(0, Cfb::headerSize)) {
        report(m_defects, 0, QStringLiteral("%1 bytes are too few for the %2-byte header")
                                 .arg(f.size()).arg(Cfb::headerSize));
        return;
    }
    const auto check = [&](bool sound, qint64 at, const QString &what) {
        if (!sound)
            report(m_defects, at, what);
        return sound;
    };
    // The checks stop at the first mismatch, so only one header defect is reported.
    if (!check(f.slice(H::signature, 8) == QByteArrayView(Cfb::signatureBytes, 8), H::signature,
               QStringLiteral("no compound file signature"))
        || !check(f.u16(H::byteOrder) == Cfb::byteOrderMark, H::byteOrder,
                  QStringLiteral("byte order mark %1, expected 0xFFFE").arg(f.u16(H::byteOrder)))
        || !check(f.u16(H::majorVersion) == Cfb::majorVersion, H::majorVersion,
                  QStringLiteral("major version %1, expected 3").arg(f.u16(H::majorVersion)))
        || !check(f.u16(H::sectorShift) == Cfb::sectorShift, H::sectorShift,
                  QStringLiteral("sector shift %1, expected 9").arg(f.u16(H::sectorShift)))
        || !check(f.u16(H::miniSectorShift) == Cfb::miniSectorShift, H::miniSectorShift,
                  QStringLiteral("mini sector shift %1, expected 6").arg(f.u16(H::miniSectorShift)))
        || !check(f.u32(H::miniStreamCutoff) == Cfb::miniStreamCutoff, H::miniStreamCutoff,
                  QStringLiteral("mini stream cutoff %1, expected 4096").arg(f.u32(H::miniStreamCutoff))))
        return;
    // Only whole sectors count: 1300 bytes after the header give 2 sectors, and the last 276 bytes
    // are never addressed.
    m_sectorCount = (f.size() - Cfb::headerSize) / Cfb::sectorSize;
    m_sectorRoles.assign(size_t(m_sectorCount), SectorRole::None);
}

void CompoundFile::readFat()
{
    namespace H = Cfb::Header;
    const ByteView &f = m_file;
    const quint32 fatCount = f.u32(H::fatSectorCount);
    // Bounding the declared count by the sectors present also bounds every loop below.
    if (fatCount > m_sectorCount) {
        report(m_defects, H::fatSectorCount, QStringLiteral("%1 FAT sectors declared, the file has %2 sectors")
                                                 .arg(fatCount).arg(m_sectorCount));
        return;
    }
    // Where each FAT sector's index is stored: the header's DIFAT, then the
    // DIFAT sectors, each ending with the index of the next.
    QList<qint64> fatIndexAt;
    // With 3 FAT sectors only the first 3 header slots are used and no DIFAT sector is read.
    for (int i = 0; i < Cfb::headerDifatEntries && fatIndexAt.size() < fatCount; ++i)
        fatIndexAt.append(H::difat + 4 * i);
    qint64 linkAt = H::firstDifatSector;
    // Each DIFAT sector gives indicesPerSector - 1 indices and keeps its last 4 bytes for the next
    // link. Marking it Difat ends any loop, so the walk takes at most m_sectorCount steps; it
    // stops as soon as fatCount indices are collected.
    while (fatIndexAt.size() < fatCount) {
        const quint32 difatSector = f.u32(linkAt);
        if (difatSector == Cfb::endOfChain) {
            report(m_defects, linkAt, QStringLiteral("the DIFAT ends after %1 of %2 FAT sector indices")
                                          .arg(fatIndexAt.size()).arg(fatCount));
            return;
        }
        if (difatSector >= m_sectorCount) {
            report(m_defects, linkAt, QStringLiteral("DIFAT sector index %1 is out of range (%2 sectors)")
                                          .arg(difatSector).arg(m_sectorCount));
            return;
        }
        if (m_sectorRoles[difatSector] == SectorRole::Difat) {
            report(m_defects, linkAt, QStringLiteral("DIFAT chain loops back to sector %1").arg(difatSector));
            return;
        }
        m_sectorRoles[difatSector] = SectorRole::Difat;
        const qint64 at = sectorOffset(difatSector);
        for (qint64 i = 0; i < Cfb::indicesPerSector - 1 && fatIndexAt.size() < fatCount; ++i)
            fatIndexAt.append(at + 4 * i);
        linkAt = at + Cfb::sectorSize - 4;
    }
    m_fat.reserve(fatCount * Cfb::indicesPerSector);
    for (const qint64 indexAt : fatIndexAt) {
        const quint32 fatSector = f.u32(indexAt);
        // A sector inside the file keeps the bulk read below in bounds.
        if (fatSector >= m_sectorCount) {
            report(m_defects, indexAt, QStringLiteral("FAT sector index %1 is out of range (%2 sectors)")
                                           .arg(fatSector).arg(m_sectorCount));
            return;
        }
        // The FAT must also hold the sector's own entry, checked after the loop: with 2 FAT
        // sectors of 128 entries, sector 300 would have none.
        if (fatSector >= qint64(fatCount) * Cfb::indicesPerSector) {
            report(m_defects, indexAt, QStringLiteral("FAT sector %1 lies past the FAT's %2 entries")
                                           .arg(fatSector).arg(qint64(fatCount) * Cfb::indicesPerSector));
            return;
        }
        if (const SectorRole role = m_sectorRoles[fatSector]; role != SectorRole::None) {
            report(m_defects, indexAt, role == SectorRole::Fat
                                           ? QStringLiteral("FAT sector %1 is listed twice").arg(fatSector)
                                           : QStringLiteral("FAT sector %1 is a DIFAT sector").arg(fatSector));
            return;
        }
        m_sectorRoles[fatSector] = SectorRole::Fat;
        m_fatSectors.append(fatSector);
        // A whole sector lies in the file (fatSector < m_sectorCount): read it
        // in one go rather than entry by entry, the bulk of opening the object.
        const qsizetype first = m_fat.size();
        // Sectors are appended in list order, so entry n lies in the (n / indicesPerSector)-th
        // listed sector, as tableEntryAt assumes.
        m_fat.resize(first + Cfb::indicesPerSector);
        qFromLittleEndian<quint32>(f.bytes().data() + sectorOffset(fatSector), Cfb::indicesPerSector,
                                   m_fat.data() + first);
    }
    // The FAT marks its own sectors, so that no chain can take them up.
    for (const quint32 fatSector : std::as_const(m_fatSectors)) {
        const quint32 mark = m_fat.at(fatSector);
        if (mark != Cfb::fatSectorMark) {
            report(m_defects, tableEntryAt(Table::Fat, fatSector),
                   QStringLiteral("FAT sector %1 is marked 0x%2, not as a FAT sector")
                       .arg(fatSector).arg(mark, 8, 16, QLatin1Char('0')));
            return;
        }
    }
}

qint64 CompoundFile::tableEntryAt(Table table, quint32 index) const
{
    // Index 130 with 128 indices per sector lies in the second listed sector, 8 bytes in; the
    // index must have a listed sector, which followChain checks first.
    const QList<quint32> &sectors = table == Table::Fat ? m_fatSectors : m_miniFatSectors;
    return sectorOffset(sectors.at(index / Cfb::indicesPerSector)) + 4 * (index % Cfb::indicesPerSector);
}

qint64 CompoundFile::miniSectorCount() const
{
    // A partial last mini sector counts: 130 bytes give 3. Zero until readMiniStream has run.
    return m_miniStream ? sectorsFor(m_miniStream->bytes().size(), Cfb::miniSectorSize) : 0;
}

// Follows a chain of sectors (or mini sectors) from start, where start was
// read at startLinkAt: wanted sectors, which must be followed by the end of
// chain, or up to the end of chain when wanted is negative. Each index must
// lie in the file, hold none of the file's own structure and be met only
// once, so the walk ends within as many steps as there are sectors.
std::optional<QList<quint32>> CompoundFile::followChain(Table table, quint32 start, qint64 startLinkAt,
                                                         qint64 wanted, const QString &what,
                                                         DefectReport &defects) const
{
    const QList<quint32> &entries = table == Table::Fat ? m_fat : m_miniFat;
    const qint64 limit = table == Table::Fat ? m_sectorCount : miniSectorCount();
    const QString kind = table == Table::Fat ? QStringLiteral("sector") : QStringLiteral("mini sector");
    // Each step sets a new flag below limit, so the loop ends within limit steps.
    std::vector<bool> seen(limit);
    QList<quint32> chain;
    quint32 current = start;
    qint64 linkAt = startLinkAt;
    // With a count, endOfChain before enough sectors is a defect; without one it ends the loop, so
    // the check below fires only with a count.
    while (wanted < 0 ? current != Cfb::endOfChain : chain.size() < wanted) {
        if (current == Cfb::endOfChain) {
            report(defects, linkAt, QStringLiteral("%1 ends after %2 of its %3 %4s")
                                        .arg(what).arg(chain.size()).arg(wanted).arg(kind));
            return std::nullopt;
        }
        if (current >= limit || current >= entries.size()) {
            report(defects, linkAt, QStringLiteral("%1: %2 index %3 is out of range (%4 %2s)")
                                        .arg(what, kind).arg(current).arg(qMin(limit, entries.size())));
            return std::nullopt;
        }
        if (seen[current]) {
            report(defects, linkAt, QStringLiteral("%1: chain loops back to %2 %3").arg(what, kind).arg(current));
            return std::nullopt;
        }
        // Only regular chains are checked against roles, so they cannot enter FAT, DIFAT,
        // directory or mini FAT sectors marked so far.
        if (table == Table::Fat && m_sectorRoles[current] != SectorRole::None) {
            report(defects, linkAt, QStringLiteral("%1: chain runs through %2 sector %3")
                                        .arg(what, roleName(m_sectorRoles[current])).arg(current));
            return std::nullopt;
        }
        seen[current] = true;
        chain.append(current);
        // A later defect then names the table entry that led to the bad index; the first names
        // startLinkAt.
        linkAt = tableEntryAt(table, current);
        current = entries.at(current);
    }
    // With wanted 0 the loop never runs, start is not examined and an empty chain is returned.
    if (wanted > 0 && current != Cfb::endOfChain) {
        report(defects, linkAt, QStringLiteral("%1 runs on past its %2 %3s").arg(what).arg(wanted).arg(kind));
        return std::nullopt;
    }
    return chain;
}

// A stream's bytes from its regular sectors: a view when they follow one
// another, as in the built-in object, otherwise a copy.
StreamBytes CompoundFile::gather(const QList<quint32> &chain, qint64 size) const
{
    bool contiguous = true;
    // [7, 8, 9] is contiguous; [5, 9] is not.
    for (qsizetype i = 1; i < chain.size() && contiguous; ++i)
        contiguous = chain.at(i) == chain.at(0) + i;
    if (chain.isEmpty())
        return StreamBytes::viewOf(QByteArrayView());
    // The chain's sectors lie in the file and number sectorsFor(size), so size bytes from the
    // first stay within them.
    if (contiguous)
        return StreamBytes::viewOf(m_file.slice(sectorOffset(chain.at(0)), size));
    QByteArray copy;
    copy.reserve(size);
    for (const quint32 sector : chain)
        copy.append(m_file.slice(sectorOffset(sector), qMin(Cfb::sectorSize, size - copy.size())));
    return StreamBytes::copyOf(copy);
}

void CompoundFile::readDirectory()
{
    namespace H = Cfb::Header;
    namespace E = Cfb::Entry;
    const ByteView &f = m_file;
    // The directory has no declared length, so its chain runs to endOfChain.
    const auto chain = followChain(Table::Fat, f.u32(H::firstDirectorySector), H::firstDirectorySector,
                                   -1, QStringLiteral("directory"), m_defects);
    if (!chain)
        return;
    if (chain->isEmpty()) {
        report(m_defects, H::firstDirectorySector, QStringLiteral("the directory has no sectors"));
        return;
    }
    // Marked only after the walk, so the mini FAT, mini stream and stream chains cannot enter the
    // directory.
    for (const quint32 sector : *chain)
        m_sectorRoles[sector] = SectorRole::Directory;
    // With 128-byte entries, 4 per sector, a 2-sector directory holds ids 0 to 7.
    const qint64 entryCount = chain->size() * Cfb::entriesPerSector;
    for (qint64 id = 0; id < entryCount; ++id) {
        const qint64 at = sectorOffset(chain->at(id / Cfb::entriesPerSector))
                          + (id % Cfb::entriesPerSector) * Cfb::directoryEntrySize;
        DirectoryEntry entry;
        entry.id = quint32(id);
        entry.offset = m_objectOffset + at;
        entry.objectType = f.u8(at + E::objectType);
        entry.colour = f.u8(at + E::colour);
        entry.leftSibling = f.u32(at + E::leftSibling);
        entry.rightSibling = f.u32(at + E::rightSibling);
        entry.child = f.u32(at + E::child);
        entry.classId = readClassId(f, at + E::classId);
        entry.creationTime = f.u64(at + E::creationTime);
        entry.modificationTime = f.u64(at + E::modificationTime);
        entry.startSector = f.u32(at + E::startSector);
        // Version 3 sizes have 32 bits; some writers left the upper half unset.
        entry.size = f.u32(at + E::streamSize);

        // Unallocated entries are kept unchecked so that each entry's index in m_directory equals
        // its id.
        switch (entry.objectType) {
        case Cfb::Unallocated:
            m_directory.append(entry);
            continue;
        case Cfb::Storage:
        case Cfb::Stream:
        case Cfb::RootStorage:
            break;
        default:
            report(m_defects, at + E::objectType, QStringLiteral("directory entry %1 has the unknown object type %2")
                                                      .arg(id).arg(entry.objectType));
            return;
        }
        const quint16 nameLength = f.u16(at + E::nameLength);
        // The length counts bytes including the NUL, so it is even and at least 2; an empty name
        // has length 2.
        if (nameLength < 2 || nameLength > E::nameCapacity || nameLength % 2 != 0) {
            report(m_defects, at + E::nameLength, QStringLiteral("directory entry %1 has a name length of %2 bytes")
                                                      .arg(id).arg(nameLength));
            return;
        }
        if (f.u16(at + E::name + nameLength - 2) != 0) {
            report(m_defects, at + E::name + nameLength - 2,
                   QStringLiteral("the name of directory entry %1 does not end with a NUL within its %2 bytes")
                       .arg(id).arg(nameLength));
            return;
        }
        for (qint64 i = 0; i < nameLength / 2 - 1; ++i)
            entry.name.append(QChar(f.u16(at + E::name + 2 * i)));
        const std::pair<quint32, qint64> links[] = {
            {entry.leftSibling, E::leftSibling}, {entry.rightSibling, E::rightSibling}, {entry.child, E::child}};
        // Links must be noStream or an existing id, so lookups by id in walkRootTree stay in
        // range.
        for (const auto &[link, field] : links) {
            if (link != Cfb::noStream && link >= entryCount) {
                report(m_defects, at + field, QStringLiteral("directory entry %1 points to entry %2 of %3")
                                                  .arg(id).arg(link).arg(entryCount));
                return;
            }
        }
        m_directory.append(entry);
    }
    if (m_directory.first().objectType != Cfb::RootStorage) {
        report(m_defects, sectorOffset(chain->first()) + E::objectType,
               QStringLiteral("the first directory entry is not the root storage"));
    }
}

void CompoundFile::readMiniStream()
{
    namespace H = Cfb::Header;
    const ByteView &f = m_file;
    // The mini FAT first: the mini stream's chain may not run through it.
    const quint32 miniFatCount = f.u32(H::miniFatSectorCount);
    if (miniFatCount > m_sectorCount) {
        report(m_defects, H::miniFatSectorCount, QStringLiteral("%1 mini FAT sectors declared, the file has %2 sectors")
                                                     .arg(miniFatCount).arg(m_sectorCount));
        return;
    }
    // Exactly miniFatCount sectors; a count of 0 gives an empty mini FAT whatever the start field
    // holds.
    const auto fatChain = followChain(Table::Fat, f.u32(H::firstMiniFatSector), H::firstMiniFatSector,
                                      miniFatCount, QStringLiteral("mini FAT"), m_defects);
    if (!fatChain)
        return;
    m_miniFatSectors = *fatChain;
    for (const quint32 sector : std::as_const(m_miniFatSectors)) {
        m_sectorRoles[sector] = SectorRole::MiniFat;
        for (qint64 i = 0; i < Cfb::indicesPerSector; ++i)
            m_miniFat.append(f.u32(sectorOffset(sector) + 4 * i));
    }

    // The root entry's start and size describe the mini stream; rootAt turns its offset back into
    // a file offset for reports.
    const DirectoryEntry &rootEntry = m_directory.first();
    const qint64 rootAt = rootEntry.offset - m_objectOffset;
    // Bounding the size keeps the wanted sector count within m_sectorCount before the chain is
    // followed.
    if (rootEntry.size > quint64(m_sectorCount * Cfb::sectorSize)) {
        report(m_defects, rootAt + Cfb::Entry::streamSize,
               QStringLiteral("the mini stream claims %1 bytes, the file holds %2")
                   .arg(rootEntry.size).arg(m_sectorCount * Cfb::sectorSize));
        return;
    }
    const auto streamChain = followChain(Table::Fat, rootEntry.startSector, rootAt + Cfb::Entry::startSector,
                                         sectorsFor(rootEntry.size, Cfb::sectorSize),
                                         QStringLiteral("mini stream"), m_defects);
    if (!streamChain)
        return;
    // A root size of 0 leaves an empty mini stream, and miniSectorCount() is then 0.
    m_miniStream = gather(*streamChain, qint64(rootEntry.size));
}

// The root storage's members form a tree of siblings under its child. The
// walk keeps its own stack and marks each entry, so ids from the file can
// neither recurse deeply nor loop.
void CompoundFile::walkRootTree()
{
    namespace E = Cfb::Entry;
    std::vector<bool> seen(m_directory.size());
    QSet<QString> names;  // case-folded, as the format compares them
    QList<std::pair<quint32, qint64>> pending;  // id, where it was read
    const DirectoryEntry &rootEntry = m_directory.first();
    if (rootEntry.child != Cfb::noStream)
        pending.append({rootEntry.child, rootEntry.offset + E::child});
    while (!pending.isEmpty()) {
        // Popping from the end walks depth first. linkAt already includes m_objectOffset, as entry
        // offsets do, so m_defects.add is used rather than report.
        const auto [id, linkAt] = pending.takeLast();
        const DirectoryEntry &entry = m_directory.at(id);
        if (seen[id]) {
            m_defects.add(QStringLiteral("compound file"), linkAt,
                          QStringLiteral("the directory tree reaches entry %1 twice").arg(id));
            return;
        }
        seen[id] = true;
        // The root storage or an unallocated entry inside the tree ends the walk.
        if (entry.objectType != Cfb::Stream && entry.objectType != Cfb::Storage) {
            m_defects.add(QStringLiteral("compound file"), linkAt,
                          QStringLiteral("the directory tree reaches entry %1, which is no stream or storage").arg(id));
            return;
        }
        const QString name = entry.name.toCaseFolded();
        if (names.contains(name)) {
            m_defects.add(QStringLiteral("compound file"), linkAt,
                          QStringLiteral("the root storage holds two entries named \"%1\"")
                              .arg(printableName(entry.name)));
            return;
        }
        names.insert(name);
        m_rootMembers.append(id);
        // Right is pushed before left, so m_rootMembers lists each node, then its left subtree,
        // then its right, not name order.
        if (entry.rightSibling != Cfb::noStream)
            pending.append({entry.rightSibling, entry.offset + E::rightSibling});
        if (entry.leftSibling != Cfb::noStream)
            pending.append({entry.leftSibling, entry.offset + E::leftSibling});
    }
}

std::optional<DirectoryEntry> CompoundFile::findStream(const QString &name) const
{
    // The match is exact and with case; the walk kept no two names equal after case folding, so at
    // most one member matches.
    for (const quint32 id : m_rootMembers) {
        const DirectoryEntry &entry = m_directory.at(id);
        if (entry.objectType == Cfb::Stream && entry.name == name)
            return entry;
    }
    return std::nullopt;
}

std::optional<StreamBytes> CompoundFile::readStream(const DirectoryEntry &entry, QString *error) const
{
    // A defect goes to this local report, not m_defects, so one damaged stream leaves the file and
    // its other streams readable.
    DefectReport defects;
    const auto failed = [&]() -> std::optional<StreamBytes> {
        if (error)
            *error = defects.message();
        return std::nullopt;
    };
    if (!m_defects.isEmpty()) {
        defects = m_defects;
        return failed();
    }
    const qint64 at = entry.offset - m_objectOffset;
    const QString what = QStringLiteral("stream \"%1\"").arg(printableName(entry.name));
    if (entry.objectType != Cfb::Stream) {
        report(defects, at + Cfb::Entry::objectType, QStringLiteral("%1 is no stream").arg(what));
        return failed();
    }
    const qint64 size = qint64(entry.size);
    // Size alone decides where the stream lives: 4096 bytes or more in regular sectors, fewer in
    // the mini stream.
    if (entry.size >= Cfb::miniStreamCutoff) {
        // Keeps the wanted sector count within m_sectorCount before the chain is followed.
        if (size > m_sectorCount * Cfb::sectorSize) {
            report(defects, at + Cfb::Entry::streamSize, QStringLiteral("%1 claims %2 bytes, the file holds %3")
                                                             .arg(what).arg(size).arg(m_sectorCount * Cfb::sectorSize));
            return failed();
        }
        const auto chain = followChain(Table::Fat, entry.startSector, at + Cfb::Entry::startSector,
                                       sectorsFor(entry.size, Cfb::sectorSize), what, defects);
        if (!chain)
            return failed();
        return gather(*chain, size);
    }

    const QByteArrayView miniStream = m_miniStream ? m_miniStream->bytes() : QByteArrayView();
    // A small stream cannot exceed the whole mini stream; with an empty one any size above 0 fails
    // here.
    if (size > miniStream.size()) {
        report(defects, at + Cfb::Entry::streamSize, QStringLiteral("%1 claims %2 bytes, the mini stream holds %3")
                                                         .arg(what).arg(size).arg(miniStream.size()));
        return failed();
    }
    const auto chain = followChain(Table::MiniFat, entry.startSector, at + Cfb::Entry::startSector,
                                   sectorsFor(entry.size, Cfb::miniSectorSize), what, defects);
    if (!chain)
        return failed();
    const ByteView mini(miniStream);
    QByteArray copy;
    copy.reserve(size);
    for (const quint32 sector : *chain) {
        const qint64 take = qMin(Cfb::miniSectorSize, size - copy.size());
        // followChain only bounds the index by the rounded count, and the last mini sector may be
        // partial: in a 130-byte mini stream, mini sector 2 holds 2 bytes, so taking 64 from
        // offset 128 fails.
        if (!mini.has(sector * Cfb::miniSectorSize, take)) {
            report(defects, at + Cfb::Entry::startSector,
                   QStringLiteral("%1: mini sector %2 ends past the mini stream").arg(what).arg(sector));
            return failed();
        }
        // 100 bytes over mini sectors [3, 4] take 64 from offset 192, then 36 from offset 256.
        copy.append(mini.slice(sector * Cfb::miniSectorSize, take));
    }
    // Always a copy, even when the mini sectors are consecutive.
    return StreamBytes::copyOf(copy);
}
