// The Windows entry point; everything else lives in the library.
#include "shell/app.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR, int) {
    return TavimelMain(hInstance, hPrevInstance);
}
