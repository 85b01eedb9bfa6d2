// The 16-bit program's toolchain end to end: a program built by it
// (win16/tests/probe.cpp) calls Windows 3.1 with known arguments, through
// the glue, the gate and the callback entries, and checks what comes back;
// its exit code names the first check that failed.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/ne_support.h"
#include "tests/support/harness.h"

using namespace testing_support;

TEST(Win16Probe, EveryCallAndCallbackOfTheProbeGivesWhatItExpects) {
    TempDir dir;
    const std::string exe = dir.file("PROBE.EXE");
    ASSERT_TRUE(CopyFileA((ne::TestFolder() + "\\ne\\probe.exe").c_str(), exe.c_str(), FALSE));
    ne::Win16Program program(exe, dir.path());
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.Wait(60000), 0) << "the number of the first check that failed (win16/tests/probe.cpp)";
    // What it wrote through Windows, read from outside.
    EXPECT_EQ(GetPrivateProfileIntA("Probe", "Number", 0, dir.file("PROBE.INI").c_str()), 4660u);
    EXPECT_EQ(GetPrivateProfileIntA("Probe", "Far", 0, dir.file("PROBE.INI").c_str()), 31415u);
}
