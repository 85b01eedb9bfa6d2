// The record kept for every note, and the list of all of them.
#pragma once

#include <windows.h>
#include <cstring>
#include <type_traits>

#include "shell/build_config.h"
#include "shell/win16_records.h"

// What a note shows. Stored signed, so that NOTE_EMPTY compares below zero.
enum NoteKind : int {
    NOTE_EMPTY = -1,
    NOTE_TEXT = 0,
    NOTE_BITMAP = 1,
};

// The record's integers and the two records it holds are the platform's: 16
// bits wide in the 16-bit program. Platform calls take a RECT and a LOGFONTA,
// so the fields go to and from them through ToRect/FromRect and
// ToLogFont/FromLogFont: plain copies in the 32-bit program; in the 16-bit
// one a value from the platform keeps its low 16 bits, as it would there.
using NoteInt = build::PlatformInt;
using NoteRect = std::conditional_t<build::kWin16, win16::Rect, RECT>;
using NoteLogFont = std::conditional_t<build::kWin16, win16::LogFont, LOGFONTA>;
static_assert(sizeof(NoteLogFont::lfFaceName) == LF_FACESIZE);

inline RECT ToRect(const NoteRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

inline NoteRect FromRect(const RECT& r) {
    return NoteRect{static_cast<NoteInt>(r.left), static_cast<NoteInt>(r.top), static_cast<NoteInt>(r.right),
                    static_cast<NoteInt>(r.bottom)};
}

inline LOGFONTA ToLogFont(const NoteLogFont& f) {
    LOGFONTA lf{};
    lf.lfHeight = f.lfHeight;
    lf.lfWidth = f.lfWidth;
    lf.lfEscapement = f.lfEscapement;
    lf.lfOrientation = f.lfOrientation;
    lf.lfWeight = f.lfWeight;
    lf.lfItalic = f.lfItalic;
    lf.lfUnderline = f.lfUnderline;
    lf.lfStrikeOut = f.lfStrikeOut;
    lf.lfCharSet = f.lfCharSet;
    lf.lfOutPrecision = f.lfOutPrecision;
    lf.lfClipPrecision = f.lfClipPrecision;
    lf.lfQuality = f.lfQuality;
    lf.lfPitchAndFamily = f.lfPitchAndFamily;
    std::memcpy(lf.lfFaceName, f.lfFaceName, sizeof lf.lfFaceName);
    return lf;
}

inline NoteLogFont FromLogFont(const LOGFONTA& lf) {
    NoteLogFont f{};
    f.lfHeight = static_cast<NoteInt>(lf.lfHeight);
    f.lfWidth = static_cast<NoteInt>(lf.lfWidth);
    f.lfEscapement = static_cast<NoteInt>(lf.lfEscapement);
    f.lfOrientation = static_cast<NoteInt>(lf.lfOrientation);
    f.lfWeight = static_cast<NoteInt>(lf.lfWeight);
    f.lfItalic = lf.lfItalic;
    f.lfUnderline = lf.lfUnderline;
    f.lfStrikeOut = lf.lfStrikeOut;
    f.lfCharSet = lf.lfCharSet;
    f.lfOutPrecision = lf.lfOutPrecision;
    f.lfClipPrecision = lf.lfClipPrecision;
    f.lfQuality = lf.lfQuality;
    f.lfPitchAndFamily = lf.lfPitchAndFamily;
    std::memcpy(f.lfFaceName, lf.lfFaceName, sizeof f.lfFaceName);
    return f;
}

// The largest width and height a note window is given. The stored corners
// are 16 bits each, so a damaged file may span up to 65535 pixels, and an X
// server (which keeps window sizes in 16 bits) was seen to fail on windows
// taller than 32767. A negative extent (corners given in reverse) is none.
inline constexpr LONG kLargestNoteExtent = 32767;
inline LONG HeldNoteExtent(LONG extent) {
    return extent < 0 ? 0 : (extent > kLargestNoteExtent ? kLargestNoteExtent : extent);
}

// A fitted note window is its content and a 3-pixel frame on every side.
inline constexpr LONG kNoteFrame = 6;

// GetWindowRect and GetClientRect into a record's rectangle; it stays as it
// was when the call fails.
inline void GetNoteWindowRect(HWND hWnd, NoteRect& into) {
    RECT r;
    if (GetWindowRect(hWnd, &r)) into = FromRect(r);
}
inline void GetNoteClientRect(HWND hWnd, NoteRect& into) {
    RECT r;
    if (GetClientRect(hWnd, &r)) into = FromRect(r);
}

// One note's data. Lives in its own movable, zero-filled global block; the
// list is linked through the blocks' handles, never through pointers, so the
// blocks may move while they are unlocked.
struct NoteRecord {
    HGLOBAL hPrev;     // previous record, null for the first
    HGLOBAL hNext;     // next record, null for the last
    HWND hWnd;         // the note's window: the key of the record
    NoteInt nKind;     // a NoteKind
    NoteInt bAutoZoom; // non-zero: auto zoom on
    HANDLE hContent;   // TextBlock (HGLOBAL) or device bitmap (HBITMAP), by nKind
    NoteRect rcExtent; // content extent; only its width and height are used
    NoteRect rcWindow; // window rectangle as last recorded (screen coordinates)
    NoteLogFont lfFont;  // text font; empty face name: the context's default font
    COLORREF crText;   // text colour
    COLORREF crBack;   // background colour
};

inline constexpr COLORREF kDefaultBack = 0xC0C0C0;

extern HGLOBAL hNoteFirst;

// The record of a window, unlocked, or null.
HGLOBAL FindNoteRecord(HWND hWnd);
// Appends a record for a window just made; null when no block can be had.
HGLOBAL CreateNoteRecord(HWND hWnd, HANDLE hContent, int nKind);
// Releases the window's record and its content; nothing for a window without one.
void RemoveNoteRecord(HWND hWnd);
// Releases a note's content by its kind (a TextBlock is freed, a bitmap deleted).
void ReleaseNoteContent(int nKind, HANDLE hContent);
