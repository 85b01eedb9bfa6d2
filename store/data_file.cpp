// Not built yet: placeholder so that the library links.
#include "store/data_file.h"

int bAutoSave = 0;
std::int32_t nSaveTime = 300;
std::int32_t nWaitTime = 30;
std::string PathNextToProgram(const char*) { return {}; }
void ReadSettings() {}
void WriteAutoSaveSetting() {}
void SaveNotes() {}
void LoadNotes(HWND) {}
DWORD ReadChunked(HANDLE, void*, DWORD) { return 0; }
DWORD WriteChunked(HANDLE, const void*, DWORD) { return 0; }
