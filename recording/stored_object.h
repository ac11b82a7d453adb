#pragma once

#include "compound_file.h"
#include "defect.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSizeF>
#include <QString>
#include <QUuid>

#include <optional>

// The recording object built into the program: 2,417,688 bytes in the
// program's read-only data, never copied.
QByteArrayView builtInRecordingObject();

// The class of the object packager, which the object's root storage names.
inline QUuid packagerClassId()
{
    return QUuid(0x0003000C, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
}

// The package's file with its label, and the package's other fields.
struct PackagedFile
{
    QString label;
    QByteArray contents;
    QString sourcePath;
    QString temporaryPath;
    quint16 typeWord = 0;
    quint16 firstFlagWord = 0;
    quint16 secondFlagWord = 0;
    qint64 contentsOffset = 0;  // where the file begins in the package stream
};

// The picture the container draws, from the presentation stream.
struct Presentation
{
    quint32 clipboardFormat = 0;
    quint32 aspect = 0;
    quint32 width = 0;   // hundredths of a millimetre
    quint32 height = 0;
    QByteArray metafile;
};

// A presentation's stored size, in hundredths of a millimetre, as pixels at
// the given resolution. Each side is bounded: a stored size may ask for more
// than the painter's integer coordinates hold, and no screen shows more of
// the picture than its top left part at this size.
QSizeF storedSizeInPixels(QSizeF hundredthsOfMillimetre, qreal dpiX, qreal dpiY);
constexpr qreal maxPictureSidePixels = 16384;

// Reads a stored recording object: a 24-byte header, then a compound file of
// the object packager. The constructor reads the header and the directory;
// the picture and the package are read when asked for. The bytes must stay
// alive as long as the object.
class StoredObject
{
public:
    explicit StoredObject(QByteArrayView bytes);

    QString error() const { return m_defects.message(); }  // empty while sound

    QUuid classId() const;
    const CompoundFile *compoundFile() const { return m_compoundFile ? &*m_compoundFile : nullptr; }

    std::optional<Presentation> presentation(QString *error = nullptr) const;
    QByteArray presentationMetafile(QString *error = nullptr) const;  // the metafile bytes in "\2OlePres000"
    std::optional<PackagedFile> packagedFile(QString *error = nullptr) const;  // label and wave file bytes

private:
    std::optional<StreamBytes> readStream(const std::optional<DirectoryEntry> &entry, QString *error) const;

    ByteView m_bytes;
    DefectReport m_defects;
    std::optional<CompoundFile> m_compoundFile;
    std::optional<DirectoryEntry> m_presentationEntry;
    std::optional<DirectoryEntry> m_packageEntry;
};
