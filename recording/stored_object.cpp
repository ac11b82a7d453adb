/*
 * Reads an embedded object made of a fixed header followed by a compound file, and hands out its
 * picture and its packaged file. The constructor checks the header, the compound file, the root
 * storage's class and the two streams it needs, and records any defect in m_defects. readStream()
 * refuses every read once a defect is recorded, so presentation() and packagedFile() only parse
 * streams of an object that passed construction. Both parse field by field, report the stream
 * offset of the first field that fails, and copy the bytes they return. Package texts are turned
 * from Windows-1252 into Unicode.
 */
#include "stored_object.h"

#include "compound_file_format.h"
#include "stored_object_format.h"

#include <array>

namespace Format = StoredObjectFormat;

extern "C" {
// The built-in object lies between these two symbols, with the end symbol one past its last byte,
// as the subtraction below takes it.
extern const char lervRecordingObjectBegin[];
extern const char lervRecordingObjectEnd[];
}

QByteArrayView builtInRecordingObject()
{
    return QByteArrayView(lervRecordingObjectBegin, lervRecordingObjectEnd - lervRecordingObjectBegin);
}

namespace {

// Package texts are 8-bit characters of the Windows-1252 code page.
QString fromWindows1252(QByteArrayView bytes)
{
    // Bytes from 0x80 to 0x9F index this table; every other byte becomes the code point of the
    // same value, so 0x41 stays 'A' and 0x80 becomes upperControls[0].
    static constexpr std::array<char16_t, 32> upperControls = {
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
        u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = quint8(byte);
        text.append(code >= 0x80 && code < 0xA0 ? QChar(upperControls[code - 0x80]) : QChar(code));
    }
    return text;
}

} // namespace

// Each check returns at its first defect. A non-empty m_defects afterwards makes classId() return
// a null id and every stream read fail with the report's message.
StoredObject::StoredObject(QByteArrayView bytes)
    : m_bytes(bytes)
{
    namespace H = Format::Header;
    const QString part = QStringLiteral("object header");
    if (!m_bytes.has(0, H::size)) {
        m_defects.add(part, 0, QStringLiteral("%1 bytes are too few for the %2-byte header").arg(m_bytes.size()).arg(H::size));
        return;
    }
    const quint16 headerLength = m_bytes.u16(H::headerLength);
    if (headerLength != H::size) {
        m_defects.add(part, H::headerLength, QStringLiteral("header length %1, expected %2").arg(headerLength).arg(H::size));
        return;
    }
    const quint32 compoundLength = m_bytes.u32(H::compoundLength);
    // The length must match exactly: bytes left over after the compound file are a defect, just as
    // missing ones are.
    if (compoundLength != m_bytes.size() - H::size) {
        m_defects.add(part, H::compoundLength, QStringLiteral("compound file length %1, but %2 bytes follow the header")
                                                   .arg(compoundLength).arg(m_bytes.size() - H::size));
        return;
    }
    m_compoundFile.emplace(m_bytes.slice(H::size, compoundLength), H::size);
    m_defects.adopt(m_compoundFile->error());
    // Errors adopted from the compound file end construction before its root or streams are looked
    // at.
    if (!m_defects.isEmpty())
        return;

    const DirectoryEntry &root = m_compoundFile->root();
    if (root.classId != packagerClassId()) {
        m_defects.add(QStringLiteral("compound file"), root.offset + CompoundFileFormat::Entry::classId,
                      QStringLiteral("the root storage's class is %1, not the object packager's")
                          .arg(root.classId.toString(QUuid::WithBraces)));
        return;
    }
    m_presentationEntry = m_compoundFile->findStream(Format::presentationStreamName());
    m_packageEntry = m_compoundFile->findStream(Format::packageStreamName());
    // The loop reports only the first stream that is missing, so when m_defects stays empty both
    // entries are set.
    for (const auto &[entry, name] : {std::pair{m_presentationEntry, Format::presentationStreamName()},
                                      std::pair{m_packageEntry, Format::packageStreamName()}}) {
        if (!entry) {
            m_defects.add(QStringLiteral("compound file"), root.offset,
                          QStringLiteral("the root storage holds no stream \"%1\"").arg(printableName(name)));
            return;
        }
    }
}

QUuid StoredObject::classId() const
{
    // The guard matters because a header defect leaves m_compoundFile empty.
    return m_defects.isEmpty() ? m_compoundFile->root().classId : QUuid();
}

std::optional<StreamBytes> StoredObject::readStream(const std::optional<DirectoryEntry> &entry, QString *error) const
{
    // A construction defect makes every stream read fail with the same report, whichever stream is
    // asked for.
    if (!m_defects.isEmpty() || !entry) {
        if (error)
            *error = m_defects.message();
        return std::nullopt;
    }
    return m_compoundFile->readStream(*entry, error);
}

QSizeF storedSizeInPixels(QSizeF hundredthsOfMillimetre, qreal dpiX, qreal dpiY)
{
    constexpr qreal hundredthsOfMillimetrePerInch = 2540;
    // Inches in between: pixels = hundredths × dpi / 2540, each side capped at
    // maxPictureSidePixels. Example: 5080 hundredths at 96 dpi give 192 pixels.
    return QSizeF(qMin(hundredthsOfMillimetre.width() * dpiX / hundredthsOfMillimetrePerInch, maxPictureSidePixels),
                  qMin(hundredthsOfMillimetre.height() * dpiY / hundredthsOfMillimetrePerInch, maxPictureSidePixels));
}

std::optional<Presentation> StoredObject::presentation(QString *error) const
{
    namespace P = Format::Presentation;
    const auto stream = readStream(m_presentationEntry, error);
    if (!stream)
        return std::nullopt;
    const ByteView bytes(stream->bytes());
    DefectReport defects;
    const auto failed = [&](qint64 at, const QString &what) -> std::optional<Presentation> {
        defects.add(QStringLiteral("stream \"%1\"").arg(printableName(Format::presentationStreamName())), at, what);
        if (error)
            *error = defects.message();
        return std::nullopt;
    };

    // The header must reach past the target device's 4-byte size word; the clipboard format's
    // marker and value lie before it.
    if (!bytes.has(0, P::targetDeviceSize + 4))
        return failed(0, QStringLiteral("%1 bytes are too few for a presentation header").arg(bytes.size()));
    const quint32 marker = bytes.u32(P::clipboardFormat);
    Presentation presentation;
    presentation.clipboardFormat = bytes.u32(P::clipboardFormat + 4);
    if ((marker != P::standardFormatMarker && marker != P::alternateFormatMarker)
        || presentation.clipboardFormat != P::metafilePictureFormat)
        return failed(P::clipboardFormat, QStringLiteral("the picture is not in the metafile clipboard format"));
    const quint32 targetDeviceSize = bytes.u32(P::targetDeviceSize);
    // A size of exactly 4 counts as the size word alone, so nothing more is skipped; any other
    // size is skipped in full after the word. Example: size 20 puts the fields 24 bytes past
    // P::targetDeviceSize.
    const qint64 afterDevice = P::targetDeviceSize + 4 + (targetDeviceSize == 4 ? 0 : qint64(targetDeviceSize));
    // Aspect, index, advise flags, a reserved word, width, height and size.
    constexpr qint64 fieldsSize = 7 * 4;
    if (targetDeviceSize < 4 || !bytes.has(afterDevice, fieldsSize))
        return failed(P::targetDeviceSize, QStringLiteral("target device of %1 bytes runs past the stream's %2 bytes")
                                               .arg(targetDeviceSize).arg(bytes.size()));
    // Offsets relative to afterDevice: aspect at 0, width at 16, height at 20, data size at 24,
    // data at 28.
    presentation.aspect = bytes.u32(afterDevice);
    presentation.width = bytes.u32(afterDevice + 16);
    presentation.height = bytes.u32(afterDevice + 20);
    const quint32 size = bytes.u32(afterDevice + 24);
    const qint64 dataAt = afterDevice + fieldsSize;
    // The picture must lie wholly within the stream; any bytes after it are ignored.
    if (!bytes.has(dataAt, size))
        return failed(afterDevice + 24, QStringLiteral("picture of %1 bytes, %2 remain in the stream")
                                            .arg(size).arg(bytes.size() - dataAt));
    // Copied, so the metafile outlives the stream's bytes.
    presentation.metafile = bytes.slice(dataAt, size).toByteArray();
    return presentation;
}

// On failure this gives an empty array, and *error carries the reason.
QByteArray StoredObject::presentationMetafile(QString *error) const
{
    const auto picture = presentation(error);
    return picture ? picture->metafile : QByteArray();
}

// The package's fields, in order: the declared size, the type word, the
// label and the source path each up to its NUL, two flag words, the
// temporary path's length and bytes, the packaged file's length and bytes.
// What follows the packaged file within the declared size is skipped.
std::optional<PackagedFile> StoredObject::packagedFile(QString *error) const
{
    const auto stream = readStream(m_packageEntry, error);
    if (!stream)
        return std::nullopt;
    const ByteView streamBytes(stream->bytes());
    DefectReport defects;
    const auto failed = [&](qint64 at, const QString &what) -> std::optional<PackagedFile> {
        defects.add(QStringLiteral("stream \"%1\"").arg(printableName(Format::packageStreamName())), at, what);
        if (error)
            *error = defects.message();
        return std::nullopt;
    };

    if (!streamBytes.has(0, 4))
        return failed(0, QStringLiteral("%1 bytes are too few for the declared size").arg(streamBytes.size()));
    const quint32 declaredSize = streamBytes.u32(0);
    // The subtraction cannot go below zero because at least 4 bytes were checked above.
    if (declaredSize > streamBytes.size() - 4)
        return failed(0, QStringLiteral("declared size %1 exceeds the %2 bytes that follow")
                             .arg(declaredSize).arg(streamBytes.size() - 4));
    // The fields lie within what the declared size counts; offsets stay the stream's.
    const ByteView package(streamBytes.slice(0, 4 + qint64(declaredSize)));
    // Offsets count from the stream's start, so an offset given in an error points at the stream
    // byte itself.
    qint64 at = 4;
    // Each reader moves `at` only on success; on failure it fills *error through failed() and
    // returns false, so the chain below stops at the first bad field.
    const auto word = [&](quint16 &value, const QString &name) {
        if (!package.has(at, 2)) {
            failed(at, QStringLiteral("the %1 runs past the package's end").arg(name));
            return false;
        }
        value = package.u16(at);
        at += 2;
        return true;
    };
    // The NUL is consumed but not kept. Example: "A\0" at offset 10 gives "A" and moves `at` to
    // 12.
    const auto textToNul = [&](QString &text, const QString &name) {
        const QByteArrayView rest = package.slice(at, package.size() - at);
        const qsizetype nul = rest.indexOf('\0');
        if (nul < 0) {
            failed(at, QStringLiteral("the %1 has no NUL before the package's end").arg(name));
            return false;
        }
        text = fromWindows1252(rest.first(nul));
        at += nul + 1;
        return true;
    };
    const auto lengthAndBytes = [&](QByteArrayView &bytes, const QString &name) {
        if (!package.has(at, 4)) {
            failed(at, QStringLiteral("the %1 length runs past the package's end").arg(name));
            return false;
        }
        const quint32 length = package.u32(at);
        // The length is checked against what is left of the declared size before any slice is
        // taken.
        if (!package.has(at + 4, length)) {
            failed(at, QStringLiteral("the %1 of %2 bytes runs past the package's end, %3 bytes remain")
                           .arg(name).arg(length).arg(package.size() - at - 4));
            return false;
        }
        bytes = package.slice(at + 4, length);
        at += 4 + length;
        return true;
    };

    PackagedFile file;
    QByteArrayView temporaryPath;
    QByteArrayView contents;
    if (!word(file.typeWord, QStringLiteral("type word"))
        || !textToNul(file.label, QStringLiteral("label"))
        || !textToNul(file.sourcePath, QStringLiteral("source path"))
        || !word(file.firstFlagWord, QStringLiteral("first flag word"))
        || !word(file.secondFlagWord, QStringLiteral("second flag word"))
        || !lengthAndBytes(temporaryPath, QStringLiteral("temporary path")))
        return std::nullopt;
    // The temporary path is cut at its first NUL if it has one; otherwise all its bytes are used.
    const qsizetype pathEnd = temporaryPath.indexOf('\0');
    file.temporaryPath = fromWindows1252(pathEnd < 0 ? temporaryPath : temporaryPath.first(pathEnd));
    // Set before lengthAndBytes moves `at`: the offset of the packaged file's first byte, past its
    // 4-byte length.
    file.contentsOffset = at + 4;
    if (!lengthAndBytes(contents, QStringLiteral("packaged file")))
        return std::nullopt;
    // Copied, so the file stays valid after the stream's bytes are gone; bytes after it within the
    // declared size are never read.
    file.contents = contents.toByteArray();
    return file;
}
