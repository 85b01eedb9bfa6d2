// Auto zoom and keep-on-screen: a text note's font is stepped until its text
// fills the note, a picture note keeps its picture's proportions, and a note
// that was moved keeps at least 8 pixels on the monitor it is on or nearest to.
#include <cmath>

#include "note/note_window.h"
#include "shell/build_config.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "text/font_steps.h"
#include "text/text_layout.h"

namespace {

// The text area is the client rectangle less 2 left and top, 3 right and
// bottom; a fitted window is its content and the note's frame.
constexpr LONG kAreaLessWidth = 2 + 3;
constexpr LONG kAreaLessHeight = 2 + 3;

constexpr LONG kOnScreen = 8;

// A zoom-fitted edge stays within what the data file can store (16 bits) and
// so within what any window rectangle can hold.
constexpr double kEdgeMin = -32768.0;
constexpr double kEdgeMax = 32767.0;

// origin + T(extent) + frame, held within the storable range. Cut toward
// zero in double precision, so no value is too large to convert.
LONG FittedEdge(LONG origin, double extent) {
    const double edge = static_cast<double>(origin) + std::trunc(extent) + kNoteFrame;
    if (!(edge > kEdgeMin)) return static_cast<LONG>(kEdgeMin);
    if (edge > kEdgeMax) return static_cast<LONG>(kEdgeMax);
    return static_cast<LONG>(edge);
}

// The width follows the height for a window relatively taller than the
// picture, the height follows the width otherwise; the left and top edges
// stay. False when there is no picture to take proportions from.
bool FitPicture(HANDLE hBitmap, RECT& r) {
    BITMAP bm{};
    if (!hBitmap || GetObjectA(hBitmap, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return false;
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0) return false;
    const double exact = static_cast<double>(bm.bmHeight) / static_cast<double>(bm.bmWidth);
    const float ratio = static_cast<float>(exact);
    // The 16-bit program compares against the ratio before it is rounded.
    const double compared = build::kWin16 ? exact : static_cast<double>(ratio);
    const double w = static_cast<double>(r.right - r.left) - kNoteFrame;
    const double h = static_cast<double>(r.bottom - r.top) - kNoteFrame;
    if (h / w >= compared)
        r.right = FittedEdge(r.left, h / static_cast<double>(ratio));
    else
        r.bottom = FittedEdge(r.top, w * static_cast<double>(ratio));
    return true;
}

// The zoom step. False when the note keeps its size: auto zoom off, an empty
// note, or a picture note without a picture.
bool ZoomFit(HWND hWnd, HGLOBAL hRec, RECT& r) {
    GlobalLockGuard<NoteRecord> rec(hRec);
    if (!rec || !rec->bAutoZoom) return false;
    if (rec->nKind == NOTE_BITMAP) {
        if (!FitPicture(rec->hContent, r)) return false;
    } else if (rec->nKind == NOTE_TEXT) {
        const std::optional<SIZE> text_size = FitFontToArea(hWnd);
        if (!text_size) return false;
        r.right = FittedEdge(r.left, text_size->cx);
        r.bottom = FittedEdge(r.top, text_size->cy);
    } else {
        return false;
    }
    // The edges are held to 16 bits, which still lets a window be wider or
    // taller than any window can be.
    r.right = r.left + HeldNoteExtent(r.right - r.left);
    r.bottom = r.top + HeldNoteExtent(r.bottom - r.top);
    rec->rcExtent = FromRect(r);
    return true;
}

// The screen a note is kept on: the monitor it lies on, or the one nearest to
// it when it lies on none. Windows 3.1 has one screen, the primary one.
RECT ScreenOfNote(const RECT& r) {
    if constexpr (!build::kWin16) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        HMONITOR monitor = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
        if (monitor && GetMonitorInfoA(monitor, &info)) return info.rcMonitor;
    }
    return PrimaryScreen();
}

// Right and bottom are exclusive: a right edge at 8 shows columns 0 to 7.
bool KeepOnScreen(RECT& r, const RECT& screen) {
    const LONG w = r.right - r.left;
    const LONG h = r.bottom - r.top;
    bool moved = false;
    if (r.right < screen.left + kOnScreen) {
        r.right = screen.left + kOnScreen;
        r.left = screen.left + kOnScreen - w;
        moved = true;
    } else if (r.left > screen.right - kOnScreen) {
        r.left = screen.right - kOnScreen;
        r.right = screen.right - kOnScreen + w;
        moved = true;
    }
    if (r.bottom < screen.top + kOnScreen) {
        r.bottom = screen.top + kOnScreen;
        r.top = screen.top + kOnScreen - h;
        moved = true;
    } else if (r.top > screen.bottom - kOnScreen) {
        r.top = screen.bottom - kOnScreen;
        r.bottom = screen.bottom - kOnScreen + h;
        moved = true;
    }
    return moved;
}

}  // namespace

RECT PrimaryScreen() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The monitor the rule keeps a note on is the one with the largest part of
// it; of a note wholly on the primary screen that is one that holds it whole
// (the primary or one that overlaps it there), and a note held whole, at
// least the margin wide and high, keeps the margin on every side.
bool StaysOnScreen(HWND hWnd, const RECT& primary) {
    RECT r{};
    if (!GetWindowRect(hWnd, &r)) return false;
    return r.right - r.left >= kOnScreen && r.bottom - r.top >= kOnScreen && r.left >= primary.left &&
           r.top >= primary.top && r.right <= primary.right && r.bottom <= primary.bottom;
}

std::optional<SIZE> FitFontToArea(HWND hWnd) {
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
    if (!rec || rec->nKind != NOTE_TEXT || !rec->bAutoZoom) return std::nullopt;
    // A missing TextBlock fits as the empty text.
    GlobalLockGuard<char> block(static_cast<HGLOBAL>(rec->hContent));
    const TextSpan text = TextOfBlock(block.get(), block ? GlobalSize(block.handle()) : 0);
    WindowDC dc(hWnd);
    RECT client{};
    GetClientRect(hWnd, &client);
    const SIZE area{client.right - client.left - kAreaLessWidth, client.bottom - client.top - kAreaLessHeight};
    // Without a face the note is painted in the context's default font, which
    // no height changes: measure that once, so that what is fitted is what is
    // painted.
    if (rec->lfFont.lfFaceName[0] == '\0') return MeasureTextBlock(dc.get(), text);
    LOGFONTA lf = ToLogFont(rec->lfFont);
    const SIZE size = StepFontToArea(dc.get(), lf, text, area);
    rec->lfFont = FromLogFont(lf);
    return size;
}

void FitNoteWindow(HWND hWnd, int mode) {
    RECT r{};
    if (!GetWindowRect(hWnd, &r)) return;
    const RECT r0 = r;
    // A window still being made has no record yet, and is left alone.
    HGLOBAL hRec = FindNoteRecord(hWnd);
    if (!hRec) return;
    bool changed = false;
    if (mode & FIT_ZOOM) changed = ZoomFit(hWnd, hRec, r);
    if (mode & FIT_ONSCREEN) changed = KeepOnScreen(r, ScreenOfNote(r)) || changed;
    // The record is unlocked here: SetWindowPos sends WM_SIZE and WM_MOVE,
    // whose handlers fit the window again, nested, until it stops changing.
    if (!changed || EqualRect(&r, &r0)) return;
    SetWindowPos(hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_SHOWWINDOW);
    // A size the fit gave is the one the note is saved at; a move that only
    // keeps it on the screen is not.
    if (r.right - r.left != r0.right - r0.left || r.bottom - r.top != r0.bottom - r0.top) StoreNoteSize(hWnd);
}
