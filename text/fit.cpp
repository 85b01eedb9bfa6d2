// Not built yet: placeholder so that the library links.
#include "text/text_layout.h"

SIZE FitFontToArea(HWND) { return {0, 0}; }
void FitNoteWindow(HWND, int) {}
