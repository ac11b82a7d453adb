// Runs two commands alternately, A B A B ..., and prints what A took
// relative to B in each pair: the ratios' minimum, median and maximum. Only
// ratios of runs made side by side are results; a noisy machine slows both
// alike. One pair is run first and left out, so that both start from a warm
// file cache.
//
// Without --window each command runs to its end, its output discarded: the
// time from its start to its exit.
//
// With --window each command is a program that shows a window on the X
// server of $DISPLAY (a private Xvfb without a window manager). Seen from
// outside, through the X server's own events, whatever the program's event
// loop does:
//   shown  from the start of the process to the map of its first top-level
//          window;
//   drawn  from the start of the process to the first pixels drawn into that
//          window (DAMAGE extension): its first paint reaching the screen.
// Once the window is drawn and the settling time has passed, the program is
// ended with SIGTERM; its peak resident memory is the kernel's figure for the
// child, the one /usr/bin/time -v prints as "Maximum resident set size".
//
// --resident OFFSET SIZE: just before A is ended, counts the pages of the
// byte range at OFFSET (an address in A's executable as linked, from nm)
// that are resident in A (/proc/PID/pagemap).
//
// --each prints every run's own figures on standard error, for looking into
// a result; they are not results themselves.
//
// Usage: side_by_side [--runs N] [--window] [--settle MS] [--resident OFFSET SIZE] [--each]
//                     -- COMMAND_A [ARGS...] -- COMMAND_B [ARGS...]

#include <xcb/damage.h>
#include "side_by_side_support.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <poll.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using SideBySide::Spread;
using SideBySide::spread;

using Clock = std::chrono::steady_clock;
constexpr long PageSize = 4096;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "side_by_side: %s\n", what.c_str());
    std::exit(1);
}

struct Options
{
    int runs = 15;
    bool window = false;
    int settleMs = 300;
    bool countResident = false;
    bool each = false;
    unsigned long residentOffset = 0;
    unsigned long residentSize = 0;
    std::vector<std::string> commands[2];
};

struct Run
{
    double shownMs = 0;  // window mode only
    double endMs = 0;    // first drawn in window mode, the exit otherwise
    long peakResidentKb = 0;
    long residentPages = 0;
};

pid_t spawn(const std::vector<std::string> &command)
{
    int error = 0;
    const pid_t pid = SideBySide::spawnQuietly(command, error);
    if (error != 0)
        fail("cannot start " + command.front() + ": " + std::strerror(error));
    return pid;
}

// Waits for the child and returns its peak resident memory in KiB.
long reap(pid_t pid, bool terminated)
{
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        fail("wait4 failed");
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!exited && !(terminated && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM))
        fail("a command ended with status " + std::to_string(status));
    return usage.ru_maxrss;
}

// Pages of [offset, offset + size) in the process's executable, as linked,
// that are resident now.
long residentPages(pid_t pid, unsigned long offset, unsigned long size)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    char exe[4096] = {};
    if (readlink((proc + "/exe").c_str(), exe, sizeof exe - 1) < 0)
        fail("cannot read " + proc + "/exe");
    std::ifstream maps(proc + "/maps");
    std::string line;
    unsigned long base = 0;
    bool found = false;
    while (!found && std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, permissions, fileOffset, device, inode, path;
        fields >> range >> permissions >> fileOffset >> device >> inode >> path;
        if (path == exe && std::stoul(fileOffset, nullptr, 16) == 0) {
            base = std::stoul(range.substr(0, range.find('-')), nullptr, 16);
            found = true;
        }
    }
    if (!found)
        fail("the executable's mapping is not in " + proc + "/maps");
    const unsigned long first = (base + offset) / PageSize;
    const unsigned long last = (base + offset + size - 1) / PageSize;
    const int pagemap = open((proc + "/pagemap").c_str(), O_RDONLY);
    if (pagemap < 0)
        fail("cannot open " + proc + "/pagemap");
    std::vector<std::uint64_t> entries(last - first + 1);
    const ssize_t wanted = ssize_t(entries.size() * sizeof(std::uint64_t));
    if (pread(pagemap, entries.data(), wanted, off_t(first * sizeof(std::uint64_t))) != wanted)
        fail("cannot read " + proc + "/pagemap");
    close(pagemap);
    return std::count_if(entries.begin(), entries.end(), [](std::uint64_t entry) { return entry >> 63; });
}

// The X server's view of the windows a program creates and draws.
class WindowWatch
{
public:
    WindowWatch()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            fail("cannot connect to the X server of DISPLAY");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            fail("the X server has no DAMAGE extension");
        m_damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~WindowWatch() { xcb_disconnect(m_connection); }

    Run run(const std::vector<std::string> &command, const Options &options, bool countResident)
    {
        Run run;
        std::set<xcb_window_t> created;
        xcb_window_t shown = XCB_NONE;
        const Clock::time_point start = Clock::now();
        const pid_t pid = spawn(command);
        while (run.endMs == 0) {
            xcb_generic_event_t *event = nextEvent(pid, start);
            const uint8_t type = event->response_type & 0x7F;
            if (type == XCB_CREATE_NOTIFY) {
                const auto *create = reinterpret_cast<xcb_create_notify_event_t *>(event);
                if (create->parent == m_root && !create->override_redirect) {
                    // Watched from its creation on, before anything can be drawn.
                    xcb_damage_create(m_connection, xcb_generate_id(m_connection), create->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(m_connection);
                    created.insert(create->window);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (shown == XCB_NONE && !map->override_redirect && created.count(map->window)) {
                    shown = map->window;
                    run.shownMs = millisecondsSince(start);
                }
            } else if (type == m_damageNotify) {
                const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
                if (shown != XCB_NONE && damage->drawable == shown)
                    run.endMs = millisecondsSince(start);
            }
            free(event);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(options.settleMs));
        if (countResident)
            run.residentPages = residentPages(pid, options.residentOffset, options.residentSize);
        kill(pid, SIGTERM);
        run.peakResidentKb = reap(pid, true);
        drain();
        return run;
    }

private:
    xcb_generic_event_t *nextEvent(pid_t pid, Clock::time_point start)
    {
        for (;;) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
                return event;
            if (xcb_connection_has_error(m_connection))
                fail("the connection to the X server broke");
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                fail("the program ended before its window was drawn");
            if (millisecondsSince(start) > 60000)
                fail("no window drawn within a minute");
            pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&descriptor, 1, 50);
        }
    }

    // Events and errors left over from the ended program's windows.
    void drain()
    {
        sync();
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            free(event);
    }

    void sync()
    {
        free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    uint8_t m_damageNotify = 0;
};

Run runToEnd(const std::vector<std::string> &command)
{
    Run run;
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command);
    run.peakResidentKb = reap(pid, false);
    run.endMs = millisecondsSince(start);
    return run;
}

void printRun(int pair, int which, const Run &run)
{
    std::fprintf(stderr, "pair %d%s %c: shown %.1f ms, end %.1f ms, peak %ld KiB, resident pages %ld\n", pair,
                 pair == 0 ? " (left out)" : "", which == 0 ? 'A' : 'B', run.shownMs, run.endMs,
                 run.peakResidentKb, run.residentPages);
}

Options parse(int argc, char *argv[])
{
    Options options;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string option = argv[i];
        const auto value = [&]() -> unsigned long {
            if (++i >= argc)
                fail(option + " needs a value");
            return std::stoul(argv[i], nullptr, 0);
        };
        if (option == "--runs")
            options.runs = int(value());
        else if (option == "--each")
            options.each = true;
        else if (option == "--window")
            options.window = true;
        else if (option == "--settle")
            options.settleMs = int(value());
        else if (option == "--resident") {
            options.countResident = true;
            options.residentOffset = value();
            options.residentSize = value();
        } else
            fail("unknown option " + option);
    }
    int command = -1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0 && command < 1)
            ++command;
        else
            options.commands[command].push_back(argv[i]);
    }
    if (options.commands[0].empty() || options.commands[1].empty() || options.runs < 1)
        fail("usage: side_by_side [--runs N] [--window] [--settle MS] [--resident OFFSET SIZE] [--each] "
             "-- COMMAND_A [ARGS...] -- COMMAND_B [ARGS...]");
    return options;
}

template<typename Measure>
void printRatios(const char *what, const std::vector<Run> (&runs)[2], Measure measure)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < runs[0].size(); ++i)
        ratios.push_back(double(measure(runs[0][i])) / double(measure(runs[1][i])));
    const Spread s = spread(ratios);
    std::printf("  %-44s %6.2f %6.2f %6.2f\n", what, s.min, s.median, s.max);
}

std::string nameOf(const std::vector<std::string> &command)
{
    const std::string &program = command.front();
    const size_t slash = program.rfind('/');
    std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    // Appended piece by piece: GCC 12 misreads a temporary of + as an
    // overlapping copy (-Wrestrict) in optimised builds.
    for (size_t i = 1; i < command.size(); ++i) {
        name += ' ';
        name += command[i];
    }
    std::string printable;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) {
            printable += '\\';
            printable += std::to_string(int(c));
        } else {
            printable += c;
        }
    }
    return printable;
}

} // namespace

int main(int argc, char *argv[])
{
    const Options options = parse(argc, argv);
    std::vector<Run> runs[2];
    if (options.window) {
        WindowWatch watch;
        for (int i = 0; i <= options.runs; ++i) {
            for (int which = 0; which < 2; ++which) {
                const Run run = watch.run(options.commands[which], options, which == 0 && options.countResident);
                if (options.each)
                    printRun(i, which, run);
                if (i > 0)
                    runs[which].push_back(run);
            }
        }
    } else {
        for (int i = 0; i <= options.runs; ++i) {
            for (int which = 0; which < 2; ++which) {
                const Run run = runToEnd(options.commands[which]);
                if (options.each)
                    printRun(i, which, run);
                if (i > 0)
                    runs[which].push_back(run);
            }
        }
    }

    std::printf("A: %s\nB: %s\n%d alternating pairs, A/B per pair:%*s  min median  max\n",
                nameOf(options.commands[0]).c_str(), nameOf(options.commands[1]).c_str(), options.runs,
                options.runs < 10 ? 18 : 17, "");
    if (options.window) {
        printRatios("shown: start to window mapped", runs, std::mem_fn(&Run::shownMs));
        printRatios("drawn: start to first pixels in the window", runs, std::mem_fn(&Run::endMs));
    } else {
        printRatios("time: start to exit", runs, std::mem_fn(&Run::endMs));
    }
    printRatios("peak resident memory", runs, std::mem_fn(&Run::peakResidentKb));
    std::vector<double> resident[2];
    for (int which = 0; which < 2; ++which)
        for (const Run &run : runs[which])
            resident[which].push_back(double(run.peakResidentKb) / 1024);
    const Spread a = spread(resident[0]), b = spread(resident[1]);
    std::printf("  peak resident memory, medians: A %.1f MiB, B %.1f MiB, A - B %.1f MiB\n",
                a.median, b.median, a.median - b.median);
    if (options.countResident) {
        std::vector<double> pages;
        for (const Run &run : runs[0])
            pages.push_back(double(run.residentPages));
        const Spread p = spread(pages);
        const unsigned long total = (options.residentSize + PageSize - 1) / PageSize;
        std::printf("  pages of the range resident in A when ended: %.0f %.0f %.0f of %lu (min median max)\n",
                    p.min, p.median, p.max, total);
    }
    return 0;
}
