// OK gives a note without a font size 10 points on its display: -13 at 96
// dpi, -17 at 120. A size the note already has stays.
#include <gtest/gtest.h>

#include "tests/dialog_support.h"

using namespace testing_support;
using namespace dialog_support;

// Ten points come to 10 * dpi / 72 pixels: 13.3 at 96 dpi and 16.7 at 120, rounded to 13 and 17.
// The minus sign makes lfHeight a character height.
TEST(TextDialogHeight, OkSetsTenPointsOnlyWhereTheNoteHasNoHeight) {
    ProgramFolder folder;
    const int dpi = ScreenDpi();
    // The table below has no expected height for another dpi, so the test stops here.
    ASSERT_TRUE(dpi == 96 || dpi == 120) << "a display of " << dpi << " dpi";
    struct Case {
        LONG before;
        LONG after;
    };
    // 15 shows that a positive height counts as set too: only 0 is replaced.
    for (const Case c : {Case{0, dpi == 96 ? -13 : -17}, Case{-20, -20}, Case{15, 15}}) {
        SCOPED_TRACE(testing::Message() << "lfHeight " << c.before << " at " << dpi << " dpi");
        HWND note = MakeNote(100, 100, 200, 100);
        {
            // The inner block ends the guard's lock before the dialog works on the record.
            GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
            rec->lfFont.lfHeight = c.before;
        }
        EditWith(note, [](HWND dialog, int&) {
            SetDlgItemTextA(dialog, IDC_TEXT, "x");
            Press(dialog, IDOK);
        });
        const NoteRecord rec = RecordOf(note);
        EXPECT_EQ(rec.nKind, NOTE_TEXT);
        EXPECT_EQ(rec.lfFont.lfHeight, c.after);
        EXPECT_EQ(rec.lfFont.lfFaceName[0], '\0') << "the face stays as it was";
        DestroyWindow(note);
    }
}
