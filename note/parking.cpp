// Parking a note at the left screen edge for a while, and the always-on-top
// toggle.
#include "note/note_window.h"

#include <algorithm>
#include <vector>

#include "shell/app.h"
#include "shell/scoped.h"
#include "shell/timers.h"
#include "store/data_file.h"
#include "store/note_record.h"

namespace {

// Columns of a parked note that stay on the screen, so that it can still be
// found and dragged back.
constexpr int kParkedStrip = 8;

// The notes parked now; notes are few.
std::vector<HWND> parkedNotes;

void ReturnParkedNote(HWND hWnd) {
    POINT home;
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
        if (!rec) return;
        // rcWindow is where the note was before parking, or wherever the
        // user dropped it since; the size it has now is kept.
        home = {rec->rcWindow.left, rec->rcWindow.top};
    }
    SetWindowPos(hWnd, nullptr, home.x, home.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
}

}  // namespace

void ParkNote(HWND hWnd) {
    RECT r;
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
        if (!rec) return;
        GetWindowRect(hWnd, &r);
        rec->rcWindow = FromRect(r);
    }
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (!IsNoteParked(hWnd)) {
        try {
            parkedNotes.push_back(hWnd);
        } catch (...) {
            // Unknown as parked, a size the program gives it meanwhile would
            // take the parked place as the one to return to.
        }
    }
    SetWindowPos(hWnd, nullptr, kParkedStrip - width, r.top, width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
    // Parking again while parked restarts the wait.
    StartSecondsTimer(hWnd, IDT_PARK, nWaitTime);
}

void OnNoteTimer(HWND hWnd, WPARAM wParam) {
    const UINT_PTR id = wParam;
    if (id != IDT_PARK) {
        // Notes start no other timers; a stray one must not keep firing.
        KillTimer(hWnd, id);
        return;
    }
    // A wait longer than one arming of the timer is armed in steps; only the
    // last step brings the note back.
    if (!SecondsTimerElapsed(hWnd, IDT_PARK)) return;
    KillTimer(hWnd, IDT_PARK);
    ForgetParkedNote(hWnd);
    ReturnParkedNote(hWnd);
}

bool IsNoteParked(HWND hWnd) { return std::find(parkedNotes.begin(), parkedNotes.end(), hWnd) != parkedNotes.end(); }

void ForgetParkedNote(HWND hWnd) { std::erase(parkedNotes, hWnd); }

void StoreNoteSize(HWND hWnd) {
    RECT r;
    if (!GetWindowRect(hWnd, &r)) return;
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
    if (!rec) return;
    if (!IsNoteParked(hWnd)) {
        rec->rcWindow = FromRect(r);
        return;
    }
    rec->rcWindow.right = static_cast<NoteInt>(rec->rcWindow.left + (r.right - r.left));
    rec->rcWindow.bottom = static_cast<NoteInt>(rec->rcWindow.top + (r.bottom - r.top));
}

bool IsNoteTopmost(HWND hWnd) { return (GetWindowLongA(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

void KeepTopmostState(HWND hWnd, bool topmost) {
    if (IsNoteTopmost(hWnd) == topmost) return;
    SetWindowPos(hWnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void ToggleTopmost(HWND hWnd) {
    const bool wasTopmost = IsNoteTopmost(hWnd);
    SetWindowPos(hWnd, wasTopmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
    CheckMenuItem(hNoteMenu, IDM_TOPMOST, MF_BYCOMMAND | (wasTopmost ? MF_UNCHECKED : MF_CHECKED));
}
