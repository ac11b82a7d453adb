// The player of the hand-over benchmark: it notes when its process started
// (CLOCK_MONOTONIC, nanoseconds) and the file it was handed, as one line into
// the named pipe that $LERV_BENCH_STARTED names, and ends.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char *pipe = std::getenv("LERV_BENCH_STARTED");
    if (!pipe)
        return 1;
    const int fd = open(pipe, O_WRONLY | O_NONBLOCK);
    if (fd < 0)
        return 1;
    dprintf(fd, "%lld %s\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec,
            argc > 1 ? argv[1] : "");
    close(fd);
    return 0;
}
