// Build-time stand-in for the recording while data/Lerv6.wav is missing: a
// WAVE file of the recording's layout that holds silence.
//
//   write_silent_wave <output.wav>

#include "byte_writer.h"

#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_silent_wave <output.wav>\n");
        return 2;
    }
    constexpr quint32 sampleCount = 2387799;
    constexpr quint32 samplesPerSecond = 22050;
    QByteArray wave = "RIFF";
    appendU32(wave, 0);  // set below
    wave.append("WAVE");
    wave.append("fmt ");
    appendU32(wave, 18);
    appendU16(wave, 1);  // PCM
    appendU16(wave, 1);  // one channel
    appendU32(wave, samplesPerSecond);
    appendU32(wave, samplesPerSecond);  // one byte per sample
    appendU16(wave, 1);
    appendU16(wave, 8);
    appendU16(wave, 0);  // no extension
    wave.append("fact");
    appendU32(wave, 4);
    appendU32(wave, sampleCount);
    wave.append("data");
    appendU32(wave, sampleCount);
    wave.append(sampleCount, char(0x80));  // silence of unsigned 8-bit samples
    if (sampleCount % 2 != 0)
        wave.append('\0');
    putU32(wave, 4, quint32(wave.size() - 8));

    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(wave) != wave.size()) {
        std::fprintf(stderr, "write_silent_wave: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
