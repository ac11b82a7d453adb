// Double-click to the player's start, against a direct file opener (xdg-open)
// of the same file to the same player, alternately, A B A B ..., after one
// pair that is left out; prints the ratios A/B and the times themselves.
//
// The program is started on the X server of $DISPLAY (a private Xvfb without
// a window manager) and left running. Each A is a double-click on the point
// AT_X AT_Y of its window, made with the server's XTEST extension as a mouse
// would make it, and timed from the moment the second press is sent. Each B
// starts OPENER FILE, where FILE is the copy the player was handed by the
// last double-click, timed from just before the opener is started. Both end
// when the player notes its own start: the desktop's program for WAVE files
// is bench/started_player, which writes its start time (CLOCK_MONOTONIC) and
// its file into the named pipe STARTED ($LERV_BENCH_STARTED).
//
// Usage: hand_over_start [--runs N] --at AT_X AT_Y --started STARTED -- PROGRAM -- OPENER

#include "side_by_side_support.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/uio.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using SideBySide::Spread;
using SideBySide::spread;

using namespace std::chrono_literals;

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "hand_over_start: %s\n", what.c_str());
    std::exit(1);
}

long long monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

pid_t spawn(const std::vector<std::string> &command)
{
    int error = 0;
    const pid_t pid = SideBySide::spawnQuietly(command, error);
    if (error != 0)
        fail("cannot start " + command.front() + ": " + std::strerror(error));
    return pid;
}

// The XTEST request FakeInput, sent as the server's protocol has it (no
// client library for the extension is needed).
xcb_extension_t xtest = {"XTEST", 0};

struct FakeInput {
    uint8_t majorOpcode;
    uint8_t minorOpcode;
    uint16_t length;
    uint8_t type;
    uint8_t detail;
    uint8_t pad0[2];
    uint32_t time;
    xcb_window_t root;
    uint8_t pad1[8];
    int16_t rootX;
    int16_t rootY;
    uint8_t pad2[7];
    uint8_t deviceId;
};
static_assert(sizeof(FakeInput) == 36);

class Display
{
public:
    Display()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            fail("cannot connect to the X server of DISPLAY");
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const xcb_query_extension_reply_t *extension = xcb_get_extension_data(m_connection, &xtest);
        if (!extension || !extension->present)
            fail("the X server has no XTEST extension");
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~Display() { xcb_disconnect(m_connection); }

    // The root position of the client area of the first top-level window
    // mapped from now on.
    void waitForWindow(pid_t program, int *x, int *y)
    {
        const long long start = monotonicNs();
        for (;;) {
            xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
            if (!event) {
                if (waitpid(program, nullptr, WNOHANG) == program)
                    fail("the program ended before its window was shown");
                if (monotonicNs() - start > 60'000'000'000LL)
                    fail("no window shown within a minute");
                pollfd descriptor{xcb_get_file_descriptor(m_connection), POLLIN, 0};
                poll(&descriptor, 1, 50);
                continue;
            }
            const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY
                                && !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
            const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
            free(event);
            if (!mapped)
                continue;
            xcb_translate_coordinates_reply_t *place = xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr);
            if (!place)
                fail("cannot find the window's place");
            *x = place->dst_x;
            *y = place->dst_y;
            free(place);
            return;
        }
    }

    void move(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void press() { fake(XCB_BUTTON_PRESS, 1); }
    void release() { fake(XCB_BUTTON_RELEASE, 1); }

private:
    void fake(uint8_t type, uint8_t detail, int x = 0, int y = 0)
    {
        FakeInput request{};
        request.type = type;
        request.detail = detail;
        request.root = m_root;
        request.rootX = int16_t(x);
        request.rootY = int16_t(y);
        // xcb_send_request needs two spare entries before the request's.
        iovec parts[3]{};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof request;
        xcb_protocol_request_t info{1, &xtest, 2 /* FakeInput */, 1};
        xcb_send_request(m_connection, 0, parts + 2, &info);
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

struct Started {
    long long ns;
    std::string file;
};

// The player's next line on the pipe.
Started nextStart(int pipe)
{
    static std::string pending;
    const long long deadline = monotonicNs() + 60'000'000'000LL;
    for (;;) {
        const size_t end = pending.find('\n');
        if (end != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            const size_t blank = line.find(' ');
            return {std::stoll(line.substr(0, blank)), blank == std::string::npos ? "" : line.substr(blank + 1)};
        }
        if (monotonicNs() > deadline)
            fail("the player did not start within a minute");
        pollfd descriptor{pipe, POLLIN, 0};
        poll(&descriptor, 1, 100);
        char bytes[4096];
        const ssize_t got = read(pipe, bytes, sizeof bytes);
        if (got > 0)
            pending.append(bytes, size_t(got));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    int runs = 15;
    int atX = -1, atY = -1;
    std::string started;
    std::vector<std::string> commands[2];
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string option = argv[i];
        if (option == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (option == "--at" && i + 2 < argc) {
            atX = std::atoi(argv[++i]);
            atY = std::atoi(argv[++i]);
        } else if (option == "--started" && i + 1 < argc)
            started = argv[++i];
        else
            fail("unknown option " + option);
    }
    for (int command = -1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0 && command < 1)
            ++command;
        else
            commands[command].push_back(argv[i]);
    }
    if (runs < 1 || atX < 0 || started.empty() || commands[0].empty() || commands[1].empty())
        fail("usage: hand_over_start [--runs N] --at X Y --started PIPE -- PROGRAM -- OPENER");

    // Read and write: the pipe never reports an end while players come and go.
    const int pipe = open(started.c_str(), O_RDWR | O_NONBLOCK);
    if (pipe < 0)
        fail("cannot open " + started);

    Display display;
    const pid_t program = spawn(commands[0]);
    int windowX = 0, windowY = 0;
    display.waitForWindow(program, &windowX, &windowY);
    std::this_thread::sleep_for(1s); // shown and drawn
    display.move(windowX + atX, windowY + atY);

    std::vector<double> times[2];
    std::string file;
    double firstClick = 0;
    for (int run = 0; run <= runs; ++run) {
        // A: a double-click, as a mouse makes it; the second press counts.
        display.press();
        display.release();
        std::this_thread::sleep_for(50ms);
        long long start = monotonicNs();
        display.press();
        display.release();
        const Started byClick = nextStart(pipe);
        file = byClick.file;
        const double clickMs = double(byClick.ns - start) / 1e6;
        // Past the double-click interval, so the next press starts anew.
        std::this_thread::sleep_for(600ms);

        // B: the opener on the same file, which then starts the same player.
        std::vector<std::string> opener = commands[1];
        opener.push_back(file);
        start = monotonicNs();
        const pid_t openerPid = spawn(opener);
        const Started byOpener = nextStart(pipe);
        const double openerMs = double(byOpener.ns - start) / 1e6;
        int status = 0;
        waitpid(openerPid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || byOpener.file != file)
            fail("the opener failed or opened another file: " + byOpener.file);
        std::this_thread::sleep_for(600ms);

        if (run == 0) {
            firstClick = clickMs;
            continue;
        }
        times[0].push_back(clickMs);
        times[1].push_back(openerMs);
    }
    kill(program, SIGTERM);
    waitpid(program, nullptr, 0);

    std::vector<double> ratios;
    for (size_t run = 0; run < times[0].size(); ++run)
        ratios.push_back(times[0][run] / times[1][run]);
    const Spread ratio = spread(ratios), a = spread(times[0]), b = spread(times[1]);
    std::printf("A: double-click on the running program\nB: %s FILE\nFILE: %s\n", commands[1][0].c_str(), file.c_str());
    std::printf("%d alternating pairs after one left out    min median    max\n", runs);
    std::printf("  A/B per pair                          %7.4f %7.4f %7.4f\n", ratio.min, ratio.median, ratio.max);
    std::printf("  A: to the player's start, ms          %7.2f %7.2f %7.2f\n", a.min, a.median, a.max);
    std::printf("  B: to the player's start, ms          %7.2f %7.2f %7.2f\n", b.min, b.median, b.max);
    std::printf("  B/A of the medians: %.1f; the first double-click after start (left out): %.2f ms\n",
                b.median / a.median, firstClick);
    return 0;
}
