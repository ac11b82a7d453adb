// libFuzzer target: the check of a model sentence file.

#include "model_sentence_rules.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    checkModelSentences(QByteArrayView(data, qsizetype(size)));
    return 0;
}
