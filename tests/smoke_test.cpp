#include <gtest/gtest.h>

#include "shell/app.h"
#include "store/note_record.h"
#include "tests/support/harness.h"

using namespace testing_support;

TEST(Harness, ProgramFolderLoadsTheResourceModule) {
    ProgramFolder folder;
    EXPECT_EQ(hInst, folder.module());
    EXPECT_NE(FindResourceA(hInst, "TEXTINPUT", MAKEINTRESOURCEA(5)), nullptr);
    EXPECT_NE(FindResourceA(hInst, "CONFIG", MAKEINTRESOURCEA(5)), nullptr);
}
