// Our compound file reader against Debian's libgsf, in one process, on the
// same bytes in memory: each opens the compound file, finds the stream
// "\1Ole10Native" and copies its bytes out. Run alternately, ours then
// libgsf's; prints ours/libgsf's per pair: minimum, median, maximum.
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

bool readWithOurs(QByteArrayView file, std::vector<char> &out)
{
    const CompoundFile compound(file);
    const auto entry = compound.findStream(StoredObjectFormat::packageStreamName());
    const auto stream = entry ? compound.readStream(*entry, nullptr) : std::nullopt;
    if (!stream)
        return false;
    const QByteArrayView bytes = stream->bytes();
    out.resize(size_t(bytes.size()));
    std::memcpy(out.data(), bytes.data(), out.size());
    return true;
}

bool readWithLibgsf(QByteArrayView file, std::vector<char> &out)
{
    GsfInput *input = gsf_input_memory_new(reinterpret_cast<const guint8 *>(file.data()), file.size(), FALSE);
    GsfInfile *compound = gsf_infile_msole_new(input, nullptr);
    g_object_unref(input);
    if (!compound)
        return false;
    GsfInput *stream = gsf_infile_child_by_name(compound, "\001Ole10Native");
    bool read = false;
    if (stream) {
        out.resize(size_t(gsf_input_size(stream)));
        read = gsf_input_read(stream, out.size(), reinterpret_cast<guint8 *>(out.data())) != nullptr;
        g_object_unref(stream);
    }
    g_object_unref(compound);
    return read;
}

template<typename Reader>
double timed(Reader read, QByteArrayView file, std::vector<char> &out)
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
    timed(readWithOurs, bytes, ours);
    timed(readWithLibgsf, bytes, theirs);
    if (ours != theirs) {
        std::fprintf(stderr, "the readers disagree about the stream's bytes\n");
        return 1;
    }
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        const double ourTime = timed(readWithOurs, bytes, ours);
        ratios.push_back(ourTime / timed(readWithLibgsf, bytes, theirs));
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios.size() % 2 ? ratios[ratios.size() / 2]
                                            : (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]) / 2;
    std::printf("A: our reader\nB: libgsf %s\n%d alternating pairs in one process, A/B per pair:"
                "  min median  max\n  %-44s %6.2f %6.2f %6.2f\n",
                LIBGSF_VERSION, pairs, "open, find \\1Ole10Native, copy it out", ratios.front(), median,
                ratios.back());
    return 0;
}
