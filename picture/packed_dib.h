// PackedDib: a device-independent bitmap in one movable global block
// (BITMAPINFOHEADER, colour table, pixel rows), and its conversions.
#pragma once

#include <windows.h>
#include <cstdint>

std::uint16_t ColorTableEntries(const BITMAPINFOHEADER& bih);
bool GetPackedDibHeader(HGLOBAL hDib, BITMAPINFOHEADER& bih);
HBITMAP PackedDibToBitmap(HGLOBAL hDib);
HGLOBAL BitmapToPackedDib(HBITMAP hBitmap);
// Makes the PackedDib the note's picture; always frees hDib.
void SetNotePicture(HWND hWnd, HGLOBAL hDib, bool fit);
HBITMAP DuplicateBitmap(HBITMAP hBitmap);
