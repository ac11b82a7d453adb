// libFuzzer target: a whole stored recording object, read as the program
// reads it (header and directory, then the picture and the package), every
// stream of its directory, and the packaged file as a WAVE file.

#include "stored_object.h"
#include "wave_file.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const StoredObject object(QByteArrayView(data, qsizetype(size)));
    QString error;
    object.classId();
    object.presentation(&error);
    object.presentationMetafile(&error);
    if (const auto file = object.packagedFile(&error))
        readWave(file->contents, &error);
    if (const CompoundFile *compoundFile = object.compoundFile()) {
        for (const DirectoryEntry &entry : compoundFile->directory())
            compoundFile->readStream(entry, &error);
    }
    return 0;
}
