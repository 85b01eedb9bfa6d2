// Entry of every test program: GoogleTest behind a watchdog, so that a modal
// loop nobody drives ends the process instead of hanging the run, and behind
// a last handler of crashes and unhandled exceptions, which ends the process
// with a failure of its own: Wine now and then ends a crashed process with
// exit code 0, which would count as passed. ctest also asks for GoogleTest's
// summary line (tests/CMakeLists.txt), which a program cut short never prints.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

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

// The exit code of a test program that crashed or threw past every handler.
constexpr UINT kCrashExitCode = 70;

[[noreturn]] void EndCrashed(const char* what, unsigned long code) {
    std::fprintf(stderr, "\n*** the test program crashed (%s 0x%08lx) and is ended ***\n", what, code);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kCrashExitCode);
    ExitProcess(kCrashExitCode);
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
    EndCrashed("exception", info && info->ExceptionRecord ? info->ExceptionRecord->ExceptionCode : 0ul);
}

}  // namespace

int main(int argc, char** argv) {
    SetUnhandledExceptionFilter(OnUnhandledException);
    std::set_terminate([] { EndCrashed("unhandled C++ exception", 0); });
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
