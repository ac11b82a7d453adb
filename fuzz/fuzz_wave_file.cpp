// libFuzzer target: the walk over a WAVE file's chunks.

#include "wave_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    readWave(QByteArrayView(data, qsizetype(size)), &error);
    return 0;
}
