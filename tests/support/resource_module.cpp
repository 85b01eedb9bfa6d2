// A module that carries the program's resources for the tests: each test
// loads a copy from its own folder, which then stands for the program's.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
