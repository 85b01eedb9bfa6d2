// The text input dialog TEXTINPUT: a note's text, and through the font dialog
// its font and text colour.
//
// Both dialogs are modal, and other notes stay usable while they are open:
// exit chosen at another note, or the end of the session, may free this
// note's record meanwhile. So no pointer to the record is held across a modal
// call; the record is found again by the note window afterwards and written
// only if it still exists.
#include "text/text_dialog.h"

#include <commdlg.h>

#include <climits>
#include <cstring>
#include <string>

#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/scoped.h"
#include "shell/ui_text.h"
#include "store/note_record.h"
#include "text/text_layout.h"

TextDialogLayoutRecord TextDialogLayout{};

namespace {

constexpr UINT kShowKeepPlace = SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW;

// The dialog's owner is the one note it edits.
HWND NoteOfDialog(HWND hDlg) { return GetParent(hDlg); }

RECT OuterSize(HWND hWnd) {
    RECT rc{};
    GetWindowRect(hWnd, &rc);
    return {0, 0, rc.right - rc.left, rc.bottom - rc.top};
}

POINT ControlOrigin(HWND hDlg, int id) {
    RECT rc{};
    GetWindowRect(GetDlgItem(hDlg, id), &rc);
    POINT pt{rc.left, rc.top};
    ScreenToClient(hDlg, &pt);
    return pt;
}

// Shows a TextBlock in the edit control, never reading past the block, and
// lifts the control's limit where the text would not fit, so that opening and
// confirming the dialog never shortens a note.
void ShowNoteText(HWND edit, HANDLE hContent) {
    const HGLOBAL hText = static_cast<HGLOBAL>(hContent);
    GlobalLockGuard<char> text(hText);
    if (!text) return;
    const SIZE_T size = GlobalSize(hText);
    const void* end = std::memchr(text.get(), 0, size);
    const SIZE_T length = end ? static_cast<SIZE_T>(static_cast<const char*>(end) - text.get()) : size;

    if (length > static_cast<SIZE_T>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)))
        SendMessageA(edit, EM_SETLIMITTEXT, 0, 0);  // 0: as much as the control can take

    if (end) {
        SetWindowTextA(edit, text.get());
    } else {
        const std::string terminated(text.get(), length);
        SetWindowTextA(edit, terminated.c_str());
    }
}

void RecordLayout(HWND hDlg) {
    TextDialogLayout.rcDialog = OuterSize(hDlg);
    TextDialogLayout.ptOk = ControlOrigin(hDlg, IDOK);
    TextDialogLayout.ptCancel = ControlOrigin(hDlg, IDCANCEL);
    TextDialogLayout.ptFont = ControlOrigin(hDlg, IDC_FONT);
    GetWindowRect(GetDlgItem(hDlg, IDC_TEXT), &TextDialogLayout.rcEdit);
}

BOOL OnInitDialog(HWND hDlg) {
    ui::ShowDialogTexts(hDlg, ui::kTextInputDialog);
    HWND edit = GetDlgItem(hDlg, IDC_TEXT);
    // Enter then starts a new line instead of pressing OK.
    SetWindowLongA(edit, GWL_STYLE, GetWindowLongA(edit, GWL_STYLE) | ES_WANTRETURN);

    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(NoteOfDialog(hDlg)));
        if (rec && rec->nKind == NOTE_TEXT) ShowNoteText(edit, rec->hContent);
    }
    RecordLayout(hDlg);
    return TRUE;  // the focus goes to the first tab stop, the edit control
}

// The buttons keep their distance from the right and bottom edges; the edit
// control keeps its top-left corner and takes up the rest.
BOOL OnSize(HWND hDlg) {
    TextDialogLayoutRecord& layout = TextDialogLayout;
    const RECT old = layout.rcDialog;
    layout.rcDialog = OuterSize(hDlg);
    const int dW = layout.rcDialog.right - old.right;
    const int dH = layout.rcDialog.bottom - old.bottom;

    const struct {
        int id;
        POINT& origin;
    } buttons[] = {{IDOK, layout.ptOk}, {IDCANCEL, layout.ptCancel}, {IDC_FONT, layout.ptFont}};
    for (const auto& button : buttons) {
        button.origin.x += dW;
        button.origin.y += dH;
        SetWindowPos(GetDlgItem(hDlg, button.id), nullptr, button.origin.x, button.origin.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER);
    }
    layout.rcEdit.right += dW;
    layout.rcEdit.bottom += dH;
    SetWindowPos(GetDlgItem(hDlg, IDC_TEXT), nullptr, 0, 0, layout.rcEdit.right - layout.rcEdit.left,
                 layout.rcEdit.bottom - layout.rcEdit.top, SWP_NOMOVE | SWP_NOZORDER);

    InvalidateRect(hDlg, nullptr, FALSE);
    return TRUE;
}

// A note without a size yet gets 10 points on the note's own display.
void SetDefaultHeight(HWND hWndNote, NoteLogFont& font) {
    WindowDC dc(hWndNote);
    if (dc) font.lfHeight = static_cast<NoteInt>(MulDiv(-10, GetDeviceCaps(dc.get(), LOGPIXELSY), 72));
}

// The new block is made before the old content goes: when it cannot be had,
// the note keeps what it shows and the dialog stays open with the typed text.
void OnOk(HWND hDlg) {
    HWND edit = GetDlgItem(hDlg, IDC_TEXT);
    const int length = GetWindowTextLengthA(edit);
    GlobalBlock block = GlobalBlock::Alloc(static_cast<SIZE_T>(length > 0 ? length : 0) + 2);
    if (!block) return;
    {
        GlobalLockGuard<char> text(block.get());
        if (!text) return;
        const SIZE_T size = GlobalSize(block.get());
        const int room = size < static_cast<SIZE_T>(INT_MAX) ? static_cast<int>(size) : INT_MAX;
        // CR LF line breaks, as the multi-line edit control gives them.
        SendMessageA(edit, WM_GETTEXT, static_cast<WPARAM>(room), reinterpret_cast<LPARAM>(text.get()));
    }

    HWND hWndNote = NoteOfDialog(hDlg);
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWndNote));
    if (rec) {
        ReleaseNoteContent(rec->nKind, rec->hContent);
        rec->hContent = block.release();
        if (rec->lfFont.lfHeight == 0) SetDefaultHeight(hWndNote, rec->lfFont);
        rec->nKind = NOTE_TEXT;
        InvalidateRect(hWndNote, nullptr, FALSE);
    }
    rec.unlock();
    EndDialog(hDlg, 1);
}

// A note without a font of its own is painted in its context's default
// font, and the font dialog starts there: left to itself it would offer its
// first face, a vertical one where the fonts have those, at its smallest
// size. The size is the note's own, or the 10 points that OK gives a note
// without one.
HGDIOBJ CurrentFont(HDC dc) {
    if constexpr (build::kWin16Platform) {
        // Windows 3.1 has no GetCurrentObject: the font that a selection
        // replaces is the current one.
        HGDIOBJ current = SelectObject(dc, GetStockObject(SYSTEM_FONT));
        if (current) SelectObject(dc, current);
        return current;
    } else {
        return GetCurrentObject(dc, OBJ_FONT);
    }
}

void StartAtPaintedFont(HWND hWndNote, LOGFONTA& font) {
    WindowDC dc(hWndNote);
    if (!dc) return;
    LOGFONTA painted{};
    if (!GetObjectA(CurrentFont(dc.get()), sizeof painted, &painted)) return;
    // The face the system draws it in, which the font dialog lists: the
    // default font's own name ("System") may be none of the faces there.
    if (!GetTextFaceA(dc.get(), sizeof painted.lfFaceName, painted.lfFaceName) || !painted.lfFaceName[0]) return;
    const LONG height = font.lfHeight;
    font = painted;
    font.lfHeight = height ? height : MulDiv(-10, GetDeviceCaps(dc.get(), LOGPIXELSY), 72);
    font.lfWidth = 0;
}

// The font dialog works on copies; a confirmed choice goes to the note at
// once, and cancelling the text dialog afterwards does not take it back.
BOOL OnFont(HWND hDlg) {
    HWND hWndNote = NoteOfDialog(hDlg);
    LOGFONTA font{};
    CHOOSEFONTA cf{};
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWndNote));
        if (!rec) return TRUE;
        font = ToLogFont(rec->lfFont);
        cf.rgbColors = rec->crText;
    }
    if (!font.lfFaceName[0]) StartAtPaintedFont(hWndNote, font);
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = hDlg;
    cf.lpLogFont = &font;
    // Vertical faces (named with "@") turn a note's text on its side; Windows
    // 3.1's font dialog has no such flag.
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_LIMITSIZE | (build::kWin16 ? 0 : CF_NOVERTFONTS);
    cf.nSizeMin = 1;
    cf.nSizeMax = 72;
    const BOOL chosen = ChooseFontA(&cf);

    // Found again: the note may have gone while the font dialog was open.
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWndNote));
    if (!rec) return TRUE;
    if (chosen) {
        rec->lfFont = FromLogFont(font);
        rec->crText = cf.rgbColors;
    }
    InvalidateRect(hWndNote, nullptr, FALSE);
    return TRUE;
}

INT_PTR HandleTextInput(HWND hDlg, UINT msg, WPARAM wParam) {
    switch (msg) {
    case WM_INITDIALOG:
        return OnInitDialog(hDlg);
    case WM_SIZE:
        return OnSize(hDlg);
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            OnOk(hDlg);
            return TRUE;
        case IDCANCEL:
            // The text is dropped; a font chosen meanwhile stays.
            EndDialog(hDlg, 1);
            return TRUE;
        case IDC_FONT:
            return OnFont(hDlg);
        default:
            return FALSE;
        }
    default:
        return FALSE;
    }
}

}  // namespace

void EditNoteText(HWND hWndNote) {
    // Out of the topmost band, so that the dialog is not hidden behind its note.
    const bool wasTopmost = (GetWindowLongA(hWndNote, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    SetWindowPos(hWndNote, HWND_NOTOPMOST, 0, 0, 0, 0, kShowKeepPlace);

    ui::RunDialog(ui::kTextInputDialog, hWndNote, TextInput);

    // The program may have ended while the dialog was open.
    if (!IsWindow(hWndNote)) return;
    SetWindowPos(hWndNote, wasTopmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kShowKeepPlace);
    FitNoteWindow(hWndNote, FIT_ZOOM);
    // The fit may have put the font back to what the note's size holds (after
    // a font was chosen and the dialog cancelled) without changing that size,
    // and then no size message repaints the note: it would keep showing the
    // font of a moment ago.
    InvalidateRect(hWndNote, nullptr, FALSE);
}

INT_PTR CALLBACK TextInput(HWND hDlg, UINT msg, WPARAM wParam, LPARAM) {
    try {
        return HandleTextInput(hDlg, msg, wParam);
    } catch (...) {
        // Nothing may unwind into the dialog manager; the message is dropped.
        return FALSE;
    }
}
