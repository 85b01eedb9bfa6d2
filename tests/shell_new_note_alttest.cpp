// A new note from the main window's system menu, centred on the screen: on
// the 1024 x 768 screen and on a 640 x 480 one.
#include <gtest/gtest.h>

#include <vector>

#include "shell/app.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "tests/menu_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using menu_tests::ThreadNotes;

namespace {

}  // namespace

// Sends the menu command for a new note to the main window and checks the single window that
// results: its place, owner, title, styles and stored record. Most checks are EXPECTs, so one run
// reports several differences, while ASSERTs guard the values that later lines index or
// dereference.
TEST(NewNoteFromSystemMenu, IsAnEmptyNoteCentredOnTheScreen) {
    ProgramFolder folder;
    ASSERT_TRUE(CreateMainWindow(folder.module()));
    const SIZE screen = ScreenSize();
    RECT expected{};
    // Both rectangles are 128 x 32 and centred: (1024 - 128) / 2 = 448 and (768 - 32) / 2 = 368,
    // or 256 and 224 on the smaller screen. Another size ends the test here.
    if (screen.cx == 1024 && screen.cy == 768)
        expected = {448, 368, 576, 400};
    else if (screen.cx == 640 && screen.cy == 480)
        expected = {256, 224, 384, 256};
    else
        FAIL() << "no expectation for a " << screen.cx << " x " << screen.cy << " screen";

    // Starting from no notes proves that the one found below came from the command.
    ASSERT_TRUE(ThreadNotes().empty());
    EXPECT_EQ(SendMessageA(hWndMain, WM_SYSCOMMAND, IDM_NEW, 0), 0);
    const std::vector<HWND> notes = ThreadNotes();
    ASSERT_EQ(notes.size(), 1u);
    HWND note = notes[0];

    RECT rc;
    GetWindowRect(note, &rc);
    EXPECT_TRUE(SameRect(rc, expected)) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    EXPECT_EQ(GetWindow(note, GW_OWNER), hWndMain);
    EXPECT_EQ(WindowText(note), "Tavimel");
    EXPECT_TRUE(IsWindowVisible(note));
    EXPECT_TRUE(GetWindowLongA(note, GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(GetWindowLongA(note, GWL_STYLE) & (WS_CAPTION | WS_THICKFRAME | WS_CHILD), 0);
    EXPECT_EQ(GetWindowLongA(note, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    HGLOBAL hRecord = FindNoteRecord(note);
    ASSERT_NE(hRecord, nullptr);
    GlobalLockGuard<NoteRecord> record(hRecord);
    EXPECT_EQ(record->nKind, NOTE_EMPTY);
    EXPECT_EQ(record->hContent, nullptr);
    EXPECT_TRUE(SameRect(ToRect(record->rcWindow), expected));
}
