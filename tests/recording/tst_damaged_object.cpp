// The reader on damaged copies of the built-in object: each small edit gives
// a clear error that says what and where, never a crash, a loop or a read
// outside the bytes.

#include "byte_view.h"
#include "compound_file_format.h"
#include "stored_object.h"
#include "stored_object_format.h"
#include "wave_file.h"

#include <QtEndian>
#include <QtTest>

namespace Cfb = CompoundFileFormat;

namespace {

// Where the defect shows: on reading the header and directory, the
// picture, the package, or the packaged wave file.
enum class Stage { Directory, Picture, Package, Wave };

// Places in the sound object, found by reading it.
struct Places
{
    // The object header comes before the compound file, so every compound-file offset below is
    // shifted by this header size, 24 bytes as the "wrong header length" row expects.
    qint64 compound = StoredObjectFormat::Header::size;
    QList<qint64> entry;           // offset of each directory entry
    // Sector indices of the FAT sectors, in the order the header's DIFAT slots list them.
    QList<quint32> fatSectors;
    quint32 directoryStart = 0;
    quint32 miniFatStart = 0;
    quint32 miniStreamStart = 0;
    quint32 presentationMiniStart = 0;
    quint32 packageStart = 0;

    // Sector 0 begins right after the compound file's own header. So sector s lies at compound +
    // Cfb::headerSize + s * Cfb::sectorSize.
    qint64 sectorAt(quint32 sector) const { return compound + Cfb::headerSize + qint64(sector) * Cfb::sectorSize; }
    qint64 headerField(qint64 field) const { return compound + field; }
    // Each FAT sector holds 128 four-byte entries. Example: the entry for sector 300 is in
    // fatSectors[2], at byte 4 * 44 = 176 of that sector.
    qint64 fatEntry(quint32 index) const { return sectorAt(fatSectors.at(index / 128)) + 4 * (index % 128); }
    // This reads the mini FAT only from its first sector, so it holds only for mini sector indices
    // that fit in that one sector.
    qint64 miniFatEntry(quint32 index) const { return sectorAt(miniFatStart) + 4 * index; }
    // The mini stream is read from its start sector onward. Mini sector m lies m *
    // Cfb::miniSectorSize bytes past that start.
    qint64 presentationAt() const { return sectorAt(miniStreamStart) + presentationMiniStart * Cfb::miniSectorSize; }
    qint64 packageAt() const { return sectorAt(packageStart); }
    // The packaged file's length field is at byte 68 of the package, so the file's own bytes begin
    // at 68 + 4 = 72.
    qint64 waveAt() const { return packageAt() + 72; }
};

// Reads the undamaged object once, through the reader itself, to find where each damaged field
// lives. The rows then aim their edits at real offsets rather than fixed ones.
Places findPlaces(QByteArrayView object)
{
    Places places;
    const StoredObject stored(object);
    const CompoundFile *compound = stored.compoundFile();
    for (const DirectoryEntry &entry : compound->directory())
        places.entry.append(entry.offset);
    const ByteView bytes(object);
    // Only the header's DIFAT slots are read, so this relies on the intact object needing no DIFAT
    // sector.
    for (quint32 i = 0; i < bytes.u32(places.headerField(Cfb::Header::fatSectorCount)); ++i)
        places.fatSectors.append(bytes.u32(places.headerField(Cfb::Header::difat + 4 * i)));
    places.directoryStart = bytes.u32(places.headerField(Cfb::Header::firstDirectorySector));
    places.miniFatStart = bytes.u32(places.headerField(Cfb::Header::firstMiniFatSector));
    // The root entry's start sector is where the mini stream begins.
    places.miniStreamStart = compound->root().startSector;
    // Entry 3 is the picture stream and entry 4 the package stream. The rows below edit these two
    // entries for those streams.
    places.presentationMiniStart = compound->directory().at(3).startSector;
    places.packageStart = compound->directory().at(4).startSector;
    return places;
}

} // namespace

// Lets Stage be stored in a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Stage)

class DamagedObjectTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void damaged_data();
    void damaged();

private:
    QByteArray m_sound;
    Places m_at;
};

// Runs once before the rows. It keeps the intact bytes and their places, and each row copies and
// edits them.
void DamagedObjectTest::initTestCase()
{
    m_sound = builtInRecordingObject().toByteArray();
    // The intact object must read without error. Otherwise a row's error could come from something
    // other than its own edit.
    QCOMPARE(StoredObject(m_sound).error(), QString());
    m_at = findPlaces(m_sound);
}

void DamagedObjectTest::damaged_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<Stage>("stage");
    QTest::addColumn<QString>("message");

    const Places &at = m_at;
    // Each helper edits a fresh copy of m_sound, so the rows stay independent. Multi-byte values
    // are written little-endian, as the format stores them.
    const auto withU8 = [&](qint64 offset, quint8 value) {
        QByteArray bytes = m_sound;
        bytes[offset] = char(value);
        return bytes;
    };
    const auto withU16 = [&](qint64 offset, quint16 value) {
        QByteArray bytes = m_sound;
        qToLittleEndian(value, bytes.data() + offset);
        return bytes;
    };
    // The edits are applied in list order, so a later edit at the same offset wins.
    const auto withU32s = [&](const QList<std::pair<qint64, quint32>> &edits) {
        QByteArray bytes = m_sound;
        for (const auto &[offset, value] : edits)
            qToLittleEndian(value, bytes.data() + offset);
        return bytes;
    };
    const auto withU32 = [&](qint64 offset, quint32 value) { return withU32s({{offset, value}}); };
    // A directory entry's name, its length field set to the bytes given.
    const auto withName = [&](qint64 entryAt, const QString &name, quint16 nameLength) {
        QByteArray bytes = m_sound;
        // The name is written as UTF-16 code units. Old name bytes past the new name's end are
        // left in place, and only the length field decides where the name ends.
        for (qsizetype i = 0; i < name.size(); ++i)
            qToLittleEndian(name.at(i).unicode(), bytes.data() + entryAt + Cfb::Entry::name + 2 * i);
        qToLittleEndian(nameLength, bytes.data() + entryAt + Cfb::Entry::nameLength);
        return bytes;
    };
    namespace H = Cfb::Header;
    namespace E = Cfb::Entry;
    // Rows in this stage fail while the object opens, before any stream is read.
    const auto d = Stage::Directory;

    // The object's header.
    QTest::addRow("empty") << QByteArray() << d << QStringLiteral("object header at byte 0: 0 bytes are too few");
    // Ten bytes cannot hold the 24-byte object header.
    QTest::addRow("truncated header") << m_sound.first(10) << d
                                      << QStringLiteral("object header at byte 0: 10 bytes are too few");
    QTest::addRow("wrong header length") << withU16(0, 20) << d
                                         << QStringLiteral("object header at byte 0: header length 20, expected 24");
    // A compound length 512 bytes larger than the bytes present gives 2417664 + 512 = 2418176 in
    // the message.
    QTest::addRow("compound length too large") << withU32(2, 2417664 + 512) << d
                                               << QStringLiteral("object header at byte 2: compound file length 2418176");
    // Cutting 512 bytes leaves 2417664 - 512 = 2417152 bytes after the header.
    QTest::addRow("object cut short") << m_sound.first(m_sound.size() - 512) << d
                                      << QStringLiteral("but 2417152 bytes follow the header");
    // A length of zero, with the bytes cut to the header alone, leaves nothing at byte 24 where
    // the compound file starts.
    QTest::addRow("header only") << withU32(2, 0).first(24) << d
                                 << QStringLiteral("compound file at byte 24: 0 bytes are too few");

    // The compound file's header.
    QTest::addRow("bad signature") << withU8(24, 0xD1) << d
                                   << QStringLiteral("compound file at byte 24: no compound file signature");
    // Version 4 would pair with 4096-byte sectors. The reader accepts only version 3 with a sector
    // shift of 9, meaning 512-byte sectors.
    QTest::addRow("major version 4") << withU16(at.headerField(H::majorVersion), 4) << d
                                     << QStringLiteral("major version 4, expected 3");
    QTest::addRow("4096-byte sectors") << withU16(at.headerField(H::sectorShift), 12) << d
                                       << QStringLiteral("sector shift 12, expected 9");
    QTest::addRow("mini cutoff") << withU32(at.headerField(H::miniStreamCutoff), 512) << d
                                 << QStringLiteral("mini stream cutoff 512");
    // The count asks for far more FAT sectors than the file's sectors could hold.
    QTest::addRow("FAT sector count past the file") << withU32(at.headerField(H::fatSectorCount), 100000) << d
                                                    << QStringLiteral("100000 FAT sectors declared");
    // The file has 4721 sectors, numbered 0 to 4720, so 4721 is the first index past the end. Byte
    // 100 is the first DIFAT slot counted from the object's start.
    QTest::addRow("FAT sector out of range") << withU32(at.headerField(H::difat), 4721) << d
                                             << QStringLiteral("at byte 100: FAT sector index 4721 is out of range");
    // 109 FAT sectors in the header and 127 in a DIFAT sector that names itself as the next.
    const quint32 difatSector = at.packageStart + 1;
    // 109 + 127 + 1 FAT sectors cannot be named by the header and one DIFAT sector, so the reader
    // follows that sector's next pointer at byte 508. That pointer leads back to the sector
    // itself.
    QTest::addRow("DIFAT chain loops")
        << withU32s({{at.headerField(H::fatSectorCount), 109 + 127 + 1},
                     {at.headerField(H::firstDifatSector), difatSector},
                     {at.sectorAt(difatSector) + 508, difatSector}})
        << d << QStringLiteral("DIFAT chain loops back to sector %1").arg(difatSector);
    // A count of 110 needs one DIFAT sector beyond the header's 109 slots, and byte 92 names a
    // sector past the file's 4721.
    QTest::addRow("DIFAT sector out of range")
        << withU32s({{at.headerField(H::fatSectorCount), 110}, {at.headerField(H::firstDifatSector), 4721}})
        << d << QStringLiteral("at byte 92: DIFAT sector index 4721 is out of range (4721 sectors)");
    // The second DIFAT slot, at byte 104, repeats the first FAT sector.
    QTest::addRow("FAT sector listed twice") << withU32(at.headerField(H::difat + 4), at.fatSectors[0]) << d
                                             << QStringLiteral("at byte 104: FAT sector %1 is listed twice").arg(at.fatSectors[0]);
    // One FAT sector maps only sectors 0 to 127, so a FAT sector at 200 would have no FAT entry of
    // its own.
    QTest::addRow("FAT sector past the FAT's own entries")
        << withU32s({{at.headerField(H::fatSectorCount), 1}, {at.headerField(H::difat), 200}})
        << d << QStringLiteral("at byte 100: FAT sector 200 lies past the FAT's 128 entries");
    // A FAT sector's own FAT entry must carry the FAT-sector mark. Here it is set to end-of-chain.
    QTest::addRow("FAT sector not marked") << withU32(at.fatEntry(at.fatSectors[5]), Cfb::endOfChain) << d
                                           << QStringLiteral("at byte %1: FAT sector %2 is marked 0xfffffffe, not as a FAT sector")
                                                  .arg(at.fatEntry(at.fatSectors[5])).arg(at.fatSectors[5]);
    // The package's chain takes a detour through a FAT sector whose entry
    // goes on with the chain: the packaged file keeps its size.
    QTest::addRow("package chain through a FAT sector's entry")
        << withU32s({{at.fatEntry(at.packageStart + 9), at.fatSectors[0]},
                     {at.fatEntry(at.fatSectors[0]), at.packageStart + 11}})
        << d << QStringLiteral("FAT sector %1 is marked 0x%2, not as a FAT sector")
                    .arg(at.fatSectors[0]).arg(at.packageStart + 11, 8, 16, QLatin1Char('0'));
    // A count of 110 needs a DIFAT sector, yet the header names none to go on with.
    QTest::addRow("DIFAT needed but ends") << withU32(at.headerField(H::fatSectorCount), 110) << d
                                           << QStringLiteral("at byte 92: the DIFAT ends after 109 of 110 FAT sector indices");

    // Chains of the directory and the mini stream.
    QTest::addRow("directory start out of range") << withU32(at.headerField(H::firstDirectorySector), 5000) << d
                                                  << QStringLiteral("directory: sector index 5000 is out of range");
    // The FAT entry of sector directoryStart + 1 is pointed back at the directory's first sector.
    QTest::addRow("directory chain loops") << withU32(at.fatEntry(at.directoryStart + 1), at.directoryStart) << d
                                           << QStringLiteral("directory: chain loops back to sector");
    // The free-sector value is read as a next index, 4294967295, which no file can hold.
    QTest::addRow("directory chain into a free sector")
        << withU32(at.fatEntry(at.directoryStart + 1), Cfb::freeSector) << d
        << QStringLiteral("sector index 4294967295 is out of range");
    QTest::addRow("mini stream chain loops") << withU32(at.fatEntry(at.miniStreamStart + 3), at.miniStreamStart) << d
                                             << QStringLiteral("mini stream: chain loops back");
    // The chain stops after sectors + 0 to + 3, which is 4 of the 8 that the mini stream's size
    // needs.
    QTest::addRow("mini stream chain ends early") << withU32(at.fatEntry(at.miniStreamStart + 3), Cfb::endOfChain) << d
                                                  << QStringLiteral("mini stream ends after 4 of its 8 sectors");
    QTest::addRow("directory chain through a FAT sector") << withU32(at.fatEntry(at.directoryStart + 1), at.fatSectors[0])
                                                          << d << QStringLiteral("directory: chain runs through FAT sector %1").arg(at.fatSectors[0]);
    // The mini FAT's start is moved onto a sector that the directory's chain already uses.
    QTest::addRow("mini FAT chain through the directory")
        << withU32(at.headerField(H::firstMiniFatSector), at.directoryStart + 1)
        << d << QStringLiteral("mini FAT: chain runs through directory sector %1").arg(at.directoryStart + 1);
    QTest::addRow("mini stream chain through the mini FAT") << withU32(at.fatEntry(at.miniStreamStart + 6), at.miniFatStart)
                                                            << d << QStringLiteral("mini stream: chain runs through mini FAT sector %1").arg(at.miniFatStart);
    // The last of the mini stream's 8 sectors points on into the package instead of ending.
    QTest::addRow("mini stream chain runs on") << withU32(at.fatEntry(at.miniStreamStart + 7), at.packageStart) << d
                                               << QStringLiteral("at byte %1: mini stream runs on past its 8 sectors")
                                                      .arg(at.fatEntry(at.miniStreamStart + 7));
    // The FAT-sector mark used as a start index shows up as 4294967293.
    QTest::addRow("mini FAT start out of range") << withU32(at.headerField(H::firstMiniFatSector), Cfb::fatSectorMark)
                                                 << d << QStringLiteral("mini FAT: sector index 4294967293");
    // Entry 0 is the root, whose stream size is the mini stream's size.
    QTest::addRow("mini stream larger than the file") << withU32(at.entry[0] + E::streamSize, 0x7FFFFFFF) << d
                                                      << QStringLiteral("the mini stream claims 2147483647 bytes");

    // Directory entries.
    QTest::addRow("sibling loop") << withU32(at.entry[4] + E::leftSibling, 2) << d
                                  << QStringLiteral("the directory tree reaches entry 2 twice");
    QTest::addRow("sibling is the root") << withU32(at.entry[1] + E::rightSibling, 0) << d
                                         << QStringLiteral("reaches entry 0, which is no stream or storage");
    QTest::addRow("sibling is an empty entry") << withU32(at.entry[1] + E::rightSibling, 6) << d
                                               << QStringLiteral("reaches entry 6, which is no stream or storage");
    // The directory has 8 entries, numbered 0 to 7, so 8 is one past the end.
    QTest::addRow("sibling past the directory") << withU32(at.entry[1] + E::leftSibling, 8) << d
                                                << QStringLiteral("directory entry 1 points to entry 8 of 8");
    // The name field holds at most 64 bytes, which is 32 UTF-16 units with the NUL.
    QTest::addRow("name too long") << withU16(at.entry[3] + E::nameLength, 66) << d
                                   << QStringLiteral("directory entry 3 has a name length of 66 bytes");
    // The name is padded with 'x' to 32 units. Its last unit, at byte 62 of the entry, is then 'x'
    // rather than NUL.
    QTest::addRow("32-character name without its NUL")
        << withName(at.entry[3], QStringLiteral("\x02OlePres000").leftJustified(32, u'x'), 64) << d
        << QStringLiteral("at byte %1: the name of directory entry 3 does not end with a NUL within its 64 bytes")
               .arg(at.entry[3] + 62);
    // "\x02OlePres000" has 11 characters, and with its NUL that makes 12 units, or 24 bytes. Entry
    // 1 then shares entry 3's name.
    QTest::addRow("two streams of one name") << withName(at.entry[1], StoredObjectFormat::presentationStreamName(), 24) << d
                                             << QStringLiteral("the root storage holds two entries named \"\\2OlePres000\"");
    // Names are compared without regard to case, so this still counts as a duplicate.
    QTest::addRow("names that differ in case only") << withName(at.entry[1], QStringLiteral("\x02OLEPRES000"), 24) << d
                                                    << QStringLiteral("the root storage holds two entries named \"\\2");
    QTest::addRow("unknown object type") << withU8(at.entry[3] + E::objectType, 7) << d
                                         << QStringLiteral("directory entry 3 has the unknown object type 7");
    QTest::addRow("root is a stream") << withU8(at.entry[0] + E::objectType, Cfb::Stream) << d
                                      << QStringLiteral("the first directory entry is not the root storage");
    // Changing the first byte of the root's class ID is enough to fail the class check.
    QTest::addRow("not the packager's class") << withU8(at.entry[0] + E::classId, 0x0D) << d
                                              << QStringLiteral("not the object packager's");
    // Changing the first name character leaves the picture stream unfound.
    QTest::addRow("no picture stream") << withU8(at.entry[3] + E::name, 'X') << d
                                       << QStringLiteral("holds no stream \"\\2OlePres000\"");

    // The picture, in the mini stream.
    const auto p = Stage::Picture;
    // Rows from here on open cleanly and fail only when the picture is read. This row points the
    // mini FAT entry of mini sector + 5 back to + 2.
    QTest::addRow("picture chain loops") << withU32(at.miniFatEntry(at.presentationMiniStart + 5),
                                                    at.presentationMiniStart + 2)
                                         << p << QStringLiteral("stream \"\\2OlePres000\": chain loops back to mini sector");
    // The mini stream holds 3904 bytes in 61 mini sectors of 64 bytes each, numbered 0 to 60.
    QTest::addRow("picture chain out of range") << withU32(at.miniFatEntry(at.presentationMiniStart + 5), 61) << p
                                                << QStringLiteral("mini sector index 61 is out of range (61 mini sectors)");
    // Mini sector + 57 is the last of the picture's 58, and here it points on to mini sector 0.
    QTest::addRow("picture chain runs on") << withU32(at.miniFatEntry(at.presentationMiniStart + 57), 0) << p
                                           << QStringLiteral("stream \"\\2OlePres000\" runs on past its 58 mini sectors");
    QTest::addRow("picture larger than the mini stream") << withU32(at.entry[3] + E::streamSize, 4000) << p
                                                         << QStringLiteral("claims 4000 bytes, the mini stream holds 3904");
    // The picture length at byte 36 is raised one past the 3646 bytes that remain in the stream.
    QTest::addRow("picture size past the stream") << withU32(at.presentationAt() + 36, 3647) << p
                                                  << QStringLiteral("stream \"\\2OlePres000\" at byte 36: picture of 3647 bytes, 3646 remain");
    QTest::addRow("not a metafile") << withU32(at.presentationAt() + 4, 8) << p
                                    << QStringLiteral("not in the metafile clipboard format");

    // The package stream.
    const auto k = Stage::Package;
    // Package rows read the picture cleanly and fail on the package stream.
    QTest::addRow("package chain loops") << withU32(at.fatEntry(at.packageStart + 10), at.packageStart + 5) << k
                                         << QStringLiteral("stream \"\\1Ole10Native\": chain loops back to sector");
    QTest::addRow("package chain out of range") << withU32(at.fatEntry(at.packageStart + 10), 100000) << k
                                                << QStringLiteral("sector index 100000 is out of range (4721 sectors)");
    // Ending the chain at + 10 keeps sectors + 0 to + 10, which is 11 of the 4673 needed.
    QTest::addRow("package chain ends early") << withU32(at.fatEntry(at.packageStart + 10), Cfb::endOfChain) << k
                                              << QStringLiteral("ends after 11 of its 4673 sectors");
    QTest::addRow("package chain through a FAT sector") << withU32(at.fatEntry(at.packageStart + 4671), at.fatSectors[36])
                                                        << k << QStringLiteral("stream \"\\1Ole10Native\": chain runs through FAT sector %1")
                                                                    .arg(at.fatSectors[36]);
    // Sector + 4672 is the package's last and now leads back to the package's first.
    QTest::addRow("package chain runs on") << withU32(at.fatEntry(at.packageStart + 4672), at.packageStart) << k
                                           << QStringLiteral("at byte %1: stream \"\\1Ole10Native\" runs on past its 4673 sectors")
                                                  .arg(at.fatEntry(at.packageStart + 4672));
    // 2417152 is the compound length, 2417664, less its 512-byte header.
    QTest::addRow("package stream larger than the file") << withU32(at.entry[4] + E::streamSize, 0x7FFFFFFF) << k
                                                         << QStringLiteral("claims 2147483647 bytes, the file holds 2417152");
    // The package begins with its declared size, set here one byte past what the stream holds.
    QTest::addRow("declared size past the stream") << withU32(at.packageAt(), 2392065) << k
                                                   << QStringLiteral("at byte 0: declared size 2392065 exceeds the 2392064");
    // Shrinking the declared size cuts the package off before a later field ends. Each row picks a
    // size that ends the package inside the field named in its message.
    QTest::addRow("label without NUL") << withU32(at.packageAt(), 8) << k
                                       << QStringLiteral("at byte 6: the label has no NUL");
    QTest::addRow("source path without NUL") << withU32(at.packageAt(), 20) << k
                                             << QStringLiteral("at byte 16: the source path has no NUL");
    QTest::addRow("flag words cut off") << withU32(at.packageAt(), 35) << k
                                        << QStringLiteral("at byte 38: the first flag word runs past");
    QTest::addRow("temporary path past the package") << withU32(at.packageAt() + 42, 0x7FFFFFFF) << k
                                                     << QStringLiteral("at byte 42: the temporary path of 2147483647 bytes");
    // The file length at byte 68 is set to the whole stream's size, and 2392064 - 68 = 2391996
    // bytes remain.
    QTest::addRow("packaged file past the package") << withU32(at.packageAt() + 68, 2392064) << k
                                                    << QStringLiteral("at byte 68: the packaged file of 2392064 bytes runs past the package's end, 2391996 bytes remain");
    // Here the declared size is shrunk instead, so the packaged file runs past it rather than past
    // the stream.
    QTest::addRow("packaged file past the declared size") << withU32(at.packageAt(), 2387925) << k
                                                          << QStringLiteral("the packaged file of 2387858 bytes runs past");

    // The packaged wave file.
    const auto w = Stage::Wave;
    // A RIFF size counts the bytes after its 8-byte header, so the 2387858-byte file allows
    // 2387850.
    QTest::addRow("RIFF size past the file") << withU32(at.waveAt() + 4, 2387851) << w
                                             << QStringLiteral("at byte 4: RIFF size 2387851 exceeds the 2387850 bytes");
    QTest::addRow("format size past the file") << withU32(at.waveAt() + 16, 0xFFFFFFF0) << w
                                               << QStringLiteral("at byte 16: chunk \"fmt \" claims");
    // The data size field is at byte 54, so its contents start at 58, and 2387858 - 58 = 2387800.
    QTest::addRow("data size past the file") << withU32(at.waveAt() + 54, 2387801) << w
                                             << QStringLiteral("at byte 54: chunk \"data\" claims 2387801 bytes, 2387800 remain");
    QTest::addRow("format chunk too short") << withU32(at.waveAt() + 16, 14) << w
                                            << QStringLiteral("format chunk of 14 bytes");
    // Byte 53 is the last byte of the "data" chunk ID, so overwriting it leaves no chunk with that
    // ID.
    QTest::addRow("no data chunk") << withU8(at.waveAt() + 53, '_') << w << QStringLiteral("no data chunk");
}

// Runs one row. It asks for both streams whatever the stage, so each damaged object is also
// checked for reads that must fail without harm.
void DamagedObjectTest::damaged()
{
    QFETCH(QByteArray, object);
    QFETCH(Stage, stage);
    QFETCH(QString, message);

    const StoredObject stored(object);
    QString pictureError;
    QString packageError;
    const auto picture = stored.presentation(&pictureError);
    const auto file = stored.packagedFile(&packageError);

    QString error;
    // The stage decides which error must appear. The stages the row does not name must still
    // succeed or stay empty.
    switch (stage) {
    case Stage::Directory:
        error = stored.error();
        // Nothing more can be read, and asking does no harm.
        QVERIFY(!picture && !file);
        // When opening fails, each later request reports the same opening error.
        QCOMPARE(pictureError, error);
        QCOMPARE(packageError, error);
        QVERIFY(stored.classId().isNull());
        break;
    case Stage::Picture:
        QCOMPARE(stored.error(), QString());  // start-up reads no stream
        QVERIFY(!picture);
        // Damage in the picture must not stop the package from reading.
        QVERIFY(file);
        error = pictureError;
        break;
    case Stage::Package:
        QCOMPARE(stored.error(), QString());
        QVERIFY(picture);
        QVERIFY(!file);
        error = packageError;
        break;
    case Stage::Wave:
        QCOMPARE(stored.error(), QString());
        // A damaged wave file still leaves the package readable, and only readWave fails on its
        // contents.
        QVERIFY2(file, qPrintable(packageError));
        QVERIFY(!readWave(file->contents, &error));
        break;
    }
    // Every error starts with the same prefix. The message need only be part of the error, which
    // lets rows check just the words that show what and where.
    QVERIFY2(error.startsWith(QStringLiteral("Damaged recording object: ")), qPrintable(error));
    QVERIFY2(error.contains(message), qPrintable(error));
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(DamagedObjectTest)
#include "tst_damaged_object.moc"
