// ChildWndProc: the one window procedure of every note. Each row hands its
// message to the handler of the subsystem that owns it.
#include "note/note_window.h"

#include "shell/build_config.h"
#include "shell/scoped.h"
#include "shell/timers.h"
#include "store/note_record.h"
#include "text/text_layout.h"

HCURSOR hSavedCursor = nullptr;
POINT ptMenu = {0, 0};

void StoreWindowRect(HWND hWnd) {
    HGLOBAL hRec = FindNoteRecord(hWnd);
    GlobalLockGuard<NoteRecord> rec(hRec);
    if (rec) GetNoteWindowRect(hWnd, rec->rcWindow);
}

namespace {

void InvalidateNote(HWND hWnd) { InvalidateRect(hWnd, nullptr, FALSE); }

void OnPaint(HWND hWnd) {
    {
        PaintScope paint(hWnd);
        PaintNote(hWnd, paint.get());
    }
    // The cursor of the last press comes back after the next paint of any note.
    if (hSavedCursor) {
        SetCursor(hSavedCursor);
        hSavedCursor = nullptr;
    }
}

// The system's settings or the monitors changed: the note is brought within
// reach of what is there now, and that place is the one it will be saved at.
void OnScreenChange(HWND hWnd) {
    FitNoteWindow(hWnd, FIT_ONSCREEN);
    InvalidateNote(hWnd);
    StoreWindowRect(hWnd);
}

void OnWindowPosChanging(HWND hWnd, const WINDOWPOS* pos) {
    // A pure move (as the system's own repositioning sends it) records the
    // place the note had before it.
    if (pos && pos->flags == SWP_NOSIZE) StoreWindowRect(hWnd);
}

LRESULT HandleNoteMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_DESTROY:
        // A parking wait armed in steps owes this window nothing any more.
        ForgetSecondsTimers(hWnd);
        ForgetParkedNote(hWnd);
        RemoveNoteRecord(hWnd);
        return 0;
    case WM_MOVE:
        FitNoteWindow(hWnd, FIT_ONSCREEN);
        InvalidateNote(hWnd);
        return 0;
    case WM_SIZE:
        FitNoteWindow(hWnd, FIT_ZOOM);
        InvalidateNote(hWnd);
        return 0;
    case WM_PAINT:
        OnPaint(hWnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_WININICHANGE:
        OnScreenChange(hWnd);
        return 0;
    case WM_DISPLAYCHANGE:
        // Windows 3.1 changes neither its one screen nor its resolution while
        // a program runs, and has no such message.
        if constexpr (!build::kWin16) {
            OnScreenChange(hWnd);
            return 0;
        }
        break;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(hWnd, reinterpret_cast<const WINDOWPOS*>(lParam));
        return 0;
    case WM_COMMAND:
        OnNoteCommand(hWnd, wParam);
        return 0;
    case WM_TIMER:
        OnNoteTimer(hWnd, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        OnNoteLButtonDown(hWnd, lParam);
        return 0;
    case WM_LBUTTONUP:
        StoreWindowRect(hWnd);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnNoteLButtonDblClk(hWnd, lParam);
        return 0;
    case WM_RBUTTONDOWN:
        OnNoteRButtonDown(hWnd, lParam);
        return 0;
    case WM_EXITSIZEMOVE:
        if constexpr (!build::kWin16) {
            StoreWindowRect(hWnd);
            return 0;
        }
        break;
    case WM_SYSCOMMAND:
        if constexpr (build::kWin16) {
            // The 16-bit move loop swallows the button release, so the
            // rectangle is recorded when the posted move or size returns.
            const UINT command = static_cast<UINT>(wParam & 0xFFF0);
            if (command == SC_MOVE || command == SC_SIZE) {
                const LRESULT result = DefWindowProcA(hWnd, msg, wParam, lParam);
                StoreWindowRect(hWnd);
                return result;
            }
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ChildWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        return HandleNoteMessage(hWnd, msg, wParam, lParam);
    } catch (...) {
        // Nothing may unwind into the system's code; the message is dropped.
        return 0;
    }
}
