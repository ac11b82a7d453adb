#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The format fields of a WAVE file's "fmt " chunk.
struct WaveFormat
{
    quint16 formatTag = 0;
    quint16 channels = 0;
    quint32 samplesPerSecond = 0;
    quint32 averageBytesPerSecond = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    std::optional<quint16> extensionSize;  // present when the chunk has 18 bytes or more
};

// One chunk of a RIFF file: where its header stands and the size it declares.
struct RiffChunk
{
    QByteArray id;
    qint64 offset = 0;
    quint32 size = 0;
};

// A WAVE file as its chunks describe it; samples is a view into the bytes
// that were read.
struct WaveSound
{
    quint32 riffSize = 0;
    QList<RiffChunk> chunks;  // in file order
    WaveFormat format;
    quint32 formatChunkSize = 0;
    std::optional<quint32> factSampleCount;
    qint64 samplesOffset = 0;
    QByteArrayView samples;
};

// Walks a RIFF WAVE file's chunks by identifier and size from byte 12,
// skipping the pad byte after a chunk of odd size. Every size is checked
// against what remains; a defect gives nothing and, when asked, its message.
std::optional<WaveSound> readWave(QByteArrayView file, QString *error = nullptr);
