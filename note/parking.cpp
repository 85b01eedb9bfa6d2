// Not built yet: placeholder so that the library links.
#include "note/note_window.h"

void ParkNote(HWND) {}
void ToggleTopmost(HWND) {}
void OnNoteTimer(HWND, WPARAM) {}
