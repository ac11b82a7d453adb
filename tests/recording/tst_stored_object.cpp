// The built-in recording object, field by field.

#include "byte_view.h"
#include "compound_file.h"
#include "compound_file_format.h"
#include "recording_picture.h"
#include "stored_object.h"
#include "stored_object_format.h"
#include "wave_file.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace Cfb = CompoundFileFormat;

namespace {

// The 24-byte object header plus the compound file: 2417664 + 24 = 2417688.
constexpr qint64 objectSize = 2417688;
constexpr qint64 compoundSize = 2417664;
// (2417664 - 512) / 512 = 4721 sectors after the 512-byte header.
constexpr qint64 sectorTotal = 4721;
constexpr qint64 packageStreamSize = 2392068;
// The package stream minus the 72 bytes before the contents and the 4138 after them: 2392068 - 72
// - 4138.
constexpr qint64 waveSize = 2387858;
// Wave size minus the 58 bytes before the samples and the trailing pad byte: 2387858 - 58 - 1.
constexpr qint64 sampleCount = 2387799;

QDateTime fromFileTime(quint64 ticks)
{
    // FILETIME counts 100-ns ticks, so subtracting the Unix-epoch tick count and dividing by 10000
    // gives milliseconds since 1970.
    const qint64 msecs = (qint64(ticks) - StoredObjectFormat::fileTimeOfUnixEpoch) / 10000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

qint64 sectorAt(quint32 sector)
{
    // File offset of a regular sector, past both headers. With 512-byte headers and sectors,
    // sector 2 lies at 24 + 512 + 1024 = 1560.
    return StoredObjectFormat::Header::size + Cfb::headerSize + qint64(sector) * Cfb::sectorSize;
}

// Directory order of names: shorter first, then by upper-case code units.
int compareNames(const QString &a, const QString &b)
{
    // Length decides first, so "\x01Ole" (4 units) sorts before "\x01CompObj" (8 units) whatever
    // the letters.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.toUpper().compare(b.toUpper());
}

} // namespace

// The object is parsed once in initTestCase. Each test then reads raw fields from m_bytes and
// compares them with what StoredObject and CompoundFile report.
class StoredObjectTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void objectHeader();
    void compoundFileHeader();
    void everySectorIsAllocated();
    void directoryEntries();
    void directoryTreeIsRedBlack();
    void smallStreamsLieInTheMiniStream();
    void oleStreams();
    void presentation();
    void packageFields();
    void packagedFileFromTheReader();
    void streamsAreFoundByTheirWholeNames();
    void waveChunks();

private:
    QByteArrayView m_object;
    ByteView m_bytes;
    // Held in an optional so that construction waits for initTestCase; m_compound points into it
    // and stays valid as long as it does.
    std::optional<StoredObject> m_stored;
    const CompoundFile *m_compound = nullptr;

    QByteArray stream(const QString &name) const;
};

void StoredObjectTest::initTestCase()
{
    m_object = builtInRecordingObject();
    m_bytes = ByteView(m_object);
    m_stored.emplace(m_object);
    QCOMPARE(m_stored->error(), QString());
    m_compound = m_stored->compoundFile();
    QVERIFY(m_compound);
}

// Returns an empty array when the stream is missing or unreadable, so a content comparison fails
// instead of dereferencing an empty result.
QByteArray StoredObjectTest::stream(const QString &name) const
{
    const auto entry = m_compound->findStream(name);
    if (!entry)
        return QByteArray();
    QString error;
    const auto bytes = m_compound->readStream(*entry, &error);
    return bytes ? bytes->bytes().toByteArray() : QByteArray();
}

void StoredObjectTest::objectHeader()
{
    QCOMPARE(m_object.size(), objectSize);
    QCOMPARE(m_bytes.u16(0), 24);
    // The u32 at byte 2 is the compound file's size, and the next line checks that it fills the
    // rest of the object exactly.
    QCOMPARE(m_bytes.u32(2), quint32(compoundSize));
    QCOMPARE(m_object.size() - 24, compoundSize);
    QCOMPARE(fromFileTime(m_bytes.u64(6)).toString(Qt::ISODateWithMs), QStringLiteral("2002-06-14T17:21:30.720Z"));
    QCOMPARE(fromFileTime(m_bytes.u64(14)).toString(Qt::ISODateWithMs), QStringLiteral("2009-03-01T08:41:23.620Z"));
    QCOMPARE(m_bytes.u16(22), 0);

    // The first timestamp occurs nowhere else; the second is also the root's modification time.
    const QByteArrayView first = m_bytes.slice(6, 8);
    // The search starts at byte 7 so that the timestamp's own occurrence at byte 6 is excluded.
    QCOMPARE(m_object.indexOf(first, 7), -1);
    QCOMPARE(m_compound->root().modificationTime, m_bytes.u64(14));
    QCOMPARE(m_compound->root().creationTime, quint64(0));
}

void StoredObjectTest::compoundFileHeader()
{
    const ByteView header(m_bytes.slice(24, Cfb::headerSize));
    namespace H = Cfb::Header;
    QCOMPARE(header.slice(H::signature, 8), QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    QCOMPARE(header.slice(H::classId, 16), QByteArray(16, '\0'));
    QCOMPARE(header.u16(H::minorVersion), 0x003E);
    QCOMPARE(header.u16(H::majorVersion), 3);
    QCOMPARE(header.u16(H::byteOrder), 0xFFFE);
    // A shift of 9 gives 512-byte sectors and a shift of 6 gives 64-byte mini sectors; with major
    // version 3 the directory sector count stays 0.
    QCOMPARE(header.u16(H::sectorShift), 9);
    QCOMPARE(header.u16(H::miniSectorShift), 6);
    QCOMPARE(header.u32(H::directorySectorCount), 0u);
    QCOMPARE(header.u32(H::miniStreamCutoff), 4096u);
    // A 512-byte header and 4,721 whole sectors, nothing after them.
    QCOMPARE((compoundSize - 512) % 512, 0);
    QCOMPARE((compoundSize - 512) / 512, sectorTotal);
    QCOMPARE(m_compound->sectorCount(), sectorTotal);
}

// Every one of the 4,721 sectors belongs to the FAT, the directory, the mini
// FAT, the mini stream or the package stream; none is free.
void StoredObjectTest::everySectorIsAllocated()
{
    namespace H = Cfb::Header;
    const ByteView header(m_bytes.slice(24, Cfb::headerSize));
    // Each 512-byte FAT sector holds 128 four-byte entries. The two checks below require the least
    // count that covers 4721 sectors: 37 × 128 = 4736 is enough, 36 × 128 = 4608 is not.
    const quint32 fatSectors = header.u32(H::fatSectorCount);
    QCOMPARE(header.u32(H::difatSectorCount), 0u);
    QCOMPARE(header.u32(H::firstDifatSector), Cfb::endOfChain);
    QVERIFY(fatSectors * 128 >= sectorTotal);
    QVERIFY((fatSectors - 1) * 128 < sectorTotal);
    QList<quint32> fat;
    for (quint32 i = 0; i < fatSectors; ++i) {
        // With no DIFAT sectors, every FAT sector number comes from the DIFAT array in the header.
        const quint32 sector = header.u32(H::difat + 4 * i);
        QVERIFY(sector < sectorTotal);
        for (int k = 0; k < 128; ++k)
            fat.append(m_bytes.u32(sectorAt(sector) + 4 * k));
    }
    for (int i = fatSectors; i < Cfb::headerDifatEntries; ++i)
        QCOMPARE(header.u32(H::difat + 4 * i), Cfb::freeSector);

    QList<int> owners(sectorTotal, 0);  // how many chains or marks claim a sector
    qint64 fatMarks = 0;
    for (qint64 s = 0; s < sectorTotal; ++s) {
        QVERIFY2(fat.at(s) != Cfb::freeSector, qPrintable(QStringLiteral("sector %1 is free").arg(s)));
        if (fat.at(s) == Cfb::fatSectorMark)
            ++fatMarks, ++owners[s];
    }
    QCOMPARE(fatMarks, qint64(fatSectors));
    // The 4736 − 4721 = 15 trailing FAT entries describe sectors past the end of the file and must
    // be free.
    for (qint64 s = sectorTotal; s < fat.size(); ++s)
        QCOMPARE(fat.at(s), Cfb::freeSector);

    // Follows a FAT chain from start, counting each sector in owners. The length bound stops a
    // cyclic chain after sectorTotal + 1 steps instead of looping forever.
    const auto walk = [&](quint32 start) {
        qint64 length = 0;
        for (quint32 s = start; s != Cfb::endOfChain && length <= sectorTotal; s = fat.at(s), ++length)
            ++owners[s];
        return length;
    };
    const DirectoryEntry &root = m_compound->root();
    const qint64 directorySectors = walk(header.u32(H::firstDirectorySector));
    const qint64 miniFatSectors = walk(header.u32(H::firstMiniFatSector));
    // The mini stream's regular sectors form the chain that starts at the root entry's start
    // sector.
    const qint64 miniStreamSectors = walk(root.startSector);
    const qint64 packageSectors = walk(m_compound->findStream(StoredObjectFormat::packageStreamName())->startSector);
    QCOMPARE(directorySectors, 2);
    QCOMPARE(miniFatSectors, qint64(header.u32(H::miniFatSectorCount)));
    QCOMPARE(miniFatSectors, 1);
    // 3904 bytes need 8 sectors (4096 bytes); 7 sectors would hold only 3584.
    QCOMPARE(miniStreamSectors, 8);          // 3,904 bytes
    // 4672 sectors hold 2392064 bytes, 4 short of 2392068, so a 4673rd is needed.
    QCOMPARE(packageSectors, 4673);          // 2,392,068 bytes
    QCOMPARE(fatSectors, 37u);
    // 37 + 2 + 1 + 8 + 4673 = 4721, so the chains and FAT sectors account for every sector.
    QCOMPARE(fatSectors + directorySectors + miniFatSectors + miniStreamSectors + packageSectors, sectorTotal);
    QCOMPARE(owners.count(1), sectorTotal);  // each sector claimed exactly once
}

void StoredObjectTest::directoryEntries()
{
    const QList<DirectoryEntry> &directory = m_compound->directory();
    QCOMPARE(directory.size(), 8);
    struct Expected { QString name; quint8 type; quint64 size; };
    const Expected expected[] = {
        {QStringLiteral("Root Entry"), Cfb::RootStorage, 3904},
        {QStringLiteral("\x01Ole"), Cfb::Stream, 20},
        {QStringLiteral("\x01" "CompObj"), Cfb::Stream, 78},
        {QStringLiteral("\x02OlePres000"), Cfb::Stream, 3686},
        {QStringLiteral("\x01Ole10Native"), Cfb::Stream, packageStreamSize},
    };
    for (int id = 0; id < 5; ++id) {
        QCOMPARE(directory.at(id).name, expected[id].name);
        QCOMPARE(directory.at(id).objectType, expected[id].type);
        QCOMPARE(directory.at(id).size, expected[id].size);
        // Raw upper half of the size, and the name's stored length.
        QCOMPARE(m_bytes.u32(directory.at(id).offset + Cfb::Entry::streamSize + 4), 0u);
        // The stored length counts UTF-16 bytes including the terminating null: "\x01Ole" gives (4
        // + 1) × 2 = 10.
        QCOMPARE(m_bytes.u16(directory.at(id).offset + Cfb::Entry::nameLength),
                 (expected[id].name.size() + 1) * 2);
    }
    const DirectoryEntry &root = directory.first();
    QCOMPARE(root.classId, QUuid(QStringLiteral("{0003000C-0000-0000-C000-000000000046}")));
    QCOMPARE(m_stored->classId(), packagerClassId());
    QCOMPARE(root.creationTime, quint64(0));
    for (int id = 1; id < 5; ++id) {
        QVERIFY(directory.at(id).classId.isNull());
        QCOMPARE(directory.at(id).child, Cfb::noStream);
    }
    // The root storage holds the four streams and no sub-storage.
    QList<quint32> members = m_compound->rootMembers();
    // Sorted so that the comparison does not depend on the order in which rootMembers returns the
    // ids.
    std::sort(members.begin(), members.end());
    QCOMPARE(members, QList<quint32>({1, 2, 3, 4}));
    // Empty entries: zero but for the three links.
    for (int id = 5; id < 8; ++id) {
        QByteArray entry = m_bytes.slice(directory.at(id).offset, Cfb::directoryEntrySize).toByteArray();
        for (const qint64 link : {Cfb::Entry::leftSibling, Cfb::Entry::rightSibling, Cfb::Entry::child}) {
            QCOMPARE(ByteView(entry).u32(link), Cfb::noStream);
            // Each link is checked and then zeroed, so the comparison below requires every other
            // byte of the entry to be zero.
            entry.replace(link, 4, QByteArray(4, '\0'));
        }
        QCOMPARE(entry, QByteArray(Cfb::directoryEntrySize, '\0'));
    }
}

// The root's members form a binary search tree in directory name order with
// the red-black rules: no red node has a red child, every path from the top
// to an empty link passes the same number of black nodes.
void StoredObjectTest::directoryTreeIsRedBlack()
{
    const QList<DirectoryEntry> &directory = m_compound->directory();
    // A null low or high means no bound on that side. blacks counts the black nodes above this
    // link, and parentRed carries the parent's colour for the red-red rule.
    struct Visit { quint32 id; int blacks; bool parentRed; QString low; QString high; };
    QList<Visit> pending = {{directory.first().child, 0, false, QString(), QString()}};
    QSet<int> pathBlacks;
    int visited = 0;
    while (!pending.isEmpty()) {
        const Visit visit = pending.takeLast();
        // An empty link ends a path, so its black count is recorded; all paths must agree, and the
        // check after the loop enforces that.
        if (visit.id == Cfb::noStream) {
            pathBlacks.insert(visit.blacks);
            continue;
        }
        // Failing after a fifth node stops a cyclic sibling link from looping forever.
        QVERIFY(++visited <= 4);
        const DirectoryEntry &entry = directory.at(visit.id);
        const bool red = entry.colour == Cfb::Red;
        QVERIFY(entry.colour == Cfb::Red || entry.colour == Cfb::Black);
        QVERIFY2(!(red && visit.parentRed), "a red node has a red parent");
        if (!visit.low.isNull())
            QVERIFY(compareNames(visit.low, entry.name) < 0);
        if (!visit.high.isNull())
            QVERIFY(compareNames(entry.name, visit.high) < 0);
        const int blacks = visit.blacks + (red ? 0 : 1);
        // Names in the left subtree must sort below this name and names in the right subtree above
        // it, narrowing the bounds on each step down.
        pending.append({entry.leftSibling, blacks, red, visit.low, entry.name});
        pending.append({entry.rightSibling, blacks, red, entry.name, visit.high});
    }
    QCOMPARE(visited, 4);
    QCOMPARE(pathBlacks.size(), 1);
}

void StoredObjectTest::smallStreamsLieInTheMiniStream()
{
    const QList<DirectoryEntry> &directory = m_compound->directory();
    // 20, 78 and 3686 bytes round up to 1, 2 and 58 mini sectors of 64 bytes.
    QCOMPARE(directory.first().size, quint64(61 * 64));  // 1 + 2 + 58 mini sectors
    qint64 nextMiniSector = 0;
    for (int id = 1; id <= 3; ++id) {
        const DirectoryEntry &entry = directory.at(id);
        QVERIFY(entry.size < Cfb::miniStreamCutoff);
        QCOMPARE(qint64(entry.startSector), nextMiniSector);  // packed in directory order
        // Rounds up to whole mini sectors: 78 bytes give (78 + 63) / 64 = 2.
        nextMiniSector += (entry.size + 63) / 64;
        // Each stream's bytes stand at its mini sectors in the mini stream.
        const qint64 at = sectorAt(directory.first().startSector) + entry.startSector * 64;
        QCOMPARE(m_bytes.slice(at, entry.size), QByteArrayView(stream(entry.name)));
    }
    QCOMPARE(nextMiniSector, 61);
    const DirectoryEntry &package = directory.at(4);
    QVERIFY(package.size >= Cfb::miniStreamCutoff);
    const auto bytes = m_compound->readStream(package, nullptr);
    QVERIFY(bytes);
    QVERIFY(bytes->isView());  // one run of regular sectors, read in place
    // The returned view points straight into the object at the stream's first sector, which shows
    // the 4673 sectors are consecutive and nothing was copied.
    QCOMPARE(bytes->bytes().data(), m_object.data() + sectorAt(package.startSector));
}

void StoredObjectTest::oleStreams()
{
    QByteArray ole;
    ole.append("\x01\x00\x00\x02", 4).append(16, '\0');  // version, embedded, no link, no moniker
    QCOMPARE(stream(StoredObjectFormat::oleStreamName()), ole);

    const QByteArray compObj = stream(StoredObjectFormat::compObjStreamName());
    QCOMPARE(compObj.size(), 78);
    const ByteView c(compObj);
    QCOMPARE(c.u32(0), 0xFFFE0001u);
    QCOMPARE(c.u32(8), 0xFFFFFFFFu);
    // The same class id as the root entry, {0003000C-…-46}, written in its stored byte order.
    QCOMPARE(c.slice(12, 16), QByteArrayView(QByteArray::fromHex("0c00030000000000c000000000000046")));
    QCOMPARE(c.u32(28), 6u);
    QCOMPARE(c.slice(32, 6), QByteArrayView("Paket\0", 6));
    QCOMPARE(c.u32(38), 8u);
    QCOMPARE(c.slice(42, 8), QByteArrayView("Package\0", 8));
    QCOMPARE(c.u32(50), 8u);
    QCOMPARE(c.slice(54, 8), QByteArrayView("Package\0", 8));
    QCOMPARE(c.u32(62), 0x71B239F4u);  // then three empty Unicode strings
    QCOMPARE(c.slice(66, 12), QByteArray(12, '\0'));
}

void StoredObjectTest::presentation()
{
    const QByteArray bytes = stream(StoredObjectFormat::presentationStreamName());
    QCOMPARE(bytes.size(), 3686);
    const ByteView p(bytes);
    QCOMPARE(p.u32(0), 0xFFFFFFFFu);
    QCOMPARE(p.u32(4), 3u);       // CF_METAFILEPICT
    QCOMPARE(p.u32(8), 4u);       // no target device
    QCOMPARE(p.u32(12), 1u);      // the content
    QCOMPARE(p.u32(28), 1535u);
    QCOMPARE(p.u32(32), 1349u);
    QCOMPARE(p.u32(36), 3628u);
    // Bytes 40 to 3668 are the metafile; 18 zero bytes then bring the stream to 3686.
    QCOMPARE(p.slice(40, 3628), QByteArrayView(recordingPictureMetafile()));
    QCOMPARE(p.slice(3668, 18), QByteArray(18, '\0'));

    QString error;
    const auto presentation = m_stored->presentation(&error);
    QVERIFY2(presentation, qPrintable(error));
    QCOMPARE(presentation->width, 1535u);
    QCOMPARE(presentation->height, 1349u);
    QCOMPARE(presentation->aspect, 1u);
    QCOMPARE(m_stored->presentationMetafile(), recordingPictureMetafile());
    // 3628 bytes give 1814 words.
    QCOMPARE(ByteView(presentation->metafile).u32(6), 3628u / 2);  // the metafile header counts words
}

// The package stream's fields at the places the format gives them.
void StoredObjectTest::packageFields()
{
    const QByteArray bytes = stream(StoredObjectFormat::packageStreamName());
    QCOMPARE(bytes.size(), packageStreamSize);
    const ByteView s(bytes);
    // The stream size minus this 4-byte length field: 2392068 − 4.
    QCOMPARE(s.u32(0), 2392064u);
    QCOMPARE(s.u16(4), 2);
    QCOMPARE(s.slice(6, 10), QByteArrayView("Lerv6.wav\0", 10));
    const QByteArray sourcePath = s.slice(16, 22).toByteArray();
    QCOMPARE(sourcePath.indexOf('\0'), 21);
    // Checks only the shape: a drive letter, a six-character short folder name with ~digit, then
    // LERV6.WAV and its null.
    QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]:\\\\[A-Z0-9]{6}~[0-9]\\\\LERV6\\.WAV\\x00$"))
                 .match(QString::fromLatin1(sourcePath)).hasMatch(),
             sourcePath.constData());
    QCOMPARE(s.u16(38), 0);
    QCOMPARE(s.u16(40), 3);
    QCOMPARE(s.u32(42), 22u);
    QCOMPARE(s.slice(46, 22), QByteArrayView(sourcePath));
    QCOMPARE(s.u32(68), quint32(waveSize));
    QCOMPARE(s.slice(72, 4), QByteArrayView("RIFF"));
    // The contents end at 2387930; the 4138 bytes that follow reach 2392068, the end of the
    // stream.
    QCOMPARE(72 + waveSize, 2387930);

    // The remainder: 2 zero bytes, 40 that are not zero and form no text, 4,096 zero bytes.
    const QByteArrayView remainder = s.slice(2387930, 4138);
    QCOMPARE(remainder.size(), 4138);
    QCOMPARE(remainder.first(2), QByteArray(2, '\0'));
    const QByteArrayView invented = remainder.sliced(2, 40);
    int printableRun = 0;
    for (const char byte : invented) {
        QVERIFY(byte != '\0');
        // Counts consecutive printable ASCII bytes, so any two printable bytes in a row fail.
        printableRun = (byte >= 0x20 && byte < 0x7F) ? printableRun + 1 : 0;
        QVERIFY(printableRun < 2);
    }
    QCOMPARE(remainder.sliced(42), QByteArray(4096, '\0'));
}

void StoredObjectTest::packagedFileFromTheReader()
{
    QString error;
    const auto file = m_stored->packagedFile(&error);
    QVERIFY2(file, qPrintable(error));
    QCOMPARE(error, QString());
    QCOMPARE(file->label, QStringLiteral("Lerv6.wav"));
    QCOMPARE(file->typeWord, 2);
    QCOMPARE(file->firstFlagWord, 0);
    QCOMPARE(file->secondFlagWord, 3);
    QCOMPARE(file->sourcePath.size(), 21);
    QCOMPARE(file->temporaryPath, file->sourcePath);
    QCOMPARE(file->contentsOffset, 72);
    // Exactly the recording file: the 4,138 bytes after it are not part of it.
    QCOMPARE(file->contents.size(), waveSize);
    QFile recording(QStringLiteral(RECORDING_WAVE_FILE));
    QVERIFY(recording.open(QIODevice::ReadOnly));
    QCOMPARE(file->contents, recording.readAll());
}

void StoredObjectTest::streamsAreFoundByTheirWholeNames()
{
    for (const QString &name : {QStringLiteral("\x01Ole"), QStringLiteral("\x01" "CompObj"),
                                QStringLiteral("\x02OlePres000"), QStringLiteral("\x01Ole10Native")}) {
        QVERIFY(m_compound->findStream(name));
        // Without the leading control character the name must not match, and the next lines reject
        // a case change and the root storage's name.
        QVERIFY(!m_compound->findStream(name.mid(1)));
    }
    QVERIFY(!m_compound->findStream(QStringLiteral("\x01ole10native")));
    QVERIFY(!m_compound->findStream(QStringLiteral("Root Entry")));
}

void StoredObjectTest::waveChunks()
{
    const auto file = m_stored->packagedFile();
    QVERIFY(file);
    QString error;
    const auto wave = readWave(file->contents, &error);
    QVERIFY2(wave, qPrintable(error));
    // The RIFF size excludes the 8 bytes of "RIFF" and the size field itself.
    QCOMPARE(wave->riffSize, quint32(waveSize - 8));
    QCOMPARE(wave->chunks.size(), 3);
    const struct { const char *id; qint64 offset; quint32 size; } chunks[] = {
        {"fmt ", 12, 18}, {"fact", 38, 4}, {"data", 50, quint32(sampleCount)}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(wave->chunks.at(i).id, QByteArray(chunks[i].id));
        QCOMPARE(wave->chunks.at(i).offset, chunks[i].offset);
        QCOMPARE(wave->chunks.at(i).size, chunks[i].size);
    }
    QCOMPARE(wave->formatChunkSize, 18u);
    QCOMPARE(wave->format.formatTag, 1);
    QCOMPARE(wave->format.channels, 1);
    QCOMPARE(wave->format.samplesPerSecond, 22050u);
    QCOMPARE(wave->format.averageBytesPerSecond, 22050u);
    QCOMPARE(wave->format.blockAlign, 1);
    QCOMPARE(wave->format.bitsPerSample, 8);
    QCOMPARE(wave->format.extensionSize, std::optional<quint16>(0));
    QCOMPARE(wave->factSampleCount, std::optional<quint32>(quint32(sampleCount)));

    // 2,387,799 samples from byte 58 (byte 130 of the package stream); the
    // pad byte after them is the file's last byte and no sample.
    QCOMPARE(wave->samplesOffset, 58);
    QCOMPARE(file->contentsOffset + wave->samplesOffset, 130);
    QCOMPARE(wave->samples.size(), sampleCount);
    // 58 + 2387799 = 2387857, one short of the file: the odd data size leaves a pad byte.
    QCOMPARE(wave->samplesOffset + wave->samples.size(), waveSize - 1);
    QCOMPARE(file->contents.back(), '\0');
    // Duration in hundredths of a second: 2387799 / 22050 = 108.29 s.
    QCOMPARE(qRound(100.0 * wave->samples.size() / wave->format.samplesPerSecond), 10829);
}

QTEST_GUILESS_MAIN(StoredObjectTest)
#include "tst_stored_object.moc"
