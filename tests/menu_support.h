// What the note-menu, parking and mouse tests share: a program with its main
// window and NoteMenu, notes with content, the notes this thread has, and
// choosing from NoteMenu and dragging a note with real mouse input.
#pragma once

#include <windows.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "note/note_window.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "tests/support/harness.h"

namespace menu_tests {

using namespace testing_support;

// A program folder with the shell's main window (and so NoteMenu) made as
// at start-up, without any stored notes.
class MenuProgram {
public:
    MenuProgram() {
        CreateMainWindow(hInst);
        testing_support::Pump(0);
    }
    const ProgramFolder& folder() const { return folder_; }

private:
    ProgramFolder folder_;
};

// The five menu states that a right-button press sets, read while the menu
// is open.
struct MenuStates {
    UINT topmost = ~0u;
    UINT autoZoom = ~0u;
    UINT paste = ~0u;
    UINT loadBmp = ~0u;
    UINT editText = ~0u;
};

inline UINT StateOf(UINT command) {
    return GetMenuState(hNoteMenu, command, MF_BYCOMMAND) & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
}

inline int PositionOf(UINT command) {
    const int n = GetMenuItemCount(hNoteMenu);
    for (int i = 0; i < n; ++i)
        if (GetMenuItemID(hNoteMenu, i) == command) return i;
    return -1;
}

struct MenuRun {
    bool opened = false;   // the menu window showed
    bool closed = false;   // and went again
    MenuStates states;     // as they were while it was open
    POINT menuAt{};        // ptMenu while it was open
    RECT menuWindow{};     // the menu's window rectangle
};

// Presses the right button at client point `at` of `note` (real input), and
// once NoteMenu shows, chooses `command` with a click on its item; command 0
// closes the menu with Escape. `whileOpen`, if given, sees the menu's window
// once the pointer has left it, before the choice. Returns after the menu has
// closed and the posted command has been dispatched (a command that opens a
// modal window runs inside, driven by the caller's own ModalDriver).
inline MenuRun ChooseFromNoteMenu(HWND note, POINT at, UINT command,
                                  const std::function<void(HWND menu)>& whileOpen = nullptr) {
    MenuRun run;
    POINT screen = at;
    ClientToScreen(note, &screen);
    MouseMoveTo(screen.x, screen.y);
    Pump(30);
    int phase = 0;
    ModalDriver driver([&](HWND) {
        HWND menu = FindThreadWindow("#32768");
        switch (phase) {
        case 0:
            if (!menu) return;
            run.opened = true;
            run.states = {StateOf(IDM_TOPMOST), StateOf(IDM_AUTOZOOM), StateOf(IDM_PASTE), StateOf(IDM_LOADBMP),
                          StateOf(IDM_EDITTEXT)};
            run.menuAt = ptMenu;
            GetWindowRect(menu, &run.menuWindow);
            // Off the menu before the button comes up, so that the release
            // chooses nothing.
            MouseMoveTo(run.menuWindow.right + 40, run.menuWindow.bottom + 40);
            MouseButton(false, false);
            phase = 1;
            return;
        case 1:
            if (!menu) return;
            if (whileOpen) whileOpen(menu);
            if (command == 0) {
                KeyPress(VK_ESCAPE);
            } else {
                RECT item{};
                GetMenuItemRect(nullptr, hNoteMenu, PositionOf(command), &item);
                MouseMoveTo((item.left + item.right) / 2, (item.top + item.bottom) / 2);
                MouseButton(true, true);
                MouseButton(true, false);
            }
            phase = 2;
            return;
        default:
            if (!menu) run.closed = true;
            return;
        }
    });
    MouseButton(false, true);
    PumpUntil([&] { return run.closed; }, 5000);
    if (!run.opened) MouseButton(false, false);
    Pump(100);
    return run;
}

// Gives a note text content (a TextBlock with `text` and a spare zero byte).
inline void SetNoteText(HWND note, const std::string& text) {
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
    if (!rec) return;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 2);
    {
        GlobalLockGuard<char> bytes(block);
        std::memcpy(bytes.get(), text.data(), text.size());
    }
    ReleaseNoteContent(rec->nKind, rec->hContent);
    rec->hContent = block;
    rec->nKind = NOTE_TEXT;
}

// Gives a note a picture of width × height.
inline void SetNoteBitmap(HWND note, int width, int height) {
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
    if (!rec) return;
    WindowDC screen(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), width, height);
    ReleaseNoteContent(rec->nKind, rec->hContent);
    rec->hContent = bitmap;
    rec->nKind = NOTE_BITMAP;
}

// Whether a note's record holds exactly `expected`, byte for byte.
inline bool RecordIs(HWND note, const NoteRecord& expected) {
    const NoteRecord now = RecordOf(note);
    return std::memcmp(&now, &expected, sizeof now) == 0;
}

using testing_support::ThreadNotes;

// A note on top, painted, with the cursor brought in from elsewhere so that
// the first press at it is a fresh one.
inline HWND ReadyNote(int x, int y, int width, int height) {
    HWND note = MakeNote(x, y, width, height);
    SetWindowPos(note, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    UpdateWindow(note);
    MouseMoveTo(5, 5);
    Pump(30);
    return note;
}

// Presses at `from`, drags to `to` in two steps with real input and lets go;
// returns once `loopEnded` is set, which the caller's watch on the note does
// when the system's move or size loop has ended (false after 5 seconds).
inline bool DragWithRealInput(POINT from, POINT to, const bool& loopEnded) {
    MouseMoveTo(from.x, from.y);
    Pump(30);
    InputScript script({
        [] {},
        [=] { MouseMoveTo((from.x + to.x) / 2, (from.y + to.y) / 2); },
        [=] { MouseMoveTo(to.x, to.y); },
        [=] { MouseMoveTo(to.x, to.y); },
        [] { MouseButton(true, false); },
    });
    MouseButton(true, true);
    const bool ended = PumpUntil([&] { return script.done() && loopEnded; }, 5000);
    Pump(30);
    return ended;
}

using testing_support::WindowRectOf;

using testing_support::IsTopmost;

}  // namespace menu_tests

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline bool operator==(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }
inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
inline void PrintTo(const POINT& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
