// Reading BMP files into PackedDibs.
#pragma once

#include <windows.h>
#include <cstdint>

HGLOBAL LoadBmpFile(const char* path);
HGLOBAL ReadBmpHeader(HANDLE hFile);
HGLOBAL ReadBmpBits(HANDLE hFile, HGLOBAL hDib);
void SeekInSteps(HANDLE hFile, std::uint32_t offset);
