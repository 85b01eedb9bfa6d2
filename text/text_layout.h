// Line rules of a TextBlock, measuring and drawing its lines, and the fitting
// of a note's font and window.
#pragma once

#include <windows.h>
#include <cstddef>
#include <optional>

// Fitting modes; every caller passes one of them.
enum : int {
    FIT_ZOOM = 1,
    FIT_ONSCREEN = 2,
};

// A text as it lies in its block: never read beyond `size` bytes, whether or
// not a zero byte comes first. A zero byte inside the span ends the text.
struct TextSpan {
    const char* bytes;
    std::size_t size;
};

// The text of a locked TextBlock: its bytes up to the terminating zero or the
// block's end (GlobalSize), whichever comes first. A null block is the empty
// text.
TextSpan TextOfBlock(const void* lockedBlock, SIZE_T blockSize);

// One line of a text, without its CR LF.
struct TextLine {
    const char* bytes;
    std::size_t length;
};
// The line that starts at `pos`; advances `pos` to the start of the next one.
// Returns false when no line is left.
bool NextTextLine(TextSpan text, std::size_t& pos, TextLine& line);

// Widest line and the sum of the line heights, in the context's current font.
SIZE MeasureTextBlock(HDC hdc, TextSpan text);
// The lines one below the other from (x, y), unwrapped, tabs as they are.
void DrawTextLines(HDC hdc, int x, int y, TextSpan text);

// Steps the font height of a text note with auto zoom on until its text fits
// the note's text area; gives the text's size in the final font. Nothing for
// any other note (no record, not a text note, auto zoom off).
std::optional<SIZE> FitFontToArea(HWND hWnd);
// The auto-zoom fit (FIT_ZOOM) and the keep-on-screen rule (FIT_ONSCREEN).
void FitNoteWindow(HWND hWnd, int mode);
// The primary screen: (0, 0) to its width and height.
RECT PrimaryScreen();
// True when the keep-on-screen rule leaves the note where it is whatever the
// monitors: it lies wholly on `primary` and is at least the rule's margin wide
// and high. Asking for the note's monitor reads the system's display
// settings at every call; this asks the system nothing.
bool StaysOnScreen(HWND hWnd, const RECT& primary);
