// The main window: created minimised and kept so; its system menu carries
// the program-wide commands, its timer 0 is the auto-save timer, and closing
// it ends the program.
#include "shell/main_window.h"

#include <vector>

#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/running_copy.h"
#include "shell/scoped.h"
#include "shell/timers.h"
#include "shell/tray_icon.h"
#include "shell/ui_text.h"
#include "store/data_file.h"
#include "store/note_record.h"

void MakeCentredNote() {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    HWND hWnd = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE, width / 2 - kNewNoteWidth / 2,
                                height / 2 - kNewNoteHeight / 2, kNewNoteWidth, kNewNoteHeight, hWndMain, nullptr,
                                hInst, nullptr);
    if (!hWnd) return;
    HGLOBAL hRecord = CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
    if (!hRecord) {
        // A note without a record could never be saved; better none at all.
        DestroyWindow(hWnd);
        return;
    }
    GlobalLockGuard<NoteRecord> record(hRecord);
    if (record) GetNoteWindowRect(hWnd, record->rcWindow);
}

void ToggleAutoSave(HWND hWnd) {
    CheckMenuItem(hSysMenu, IDM_AUTOSAVE, MF_BYCOMMAND | (bAutoSave ? MF_UNCHECKED : MF_CHECKED));
    bAutoSave = bAutoSave ? 0 : 1;
    if (bAutoSave)
        StartSecondsTimer(hWnd, IDT_AUTOSAVE, nSaveTime);
    else
        StopSecondsTimer(hWnd, IDT_AUTOSAVE);
}

namespace {

// The notes the main window owns, destroyed while it is still shown: the
// active one hands activation to its owner, and no other note is made active
// on its way out, as each in turn would be if the main window took them
// with it (it is hidden first, and then passes on nothing).
void DestroyOwnedNotes(HWND hWndOwner) {
    if (!hWndOwner) return;
    for (HGLOBAL h = hNoteFirst; h;) {
        HWND hWnd;
        {
            GlobalLockGuard<NoteRecord> rec(h);
            if (!rec) return;
            hWnd = rec->hWnd;
            h = rec->hNext;
        }
        // Its WM_DESTROY frees this record and no other.
        if (hWnd && GetWindow(hWnd, GW_OWNER) == hWndOwner) DestroyWindow(hWnd);
    }
}

}  // namespace

void SaveAndEnd(HWND hWnd) {
    StopSecondsTimer(hWnd, IDT_AUTOSAVE);
    // The notes go with the main window, so they are saved first.
    SaveNotesForTheEnd();
    DestroyOwnedNotes(hWnd);
    DestroyWindow(hWnd);
}

namespace {

BOOL CALLBACK CollectNote(HWND hWnd, LPARAM lParam) {
    if (FindNoteRecord(hWnd)) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

// A window manager hides the windows of a minimised owner on its own screen,
// whatever the system says of them: after the main window went back to its
// minimised state, its notes are shown again, each in its place in the
// z-order and none of them activated. The manager puts a window it maps
// above the others, so the notes come back from the lowest to the highest.
void ShowNotesAgain() {
    std::vector<HWND> notes;
    for (HWND note : NotesInZOrder())
        if (IsWindowVisible(note)) notes.push_back(note);
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    for (HWND note : notes) SetWindowPos(note, nullptr, 0, 0, 0, 0, kKeep | SWP_HIDEWINDOW);
    for (auto note = notes.rbegin(); note != notes.rend(); ++note)
        SetWindowPos(*note, nullptr, 0, 0, 0, 0, kKeep | SWP_SHOWWINDOW);
}

void OnTimer(HWND hWnd, UINT_PTR id) {
    if (id != IDT_AUTOSAVE) {
        KillTimer(hWnd, id);
        return;
    }
    // A long interval may be armed in steps; only its last step saves.
    if (!SecondsTimerElapsed(hWnd, id)) return;
    // The interval counts from the end of the save, and a changed setting
    // takes effect here.
    KillTimer(hWnd, id);
    SaveNotes();
    // A message box of the save runs a modal loop, in which auto save may
    // have been switched off, or the program ended.
    if (bAutoSave && IsWindow(hWnd)) StartSecondsTimer(hWnd, IDT_AUTOSAVE, nSaveTime);
}

bool OnSysCommand(HWND hWnd, WPARAM command) {
    switch (command) {
    case IDM_NEW:
        MakeCentredNote();
        return true;
    case IDM_EXIT:
        SaveAndEnd(hWnd);
        return true;
    case IDM_AUTOSAVE:
        ToggleAutoSave(hWnd);
        return true;
    case IDM_SETTINGS:
        ui::RunDialog(ui::kConfigDialog, hWnd, ConfigDialog);
        return true;
    default:
        return false;
    }
}

LRESULT HandleMainMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        BuildMenus(hWnd);
        return 1;
    case WM_SIZE:
        // Restored or maximised (a click on its taskbar button): it goes
        // back to its minimised state at once.
        CloseWindow(hWnd);
        if (wParam != SIZE_MINIMIZED) ShowNotesAgain();
        return 0;
    case WM_CLOSE:
        SaveAndEnd(hWnd);
        return 0;
    case WM_QUERYENDSESSION:
        SaveAndEnd(hWnd);
        return 1;
    case WM_DESTROY:
        RemoveTrayIcon(hWnd);
        StopSecondsTimer(hWnd, IDT_AUTOSAVE);
        PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        OnTimer(hWnd, wParam);
        return 0;
    case WM_SYSCOMMAND:
        if (OnSysCommand(hWnd, wParam)) return 0;
        break;
    case kTrayMessage:
        OnTrayMessage(hWnd, lParam);
        return 0;
    case WM_COPYDATA:
        // Windows 3.1 has no such message.
        if constexpr (!build::kWin16) return OnShowNotesRequest(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        break;
    default:
        // The taskbar was made again (the shell restarted): it has lost the icon.
        if (msg == TaskbarCreatedMessage() && msg != 0) {
            AddTrayIcon(hWnd);
            return 0;
        }
        break;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

std::vector<HWND> NotesInZOrder() {
    std::vector<HWND> notes;
    if constexpr (build::kWin16Platform) {
        // Windows 3.1 calls an enumeration's procedure only through an
        // exported entry of its own; the top-level windows are walked in
        // their z-order instead.
        for (HWND h = GetWindow(GetDesktopWindow(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
            CollectNote(h, reinterpret_cast<LPARAM>(&notes));
    } else {
        EnumWindows(CollectNote, reinterpret_cast<LPARAM>(&notes));
    }
    return notes;
}

LRESULT CALLBACK MainWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        return HandleMainMessage(hWnd, msg, wParam, lParam);
    } catch (...) {
        // Nothing may unwind into the system's code; the message is dropped.
        return 0;
    }
}

BOOL CreateMainWindow(HINSTANCE hInstance) {
    hInst = hInstance;
    hWndMain = CreateWindowExA(0, kMainClass, build::kMainCaption, kMainWindowStyle, 0, 0, 100, 100, nullptr, nullptr,
                               hInstance, nullptr);
    if (!hWndMain) return FALSE;
    ShowWindow(hWndMain, SW_SHOW);
    UpdateWindow(hWndMain);
    if (!LoadNotes(hWndMain)) {
        // The data file is there but cannot be read: the program ends before
        // any save could put an empty one in its place.
        DestroyWindow(hWndMain);
        hWndMain = nullptr;
        return FALSE;
    }
    if (bAutoSave) {
        StartSecondsTimer(hWndMain, IDT_AUTOSAVE, nSaveTime);
        CheckMenuItem(hSysMenu, IDM_AUTOSAVE, MF_BYCOMMAND | MF_CHECKED);
    }
    AddTrayIcon(hWndMain);
    return TRUE;
}
