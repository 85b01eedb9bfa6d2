// The record kept for every note, and the list of all of them.
#pragma once

#include <windows.h>

#include "shell/build_config.h"

// What a note shows. Stored signed, so that NOTE_EMPTY compares below zero.
enum NoteKind : int {
    NOTE_EMPTY = -1,
    NOTE_TEXT = 0,
    NOTE_BITMAP = 1,
};

// One note's data. Lives in its own movable, zero-filled global block; the
// list is linked through the blocks' handles, never through pointers, so the
// blocks may move while they are unlocked.
struct NoteRecord {
    HGLOBAL hPrev;     // previous record, null for the first
    HGLOBAL hNext;     // next record, null for the last
    HWND hWnd;         // the note's window: the key of the record
    int nKind;         // a NoteKind
    int bAutoZoom;     // non-zero: auto zoom on
    HANDLE hContent;   // TextBlock (HGLOBAL) or device bitmap (HBITMAP), by nKind
    RECT rcExtent;     // content extent; only its width and height are used
    RECT rcWindow;     // window rectangle as last recorded (screen coordinates)
    LOGFONTA lfFont;   // text font; empty face name: the context's default font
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
