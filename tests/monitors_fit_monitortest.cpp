// Notes on a desktop of two monitors side by side, the second right of the
// primary or left of it (negative x) and shorter than it: the keep-on-screen
// rule against the monitor a note is on or nearest to, a drag onto the second
// monitor, new notes, parking and a change of the monitors. The 16-bit
// program knows one screen, the primary, and keeps its notes on it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "note/note_window.h"
#include "shell/app.h"
#include "shell/build_config.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/menu_support.h"
#include "tests/monitor_support.h"

using namespace monitor_tests;
using menu_tests::ChooseFromNoteMenu;
using menu_tests::DragWithRealInput;
using menu_tests::MenuProgram;
using menu_tests::ReadyNote;
using menu_tests::ThreadNotes;
using menu_tests::WindowRectOf;
using testing_support::EditRecord;
using testing_support::MakeNote;
using testing_support::ProgramFolder;
using testing_support::Pump;
using testing_support::PumpUntil;
using testing_support::RecordOf;

namespace {

struct MoveCase {
    const char* name;
    POINT to;
    Place rest;
};

// The primary is (0, 0)-(1024, 768); the second (1024, 0)-(1824, 600).
const std::vector<MoveCase> kMovesRight = {
    {"onto the second monitor, left there", {1300, 300}, {{1300, 300}, {1016, 300}}},
    {"over the boundary, mostly on the second", {1000, 100}, {{1000, 100}, {1000, 100}}},
    {"over the boundary, beyond the primary's band", {1017, 300}, {{1017, 300}, {1016, 300}}},
    {"top exactly at the second's bottom - 8", {1300, 592}, {{1300, 592}, {1016, 592}}},
    {"top at the second's bottom - 7", {1300, 593}, {{1300, 592}, {1016, 593}}},
    {"into the gap below the second, nearer to it", {1500, 650}, {{1500, 592}, {1016, 650}}},
    {"into the gap, nearer to the primary's right edge", {1100, 700}, {{1016, 700}, {1016, 700}}},
    {"far below both", {1100, 2000}, {{1016, 760}, {1016, 760}}},
    {"left edge exactly at the second's right edge - 8", {1816, 100}, {{1816, 100}, {1016, 100}}},
    {"left edge at the second's right edge - 7", {1817, 100}, {{1816, 100}, {1016, 100}}},
    {"far past the second's outer edge", {5000, 100}, {{1816, 100}, {1016, 100}}},
    {"above the second", {1300, -500}, {{1300, 8 - kH}, {1016, 8 - kH}}},
    {"far past the primary's outer edge", {-5000, 300}, {{8 - kW, 300}, {8 - kW, 300}}},
    {"below the primary", {300, 5000}, {{300, 760}, {300, 760}}},
};

// The primary is (0, 0)-(1024, 768); the second (-800, 0)-(0, 600).
const std::vector<MoveCase> kMovesLeft = {
    {"onto the second monitor, left there", {-500, 300}, {{-500, 300}, {8 - kW, 300}}},
    {"over the boundary, mostly on the second", {-100, 100}, {{-100, 100}, {-100, 100}}},
    {"over the boundary, beyond the primary's band", {7 - kW, 300}, {{7 - kW, 300}, {8 - kW, 300}}},
    {"right edge exactly at the second's left edge + 8", {-792 - kW, 100}, {{-792 - kW, 100}, {8 - kW, 100}}},
    {"right edge at the second's left edge + 7", {-793 - kW, 100}, {{-792 - kW, 100}, {8 - kW, 100}}},
    {"far past the second's outer edge", {-5000, 100}, {{-792 - kW, 100}, {8 - kW, 100}}},
    {"top at the second's bottom - 7", {-500, 593}, {{-500, 592}, {8 - kW, 593}}},
    {"into the gap below the second, nearer to it", {-500, 650}, {{-500, 592}, {8 - kW, 650}}},
    {"into the gap, nearer to the primary's left edge", {-200, 700}, {{8 - kW, 700}, {8 - kW, 700}}},
    {"above the second", {-500, -500}, {{-500, 8 - kH}, {8 - kW, 8 - kH}}},
    {"far past the primary's outer edge", {5000, 100}, {{1016, 100}, {1016, 100}}},
    {"below the primary", {300, 5000}, {{300, 760}, {300, 760}}},
};

void ExpectAt(HWND note, POINT at) {
    const RECT r = WindowRectOf(note);
    EXPECT_EQ(r.left, at.x);
    EXPECT_EQ(r.top, at.y);
    EXPECT_EQ(r.right - r.left, kW) << "the size never changes";
    EXPECT_EQ(r.bottom - r.top, kH) << "the size never changes";
}

// The one note of this thread that is not among `before`.
HWND NewNoteSince(const std::vector<HWND>& before) {
    HWND made = nullptr;
    for (HWND hWnd : ThreadNotes())
        if (std::find(before.begin(), before.end(), hWnd) == before.end()) made = made ? nullptr : hWnd;
    return made;
}

// What a note received, seen through a subclass in front of ChildWndProc.
bool loopEnded = false;
bool parkTimerSeen = false;
WNDPROC noteProc = nullptr;

LRESULT CALLBACK WatchNote(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcA(noteProc, hWnd, msg, wParam, lParam);
    if (msg == WM_EXITSIZEMOVE) loopEnded = true;
    if (msg == WM_TIMER && wParam == IDT_PARK) parkTimerSeen = true;
    return result;
}

void Watch(HWND note) {
    loopEnded = parkTimerSeen = false;
    noteProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(note, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchNote)));
}

// Presses at `from`, drags to `to` and lets go; returns when the system's move
// loop has ended.
bool Drag(HWND note, POINT from, POINT to) {
    Watch(note);
    return DragWithRealInput(from, to, loopEnded);
}

}  // namespace

TEST(TwoMonitors, EveryMoveKeepsTheNoteOnTheMonitorItIsOnOrNearestTo) {
    ASSERT_TRUE(TwoMonitorsShown());
    ProgramFolder folder;
    const std::vector<MoveCase>& cases = SecondSide() == Side::Left ? kMovesLeft : kMovesRight;
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND note = MakeNote(300, 300, kW, kH);
        SetWindowPos(note, nullptr, c.to.x, c.to.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        ExpectAt(note, c.rest.expected());
        DestroyWindow(note);
    }
}

TEST(TwoMonitors, NoteDraggedOntoTheSecondMonitorStaysThere) {
    ASSERT_TRUE(TwoMonitorsShown());
    ProgramFolder folder;
    const bool left = SecondSide() == Side::Left;
    struct DragCase {
        const char* name;
        POINT press;    // client point of a note at (400, 300)
        POINT release;  // screen point
        Place rest;
    };
    // The pointer itself never leaves the monitors (the X server keeps it on
    // them, as Windows does): what reaches into the gap below the shorter
    // monitor is the note hanging below the pointer.
    const std::vector<DragCase> cases = {
        {"onto the second monitor", {50, 16},
         left ? POINT{-400, 316} : POINT{1400, 316},
         left ? Place{{-450, 300}, {8 - kW, 300}} : Place{{1350, 300}, {1016, 300}}},
        {"to the bottom of the second monitor, hanging into the gap below it", {50, 2},
         left ? POINT{-400, 599} : POINT{1500, 599},
         left ? Place{{-450, 592}, {8 - kW, 597}} : Place{{1450, 592}, {1016, 597}}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND note = ReadyNote(400, 300, kW, kH);
        ASSERT_TRUE(Drag(note, {400 + c.press.x, 300 + c.press.y}, c.release)) << "the move loop did not end";
        ExpectAt(note, c.rest.expected());
        const RECT window = WindowRectOf(note);
        const RECT stored = ToRect(RecordOf(note).rcWindow);
        EXPECT_TRUE(EqualRect(&stored, &window)) << "rcWindow " << RectText(stored) << " window " << RectText(window);
        DestroyWindow(note);
        Pump(10);
    }
}

TEST(TwoMonitors, NewNotesComeInTheMiddleOfThePrimaryOrAtThePointer) {
    ASSERT_TRUE(TwoMonitorsShown());
    MenuProgram program;
    {
        SCOPED_TRACE("from the system menu: the middle of the primary monitor");
        const std::vector<HWND> before = ThreadNotes();
        SendMessageA(hWndMain, WM_SYSCOMMAND, IDM_NEW, 0);
        HWND made = NewNoteSince(before);
        ASSERT_NE(made, nullptr);
        const RECT expected{448, 368, 576, 400};
        const RECT window = WindowRectOf(made);
        EXPECT_TRUE(EqualRect(&window, &expected)) << RectText(window);
        DestroyWindow(made);
    }
    {
        SCOPED_TRACE("from the note menu of a note on the second monitor: at the pointer");
        const RECT second = SecondMonitor();
        const POINT home{second.left + 300, 200};
        HWND source = MakeNote(home.x, home.y, kW, kH);
        SetWindowPos(source, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        UpdateWindow(source);
        const std::vector<HWND> before = ThreadNotes();
        const menu_tests::MenuRun run = ChooseFromNoteMenu(source, {10, 20}, IDM_NEW);
        ASSERT_TRUE(run.opened && run.closed);
        EXPECT_EQ(run.menuAt.x, home.x + 10);
        EXPECT_EQ(run.menuAt.y, home.y + 20);
        HWND made = NewNoteSince(before);
        ASSERT_NE(made, nullptr);
        const RECT expected{home.x + 10, home.y + 20, home.x + 10 + kW, home.y + 20 + kH};
        const RECT window = WindowRectOf(made);
        EXPECT_TRUE(EqualRect(&window, &expected)) << RectText(window);
        const RECT stored = ToRect(RecordOf(made).rcWindow);
        EXPECT_TRUE(EqualRect(&stored, &expected)) << RectText(stored);
    }
}

TEST(TwoMonitors, ParkingGoesToThePrimarysLeftEdgeAndBackToTheNotesMonitor) {
    ASSERT_TRUE(TwoMonitorsShown());
    MenuProgram program;
    nWaitTime = 0;  // back at the first timer message
    const RECT second = SecondMonitor();
    const POINT home{second.left + 300, 200};
    HWND note = MakeNote(home.x, home.y, kW, kH);
    Watch(note);
    ParkNote(note);
    // The strip is the primary's left edge; the rule leaves it there, whichever
    // monitor the rest of the note lies over.
    ExpectAt(note, {8 - kW, 200});
    ASSERT_TRUE(PumpUntil([] { return parkTimerSeen; }, 5000)) << "the parking timer did not fire";
    // Back on the second monitor; the 16-bit program keeps it on the primary.
    ExpectAt(note, Place{home, {SecondSide() == Side::Left ? 8 - kW : 1016, 200}}.expected());
}

TEST(TwoMonitors, DisplayChangeWithBothMonitorsThereRecordsTheNotesWhereTheyAre) {
    ASSERT_TRUE(TwoMonitorsShown());
    ProgramFolder folder;
    const RECT second = SecondMonitor();
    const bool left = SecondSide() == Side::Left;
    struct DisplayCase {
        const char* name;
        POINT at;  // placed before the note has a record, so not fitted yet
        POINT wide;
    };
    const std::vector<DisplayCase> cases = {
        {"on the second monitor", {second.left + 300, 200}, {second.left + 300, 200}},
        {"on the primary", {300, 300}, {300, 300}},
        {"beyond the second monitor's outer edge",
         left ? POINT{-5000, 100} : POINT{5000, 100},
         left ? POINT{-792 - kW, 100} : POINT{1816, 100}},
    };
    const NoteRect stale{1, 2, 3, 4};
    std::vector<HWND> notes;
    for (const DisplayCase& c : cases) {
        notes.push_back(MakeNote(c.at.x, c.at.y, kW, kH));
        EditRecord(notes.back(), [&](NoteRecord& rec) { rec.rcWindow = stale; });
    }
    SendDisplayChange(notes);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const RECT stored = ToRect(RecordOf(notes[i]).rcWindow);
        if constexpr (build::kWin16) {
            // Windows 3.1 has no such message: the note and its record stay.
            ExpectAt(notes[i], cases[i].at);
            const RECT staleRect = ToRect(stale);
            EXPECT_TRUE(EqualRect(&stored, &staleRect)) << RectText(stored);
        } else {
            ExpectAt(notes[i], cases[i].wide);
            const RECT window = WindowRectOf(notes[i]);
            EXPECT_TRUE(EqualRect(&stored, &window)) << RectText(stored);
        }
    }
}
