#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

// One stream of the root storage, in directory order.
struct CompoundStream
{
    QString name;
    QByteArray bytes;
};

// How the sectors of a written compound file are spent.
struct CompoundLayout
{
    qint64 fatSectors = 0;
    qint64 directorySectors = 0;
    qint64 miniFatSectors = 0;
    qint64 miniStreamSectors = 0;
    qint64 streamSectors = 0;
    qint64 totalSectors = 0;
    qint64 miniStreamSize = 0;
};

// Writes an OLE compound file, version 3 with 512-byte sectors: one root
// storage of the given class and modification time holding the streams, the
// small ones in the mini stream, each stream's sectors one run. The
// directory is filled up to whole sectors with empty entries. The header
// lists every FAT sector and no DIFAT sector is written, so files beyond
// about 7 MB are not written: the result is then empty.
QByteArray writeCompoundFile(const QUuid &rootClass, quint64 rootModificationTime,
                             const QList<CompoundStream> &streams, CompoundLayout *layout = nullptr);
