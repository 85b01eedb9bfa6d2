// Not built yet: placeholder so that the library links.
#include "note/note_window.h"

void OnNoteLButtonDown(HWND, LPARAM) {}
void OnNoteLButtonDblClk(HWND, LPARAM) {}
int HitCornerCode(LPARAM, int, int) { return 0; }
