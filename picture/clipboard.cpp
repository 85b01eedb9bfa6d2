// Not built yet: placeholder so that the library links.
#include "picture/clipboard.h"

void CopyNoteToClipboard(HWND) {}
void PasteClipboardIntoNote(HWND) {}
