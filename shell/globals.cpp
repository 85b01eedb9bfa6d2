// Not built yet: placeholder so that the library links.
#include "shell/app.h"

HINSTANCE hInst = nullptr;
HWND hWndMain = nullptr;
HMENU hSysMenu = nullptr;
HMENU hNoteMenu = nullptr;
