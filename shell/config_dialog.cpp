// Not built yet: placeholder so that the library links.
#include "shell/app.h"

INT_PTR CALLBACK ConfigDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
