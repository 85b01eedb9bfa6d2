// The load-BMP command.
#pragma once

#include <windows.h>

extern OPENFILENAMEA BmpOpenDialogRecord;

// Does nothing while a dialog opened from any note is still open.
void ChooseBmpFile(HWND hWndNote);
void LoadBmpIntoNote(HWND hWndNote, const char* path);
