// The font height that a text paste gives a note that has none: 10 points
// at the screen's resolution (run at 96 and at 120 dpi).
#include <gtest/gtest.h>

#include "picture/clipboard.h"
#include "tests/clip_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace clip_support;
using namespace std::string_literals;

namespace {

// A null window gives the DC of the whole screen, whose LOGPIXELSY is the vertical pixels per
// logical inch.
int ScreenDpi() {
    WindowDC screen(nullptr);
    return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

TEST(ClipboardFont, TextPasteGivesTenPointsOnlyWhereNoHeightIsSet) {
    ProgramFolder folder;
    // The written \0 counts in the string's length, so the block carries its terminator.
    ASSERT_TRUE(FillClipboard({{CF_TEXT, BlockOf("ten points\0"s)}}));
    const int dpi = ScreenDpi();
    ASSERT_TRUE(dpi == 96 || dpi == 120) << dpi;
    // A point is 1/72 inch: 10 * 96 / 72 = 13.3 gives 13, and 10 * 120 / 72 = 16.7 gives 17.
    // Negative heights measure the characters, not the cell.
    const LONG tenPoints = dpi == 96 ? -13 : -17;

    HWND unset = MakeNote(50, 50, 150, 60);
    {
        // The inner scope ends the lock before the paste.
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(unset));
        lstrcpyA(rec->lfFont.lfFaceName, "IPAGothic");
        rec->lfFont.lfWeight = FW_BOLD;
    }
    HWND set = MakeNote(250, 50, 150, 60);
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(set));
        // Differs from both -13 and -17, so an overwritten height shows at either resolution.
        rec->lfFont.lfHeight = -40;
    }
    PasteClipboardIntoNote(unset);
    PasteClipboardIntoNote(set);

    const NoteRecord a = RecordOf(unset);
    EXPECT_EQ(a.nKind, NOTE_TEXT);
    EXPECT_EQ(a.lfFont.lfHeight, tenPoints);
    EXPECT_STREQ(a.lfFont.lfFaceName, "IPAGothic");
    EXPECT_EQ(a.lfFont.lfWeight, FW_BOLD);
    const NoteRecord b = RecordOf(set);
    EXPECT_EQ(b.nKind, NOTE_TEXT);
    EXPECT_EQ(b.lfFont.lfHeight, -40);
    FillClipboard({});
}

}  // namespace
