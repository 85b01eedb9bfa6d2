// What the tools that write a data file of their own share: notes made as the
// program makes them, ready for the program's own SaveNotes.
#pragma once

#include <windows.h>

namespace note_maker {

// A note window at (x, y) of `size` and its record, as the program makes a new
// note, in `back` with black text; null when either cannot be had.
HGLOBAL NewNote(int x, int y, SIZE size, COLORREF back);

// Makes the note of `hRecord` a text note that shows `text` in `lf`.
bool SetText(HGLOBAL hRecord, const char* text, const LOGFONTA& lf);

// The size of a note that shows `text` in `lf` unwrapped: the text's area is
// the client area less 2 pixels at the left and top and 3 at the right and
// bottom, and the `spare` pixels more keep the word wrap away.
SIZE UnwrappedSize(HDC screen, const LOGFONTA& lf, const char* text, SIZE spare);

}  // namespace note_maker
