// Not built yet: placeholder so that the library links.
#include "shell/app.h"

LRESULT CALLBACK MainWndProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
BOOL RegisterWindowClasses(HINSTANCE) { return FALSE; }
BOOL CreateMainWindow(HINSTANCE) { return FALSE; }
int TavimelMain(HINSTANCE, HINSTANCE) { return 0; }
