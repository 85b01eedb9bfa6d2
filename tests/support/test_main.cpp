// Entry of every test program: GoogleTest behind a watchdog, so that a modal
// loop nobody drives ends the process instead of hanging the run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

struct Watch {
    DWORD seconds;
    HANDLE finished;  // set when the tests are done
};

DWORD WINAPI Watchdog(LPVOID param) {
    const Watch* watch = static_cast<const Watch*>(param);
    if (WaitForSingleObject(watch->finished, watch->seconds * 1000u) != WAIT_TIMEOUT) return 0;
    std::fprintf(stderr, "\n*** watchdog: the test program ran too long and is ended ***\n");
    std::fflush(stderr);
    ExitProcess(3);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Watch watch{240, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    if (const char* s = std::getenv("TAVIMEL_TEST_WATCHDOG")) watch.seconds = std::strtoul(s, nullptr, 10);
    HANDLE watchdog = CreateThread(nullptr, 0, Watchdog, &watch, 0, nullptr);
    const int result = RUN_ALL_TESTS();
    // The process ends with its main thread alone: Wine 8 now and then
    // crashes a process (SIGSEGV inside its own exit, every test passed)
    // whose exit has to end a thread that is still starting or sleeping; a
    // test program of a few milliseconds met that about once in a thousand
    // runs.
    SetEvent(watch.finished);
    if (watchdog) {
        WaitForSingleObject(watchdog, INFINITE);
        CloseHandle(watchdog);
    }
    CloseHandle(watch.finished);
    return result;
}
