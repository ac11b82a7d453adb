/*
 * Parses a RIFF WAVE file held in memory into a WaveSound without copying its samples. readWave
 * checks the 12-byte RIFF header, then walks the chunks from byte 12 up to the end that the RIFF
 * size declares, listing every chunk and reading the first "fmt ", "fact" and "data" chunks it
 * meets. The first defect ends the walk: a local DefectReport records it, its message goes to the
 * caller's error string when one is given, and the result is empty.
 */
#include "wave_file.h"

#include "byte_view.h"
#include "defect.h"

namespace {

namespace Riff {
// Byte offsets in the RIFF header. The size field counts the bytes from formType on, so a whole
// file is formType plus size bytes long.
constexpr qint64 id = 0;
constexpr qint64 size = 4;
constexpr qint64 formType = 8;
constexpr qint64 firstChunk = 12;
constexpr qint64 chunkHeaderSize = 8;
} // namespace Riff

namespace Format {
// Offsets inside the format chunk's body, counted from the byte after its 8-byte chunk header.
// fieldsSize is the smallest body that holds every field before extensionSize.
constexpr qint64 formatTag = 0;
constexpr qint64 channels = 2;
constexpr qint64 samplesPerSecond = 4;
constexpr qint64 averageBytesPerSecond = 8;
constexpr qint64 blockAlign = 12;
constexpr qint64 bitsPerSample = 14;
constexpr qint64 extensionSize = 16;
constexpr quint32 fieldsSize = 16;
} // namespace Format

} // namespace

std::optional<WaveSound> readWave(QByteArrayView bytes, QString *error)
{
    const ByteView file(bytes);
    DefectReport defects;
    // Every check returns through this lambda. It records where the defect is, fills the caller's
    // error when one is given, and yields an empty result.
    const auto failed = [&](qint64 at, const QString &what) -> std::optional<WaveSound> {
        defects.add(QStringLiteral("packaged wave file"), at, what);
        if (error)
            *error = defects.message();
        return std::nullopt;
    };

    if (!file.has(0, Riff::firstChunk))
        return failed(0, QStringLiteral("%1 bytes are too few for a RIFF header").arg(file.size()));
    if (file.slice(Riff::id, 4) != "RIFF" || file.slice(Riff::formType, 4) != "WAVE")
        return failed(0, QStringLiteral("not a RIFF WAVE file"));
    WaveSound sound;
    sound.riffSize = file.u32(Riff::size);
    // A RIFF size smaller than the file is accepted, and the bytes past it are ignored. For
    // example, a 44-byte file allows a size of at most 36, and then end is 44.
    if (sound.riffSize > file.size() - Riff::formType)
        return failed(Riff::size, QStringLiteral("RIFF size %1 exceeds the %2 bytes that follow")
                                      .arg(sound.riffSize).arg(file.size() - Riff::formType));
    const qint64 end = Riff::formType + sound.riffSize;

    bool hasFormat = false;
    bool hasData = false;
    qint64 at = Riff::firstChunk;
    while (at < end) {
        // An id and a size need 8 bytes. With end 44 and at 40, only 4 bytes remain, so the walk
        // fails here.
        if (end - at < Riff::chunkHeaderSize)
            return failed(at, QStringLiteral("a chunk header runs past the RIFF end at byte %1").arg(end));
        RiffChunk chunk{file.slice(at, 4).toByteArray(), at, file.u32(at + 4)};
        const qint64 body = at + Riff::chunkHeaderSize;
        // The pad byte is not counted here. A final chunk of odd size without its pad still
        // passes: with end 47, a chunk at 36 has its body at 44 and a size of 3, so at becomes 48
        // and the loop ends.
        if (chunk.size > end - body)
            return failed(at + 4, QStringLiteral("chunk \"%1\" claims %2 bytes, %3 remain")
                                      .arg(QString::fromLatin1(chunk.id)).arg(chunk.size).arg(end - body));
        // Chunks are listed before their id is examined, so the list keeps unknown chunks and
        // repeated ones in file order.
        sound.chunks.append(chunk);

        // Only the first "fmt " chunk is read; a later one is listed but ignored. The "fact"
        // branch uses the emptiness of factSampleCount in the same way.
        if (chunk.id == "fmt " && !hasFormat) {
            if (chunk.size < Format::fieldsSize)
                return failed(at + 4, QStringLiteral("format chunk of %1 bytes, at least 16 needed").arg(chunk.size));
            hasFormat = true;
            sound.formatChunkSize = chunk.size;
            WaveFormat &format = sound.format;
            format.formatTag = file.u16(body + Format::formatTag);
            format.channels = file.u16(body + Format::channels);
            format.samplesPerSecond = file.u32(body + Format::samplesPerSecond);
            format.averageBytesPerSecond = file.u32(body + Format::averageBytesPerSecond);
            format.blockAlign = file.u16(body + Format::blockAlign);
            format.bitsPerSample = file.u16(body + Format::bitsPerSample);
            // A 16-byte chunk leaves extensionSize empty; 18 bytes or more provide it.
            if (chunk.size >= Format::fieldsSize + 2)
                format.extensionSize = file.u16(body + Format::extensionSize);
        } else if (chunk.id == "fact" && !sound.factSampleCount) {
            if (chunk.size < 4)
                return failed(at + 4, QStringLiteral("fact chunk of %1 bytes, at least 4 needed").arg(chunk.size));
            sound.factSampleCount = file.u32(body);
        } else if (chunk.id == "data" && !hasData) {
            hasData = true;
            sound.samplesOffset = body;
            // The slice stays inside end, which was checked above. It views the caller's bytes, so
            // those bytes must outlive the returned sound.
            sound.samples = file.slice(body, chunk.size);
        }
        // A chunk of odd size is followed by a pad byte that no size counts.
        at = body + chunk.size + (chunk.size % 2);
    }
    // A missing required chunk is reported at the first chunk's offset, since it has no position
    // of its own.
    if (!hasFormat)
        return failed(Riff::firstChunk, QStringLiteral("no format chunk"));
    if (!hasData)
        return failed(Riff::firstChunk, QStringLiteral("no data chunk"));
    return sound;
}
