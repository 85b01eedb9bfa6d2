// The left button of a note: a press drags the note, a press in a corner sizes
// it from there, both through the system's own move and size loops, since the
// note has neither caption nor sizing border.
#include "note/note_window.h"

#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "text/text_dialog.h"

namespace {

// Width of the bands along the edges that together make the corners.
constexpr int kBand = 8;

// The corners in the order they are tried; a later match replaces an earlier
// one, which decides the overlaps of notes 14 pixels wide or high or less.
struct Corner {
    int code;
    bool atLeft;
    bool atTop;
};
constexpr Corner kCorners[] = {
    {WMSZ_BOTTOMRIGHT, false, false},
    {WMSZ_TOPRIGHT, false, true},
    {WMSZ_BOTTOMLEFT, true, false},
    {WMSZ_TOPLEFT, true, true},
};

// SC_MOVE + 2: the system drags the window as it drags one by its caption.
constexpr WPARAM kMoveWithMouse = SC_MOVE + 2;

HCURSOR CursorForCorner(int code) {
    switch (code) {
    case WMSZ_TOPLEFT:
    case WMSZ_BOTTOMRIGHT:
        return LoadCursor(nullptr, IDC_SIZENWSE);
    case WMSZ_TOPRIGHT:
    case WMSZ_BOTTOMLEFT:
        return LoadCursor(nullptr, IDC_SIZENESW);
    default:
        return LoadCursorA(hInst, "DEF1");
    }
}

}  // namespace

int HitCornerCode(LPARAM lParam, int clientWidth, int clientHeight) {
    // The 16-bit system hands the position over as signed 16-bit numbers; the
    // 32-bit form reads the same bits unsigned. Inside the client area both
    // give the same bands.
    int x;
    int y;
    if constexpr (build::kWin16) {
        x = static_cast<short>(LOWORD(lParam));
        y = static_cast<short>(HIWORD(lParam));
    } else {
        x = LOWORD(lParam);
        y = HIWORD(lParam);
    }
    const bool left = x < kBand;
    const bool top = y < kBand;
    const bool right = x > clientWidth - kBand;
    const bool bottom = y > clientHeight - kBand;

    int code = 0;
    for (const Corner& corner : kCorners)
        if ((corner.atLeft ? left : right) && (corner.atTop ? top : bottom)) code = corner.code;
    return code;
}

void OnNoteLButtonDown(HWND hWnd, LPARAM lParam) {
    RECT client{};
    GetClientRect(hWnd, &client);
    const int code = HitCornerCode(lParam, client.right, client.bottom);

    // The cursor tells at once what the press does; the one it replaces comes
    // back with the next paint of a note.
    hSavedCursor = SetCursor(CursorForCorner(code));

    // Posted, not run here: the loop starts once this press has been answered.
    const WPARAM command = code ? SC_SIZE + static_cast<WPARAM>(code) : kMoveWithMouse;
    PostMessageA(hWnd, WM_SYSCOMMAND, command, lParam);
}

void OnNoteLButtonDblClk(HWND hWnd, LPARAM lParam) {
    HGLOBAL hRec = FindNoteRecord(hWnd);
    if (!hRec) return;  // nothing to edit: a note without a record holds no text
    int kind = NOTE_EMPTY;
    {
        GlobalLockGuard<NoteRecord> rec(hRec);
        if (!rec) return;
        kind = rec->nKind;
    }
    // A picture has no editor; its double click is one more press.
    if (kind == NOTE_BITMAP)
        OnNoteLButtonDown(hWnd, lParam);
    else
        EditNoteText(hWnd);
}
