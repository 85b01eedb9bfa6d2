// The left button of a note, with real input: hit zones and cursors, the move
// and size loops ending with rcWindow where the note rests, double clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "note/note_window.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "tests/menu_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using menu_tests::ReadyNote;

namespace {

// What a note received, seen through a subclass in front of ChildWndProc.
struct Seen {
    WNDPROC original = nullptr;
    // Set by the tests that only want to know which command was sent. The drag and double-click
    // tests leave it off, because they need the real loop to run.
    bool swallowCommands = false;  // keep the move and size loops from starting
    std::vector<WPARAM> commands;
    std::vector<LPARAM> commandPoints;
    HCURSOR cursorAtCommand = nullptr;
    // Read in Recorder before the note's own procedure sees the press, so it is the cursor that
    // the press is about to replace.
    HCURSOR cursorBeforePress = nullptr;
    WPARAM pressFlags = 0;
    LPARAM pressPoint = 0;
    int presses = 0;
    int doubleClicks = 0;
    LPARAM doubleClickPoint = 0;
    bool loopEnded = false;
};
// One global, because a window procedure gets no context of its own. Watch clears it, so a test
// must read its results before it watches the next note.
Seen seen;

// Notes each message first and only then forwards it. The order matters for the cursors: at
// WM_LBUTTONDOWN the note has not yet changed the cursor, while at WM_SYSCOMMAND the change made
// by the press is already visible.
LRESULT CALLBACK Recorder(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_LBUTTONDOWN:
        ++seen.presses;
        seen.pressFlags = wParam;
        seen.pressPoint = lParam;
        seen.cursorBeforePress = GetCursor();
        break;
    case WM_LBUTTONDBLCLK:
        ++seen.doubleClicks;
        seen.doubleClickPoint = lParam;
        break;
    case WM_SYSCOMMAND:
        seen.commands.push_back(wParam);
        seen.commandPoints.push_back(lParam);
        seen.cursorAtCommand = GetCursor();
        // The system's move or size loop starts in the default handling of this command. Ending
        // the message here keeps control in the test's own pumping.
        if (seen.swallowCommands) return 0;
        break;
    case WM_EXITSIZEMOVE:
        seen.loopEnded = true;
        break;
    default:
        break;
    }
    return CallWindowProcA(seen.original, hWnd, msg, wParam, lParam);
}

// Call it once per window. On a window already watched, the procedure returned by
// SetWindowLongPtrA would be Recorder itself, and forwarding would recurse without end. The state
// is cleared before the subclass goes in, so nothing recorded for an earlier note is left.
void Watch(HWND note, bool swallowCommands) {
    seen = Seen{};
    seen.swallowCommands = swallowCommands;
    seen.original = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(note, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Recorder)));
}

// Every call with `down` true needs one with false for the same keys, since injected keys stay
// down for the whole session.
void Keys(const std::vector<WORD>& keys, bool down) {
    for (WORD vk : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &in, sizeof in);
    }
}

// Gives an all-zero rectangle when the note has no record, which then fails the comparison with a
// real window's rectangle.
RECT StoredRect(HWND note) {
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
    return rec ? ToRect(rec->rcWindow) : RECT{};
}

void ExpectRect(const RECT& actual, const RECT& expected, const char* what) {
    EXPECT_EQ(actual.left, expected.left) << what;
    EXPECT_EQ(actual.top, expected.top) << what;
    EXPECT_EQ(actual.right, expected.right) << what;
    EXPECT_EQ(actual.bottom, expected.bottom) << what;
}

enum class Shape { Move, SizeNWSE, SizeNESW };

struct HitCase {
    int width, height;  // client area (a note has no border)
    int x, y;           // press, client coordinates
    std::vector<WORD> held;
    // SC_SIZE (0xF000) plus the corner: 4 top-left, 5 top-right, 7 bottom-left, 8 bottom-right. A
    // move is SC_MOVE (0xF010) plus HTCAPTION (2), which gives 0xF012.
    WPARAM command;
    Shape cursor;
};

// The handles can be compared directly: LoadCursor gives the existing handle again for a cursor
// that is already loaded.
HCURSOR CursorOf(Shape shape) {
    switch (shape) {
    case Shape::SizeNWSE:
        return LoadCursor(nullptr, IDC_SIZENWSE);
    case Shape::SizeNESW:
        return LoadCursor(nullptr, IDC_SIZENESW);
    default:
        return LoadCursorA(hInst, "DEF1");
    }
}

}  // namespace

// The cases pin the limits of the corner zones. A coordinate up to 7 is in the near band, and one
// from size - 7 on is in the far band: 93 of 100 is in, 92 is out. A corner needs both coordinates
// in a band, so (50, 3) moves the note. At 10 x 10 the far band starts at 3, so (5, 5) lies in all
// four corners and only the order of the checks decides.
TEST(NoteMouse, PressPostsTheMoveOrCornerCommandAndShowsItsCursor) {
    ProgramFolder folder;
    const std::vector<HitCase> cases = {
        {100, 100, 7, 7, {}, 0xF004, Shape::SizeNWSE},
        {100, 100, 8, 7, {}, 0xF012, Shape::Move},
        {100, 100, 93, 93, {}, 0xF008, Shape::SizeNWSE},
        {100, 100, 92, 93, {}, 0xF012, Shape::Move},
        {100, 100, 93, 92, {}, 0xF012, Shape::Move},
        {100, 100, 93, 3, {}, 0xF005, Shape::SizeNESW},
        {100, 100, 3, 93, {}, 0xF007, Shape::SizeNESW},
        {100, 100, 50, 3, {}, 0xF012, Shape::Move},
        {100, 100, 50, 50, {}, 0xF012, Shape::Move},
        {100, 100, 7, 7, {VK_SHIFT}, 0xF004, Shape::SizeNWSE},
        {100, 100, 93, 93, {VK_CONTROL}, 0xF008, Shape::SizeNWSE},
        {100, 100, 50, 50, {VK_SHIFT, VK_CONTROL}, 0xF012, Shape::Move},
        // A 10 x 10 note: the bands overlap, top-left wins over bottom-left,
        // bottom-left over top-right, top-right over bottom-right.
        {10, 10, 5, 5, {}, 0xF004, Shape::SizeNWSE},
        {10, 10, 3, 3, {}, 0xF004, Shape::SizeNWSE},
        {10, 10, 5, 9, {}, 0xF007, Shape::SizeNESW},
        {10, 10, 9, 5, {}, 0xF005, Shape::SizeNESW},
        {10, 10, 9, 9, {}, 0xF008, Shape::SizeNWSE},
    };
    // The note has no border, so a client point becomes a screen point by adding these two.
    const int left = 300, top = 200;
    for (const HitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at (" << c.x << ", " << c.y << ")"
                                        << (c.held.empty() ? "" : " with keys held"));
        // A fresh note each time, so that two presses never make a double click.
        HWND note = ReadyNote(left, top, c.width, c.height);
        Watch(note, true);
        MouseMoveTo(left + c.x, top + c.y);
        Pump(20);
        Keys(c.held, true);
        MouseButton(true, true);
        const bool posted = PumpUntil([] { return !seen.commands.empty(); }, 2000);
        // Button and keys go up before the first ASSERT, which leaves the function on failure and
        // would otherwise keep them held for the tests that follow.
        MouseButton(true, false);
        Keys(c.held, false);
        Pump(20);

        ASSERT_TRUE(posted) << "no WM_SYSCOMMAND after the press";
        ASSERT_EQ(seen.presses, 1);
        EXPECT_EQ(LOWORD(seen.pressPoint), c.x);
        EXPECT_EQ(HIWORD(seen.pressPoint), c.y);
        // The keys were really held: the press carries them.
        const auto held = [&](WORD vk) { return std::find(c.held.begin(), c.held.end(), vk) != c.held.end(); };
        // Compared as two booleans, so a case without keys also fails when a flag is set.
        EXPECT_EQ((seen.pressFlags & MK_SHIFT) != 0, held(VK_SHIFT));
        EXPECT_EQ((seen.pressFlags & MK_CONTROL) != 0, held(VK_CONTROL));

        // Must be an ASSERT: the next lines index the first element.
        ASSERT_EQ(seen.commands.size(), 1u);
        EXPECT_EQ(seen.commands[0], c.command);
        EXPECT_EQ(seen.commandPoints[0], seen.pressPoint) << "the press's own lParam goes with the command";
        EXPECT_EQ(seen.cursorAtCommand, CursorOf(c.cursor));
        EXPECT_NE(seen.cursorAtCommand, nullptr);
        DestroyWindow(note);
        Pump(10);
    }
}

// The press at the middle of the note (client 50, 50) shows the move cursor and keeps the earlier
// one in hSavedCursor. The next paint puts that one back and clears the variable.
TEST(NoteMouse, PressKeepsTheCursorBeforeItUntilTheNextPaint) {
    ProgramFolder folder;
    HWND note = ReadyNote(300, 200, 100, 100);
    Watch(note, true);
    MouseMoveTo(350, 250);
    Pump(20);
    MouseButton(true, true);
    ASSERT_TRUE(PumpUntil([] { return !seen.commands.empty(); }, 2000));
    MouseButton(true, false);
    EXPECT_EQ(GetCursor(), LoadCursorA(hInst, "DEF1"));
    // Without this check, two null handles would satisfy the comparison below.
    EXPECT_NE(seen.cursorBeforePress, nullptr);
    EXPECT_EQ(hSavedCursor, seen.cursorBeforePress);

    // UpdateWindow sends WM_PAINT directly, so no other message is dispatched between the paint
    // and the checks.
    InvalidateRect(note, nullptr, FALSE);
    UpdateWindow(note);
    EXPECT_EQ(hSavedCursor, nullptr);
    EXPECT_EQ(GetCursor(), seen.cursorBeforePress);
}

namespace {

// Presses at `from`, drags to `to` and lets go; returns when the system's loop
// has ended.
bool Drag(HWND note, POINT from, POINT to) {
    // Commands pass through here so that the real loop runs. Watch must come before the drag, as
    // it clears the loopEnded that an earlier drag left true.
    Watch(note, false);
    return menu_tests::DragWithRealInput(from, to, seen.loopEnded);
}

struct DragCase {
    const char* name;
    RECT start;
    POINT press;  // client coordinates
    POINT to;     // screen coordinates of the release
    RECT expected;
};

}  // namespace

TEST(NoteMouse, DragEndsWithRcWindowWhereTheNoteCameToRest) {
    ProgramFolder folder;
    // The expected rectangles follow from release minus press, in screen coordinates. In the first
    // case the press is at (350, 250) and the release at (460, 290), so the note moves by (110,
    // 40). In the second it moves by -397 to left -97, right 3, and the fitting shifts it 5
    // columns right. In the sizing cases only the two edges of the pressed corner move.
    const std::vector<DragCase> cases = {
        {"move within the screen", {300, 200, 400, 300}, {50, 50}, {460, 290}, {410, 240, 510, 340}},
        // Dragged almost wholly off the left edge: the keep-on-screen fitting
        // pulls it back to show 8 columns.
        {"move pulled back onto the screen", {300, 200, 400, 300}, {97, 50}, {0, 250}, {-92, 200, 8, 300}},
        {"size from the bottom-right corner", {300, 200, 400, 300}, {97, 97}, {437, 317}, {300, 200, 440, 320}},
        {"size from the top-left corner", {300, 200, 400, 300}, {2, 2}, {272, 182}, {270, 180, 400, 300}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND note = ReadyNote(c.start.left, c.start.top, c.start.right - c.start.left, c.start.bottom - c.start.top);
        ASSERT_TRUE(Drag(note, {c.start.left + c.press.x, c.start.top + c.press.y}, c.to)) << "the loop did not end";
        ExpectRect(WindowRectOf(note), c.expected, "window");
        // Compared with the window as it is now, not with the expected values, so this check holds
        // the record to the window even when the position itself is wrong.
        ExpectRect(StoredRect(note), WindowRectOf(note), "rcWindow");
        DestroyWindow(note);
        Pump(10);
    }
}

namespace {

struct DoubleClickCase {
    const char* name;
    int kind;
    bool opensDialog;
};

// Makes a plain note first and then changes its record under the lock. The note must have a
// record, since the result of the lock is not checked here. For NOTE_EMPTY the content stays as it
// was.
HWND MakeNoteOfKind(int kind) {
    HWND note = ReadyNote(300, 200, 120, 80);
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
    if (kind == NOTE_TEXT) {
        HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
        lstrcpyA(static_cast<char*>(GlobalLock(text)), "memo");
        GlobalUnlock(text);
        rec->hContent = text;
    } else if (kind == NOTE_BITMAP) {
        WindowDC screen(nullptr);
        // Compatible with the screen rather than with a fresh memory context, which would give a
        // monochrome bitmap. Its pixels are never set, because only the kind of note counts in
        // this test.
        rec->hContent = CreateCompatibleBitmap(screen.get(), 16, 16);
    }
    rec->nKind = kind;
    return note;
}

}  // namespace

TEST(NoteMouse, DoubleClickEditsTextOrActsAsAPressOnAPicture) {
    ProgramFolder folder;
    const std::vector<DoubleClickCase> cases = {
        {"empty note", NOTE_EMPTY, true},
        {"text note", NOTE_TEXT, true},
        {"picture note", NOTE_BITMAP, false},
    };
    for (const DoubleClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND note = MakeNoteOfKind(c.kind);
        Watch(note, false);
        // Client (60, 40), the middle of the 120 x 80 note and far from the corner zones, so each
        // command is a move.
        MouseMoveTo(360, 240);
        Pump(30);

        HWND dialogOwner = nullptr;
        std::string dialogText;
        ModalDriver cancel([&](HWND dialog) {
            // Only the first dialog seen is read and cancelled. The cancel is posted, so owner and
            // text are stored before the dialog starts to close.
            if (!dialog || dialogOwner) return;
            dialogOwner = GetParent(dialog);
            dialogText = ItemText(dialog, IDC_TEXT);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        // All four events are injected without pumping in between, so the two presses are close
        // enough in time, and at one point, to make a double click.
        MouseButton(true, true);
        MouseButton(true, false);
        MouseButton(true, true);
        MouseButton(true, false);
        // Ends at whichever outcome comes first: the dialog of an empty or text note, or the
        // second move command of a picture note.
        PumpUntil([&] { return dialogOwner != nullptr || seen.commands.size() >= 2; }, 3000);
        Pump(200);  // a dialog that should not come has time to show

        EXPECT_EQ(seen.doubleClicks, 1);
        if (c.opensDialog) {
            EXPECT_EQ(dialogOwner, note);
            EXPECT_EQ(dialogText, c.kind == NOTE_TEXT ? "memo" : "");
            EXPECT_EQ(seen.commands.size(), 1u) << "only the first press moves";
        } else {
            EXPECT_EQ(dialogOwner, nullptr);
            ASSERT_EQ(seen.commands.size(), 2u);
            EXPECT_EQ(seen.commands[1], 0xF012u);
            EXPECT_EQ(seen.commandPoints[1], seen.doubleClickPoint);
        }
        DestroyWindow(note);
        Pump(10);
    }
}
