// Choosing from a running program's note menu as a user does: a real
// right-button press on the note opens it, the keyboard moves the selection
// and Return takes it.
//
// The menu is another process's, so its items cannot be read from here, and
// under Wine its hot-tracking acts on every pointer motion the program is
// told of: the pointer that opened the menu sits on its top edge, and a
// motion reported there late (Wine's X driver passes on the motion of every
// warp) takes the selection away again, so that the keys after it count from
// nothing. Each step is therefore checked where the user sees it, on the
// screen: the highlighted band must have come down one item before the next
// key goes, and the whole choice starts again from Home when it has not.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/scoped.h"
#include "shell/ui_text.h"
#include "tests/support/harness.h"

namespace note_menu {

using testing_support::ChildProcess;
using testing_support::PumpUntil;

// The program's open menu window, or null.
inline HWND OpenMenu(const ChildProcess& program) {
    for (HWND h : program.Windows("#32768"))
        if (IsWindowVisible(h)) return h;
    return nullptr;
}

// How many presses of the Down key after Home bring the selection to `id`:
// the keys stop at every item but the separators, greyed ones included.
inline int DownsTo(UINT id) {
    int downs = -1;
    for (const ui::MenuItem& item : ui::kNoteMenuItems) {
        if (item.id) ++downs;
        if (item.id == id) return downs;
    }
    return -1;
}

// The top of the highlighted item as the screen shows the menu, in the
// menu's own coordinates, or -1 when no item is highlighted. The middle
// column is read: the check marks are at the left, and the band's first row
// is above its text.
inline int HighlightTop(HWND menu) {
    RECT r{};
    if (!GetWindowRect(menu, &r)) return -1;
    const int x = (r.left + r.right) / 2, h = r.bottom - r.top;
    const COLORREF marks[] = {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_MENUHILIGHT)};
    WindowDC screen(nullptr);
    MemoryDC memory(screen.get());
    ScopedBitmap column(CreateCompatibleBitmap(screen.get(), 1, h));
    SelectGuard select(memory.get(), column.get());
    BitBlt(memory.get(), 0, 0, 1, h, screen.get(), x, r.top, SRCCOPY);
    // A band, not a pixel: what lay under the menu before it was painted
    // (a picture) may have the colour here and there.
    constexpr int kBandRows = 4;
    int run = 0;
    for (int y = 0; y < h; ++y) {
        const COLORREF c = GetPixel(memory.get(), 0, y);
        run = (c == marks[0] || c == marks[1]) ? run + 1 : 0;
        if (run == kBandRows) return y - kBandRows + 1;
    }
    return -1;
}

// Moves the selection of the open menu to the `downs`-th item below the
// first, each step seen on the screen; false when a step did not show.
// The keys are real input, so that they come after the button's release.
// What was seen goes into `seen`, for the failure's message.
inline bool SelectItem(HWND menu, int downs, std::string& seen) {
    testing_support::KeyPress(VK_HOME);
    int top = -1;
    const bool first = PumpUntil([&] { return (top = HighlightTop(menu)) >= 0 || !IsWindowVisible(menu); }, 2000) && top >= 0;
    seen += " Home:" + std::to_string(top);
    if (!first) return false;
    for (int i = 0; i < downs; ++i) {
        const int before = top;
        testing_support::KeyPress(VK_DOWN);
        const bool moved = PumpUntil([&] { return (top = HighlightTop(menu)) > before || !IsWindowVisible(menu); }, 2000) && top > before;
        seen += " Down:" + std::to_string(top);
        if (!moved) return false;
    }
    return HighlightTop(menu) == top;
}

// Returns once the program has dealt with the X events sent to it so far:
// its thread answers a message sent to it before it next reads its X
// connection, and the second answer comes after that reading.
inline void DealtWithItsEvents(HWND window) {
    for (int i = 0; i < 2; ++i) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
    }
}

inline void DealtWithItsEvents(const ChildProcess& program) {
    const std::vector<HWND> windows = program.Windows();
    if (!windows.empty()) DealtWithItsEvents(windows.front());
}

inline bool PointerAt(POINT at) {
    POINT now{};
    return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
}

// Puts the pointer at `at` and keeps it there until the program has dealt
// with its events: it may still be told of an earlier place of the pointer
// (the motion of the X pointer's warp comes late), and a menu follows the
// pointer it is told of. Moved again up to three times.
inline void KeepPointerAt(const ChildProcess& program, POINT at) {
    for (int i = 0; i < 3; ++i) {
        if (!PointerAt(at)) {
            testing_support::MouseMoveTo(at.x, at.y);
            PumpUntil([at] { return PointerAt(at); });
        }
        DealtWithItsEvents(program);
        if (PointerAt(at)) return;
    }
}

// One right-button press at `press` and the choice from the menu it opens.
// False in `chosen` when the menu did not show or closed by itself before
// the choice: the
// program's windows take the activation that Wine's X focus events give them
// in their own time, which ends an open menu, and a program just started
// still has those of its start to come.
inline ::testing::AssertionResult ChooseOnce(const ChildProcess& program, POINT press, UINT id,
                                            const std::function<void(HWND)>& whileOpen, bool& chosen) {
    using namespace testing_support;
    chosen = false;
    // A menu of an earlier press that showed only after it was given up.
    if (HWND late = OpenMenu(program)) {
        KeyPress(VK_ESCAPE);
        PumpUntil([&] { return !IsWindow(late) || !IsWindowVisible(late); }, 10000);
    }
    const HWND note = GetAncestor(WindowFromPoint(press), GA_ROOT);
    MouseMoveTo(press.x, press.y);
    MouseButton(false, true);
    HWND menu = nullptr;
    // A menu that the program's own start ends at once may never be seen.
    const bool opened = PumpUntil([&] { return (menu = OpenMenu(program)) != nullptr; }, 10000);
    // Where no menu is: beyond the menu's corner, or, when none was seen,
    // well right of the press, past any menu centred on it.
    RECT r{press.x - 200, press.y - 200, press.x + 160, press.y};
    if (opened) GetWindowRect(menu, &r);
    const SIZE screen = ScreenSize();
    const POINT clear = {r.right + 40 < screen.cx ? r.right + 40 : r.left - 40,
                         r.bottom + 40 < screen.cy ? r.bottom + 40 : r.top - 40};
    // The release over an item would choose it, and the press is on the
    // menu's first item (the menu opens with its top edge at the pointer):
    // the button goes up only once the program knows the pointer is clear.
    KeepPointerAt(program, clear);
    MouseButton(false, false);
    if (!opened) return ::testing::AssertionSuccess();  // not chosen
    // The menu is the one of the note pressed, not of a window that held
    // the mouse then: another is closed and opened again.
    if (GetWindow(menu, GW_OWNER) != note) {
        KeyPress(VK_ESCAPE);
        PumpUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }, 10000);
        return ::testing::AssertionSuccess();  // not chosen
    }
    std::string seen;
    bool selected = !id;
    for (int attempt = 0; attempt < 3 && !selected && IsWindowVisible(menu); ++attempt)
        selected = SelectItem(menu, DownsTo(id), seen);
    if (whileOpen && IsWindowVisible(menu)) whileOpen(menu);
    // What the program has been sent so far is dealt with before the key
    // that chooses: a menu still open after that has its selection.
    DealtWithItsEvents(program);
    if (!IsWindowVisible(menu)) return ::testing::AssertionSuccess();  // closed by itself: not chosen
    KeyPress(selected ? VK_RETURN : VK_ESCAPE);
    if (!PumpUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }, 10000))
        return ::testing::AssertionFailure() << "the note's menu did not close";
    if (!selected)
        return ::testing::AssertionFailure() << "the menu's selection did not reach item " << id << ", highlight at" << seen;
    chosen = true;
    return ::testing::AssertionSuccess();
}

// Opens the note menu with a real right-button press at screen point
// `press` (on a note of `program`) and chooses `id` from it, or closes it
// with Escape when `id` is 0; `whileOpen`, when given, is called with the
// menu's window before the choice. The button goes up away from the menu,
// where it chooses nothing. A menu that did not show or closed by itself is
// opened again at the same point, once a second press there can no longer
// make a double click; callers that open the menu again at once press
// elsewhere.
inline ::testing::AssertionResult Choose(const ChildProcess& program, POINT press, UINT id,
                                        const std::function<void(HWND)>& whileOpen = {}) {
    if (id && DownsTo(id) < 0) return ::testing::AssertionFailure() << "no item " << id << " in the note menu";
    // The note is made the active window first, as a click on it would:
    // the press then changes no activation, so no X focus event of its own
    // comes while the menu is open (under Wine the foreground window's losing
    // of the X focus cancels its menu).
    const HWND note = GetAncestor(WindowFromPoint(press), GA_ROOT);
    SetForegroundWindow(note);
    PumpUntil([&] { return GetForegroundWindow() == note; });
    DealtWithItsEvents(program);
    DWORD pressed = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        bool chosen = false;
        // The press again at the same point: once the time of a double
        // click has passed, it is a click of its own.
        if (attempt > 0) PumpUntil([&] { return GetTickCount() - pressed > GetDoubleClickTime(); }, 5000);
        pressed = GetTickCount();
        if (auto done = ChooseOnce(program, press, id, whileOpen, chosen); !done || chosen) return done;
    }
    return ::testing::AssertionFailure() << "the note's menu did not open, or closed by itself, four times at "
                                         << press.x << "," << press.y;
}

}  // namespace note_menu
