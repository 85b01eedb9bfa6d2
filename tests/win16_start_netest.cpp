// Tiny NE programs made from a few lines of 16-bit assembly and linked by
// win16/ne_link.py, started under Wine's 16-bit support: their imports,
// chains, internal and data-segment fixups, string table and exit codes.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/ne_support.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

std::string TinyProgram(const char* name) { return ne::TestFolder() + "\\ne\\" + name; }

}  // namespace

TEST(Win16Start, InitTaskThenTheDosExitGivesItsCode) {
    TempDir dir;
    ne::Win16Program program(TinyProgram("exit_code.exe"), dir.path());
    ASSERT_TRUE(program.started());
    // 42 only when InitTask succeeded and both calls through one chain of
    // fixups reached GetVersion.
    EXPECT_EQ(program.Wait(30000), 42);
}

TEST(Win16Start, AMessageBoxFromTheStringTableIsAnsweredAndItsButtonComesBack) {
    TempDir dir;
    ne::Win16Program program(TinyProgram("message_box.exe"), dir.path());
    ASSERT_TRUE(program.started());
    HWND box = nullptr;
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (HWND w : program.Windows("#32770"))
                if (IsWindowVisible(w) && WindowText(w) == "Tavimel NE") box = w;
            return box != nullptr || program.ended();
        },
        30000));
    ASSERT_NE(box, nullptr) << "no message box; the program gave DOS " << program.Wait(0).value_or(-1);
    EXPECT_EQ(ItemText(box, 0xFFFF), "Hello from the string table");
    ASSERT_NE(GetDlgItem(box, IDCANCEL), nullptr) << "MB_OKCANCEL has a Cancel button";
    Press(box, IDCANCEL);
    EXPECT_EQ(program.Wait(30000), 100 + IDCANCEL);
}
