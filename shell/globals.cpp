// The program-wide handles that every subsystem reaches.
#include "shell/app.h"

HINSTANCE hInst = nullptr;
HWND hWndMain = nullptr;
HMENU hSysMenu = nullptr;
HMENU hNoteMenu = nullptr;
