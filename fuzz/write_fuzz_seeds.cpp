// Build-time tool: writes the seeds that are not files of the build already.
//
//   write_fuzz_seeds <picture.wmf> <short.wav>
//
// The picture is the recording's own; the short WAVE file (64 samples, the
// recording's format) is packaged into a small object whose streams all lie
// in the mini stream, the path the real object does not take.

#include "byte_writer.h"
#include "recording_picture.h"

#include <QFile>

#include <cstdio>

namespace {

QByteArray shortWave()
{
    constexpr quint32 sampleRate = 22050;
    constexpr quint32 samples = 64;
    QByteArray body = "WAVE";
    body.append("fmt ");
    appendU32(body, 18);
    appendU16(body, 1);           // PCM
    appendU16(body, 1);           // mono
    appendU32(body, sampleRate);
    appendU32(body, sampleRate);  // bytes per second
    appendU16(body, 1);           // block align
    appendU16(body, 8);           // bits per sample
    appendU16(body, 0);           // no extension
    body.append("fact");
    appendU32(body, 4);
    appendU32(body, samples);
    body.append("data");
    appendU32(body, samples);
    for (quint32 i = 0; i < samples; ++i)
        body.append(char(0x80 + (i % 16) * 4 - 32));
    QByteArray file = "RIFF";
    appendU32(file, quint32(body.size()));
    return file + body;
}

bool writeFile(const char *path, const QByteArray &bytes)
{
    QFile file(QString::fromLocal8Bit(path));
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "write_fuzz_seeds: cannot write %s\n", path);
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_fuzz_seeds <picture.wmf> <short.wav>\n");
        return 2;
    }
    return writeFile(argv[1], recordingPictureMetafile()) && writeFile(argv[2], shortWave()) ? 0 : 1;
}
