#pragma once

#include "byte_view.h"
#include "defect.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// One entry of a compound file's directory, as stored.
struct DirectoryEntry
{
    quint32 id = 0;
    qint64 offset = 0;  // of the entry, in the object's bytes
    QString name;
    quint8 objectType = 0;
    quint8 colour = 0;
    quint32 leftSibling = 0;
    quint32 rightSibling = 0;
    quint32 child = 0;
    QUuid classId;
    quint64 creationTime = 0;
    quint64 modificationTime = 0;
    quint32 startSector = 0;
    quint64 size = 0;
};

// A stream's bytes: a view into the compound file where the stream's
// sectors follow one another, otherwise a copy gathered from its chain.
class StreamBytes
{
public:
    static StreamBytes viewOf(QByteArrayView bytes);
    static StreamBytes copyOf(QByteArray bytes);

    QByteArrayView bytes() const { return m_isCopy ? QByteArrayView(m_copy) : m_view; }
    bool isView() const { return !m_isCopy; }

private:
    bool m_isCopy = false;
    QByteArrayView m_view;
    QByteArray m_copy;
};

// Reads an OLE compound file (version 3, 512-byte sectors) from bytes that
// the caller keeps alive. The constructor reads the header, the sector
// table, the directory, the mini stream's place and the root storage's
// tree; streams are read on demand. Every index, length and chain is
// checked; a defect leaves error() set and the file unusable.
class CompoundFile
{
public:
    // objectOffset: where these bytes begin within the stored object, so
    // that messages give the object's byte positions.
    explicit CompoundFile(QByteArrayView bytes, qint64 objectOffset = 0);

    QString error() const { return m_defects.message(); }

    qint64 sectorCount() const { return m_sectorCount; }
    const QList<DirectoryEntry> &directory() const { return m_directory; }
    // The root storage's entry; an empty entry when the file is damaged.
    const DirectoryEntry &root() const;
    // Ids of the root storage's members, each once, in the order walked.
    const QList<quint32> &rootMembers() const { return m_rootMembers; }

    // A member of the root storage by its whole name, control characters
    // included.
    std::optional<DirectoryEntry> findStream(const QString &name) const;

    // A stream's bytes; error, when given, receives the defect if any.
    std::optional<StreamBytes> readStream(const DirectoryEntry &entry, QString *error) const;

private:
    enum class Table { Fat, MiniFat };
    // What a sector holds for the file's own structure; no stream's chain
    // may run through such a sector, and none holds two of them.
    enum class SectorRole : quint8 { None, Fat, Difat, Directory, MiniFat };
    static QString roleName(SectorRole role);

    void readHeader();
    void readFat();
    void readDirectory();
    void readMiniStream();
    void walkRootTree();

    std::optional<QList<quint32>> followChain(Table table, quint32 start, qint64 startLinkAt,
                                              qint64 wanted, const QString &what,
                                              DefectReport &defects) const;
    StreamBytes gather(const QList<quint32> &chain, qint64 size) const;
    qint64 miniSectorCount() const;
    static qint64 sectorOffset(quint32 sector);
    qint64 tableEntryAt(Table table, quint32 index) const;
    // Reports a defect at a position given in the compound file's own bytes.
    void report(DefectReport &defects, qint64 fileOffset, const QString &what) const;

    ByteView m_file;
    qint64 m_objectOffset = 0;
    DefectReport m_defects;
    qint64 m_sectorCount = 0;
    std::vector<SectorRole> m_sectorRoles;
    QList<quint32> m_fatSectors;
    QList<quint32> m_fat;
    QList<quint32> m_miniFatSectors;
    QList<quint32> m_miniFat;
    QList<DirectoryEntry> m_directory;
    QList<quint32> m_rootMembers;
    std::optional<StreamBytes> m_miniStream;
};
