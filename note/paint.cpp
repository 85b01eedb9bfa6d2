// Not built yet: placeholder so that the library links.
#include "note/note_window.h"

void PaintNote(HWND, HDC) {}
