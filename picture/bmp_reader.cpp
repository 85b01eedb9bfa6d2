// Not built yet: placeholder so that the library links.
#include "picture/bmp_reader.h"

HGLOBAL LoadBmpFile(const char*) { return nullptr; }
HGLOBAL ReadBmpHeader(HANDLE) { return nullptr; }
HGLOBAL ReadBmpBits(HANDLE, HGLOBAL) { return nullptr; }
void SeekInSteps(HANDLE, std::uint32_t) {}
