// Not built yet: placeholder so that the library links.
#include "store/note_record.h"

HGLOBAL hNoteFirst = nullptr;
HGLOBAL FindNoteRecord(HWND) { return nullptr; }
HGLOBAL CreateNoteRecord(HWND, HANDLE, int) { return nullptr; }
void RemoveNoteRecord(HWND) {}
void ReleaseNoteContent(int, HANDLE) {}
