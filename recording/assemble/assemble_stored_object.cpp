// Build-time tool: assembles the stored recording object from the recording
// file, the object's fixed values and the presentation picture.
//
//   assemble_stored_object <recording.wav> <object file> <compound file>
//
// The object file is what the program carries; the compound file is the
// same object without its 24-byte header, for independent readers in tests.

#include "byte_writer.h"
#include "compound_file_writer.h"
#include "recording_picture.h"
#include "stored_object_format.h"

#include <QDateTime>
#include <QFile>
#include <QUuid>

#include <cstdio>

namespace Format = StoredObjectFormat;

namespace {

const QUuid packagerClass(0x0003000C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);

quint64 fileTime(const QDateTime &time)
{
    return quint64(Format::fileTimeOfUnixEpoch + time.toMSecsSinceEpoch() * Format::fileTicksPerMillisecond);
}

const quint64 firstTimestamp = fileTime(QDateTime(QDate(2002, 6, 14), QTime(17, 21, 30, 720), Qt::UTC));
const quint64 secondTimestamp = fileTime(QDateTime(QDate(2009, 3, 1), QTime(8, 41, 23, 620), Qt::UTC));

const QByteArray label = "Lerv6.wav";
// Where the file was packaged, in its short form: drive, one folder, name.
const QByteArray sourcePath = "C:\\DIKTAT~1\\LERV6.WAV";

// "\1Ole": an embedded object, no link and no moniker.
QByteArray oleStream()
{
    QByteArray bytes;
    appendU32(bytes, 0x02000001);  // version
    appendU32(bytes, 0);           // flags: embedded
    appendU32(bytes, 0);           // link update option
    appendU32(bytes, 0);           // reserved
    appendU32(bytes, 0);           // moniker stream size: none
    return bytes;
}

void appendAnsiString(QByteArray &bytes, const QByteArray &text)
{
    appendU32(bytes, quint32(text.size() + 1));
    bytes.append(text).append('\0');
}

// "\1CompObj": the class, its user type, clipboard format and program
// identifier, and empty Unicode versions of them.
QByteArray compObjStream()
{
    QByteArray bytes;
    appendU32(bytes, 0xFFFE0001);
    appendU32(bytes, 0x00000A03);
    appendU32(bytes, 0xFFFFFFFF);
    appendU32(bytes, packagerClass.data1);
    appendU16(bytes, packagerClass.data2);
    appendU16(bytes, packagerClass.data3);
    bytes.append(reinterpret_cast<const char *>(packagerClass.data4), 8);
    appendAnsiString(bytes, "Paket");
    appendAnsiString(bytes, "Package");
    appendAnsiString(bytes, "Package");
    appendU32(bytes, 0x71B239F4);  // Unicode marker
    appendU32(bytes, 0);           // user type
    appendU32(bytes, 0);           // clipboard format
    appendU32(bytes, 0);           // program identifier
    return bytes;
}

// "\2OlePres000": the picture of the content as a metafile, 1535 x 1349
// hundredths of a millimetre, then 18 reserved bytes.
QByteArray presentationStream(const QByteArray &metafile)
{
    namespace P = Format::Presentation;
    QByteArray bytes;
    appendU32(bytes, P::standardFormatMarker);
    appendU32(bytes, P::metafilePictureFormat);
    appendU32(bytes, 4);           // no target device
    appendU32(bytes, P::contentAspect);
    appendU32(bytes, 0xFFFFFFFF);  // index: the whole content
    appendU32(bytes, 2);           // advise flags
    appendU32(bytes, 0);
    appendU32(bytes, 1535);
    appendU32(bytes, 1349);
    appendU32(bytes, quint32(metafile.size()));
    bytes.append(metafile);
    bytes.append(P::trailingReservedSize, '\0');
    return bytes;
}

// "\1Ole10Native": the package behind its declared size. After the file
// come 4,138 bytes that no field counts: 2 zero bytes, 40 bytes of no
// meaning that are not zero, 4,096 zero bytes.
QByteArray packageStream(const QByteArray &wave)
{
    QByteArray package;
    appendU16(package, 2);  // type word
    package.append(label).append('\0');
    package.append(sourcePath).append('\0');
    appendU16(package, 0);
    appendU16(package, 3);
    appendU32(package, quint32(sourcePath.size() + 1));
    package.append(sourcePath).append('\0');  // the temporary path
    appendU32(package, quint32(wave.size()));
    package.append(wave);
    package.append(2, '\0');
    for (int i = 0; i < 40; ++i)  // alternately control bytes and bytes above 0x7F
        package.append(char(i % 2 == 0 ? 0x01 + (i * 7) % 31 : 0x80 + (i * 37) % 128));
    package.append(4096, '\0');

    QByteArray bytes;
    appendU32(bytes, quint32(package.size()));
    bytes.append(package);
    return bytes;
}

QByteArray objectHeader(qint64 compoundLength)
{
    QByteArray bytes;
    appendU16(bytes, Format::Header::size);
    appendU32(bytes, quint32(compoundLength));
    appendU64(bytes, firstTimestamp);
    appendU64(bytes, secondTimestamp);
    appendU16(bytes, 0);
    return bytes;
}

bool writeFile(const char *path, const QByteArray &bytes)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "assemble_stored_object: cannot write %s\n", path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: assemble_stored_object <recording.wav> <object file> <compound file>\n");
        return 2;
    }
    QFile waveFile(QString::fromLocal8Bit(argv[1]));
    if (!waveFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "assemble_stored_object: cannot read %s\n", argv[1]);
        return 1;
    }
    const QByteArray wave = waveFile.readAll();

    const QList<CompoundStream> streams = {
        {Format::oleStreamName(), oleStream()},
        {Format::compObjStreamName(), compObjStream()},
        {Format::presentationStreamName(), presentationStream(recordingPictureMetafile())},
        {Format::packageStreamName(), packageStream(wave)},
    };
    CompoundLayout layout;
    const QByteArray compound = writeCompoundFile(packagerClass, secondTimestamp, streams, &layout);
    if (compound.isEmpty()) {
        std::fprintf(stderr, "assemble_stored_object: the streams are too large for a compound file without DIFAT\n");
        return 1;
    }
    const QByteArray object = objectHeader(compound.size()) + compound;
    std::printf("stored recording object: %lld bytes, %lld sectors (FAT %lld, directory %lld, "
                "mini FAT %lld, mini stream %lld, streams %lld)\n",
                qint64(object.size()), layout.totalSectors, layout.fatSectors,
                layout.directorySectors, layout.miniFatSectors, layout.miniStreamSectors, layout.streamSectors);
    return writeFile(argv[2], object) && writeFile(argv[3], compound) ? 0 : 1;
}
