// Reads the built-in recording object the way the program does, one step at
// a time, for counting instructions with callgrind: each step is a function
// of its own, so that --toggle-collect counts that step and nothing else
// (no process start, no library loading).
//
//   object_reading copy           a plain copy of the object's bytes: the floor
//   object_reading picture        open the object and reach the picture
//   object_reading packaged-file  open the object and reach the packaged file
//   object_reading touched        which pages of the object each step reads
//   object_reading extract FILE   write the stream "\1Ole10Native" of the
//                                 compound file FILE to standard output

#include "compound_file.h"
#include "stored_object.h"
#include "stored_object_format.h"

#include <QFile>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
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

// A copy of the object on pages that cannot be read at first; the first read
// of each page faults, the fault handler notes the page and opens it. The
// copy keeps the object's place within its first page, so that its pages
// are those of the program's read-only data.
class PageTracer
{
public:
    explicit PageTracer(QByteArrayView object)
    {
        const long pageSize = sysconf(_SC_PAGESIZE);
        s_pageSize = size_t(pageSize);
        const size_t offset = reinterpret_cast<quintptr>(object.data()) % s_pageSize;
        s_pageCount = (offset + size_t(object.size()) + s_pageSize - 1) / s_pageSize;
        void *pages = mmap(nullptr, s_pageCount * s_pageSize, PROT_READ | PROT_WRITE,
                           MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED) {
            std::perror("mmap");
            std::exit(1);
        }
        s_pages = static_cast<char *>(pages);
        std::memcpy(s_pages + offset, object.data(), size_t(object.size()));
        m_copy = QByteArrayView(s_pages + offset, object.size());
        s_touched.assign(s_pageCount, false);
        struct sigaction action = {};
        action.sa_sigaction = &PageTracer::noteFault;
        action.sa_flags = SA_SIGINFO;
        sigaction(SIGSEGV, &action, nullptr);
    }

    QByteArrayView copy() const { return m_copy; }

    // Closes every page, so that the next step's reads are noted afresh.
    void closeAll()
    {
        s_touched.assign(s_pageCount, false);
        mprotect(s_pages, s_pageCount * s_pageSize, PROT_NONE);
    }

    // The pages read since closeAll(), as ranges of page numbers.
    std::string touched(int *count) const
    {
        std::string ranges;
        *count = 0;
        for (size_t page = 0; page < s_pageCount; ++page) {
            if (!s_touched[page])
                continue;
            size_t last = page;
            while (last + 1 < s_pageCount && s_touched[last + 1])
                ++last;
            *count += int(last - page + 1);
            // Appended piece by piece: GCC 12 misreads the temporaries of a
            // chain of + as overlapping copies (-Wrestrict) in optimised builds.
            if (!ranges.empty())
                ranges += ", ";
            ranges += std::to_string(page);
            if (last > page) {
                ranges += '-';
                ranges += std::to_string(last);
            }
            page = last;
        }
        return ranges;
    }

    size_t pageCount() const { return s_pageCount; }

private:
    static void noteFault(int, siginfo_t *info, void *)
    {
        char *address = static_cast<char *>(info->si_addr);
        if (address < s_pages || address >= s_pages + s_pageCount * s_pageSize) {
            signal(SIGSEGV, SIG_DFL);  // a fault of its own: crash as usual
            return;
        }
        const size_t page = size_t(address - s_pages) / s_pageSize;
        s_touched[page] = true;
        mprotect(s_pages + page * s_pageSize, s_pageSize, PROT_READ);
    }

    static inline char *s_pages = nullptr;
    static inline size_t s_pageSize = 0;
    static inline size_t s_pageCount = 0;
    static inline std::vector<bool> s_touched;
    QByteArrayView m_copy;
};

int traceTouchedPages(QByteArrayView object)
{
    PageTracer tracer(object);
    const struct {
        const char *name;
        qsizetype (*step)(QByteArrayView);
    } steps[] = {{"open the object and reach the picture", reachPicture},
                 {"open the object and reach the packaged file", reachPackagedFile}};
    for (const auto &step : steps) {
        tracer.closeAll();
        if (step.step(tracer.copy()) < 0) {
            std::fprintf(stderr, "the built-in object cannot be read\n");
            return 1;
        }
        int count = 0;
        const std::string ranges = tracer.touched(&count);
        std::printf("  %-44s %4d of %zu pages (pages %s)\n", step.name, count, tracer.pageCount(), ranges.c_str());
    }
    return 0;
}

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
    } else if (std::strcmp(mode, "touched") == 0) {
        return traceTouchedPages(object);
    } else if (std::strcmp(mode, "extract") == 0 && argc == 3) {
        return extract(QString::fromLocal8Bit(argv[2]));
    } else {
        std::fprintf(stderr, "usage: %s copy|picture|packaged-file|touched|extract FILE\n", argv[0]);
        return 2;
    }
    if (result < 0) {
        std::fprintf(stderr, "the built-in object cannot be read\n");
        return 1;
    }
    std::printf("%lld bytes\n", static_cast<long long>(result));
    return 0;
}
