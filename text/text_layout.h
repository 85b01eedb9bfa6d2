// Line rules of a TextBlock, measuring and drawing its lines, and the fitting
// of a note's font and window.
#pragma once

#include <windows.h>
#include <cstddef>

// Fitting modes; every caller passes one of them.
enum : int {
    FIT_ZOOM = 1,
    FIT_ONSCREEN = 2,
};

// A text as it lies in its block: never read beyond `size` bytes, whether or
// not a zero byte comes first.
struct TextSpan {
    const char* bytes;
    std::size_t size;
};

// The text of a locked TextBlock (its GlobalSize bounds it).
TextSpan TextOfBlock(const void* lockedBlock, SIZE_T blockSize);

// Calls visit(const char* line, std::size_t length) for every line of the
// text by the line rules. Declared here, defined in line_rules.cpp.
struct TextLine {
    const char* bytes;
    std::size_t length;
};
// Splits the next line starting at `pos`; returns false when no line is left.
bool NextTextLine(TextSpan text, std::size_t& pos, TextLine& line);

SIZE MeasureTextBlock(HDC hdc, TextSpan text);
void DrawTextLines(HDC hdc, int x, int y, TextSpan text);
SIZE FitFontToArea(HWND hWnd);
void FitNoteWindow(HWND hWnd, int mode);
