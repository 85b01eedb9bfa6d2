// Parking a note at the left screen edge for a while, and always-on-top.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "picture/clipboard.h"
#include "picture/load_bmp.h"
#include "shell/timers.h"
#include "store/data_file.h"
#include "tests/bmp_fixtures.h"
#include "tests/clip_support.h"
#include "tests/dialog_support.h"
#include "tests/menu_support.h"

using namespace menu_tests;

namespace {

// Drives note windows with menu choices and WM_COMMAND messages, then compares each window's
// rectangle on screen with the one kept in its NoteRecord. While a note is parked the two differ:
// the window stands at the edge and the record holds the place to return to. The tick count of
// IDT_PARK tells which state a note is in, and it moves only while messages are pumped. A test
// sets the global nWaitTime before it sends IDM_PARK, because the wait is taken at that moment.
// The last tests switch the topmost state and carry it through a save and a load.
struct ParkCase {
    const char* name;
    RECT place;
    // Seconds, copied into nWaitTime; 0 lets the note return as soon as messages are handled.
    int waitSeconds;
    RECT parked;
};

// The parked left edge is 8 minus the width: 8 - 128 = -120 and 8 - 200 = -192. Top and bottom
// stay as they were.
constexpr ParkCase kParkCases[] = {
    {"in the middle", {300, 200, 428, 232}, 1, {-120, 200, 8, 232}},
    {"touching the left edge", {0, 100, 128, 132}, 1, {-120, 100, 8, 132}},
    {"wider, no wait", {50, 400, 250, 450}, 0, {-192, 400, 8, 450}},
};

TEST(Parking, NoteStepsAsideToTheLeftEdgeAndComesBack) {
    MenuProgram program;
    TimerTicks ticks;
    for (const ParkCase& c : kParkCases) {
        SCOPED_TRACE(c.name);
        nWaitTime = c.waitSeconds;
        HWND note = MakeNote(c.place.left, c.place.top, c.place.right - c.place.left, c.place.bottom - c.place.top);
        // Parked and back again: the size never changes.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            // Ticks add up over both rounds, so each round waits for a count above this one.
            const int before = ticks.count(note, IDT_PARK);
            // What was recorded before does not matter: parking records
            // where the note is now.
            EditRecord(note, [](NoteRecord& r) { r.rcWindow = {}; });
            // The first round goes through the popup menu, the second sends the command straight
            // to the window; both must behave alike.
            if (round == 0)
                ASSERT_TRUE(ChooseFromNoteMenu(note, {10, 20}, IDM_PARK).opened);
            else
                SendMessageA(note, WM_COMMAND, IDM_PARK, 0);
            // With a wait of 0 the timer may already have fired while the menu was closing, and
            // the note is then back. The parked place can be checked only if no tick came.
            if (ticks.count(note, IDT_PARK) == before) {
                // Only the rightmost 8 columns stay on the screen.
                EXPECT_EQ(WindowRectOf(note), c.parked);
            }
            EXPECT_EQ(ToRect(RecordOf(note).rcWindow), c.place);
            ASSERT_TRUE(PumpUntil([&] { return ticks.count(note, IDT_PARK) > before; }, 5000));
            Pump(30);
            EXPECT_EQ(WindowRectOf(note), c.place);
            EXPECT_EQ(ToRect(RecordOf(note).rcWindow), c.place);
        }
        // One tick only: the timer ended when it fired.
        const int fired = ticks.count(note, IDT_PARK);
        // Waits a full period and 300 ms more, so a timer that was still running would tick again
        // and raise the count.
        Pump(c.waitSeconds * 1000 + 300);
        EXPECT_EQ(ticks.count(note, IDT_PARK), fired);
        DestroyWindow(note);
    }
}

// Parking records where the note is now, so the second command replaces the original place with
// the parked one. The return then leads to the edge, not to (300, 200).
TEST(Parking, ParkingAgainWhileParkedKeepsTheNoteAtTheEdge) {
    MenuProgram program;
    TimerTicks ticks;
    nWaitTime = 1;
    HWND note = MakeNote(300, 200, 128, 32);
    SendMessageA(note, WM_COMMAND, IDM_PARK, 0);
    SendMessageA(note, WM_COMMAND, IDM_PARK, 0);
    EXPECT_EQ(WindowRectOf(note), (RECT{-120, 200, 8, 232}));
    EXPECT_EQ(ToRect(RecordOf(note).rcWindow), (RECT{-120, 200, 8, 232}));
    ASSERT_TRUE(PumpUntil([&] { return ticks.count(note, IDT_PARK) > 0; }, 5000));
    Pump(30);
    EXPECT_EQ(ticks.count(note, IDT_PARK), 1);
    EXPECT_EQ(WindowRectOf(note), (RECT{-120, 200, 8, 232}));
}

// A drop while parked must replace the recorded place, otherwise the timer would pull the note
// away from where the user put it.
TEST(Parking, NoteDraggedWhileParkedStaysWhereItWasDropped) {
    MenuProgram program;
    TimerTicks ticks;
    nWaitTime = 1;
    HWND note = MakeNote(300, 200, 128, 32);
    SendMessageA(note, WM_COMMAND, IDM_PARK, 0);
    ASSERT_EQ(WindowRectOf(note), (RECT{-120, 200, 8, 232}));

    // Grab the visible strip at screen (4, 216), client (124, 16), away from
    // the corners, and drop the note with its corner at (500, 400).
    MouseMoveTo(4, 216);
    Pump(30);
    int phase = 0;
    // The move loop runs inside the handling of the button press, so this callback has to do the
    // rest of the drag from within it. Phase 0 waits for the loop and moves the mouse, 1 releases
    // the button, 2 waits for the loop to end, and 3 tells the test that the drag is over.
    ModalDriver drag([&](HWND) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetCurrentThreadId(), &info);
        const bool moving = (info.flags & GUI_INMOVESIZE) != 0;
        if (phase == 0 && moving) {
            // The grab point is (124, 16) inside the note, so the cursor at (624, 416) puts the
            // corner at (500, 400).
            MouseMoveTo(624, 416);
            phase = 1;
        } else if (phase == 1) {
            MouseButton(true, false);
            phase = 2;
        } else if (phase == 2 && !moving) {
            phase = 3;
        }
    });
    MouseButton(true, true);
    ASSERT_TRUE(PumpUntil([&] { return phase == 3; }, 5000)) << "the move loop did not run";
    // No tick yet, so the new place comes from the drop and not from the timer.
    EXPECT_EQ(ticks.count(note, IDT_PARK), 0);
    EXPECT_EQ(WindowRectOf(note), (RECT{500, 400, 628, 432}));
    EXPECT_EQ(ToRect(RecordOf(note).rcWindow), (RECT{500, 400, 628, 432}));

    ASSERT_TRUE(PumpUntil([&] { return ticks.count(note, IDT_PARK) > 0; }, 5000));
    Pump(30);
    // The timer still fires after the drag, but it moves the note to the recorded place, where it
    // already is.
    EXPECT_EQ(WindowRectOf(note), (RECT{500, 400, 628, 432}));
}

// The return moves a note to where it was and leaves its size as it is: a
// note whose size changed while it was parked comes back with that size.
TEST(Parking, NoteWhoseSizeChangesWhileParkedComesBackWithItsNewSize) {
    MenuProgram program;
    TimerTicks ticks;
    nWaitTime = 1;
    const std::string picture = program.folder().file("picture.bmp");
    ASSERT_TRUE(WriteFileBytes(picture, bmp_fixtures::Bmp24(60, 40, [](int x, int y) { return RGB(x, y, 99); })));
    struct SizeChange {
        const char* name;
        std::function<void(HWND)> setUp;       // before parking
        std::function<void(HWND)> whileParked;
        SIZE size;  // the size it then has; 0 x 0: whatever the fit gave
    };
    // A picture note is 6 pixels larger than its picture each way: 60 x 40 gives 66 x 46, and 30 x
    // 20 gives 36 x 26. The size of fitted text depends on the font, so that case only has to
    // differ from 128 x 32.
    const SizeChange changes[] = {
        {"a picture loaded into it", [](HWND) {},
         [&](HWND note) { LoadBmpIntoNote(note, picture.c_str()); }, {66, 46}},
        {"a picture pasted into it", [](HWND) {},
         [](HWND note) {
             ASSERT_TRUE(clip_support::FillClipboard({{CF_BITMAP, MakeScreenBitmap(30, 20, clip_support::Stripes)}}));
             PasteClipboardIntoNote(note);
             clip_support::FillClipboard({});
         },
         {36, 26}},
        {"its new text fitted by auto zoom",
         [](HWND note) {
             // Text, zoom flag and font are set before parking; the window must still be 128 x 32
             // when it is parked, so that the edit causes the size change.
             SetNoteText(note, "short");
             EditRecord(note, [](NoteRecord& r) {
                 r.bAutoZoom = 1;
                 r.lfFont.lfHeight = -12;
                 lstrcpyA(r.lfFont.lfFaceName, "DejaVu Sans");
             });
         },
         [](HWND note) {
             dialog_support::EditWith(note, [](HWND dialog, int&) {
                 SetDlgItemTextA(dialog, IDC_TEXT, "A text that is longer\r\nand has a second line");
                 dialog_support::Press(dialog, IDOK);
             });
         },
         {0, 0}},
    };
    for (const SizeChange& c : changes) {
        SCOPED_TRACE(c.name);
        HWND note = MakeNote(300, 200, 128, 32);
        c.setUp(note);
        SendMessageA(note, WM_COMMAND, IDM_PARK, 0);
        ASSERT_EQ(WindowRectOf(note), (RECT{-120, 200, 8, 232}));
        c.whileParked(note);
        const RECT changed = WindowRectOf(note);
        // A tick before this point would mean that the change met a note already back, and the
        // checks below would prove nothing about parking.
        ASSERT_EQ(ticks.count(note, IDT_PARK), 0) << "the note came back before its size changed";
        const SIZE size{changed.right - changed.left, changed.bottom - changed.top};
        ASSERT_TRUE(size.cx != 128 || size.cy != 32) << "the size did not change";
        if (c.size.cx) {
            EXPECT_EQ(size.cx, c.size.cx);
            EXPECT_EQ(size.cy, c.size.cy);
        }
        // The left edge is kept, not the 8 visible columns: a note 66 wide at -120 ends at -54,
        // wholly off the screen until it returns.
        EXPECT_EQ(changed.left, -120) << "a size change while parked keeps the parked place";
        EXPECT_EQ(changed.top, 200);
        // Saved now, it comes back at its place with the size it has.
        EXPECT_EQ(ToRect(RecordOf(note).rcWindow), (RECT{300, 200, 300 + size.cx, 200 + size.cy}));

        ASSERT_TRUE(PumpUntil([&] { return ticks.count(note, IDT_PARK) > 0; }, 5000));
        Pump(30);
        EXPECT_EQ(WindowRectOf(note), (RECT{300, 200, 300 + size.cx, 200 + size.cy}));
        DestroyWindow(note);
    }
}

// The note with the longer wait is parked first, so a return in parking order, or one wait shared
// by both notes, would show up here.
TEST(Parking, NotesParkedTogetherReturnEachAfterItsOwnWait) {
    MenuProgram program;
    TimerTicks ticks;
    HWND first = MakeNote(300, 200, 128, 32);
    HWND second = MakeNote(400, 500, 100, 40);
    // The wait is read when a note is parked.
    nWaitTime = 3;
    SendMessageA(second, WM_COMMAND, IDM_PARK, 0);
    nWaitTime = 1;
    SendMessageA(first, WM_COMMAND, IDM_PARK, 0);
    EXPECT_EQ(WindowRectOf(first), (RECT{-120, 200, 8, 232}));
    // This note is 100 wide, so its left edge goes to 8 - 100 = -92.
    EXPECT_EQ(WindowRectOf(second), (RECT{-92, 500, 8, 540}));

    ASSERT_TRUE(PumpUntil([&] { return ticks.count(first, IDT_PARK) > 0; }, 5000));
    Pump(30);
    EXPECT_EQ(WindowRectOf(first), (RECT{300, 200, 428, 232}));
    // The first return must leave the other note parked with its own timer still pending.
    ASSERT_EQ(ticks.count(second, IDT_PARK), 0);
    EXPECT_EQ(WindowRectOf(second), (RECT{-92, 500, 8, 540}));

    ASSERT_TRUE(PumpUntil([&] { return ticks.count(second, IDT_PARK) > 0; }, 6000));
    Pump(30);
    EXPECT_EQ(WindowRectOf(second), (RECT{400, 500, 500, 540}));
    EXPECT_EQ(WindowRectOf(first), (RECT{300, 200, 428, 232}));
}

TEST(Parking, WaitsTooLongForOneTimerPeriodDoNotWrapAround) {
    MenuProgram program;
    TimerTicks ticks;
    // 4294968 s is 4294968000 ms, which wrapped to 32 bits is 704 ms.
    nWaitTime = 4294968;
    HWND note = MakeNote(300, 200, 128, 32);
    SendMessageA(note, WM_COMMAND, IDM_PARK, 0);
    // Long enough for a wrapped wait of 704 ms to run out and show itself as a tick.
    Pump(2000);
    EXPECT_EQ(ticks.count(note, IDT_PARK), 0);
    EXPECT_EQ(WindowRectOf(note), (RECT{-120, 200, 8, 232}));
}

TEST(Parking, OtherTimersOfANoteAreEndedWithoutBringingItBack) {
    MenuProgram program;
    TimerTicks ticks;
    // Keeps the parking timer from firing during the test, so a return could only come from the
    // stray one.
    nWaitTime = 30;
    HWND note = MakeNote(300, 200, 128, 32);
    SendMessageA(note, WM_COMMAND, IDM_PARK, 0);
    constexpr UINT_PTR kStray = 7;
    SetTimer(note, kStray, 10, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return ticks.count(note, kStray) > 0; }, 3000));
    // At a period of 10 ms, a stray timer left running would tick many times in these 200 ms.
    Pump(200);
    EXPECT_EQ(ticks.count(note, kStray), 1);
    EXPECT_EQ(WindowRectOf(note), (RECT{-120, 200, 8, 232}));
}

TEST(Parking, WindowWithoutARecordIsNotParked) {
    MenuProgram program;
    TimerTicks ticks;
    nWaitTime = 0;
    // Created directly with the note class instead of through MakeNote, so no NoteRecord belongs
    // to it and there is nowhere to keep a place to return to.
    HWND bare = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE, 300, 200, 128, 32, hWndMain,
                                nullptr, hInst, nullptr);
    ASSERT_NE(bare, nullptr);
    SendMessageA(bare, WM_COMMAND, IDM_PARK, 0);
    Pump(200);
    EXPECT_EQ(WindowRectOf(bare), (RECT{300, 200, 428, 232}));
    // With a wait of 0 the window could have been parked and brought back already; only the
    // missing tick shows that parking never began.
    EXPECT_EQ(ticks.count(bare, IDT_PARK), 0);
}

TEST(Parking, ParkedNoteIsSavedWithItsPlaceFromBeforeParking) {
    MenuProgram program;
    nWaitTime = 30;
    HWND note = MakeNote(300, 200, 128, 32);
    // A note without content is not written to the data file, so it needs text to be found there.
    SetNoteText(note, "parked");
    SendMessageA(note, WM_COMMAND, IDM_PARK, 0);
    ASSERT_EQ(WindowRectOf(note), (RECT{-120, 200, 8, 232}));
    SaveNotes();
    const std::string saved = ReadFileBytes(program.folder().file("Tavimel.Dat"));
    ASSERT_GE(saved.size(), sizeof(NoteFileHeader));
    NoteFileHeader header;
    // The file begins with the header of its first note. Copying it out avoids reading the struct
    // from a string buffer that may not be aligned for it.
    std::memcpy(&header, saved.data(), sizeof header);
    EXPECT_EQ(header.rcWindow[0], 300);
    EXPECT_EQ(header.rcWindow[1], 200);
    EXPECT_EQ(header.rcWindow[2], 428);
    EXPECT_EQ(header.rcWindow[3], 232);
}

// The windows above `hWnd` in the z-order.
bool IsAbove(HWND upper, HWND lower) {
    // Walks upwards from the lower window, so the result is false when upper is beneath it, or
    // when both are the same window.
    for (HWND h = GetWindow(lower, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV))
        if (h == upper) return true;
    return false;
}

TEST(AlwaysOnTop, ToggleMovesTheNoteIntoAndOutOfTheTopmostBand) {
    MenuProgram program;
    HWND note = MakeNote(300, 200, 128, 32);
    const NoteRecord before = RecordOf(note);

    ASSERT_TRUE(ChooseFromNoteMenu(note, {10, 20}, IDM_TOPMOST).opened);
    EXPECT_TRUE(IsTopmost(note));
    EXPECT_EQ(StateOf(IDM_TOPMOST) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    // An ordinary window opened afterwards still stays below it.
    HWND later = MakeNote(600, 200, 128, 32);
    Pump(30);
    EXPECT_TRUE(IsAbove(note, later));
    EXPECT_EQ(WindowRectOf(note), (RECT{300, 200, 428, 232}));

    ASSERT_TRUE(ChooseFromNoteMenu(note, {10, 20}, IDM_TOPMOST).opened);
    EXPECT_FALSE(IsTopmost(note));
    EXPECT_EQ(StateOf(IDM_TOPMOST) & MF_CHECKED, 0u);
    // HWND_TOP raises a window only within its own band, so it passes the note only if the note
    // has really left the topmost band.
    SetWindowPos(later, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    Pump(30);
    EXPECT_TRUE(IsAbove(later, note));
    EXPECT_EQ(WindowRectOf(note), (RECT{300, 200, 428, 232}));
    // The state lives in the window only.
    NoteRecord linked = before;
    // Creating the second note linked it behind the first, which changes hNext. With that one
    // field adjusted, the rest of the record must equal the copy taken before the toggles.
    linked.hNext = FindNoteRecord(later);
    EXPECT_TRUE(RecordIs(note, linked));
}

TEST(AlwaysOnTop, StateSurvivesASaveAndALoad) {
    MenuProgram program;
    HWND onTop = MakeNote(300, 200, 128, 32);
    HWND ordinary = MakeNote(300, 300, 128, 32);
    SetNoteText(onTop, "on top");
    SetNoteText(ordinary, "ordinary");
    SendMessageA(onTop, WM_COMMAND, IDM_TOPMOST, 0);
    ASSERT_TRUE(IsTopmost(onTop));
    SaveNotes();
    DestroyWindow(onTop);
    DestroyWindow(ordinary);
    // An empty list proves that the notes found below come from the file.
    ASSERT_EQ(hNoteFirst, nullptr);

    LoadNotes(hWndMain);
    Pump(30);
    std::vector<std::pair<RECT, bool>> loaded;
    for (HGLOBAL h = hNoteFirst; h;) {
        GlobalLockGuard<NoteRecord> rec(h);
        loaded.push_back({WindowRectOf(rec->hWnd), IsTopmost(rec->hWnd)});
        // The next handle is read while the record is still locked; the guard releases it at the
        // end of each pass.
        h = rec->hNext;
    }
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].first, (RECT{300, 200, 428, 232}));
    EXPECT_TRUE(loaded[0].second);
    EXPECT_EQ(loaded[1].first, (RECT{300, 300, 428, 332}));
    EXPECT_FALSE(loaded[1].second);
}

}  // namespace
