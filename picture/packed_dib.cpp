// Not built yet: placeholder so that the library links.
#include "picture/packed_dib.h"

std::uint16_t ColorTableEntries(const BITMAPINFOHEADER&) { return 0; }
bool GetPackedDibHeader(HGLOBAL, BITMAPINFOHEADER&) { return false; }
HBITMAP PackedDibToBitmap(HGLOBAL) { return nullptr; }
HGLOBAL BitmapToPackedDib(HBITMAP) { return nullptr; }
void SetNotePicture(HWND, HGLOBAL, bool) {}
HBITMAP DuplicateBitmap(HBITMAP) { return nullptr; }
