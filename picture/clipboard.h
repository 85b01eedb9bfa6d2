// Copy and paste between a note and the clipboard (CF_TEXT, CF_BITMAP).
#pragma once

#include <windows.h>

void CopyNoteToClipboard(HWND hWndNote);
void PasteClipboardIntoNote(HWND hWndNote);
