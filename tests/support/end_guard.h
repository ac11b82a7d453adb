#pragma once

#include <cstdio>
#include <cstdlib>

// "Ende" ends the process with status 0, so a test program that gets there by
// mistake would pass for a finished run with its remaining tests never run.
// Arm the guard in initTestCase and disarm it in cleanupTestCase: ending the
// process in between then fails the program.
namespace EndGuard {

inline bool &finished()
{
    static bool done = false;
    return done;
}

inline void arm()
{
    std::atexit([] {
        if (!finished()) {
            std::fputs("the program ended in the middle of the tests\n", stderr);
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
}

inline void disarm()
{
    finished() = true;
}

} // namespace EndGuard
