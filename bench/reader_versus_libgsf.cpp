// Our compound file reader against Debian's libgsf, in one process, on the
// same bytes in memory: each opens the compound file and finds the stream
// "\1Ole10Native", then, in a second comparison, also copies the stream's
// bytes out. Run alternately, ours then libgsf's; prints ours/libgsf's per
// pair: minimum, median, maximum.
//
// Usage: reader_versus_libgsf COMPOUND_FILE [PAIRS]

#include "compound_file.h"
#include "stored_object_format.h"

#include <QFile>

#include <gsf/gsf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads the stream into out, or only opens the file and finds the stream
// when out is null.
bool readWithOurs(QByteArrayView file, std::vector<char> *out)
{
    const CompoundFile compound(file);
    const auto entry = compound.findStream(StoredObjectFormat::packageStreamName());
    if (!out)
        return entry.has_value();
    const auto stream = entry ? compound.readStream(*entry, nullptr) : std::nullopt;
    if (!stream)
        return false;
    const QByteArrayView bytes = stream->bytes();
    out->resize(size_t(bytes.size()));
    std::memcpy(out->data(), bytes.data(), out->size());
    return true;
}

bool readWithLibgsf(QByteArrayView file, std::vector<char> *out)
{
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.data()), file.size(), FALSE);
    GsfInfile *compound = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (!compound)
        return false;
    GsfInput *stream = gsf_infile_child_by_name(compound, "\001Ole10Native");
    bool read = false;
    if (stream) {
        if (out) {
            out->resize(size_t(gsf_input_size(stream)));
            read = gsf_input_read(stream, out->size(), reinterpret_cast<guint8 *>(out->data())) != nullptr;
        } else {
            read = true;
        }
        g_object_unref(stream);
    }
    g_object_unref(compound);
    return read;
}

template<typename Reader>
double timed(Reader read, QByteArrayView file, std::vector<char> *out)
{
    const Clock::time_point start = Clock::now();
    if (!read(file, out)) {
        std::fprintf(stderr, "a reader failed\n");
        std::exit(1);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COMPOUND_FILE [PAIRS]\n", argv[0]);
        return 2;
    }
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 101;
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    const QByteArray bytes = file.readAll();
    std::vector<char> ours, theirs;
    // A first pair, left out, warms both up; both must give the same bytes.
    timed(readWithOurs, bytes, &ours);
    timed(readWithLibgsf, bytes, &theirs);
    if (ours != theirs) {
        std::fprintf(stderr, "the readers disagree about the stream's bytes\n");
        return 1;
    }
    std::printf("A: our reader\nB: libgsf %s\n%d alternating pairs in one process, A/B per pair:"
                "  min median  max\n", LIBGSF_VERSION, pairs);
    for (const bool copyOut : {false, true}) {
        std::vector<double> ratios;
        for (int i = 0; i < pairs; ++i) {
            const double ourTime = timed(readWithOurs, bytes, copyOut ? &ours : nullptr);
            ratios.push_back(ourTime / timed(readWithLibgsf, bytes, copyOut ? &theirs : nullptr));
        }
        std::sort(ratios.begin(), ratios.end());
        const size_t n = ratios.size();
        const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
        std::printf("  %-44s %6.2f %6.2f %6.2f\n",
                    copyOut ? "open, find \\1Ole10Native, copy it out" : "open, find \\1Ole10Native",
                    ratios.front(), median, ratios.back());
    }
    return 0;
}
