// Not built yet: placeholder so that the library links.
#include "note/note_window.h"

void OnNoteRButtonDown(HWND, LPARAM) {}
void OnNoteCommand(HWND, WPARAM) {}
