// Entry of every test program: GoogleTest behind a watchdog, so that a modal
// loop nobody drives ends the process instead of hanging the run.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

DWORD WINAPI Watchdog(LPVOID seconds) {
    Sleep(static_cast<DWORD>(reinterpret_cast<UINT_PTR>(seconds)) * 1000u);
    std::fprintf(stderr, "\n*** watchdog: the test program ran too long and is ended ***\n");
    std::fflush(stderr);
    ExitProcess(3);
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    UINT_PTR seconds = 240;
    if (const char* s = std::getenv("TAVIMEL_TEST_WATCHDOG")) seconds = std::strtoul(s, nullptr, 10);
    CloseHandle(CreateThread(nullptr, 0, Watchdog, reinterpret_cast<LPVOID>(seconds), 0, nullptr));
    return RUN_ALL_TESTS();
}
