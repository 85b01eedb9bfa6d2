// Reading and writing one buffer of an open file in pieces of at most 32768
// bytes: the data file's calls, and the BMP reader's.
#pragma once

#include <windows.h>

// Both give `count` when every piece came in full, otherwise 0 (and 0 for a
// count of 0).
DWORD ReadChunked(HANDLE hFile, void* buffer, DWORD count);
DWORD WriteChunked(HANDLE hFile, const void* buffer, DWORD count);
