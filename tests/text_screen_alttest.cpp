// The keep-on-screen rule at its exact boundaries, read against the screen
// the test runs on (1024 x 768, and 640 x 480 in the alt run), and the move,
// size, settings and display messages that run the fitting.
#include <gtest/gtest.h>

#include <cstring>

#include "shell/build_config.h"
#include "tests/text_support.h"
#include "text/text_layout.h"

using namespace text_tests;
using testing_support::MakeNote;
using testing_support::ProgramFolder;
using testing_support::ScreenSize;

namespace {

// Both arguments are ignored, so the picture is one flat colour; the test that uses it checks only
// window sizes.
COLORREF Grey(int, int) { return RGB(90, 90, 90); }

}  // namespace

// Every case goes through the same steps: place a note, mark its extent, call the fitting directly
// instead of through a message, then read back window and record.
TEST(TextScreen, KeepOnScreenAtItsExactBoundaries) {
    ProgramFolder folder;
    const SIZE screen = ScreenSize();
    const LONG sw = screen.cx, sh = screen.cy;
    constexpr int w = 128, h = 32;
    struct ScreenCase {
        const char* name;
        POINT from;
        POINT to;
    };
    // The expected left is the starting one held between 8 - w and Sw - 8, the top likewise
    // between 8 - h and Sh - 8. With w = 128, a right edge at 5 means left = -123, which moves to
    // -120 and puts the right edge at 8. On a screen 1024 wide, left = 1017 becomes 1016.
    const ScreenCase cases[] = {
        {"right edge at 5", {5 - w, 100}, {8 - w, 100}},
        {"right edge at 7", {7 - w, 100}, {8 - w, 100}},
        {"right edge exactly at 8", {8 - w, 100}, {8 - w, 100}},
        {"far off to the left", {-5000, 100}, {8 - w, 100}},
        {"left edge exactly at Sw - 8", {sw - 8, 100}, {sw - 8, 100}},
        {"left edge at Sw - 7", {sw - 7, 100}, {sw - 8, 100}},
        {"far off to the right", {sw + 4000, 100}, {sw - 8, 100}},
        {"bottom edge at 7", {100, 7 - h}, {100, 8 - h}},
        {"bottom edge exactly at 8", {100, 8 - h}, {100, 8 - h}},
        {"top edge exactly at Sh - 8", {100, sh - 8}, {100, sh - 8}},
        {"top edge at Sh - 7", {100, sh - 7}, {100, sh - 8}},
        {"off both axes", {-3000, sh + 3000}, {8 - w, sh - 8}},
    };
    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A window placed before its record exists is not fitted yet. An
        // auto-zoom text note shows that the rule leaves font and extent be.
        HWND note = MakeTextNote(c.from.x, c.from.y, w, h, "Off the screen", Font(kFace, -12), true);
        // A 2 x 2 rectangle matches no window in the table, so an extent rewritten from the window
        // would show.
        const RECT extent{7, 7, 9, 9};
        EditRecord(note, [&](NoteRecord& rec) { rec.rcExtent = FromRect(extent); });
        // Taken after the edit, so that any difference found later comes from the fitting alone.
        const NoteRecord before = RecordOf(note);
        FitNoteWindow(note, FIT_ONSCREEN);
        const RECT window = WindowRectOf(note);
        EXPECT_EQ(window.left, c.to.x);
        EXPECT_EQ(window.top, c.to.y);
        EXPECT_EQ(window.right - window.left, w);
        EXPECT_EQ(window.bottom - window.top, h);
        const NoteRecord after = RecordOf(note);
        EXPECT_TRUE(SameRect(ToRect(after.rcExtent), extent));
        EXPECT_EQ(std::memcmp(&after.lfFont, &before.lfFont, sizeof before.lfFont), 0);
        DestroyWindow(note);
    }
}

TEST(TextScreen, MoveSizeAndSettingsMessagesRunTheFitting) {
    ProgramFolder folder;
    {
        SCOPED_TRACE("WM_MOVE pulls the note back");
        HWND note = MakeNote(100, 100, 128, 32);
        // Only the position changes here. The right edge lands at -300 + 128 = -172 and has to
        // come back to 8.
        MoveWindow(note, -300, 100, 128, 32, TRUE);
        EXPECT_EQ(WindowRectOf(note).right, 8);
        EXPECT_EQ(WindowSize(note).cx, 128);
        DestroyWindow(note);
    }
    {
        SCOPED_TRACE("WM_SIZE fits a picture note");
        HWND note = MakePictureNote(60, 60, 150, 150, MakeScreenBitmap(100, 50, Grey), true);
        // SWP_NOMOVE makes the two zeros count for nothing. The expected size works out with 6
        // pixels of frame each way: 150 of height remain inside, a 100 x 50 picture that high is
        // 300 wide, and the frame makes it 306.
        SetWindowPos(note, nullptr, 0, 0, 206, 156, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(WindowSize(note).cx, 306);
        EXPECT_EQ(WindowSize(note).cy, 156);
        DestroyWindow(note);
    }
    {
        SCOPED_TRACE("WM_WININICHANGE pulls the note back and records where it now is");
        HWND note = MakeNote(-500, -500, 128, 32);  // placed before its record: not fitted
        // Makes sure the note really starts off the screen (-500 + 128 = -372); otherwise the
        // checks below could pass without the message doing anything.
        ASSERT_EQ(WindowRectOf(note).right, -372);
        SendMessageA(note, WM_WININICHANGE, 0, 0);
        const RECT window = WindowRectOf(note);
        EXPECT_EQ(window.right, 8);
        EXPECT_EQ(window.bottom, 8);
        EXPECT_TRUE(SameRect(ToRect(RecordOf(note).rcWindow), window));
        DestroyWindow(note);
    }
    {
        SCOPED_TRACE("WM_DISPLAYCHANGE does the same, except in the 16-bit program, which has no such message");
        const SIZE screen = ScreenSize();
        HWND note = MakeNote(screen.cx + 500, -500, 128, 32);
        const NoteRect stale{1, 2, 3, 4};
        // This rectangle is no position the note takes, so the record can match the window only if
        // the message handling writes it, and stays as it is if the message is ignored.
        EditRecord(note, [&](NoteRecord& rec) { rec.rcWindow = stale; });
        // The size sent is that of the current screen; the display itself does not change.
        SendMessageA(note, WM_DISPLAYCHANGE, 24, MAKELPARAM(screen.cx, screen.cy));
        const RECT window = WindowRectOf(note);
        if constexpr (build::kWin16) {
            EXPECT_EQ(window.left, screen.cx + 500);
            EXPECT_EQ(window.top, -500);
            EXPECT_TRUE(SameRect(ToRect(RecordOf(note).rcWindow), ToRect(stale)));
        } else {
            EXPECT_EQ(window.left, screen.cx - 8);
            EXPECT_EQ(window.bottom, 8);
            EXPECT_TRUE(SameRect(ToRect(RecordOf(note).rcWindow), window));
        }
        DestroyWindow(note);
    }
}
