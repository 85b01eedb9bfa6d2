// PackedDib: a device-independent bitmap in one movable global block
// (BITMAPINFOHEADER, colour table, pixel rows), and its conversions.
#pragma once

#include <windows.h>
#include <cstdint>

std::uint16_t ColorTableEntries(const BITMAPINFOHEADER& bih);
// A 16- or 32-bit BI_BITFIELDS picture keeps its three DWORD colour masks in
// bytes 40 to 51: behind a 40-byte header they take these 12 bytes of their
// own, ahead of any colour table; a longer header holds them itself. 0 for
// every other picture.
std::uint32_t ColorMaskBytes(const BITMAPINFOHEADER& bih);
// Where the pixel rows of a PackedDib start: behind the header, the colour
// masks and the colour table.
std::uint64_t PackedDibPixelOffset(const BITMAPINFOHEADER& bih);
// False (and bih untouched) for a null block or one too short for a header.
bool GetPackedDibHeader(HGLOBAL hDib, BITMAPINFOHEADER& bih);
HBITMAP PackedDibToBitmap(HGLOBAL hDib);
// The window size of a note showing `bm`: the picture and its frame, within
// the largest window there is.
SIZE PictureNoteSize(const BITMAP& bm);
HGLOBAL BitmapToPackedDib(HBITMAP hBitmap);
// Makes the PackedDib the note's picture; always frees hDib.
void SetNotePicture(HWND hWnd, HGLOBAL hDib, bool fit);
HBITMAP DuplicateBitmap(HBITMAP hBitmap);

// The depth at which a device bitmap of N = planes x bits per pixel is kept
// in a PackedDib.
struct PackedDibDepth {
    WORD biBitCount;
    DWORD biClrUsed;
};
PackedDibDepth PackedDibDepthFor(int planesTimesBits);

// BitmapToPackedDib without its message: sets noMemory (and gives null) when
// the block cannot be had, so that a caller holding a file open can show the
// message once it is closed.
HGLOBAL BitmapToPackedDibQuietly(HBITMAP hBitmap, bool& noMemory);
// "グローバルメモリが足りません", no owner, the system's caption, OK.
void ShowGlobalMemoryMessage();
// SetNotePicture for a record already in hand (a record whose window could
// not be made has no window to find it by). Always frees hDib.
void SetRecordPicture(HGLOBAL hRecord, HGLOBAL hDib, bool fit);
