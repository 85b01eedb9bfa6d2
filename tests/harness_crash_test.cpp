// A test program that crashes or throws outside any test fails, whatever
// Wine makes of its exit: it ends with an exit code of its own and never
// prints GoogleTest's summary, which ctest asks for. The test program runs
// itself with one of its hidden tests.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "tests/support/harness.h"

using namespace testing_support;

namespace {

// Where the hidden tests fail: on a thread of their own, where no handler of
// GoogleTest's is.
DWORD WINAPI Crash(LPVOID) {
    volatile int* nowhere = nullptr;
    *nowhere = 1;
    return 0;
}

DWORD WINAPI Throw(LPVOID) { throw std::runtime_error("thrown past every handler"); }

void RunAndWait(LPTHREAD_START_ROUTINE body) {
    HANDLE thread = CreateThread(nullptr, 0, body, nullptr, 0, nullptr);
    WaitForSingleObject(thread, INFINITE);
}

struct Outcome {
    DWORD exitCode = STILL_ACTIVE;
    std::string output;
};

// This program with only the hidden test `name`, its output in a file.
Outcome RunHiddenTest(const std::string& name) {
    TempDir dir;
    const std::string log = dir.file("output.txt");
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string command = std::string("\"") + self +
                          "\" --gtest_also_run_disabled_tests --gtest_filter=HiddenTest.DISABLED_" + name;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    Outcome run;
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        WaitForSingleObject(pi.hProcess, 60000);
        GetExitCodeProcess(pi.hProcess, &run.exitCode);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(out);
    run.output = ReadFileBytes(log);
    return run;
}

}  // namespace

TEST(HiddenTest, DISABLED_Crashes) { RunAndWait(Crash); }
TEST(HiddenTest, DISABLED_Throws) { RunAndWait(Throw); }
TEST(HiddenTest, DISABLED_Passes) {}

TEST(TestProgram, CrashOrUnhandledExceptionEndsItWithAFailureAndNoSummary) {
    for (const char* name : {"Crashes", "Throws"}) {
        SCOPED_TRACE(name);
        const Outcome run = RunHiddenTest(name);
        EXPECT_EQ(run.exitCode, 70u) << run.output;
        EXPECT_NE(run.output.find("*** the test program crashed"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("[  PASSED  ]"), std::string::npos) << run.output;
    }
    // The same run of a test that passes ends as every passing run does.
    const Outcome run = RunHiddenTest("Passes");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_NE(run.output.find("[  PASSED  ] 1 test."), std::string::npos) << run.output;
}
