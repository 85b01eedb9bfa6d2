// Where rcWindow is recorded when the system's move or size loop ends: at
// WM_EXITSIZEMOVE in the 32-bit and 64-bit programs; in the 16-bit profile,
// whose platform sends no WM_EXITSIZEMOVE and whose loop takes the button
// release itself, when the posted move or size command returns.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "note/note_window.h"
#include "shell/build_config.h"
#include "tests/store_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace store_test;

namespace {

constexpr RECT kMarker = {1, 2, 3, 4};

void MarkRecord(HWND note) {
    EditRecord(note, [](NoteRecord& rec) { rec.rcWindow = FromRect(kMarker); });
}

// Sits in front of ChildWndProc: once the note has handled WM_EXITSIZEMOVE,
// notes what it recorded there and marks the record again, so that whatever
// the record holds after the loop was recorded after WM_EXITSIZEMOVE.
struct ExitWatch {
    WNDPROC original = nullptr;
    bool ended = false;
    RECT atExit{};
};
ExitWatch watch;

LRESULT CALLBACK Watcher(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcA(watch.original, hWnd, msg, wParam, lParam);
    if (msg == WM_EXITSIZEMOVE) {
        watch.atExit = ToRect(RecordOf(hWnd).rcWindow);
        MarkRecord(hWnd);
        watch.ended = true;
    }
    return result;
}

struct LoopCase {
    const char* name;
    POINT press;  // client coordinates: the middle moves, a corner sizes
    POINT to;     // screen coordinates of the release
};

}  // namespace

TEST(MoveLoopEnd, ExitSizeMoveRecordsTheRectangleOnlyIn32BitPrograms) {
    ProgramFolder folder;
    HWND note = MakeNote(300, 200, 128, 64);
    ASSERT_NE(note, nullptr);
    MarkRecord(note);
    SendMessageA(note, WM_EXITSIZEMOVE, 0, 0);
    const RECT expected = build::kWin16 ? kMarker : WindowRectOf(note);
    EXPECT_TRUE(SameRect(ToRect(RecordOf(note).rcWindow), expected)) << RectText(ToRect(RecordOf(note).rcWindow));
}

TEST(MoveLoopEnd, TheRectangleIsRecordedAtTheLoopsEndByEachBuildsRule) {
    ProgramFolder folder;
    const LoopCase cases[] = {
        {"move", {64, 32}, {520, 330}},
        {"size from the bottom-right corner", {126, 62}, {470, 300}},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND note = MakeNote(300, 200, 128, 64);
        ASSERT_NE(note, nullptr);
        SetWindowPos(note, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        UpdateWindow(note);
        MarkRecord(note);
        watch = ExitWatch{};
        watch.original = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(note, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Watcher)));

        const POINT from = {300 + c.press.x, 200 + c.press.y};
        MouseMoveTo(from.x, from.y);
        Pump(30);
        InputScript script({
            [] {},
            [=] { MouseMoveTo((from.x + c.to.x) / 2, (from.y + c.to.y) / 2); },
            [=] { MouseMoveTo(c.to.x, c.to.y); },
            [=] { MouseMoveTo(c.to.x, c.to.y); },
            [] { MouseButton(true, false); },
        });
        MouseButton(true, true);
        ASSERT_TRUE(PumpUntil([&] { return script.done() && watch.ended; }, 5000)) << "the loop did not end";
        Pump(30);

        const RECT window = WindowRectOf(note);
        ASSERT_FALSE(SameRect(window, {300, 200, 428, 264})) << "the note moved or changed size";
        const RECT after = ToRect(RecordOf(note).rcWindow);
        if (build::kWin16) {
            EXPECT_FALSE(SameRect(watch.atExit, window)) << "WM_EXITSIZEMOVE recorded " << RectText(watch.atExit);
            EXPECT_TRUE(SameRect(after, window)) << "the command's return recorded " << RectText(after);
        } else {
            EXPECT_TRUE(SameRect(watch.atExit, window)) << "WM_EXITSIZEMOVE recorded " << RectText(watch.atExit);
            EXPECT_TRUE(SameRect(after, kMarker)) << "nothing after it recorded, but " << RectText(after);
        }
        SetWindowLongPtrA(note, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watch.original));
        DestroyWindow(note);
        Pump(10);
    }
}
