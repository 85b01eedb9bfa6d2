#include <gtest/gtest.h>

#include "shell/app.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "tests/support/harness.h"

using namespace testing_support;

TEST(Harness, ProgramFolderLoadsTheResourceModule) {
    ProgramFolder folder;
    EXPECT_EQ(hInst, folder.module());
    EXPECT_NE(FindResourceA(hInst, "TEXTINPUT", MAKEINTRESOURCEA(5)), nullptr);
    EXPECT_NE(FindResourceA(hInst, "CONFIG", MAKEINTRESOURCEA(5)), nullptr);
}

// Wine draws the glyphs of caption buttons and of the system menu (the close
// button's cross among them) in Marlett; without the font they show as
// letters of another one.
TEST(Prefix, HasTheMarlettFontForTheSystemsGlyphs) {
    LOGFONTA lf{};
    lf.lfHeight = -16;
    lf.lfCharSet = SYMBOL_CHARSET;
    lstrcpyA(lf.lfFaceName, "Marlett");
    ScopedFont font(CreateFontIndirectA(&lf));
    ASSERT_TRUE(font);
    MemoryDC dc(nullptr);
    SelectGuard select(dc.get(), font.get());
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc.get(), sizeof face, face);
    EXPECT_STREQ(face, "Marlett");
}
