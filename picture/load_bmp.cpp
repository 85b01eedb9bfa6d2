// Not built yet: placeholder so that the library links.
#include "picture/load_bmp.h"

OPENFILENAMEA BmpOpenDialogRecord{};
void ChooseBmpFile(HWND) {}
void LoadBmpIntoNote(HWND, const char*) {}
void ShowWaitCursor(bool) {}
