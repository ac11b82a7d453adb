// Reads the built-in recording object the way the program does, one step at
// a time, for counting instructions with callgrind: each step is a function
// of its own, so that --toggle-collect counts that step and nothing else
// (no process start, no library loading).
//
//   object_reading copy           a plain copy of the object's bytes: the floor
//   object_reading picture        open the object and reach the picture
//   object_reading packaged-file  open the object and reach the packaged file
//   object_reading extract FILE   write the stream "\1Ole10Native" of the
//                                 compound file FILE to standard output

#include "compound_file.h"
#include "stored_object.h"
#include "stored_object_format.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <vector>

// The steps, not inlined, so that callgrind sees each by its name.
__attribute__((noinline)) void copyObject(QByteArrayView object, std::vector<char> &buffer)
{
    std::memcpy(buffer.data(), object.data(), size_t(object.size()));
}

__attribute__((noinline)) qsizetype reachPicture(QByteArrayView object)
{
    const StoredObject stored(object);
    const auto presentation = stored.presentation();
    return presentation ? presentation->metafile.size() : -1;
}

__attribute__((noinline)) qsizetype reachPackagedFile(QByteArrayView object)
{
    const StoredObject stored(object);
    const auto file = stored.packagedFile();
    return file ? file->contents.size() : -1;
}

namespace {

int extract(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    // Read in place, as the program reads its built-in object.
    const uchar *mapped = file.map(0, file.size());
    if (!mapped) {
        std::fprintf(stderr, "cannot map %s\n", qPrintable(path));
        return 1;
    }
    const CompoundFile compound(QByteArrayView(mapped, file.size()));
    const auto entry = compound.findStream(StoredObjectFormat::packageStreamName());
    QString error = compound.error();
    const auto stream = entry ? compound.readStream(*entry, &error) : std::nullopt;
    if (!stream) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error.isEmpty() ? QStringLiteral("no package stream") : error));
        return 1;
    }
    const QByteArrayView bytes = stream->bytes();
    return std::fwrite(bytes.data(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    const char *mode = argc > 1 ? argv[1] : "";
    const QByteArrayView object = builtInRecordingObject();
    qsizetype result = -1;
    if (std::strcmp(mode, "copy") == 0) {
        std::vector<char> buffer(size_t(object.size()));
        copyObject(object, buffer);
        result = qsizetype(buffer.size()) - buffer[buffer.size() / 2] + object[object.size() / 2];
    } else if (std::strcmp(mode, "picture") == 0) {
        result = reachPicture(object);
    } else if (std::strcmp(mode, "packaged-file") == 0) {
        result = reachPackagedFile(object);
    } else if (std::strcmp(mode, "extract") == 0 && argc == 3) {
        return extract(QString::fromLocal8Bit(argv[2]));
    } else {
        std::fprintf(stderr, "usage: %s copy|picture|packaged-file|extract FILE\n", argv[0]);
        return 2;
    }
    if (result < 0) {
        std::fprintf(stderr, "the built-in object cannot be read\n");
        return 1;
    }
    std::printf("%lld bytes\n", static_cast<long long>(result));
    return 0;
}
