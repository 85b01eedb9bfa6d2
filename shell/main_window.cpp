// The main window: created minimised and kept so; its system menu carries
// the program-wide commands, its timer 0 is the auto-save timer, and closing
// it ends the program.
#include "shell/main_window.h"

#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/running_copy.h"
#include "shell/scoped.h"
#include "shell/timers.h"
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

void SaveAndEnd(HWND hWnd) {
    StopSecondsTimer(hWnd, IDT_AUTOSAVE);
    // The notes go with the main window, so they are saved first.
    SaveNotes();
    DestroyWindow(hWnd);
}

namespace {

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
        return 0;
    case WM_CLOSE:
        SaveAndEnd(hWnd);
        return 0;
    case WM_QUERYENDSESSION:
        SaveAndEnd(hWnd);
        return 1;
    case WM_DESTROY:
        StopSecondsTimer(hWnd, IDT_AUTOSAVE);
        PostQuitMessage(0);
        return 0;
    case WM_TIMER:
        OnTimer(hWnd, wParam);
        return 0;
    case WM_SYSCOMMAND:
        if (OnSysCommand(hWnd, wParam)) return 0;
        break;
    case WM_COPYDATA:
        // Windows 3.1 has no such message.
        if constexpr (!build::kWin16) return OnShowNotesRequest(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        break;
    default:
        break;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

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
    return TRUE;
}
