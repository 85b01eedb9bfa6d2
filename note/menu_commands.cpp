// NoteMenu: opening it on a note, and the commands that come back from it.
#include "note/note_window.h"

#include <algorithm>

#include "picture/clipboard.h"
#include "picture/load_bmp.h"
#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/main_window.h"
#include "shell/scoped.h"
#include "shell/timers.h"
#include "shell/ui_text.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "text/text_dialog.h"
#include "text/text_layout.h"

namespace {

constexpr COLORREF kCustomColourStart = 0xFFFFFF;

UINT CheckedIf(bool on) { return MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED); }
UINT GrayedIf(bool off) { return MF_BYCOMMAND | (off ? MF_GRAYED : MF_ENABLED); }

// Check marks and graying are shared by every note, so each opening sets
// them for the note that opens the menu.
void SetNoteMenuStates(HWND hWnd) {
    const bool topmost = IsNoteTopmost(hWnd);
    // A window without a record is offered what an empty note is.
    int kind = NOTE_EMPTY;
    int autoZoom = 0;
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
        if (rec) {
            kind = rec->nKind;
            autoZoom = rec->bAutoZoom;
        }
    }
    CheckMenuItem(hNoteMenu, IDM_TOPMOST, CheckedIf(topmost));
    CheckMenuItem(hNoteMenu, IDM_AUTOZOOM, CheckedIf(autoZoom != 0));
    // Content is only ever put into an empty note.
    EnableMenuItem(hNoteMenu, IDM_PASTE, GrayedIf(kind >= 0));
    EnableMenuItem(hNoteMenu, IDM_LOADBMP, GrayedIf(kind >= 0));
    EnableMenuItem(hNoteMenu, IDM_EDITTEXT, GrayedIf(kind == NOTE_BITMAP));
}

void PeelNote(HWND hWnd) {
    const int answer = ui::ShowMessageBox(hWndMain, ui::kPeelOff, MB_OKCANCEL);
    // The question leaves the notes usable: the program may have ended, or
    // this note been peeled from another question, before the answer came.
    if (answer != IDOK || !IsWindow(hWnd)) return;
    StopSecondsTimer(hWnd, IDT_PARK);
    RemoveNoteRecord(hWnd);
    DestroyWindow(hWnd);
}

void NewNoteAtMenu(HWND hWnd) {
    RECT r;
    GetWindowRect(hWnd, &r);
    HWND hNew = CreateWindowExA(0, kNoteClass, "", WS_POPUP | WS_VISIBLE, ptMenu.x, ptMenu.y, r.right - r.left,
                                r.bottom - r.top, hWndMain, nullptr, hInst, nullptr);
    if (!hNew) return;
    HGLOBAL hNewRec = CreateNoteRecord(hNew, nullptr, NOTE_EMPTY);
    if (!hNewRec) {
        // An empty note that cannot hold anything is not left on the desktop.
        DestroyWindow(hNew);
        return;
    }
    GlobalLockGuard<NoteRecord> source(FindNoteRecord(hWnd));
    GlobalLockGuard<NoteRecord> made(hNewRec);
    if (!made) return;
    if (source) {
        made->crText = source->crText;
        made->crBack = source->crBack;
        made->lfFont = source->lfFont;
    }
    GetNoteWindowRect(hNew, made->rcWindow);
}

// As when the main window is closed: no auto save runs into the last save,
// and every note is saved before any goes.
void ExitProgram() { SaveAndEnd(hWndMain); }

void ChooseNoteColour(HWND hWnd) {
    COLORREF current;
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
        if (!rec) return;
        current = rec->crBack;
    }
    COLORREF custom[16];
    std::fill(std::begin(custom), std::end(custom), kCustomColourStart);
    CHOOSECOLORA cc{};
    cc.lStructSize = build::kChooseColorSize;
    cc.hwndOwner = hWnd;
    cc.rgbResult = current;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    const BOOL chosen = ChooseColorA(&cc);
    // Other notes stay usable while the dialog is open, and exit or the end
    // of the session may have taken this note and its record meanwhile.
    if (!IsWindow(hWnd)) return;
    if (chosen) {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
        if (rec) rec->crBack = cc.rgbResult;
    }
    InvalidateRect(hWnd, nullptr, FALSE);
}

void ToggleAutoZoom(HWND hWnd) {
    bool on;
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
        if (!rec) return;
        rec->bAutoZoom = rec->bAutoZoom == 0 ? 1 : 0;
        on = rec->bAutoZoom != 0;
    }
    CheckMenuItem(hNoteMenu, IDM_AUTOZOOM, CheckedIf(on));
    // The fit sends size messages, so no pointer to the record is held across it.
    FitNoteWindow(hWnd, FIT_ZOOM);
    // Auto zoom changes how the note is painted, and the fit may change the
    // font without changing the size, so that no size message repaints it.
    InvalidateRect(hWnd, nullptr, FALSE);
    StoreWindowRect(hWnd);
}

}  // namespace

void OnNoteRButtonDown(HWND hWnd, LPARAM lParam) {
    SetNoteMenuStates(hWnd);
    ptMenu.x = static_cast<short>(LOWORD(lParam));
    ptMenu.y = static_cast<short>(HIWORD(lParam));
    ClientToScreen(hWnd, &ptMenu);
    const bool topmost = IsNoteTopmost(hWnd);
    // The chosen item comes back to this note as a posted WM_COMMAND.
    TrackPopupMenu(hNoteMenu, TPM_CENTERALIGN | TPM_RIGHTBUTTON, ptMenu.x, ptMenu.y, 0, hWnd, nullptr);
    // Under Wine a note has been seen to come out of its menu in the topmost
    // band, right above the hidden topmost tooltip of the tray's window: the
    // menu is the top window, and a window put between two topmost windows
    // is made topmost with them. Only the always-on-top command may switch
    // that state, and, being posted, it comes after this, from the state the
    // menu showed.
    if (IsWindow(hWnd)) KeepTopmostState(hWnd, topmost);
}

void OnNoteCommand(HWND hWnd, WPARAM wParam) {
    // The whole wParam is the command: anything else, the system menu's own
    // commands included, is not a note command.
    switch (wParam) {
    case IDM_TOPMOST: ToggleTopmost(hWnd); break;
    case IDM_COLOR: ChooseNoteColour(hWnd); break;
    case IDM_NEW: NewNoteAtMenu(hWnd); break;
    case IDM_EXIT: ExitProgram(); break;
    case IDM_PEEL: PeelNote(hWnd); break;
    case IDM_PARK: ParkNote(hWnd); break;
    case IDM_PASTE: PasteClipboardIntoNote(hWnd); break;
    case IDM_COPY: CopyNoteToClipboard(hWnd); break;
    case IDM_LOADBMP: ChooseBmpFile(hWnd); break;
    case IDM_AUTOZOOM: ToggleAutoZoom(hWnd); break;
    case IDM_EDITTEXT: EditNoteText(hWnd); break;
    default: break;
    }
}
