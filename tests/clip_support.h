// Notes with given content, and the clipboard read and filled from the test
// side, for the clipboard tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell/scoped.h"
#include "store/note_record.h"

namespace clip_support {

// A global block holding exactly these bytes (no zero added).
inline HGLOBAL BlockOf(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    if (!h) return nullptr;
    if (!bytes.empty()) {
        GlobalLockGuard<char> p(h);
        std::memcpy(p.get(), bytes.data(), bytes.size());
    }
    return h;
}

// Every byte of a block, as far as GlobalSize goes.
inline std::string BytesOf(HANDLE h) {
    if (!h) return {};
    const SIZE_T size = GlobalSize(static_cast<HGLOBAL>(h));
    GlobalLockGuard<const char> p(size ? static_cast<HGLOBAL>(h) : nullptr);
    return p ? std::string(p.get(), size) : std::string();
}

// Gives the note this content, releasing what it had.
inline void SetNoteContent(HWND hWnd, int nKind, HANDLE hContent) {
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
    if (!rec) return;
    ReleaseNoteContent(rec->nKind, rec->hContent);
    rec->nKind = nKind;
    rec->hContent = hContent;
}

inline NoteRecord RecordOf(HWND hWnd) {
    NoteRecord copy{};
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
    if (rec) copy = *rec;
    return copy;
}

inline SIZE WindowSize(HWND hWnd) {
    RECT r{};
    GetWindowRect(hWnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

// A screen-compatible bitmap whose pixel (x, y) has colour(x, y).
inline HBITMAP MakeBitmap(int w, int h, const std::function<COLORREF(int, int)>& colour) {
    WindowDC screen(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(screen.get(), w, h);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            pixels[static_cast<std::size_t>(y) * w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    SetDIBits(screen.get(), bmp, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
    return bmp;
}

// Size and pixels (0x00RRGGBB, rows from the top) of a bitmap.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> data;
    bool operator==(const Pixels&) const = default;
};

inline Pixels PixelsOf(HANDLE hBitmap) {
    Pixels p;
    BITMAP bm{};
    if (!hBitmap || !GetObjectA(hBitmap, sizeof bm, &bm)) return p;
    p.width = bm.bmWidth;
    p.height = bm.bmHeight;
    p.data.resize(static_cast<std::size_t>(p.width) * p.height);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.width;
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    WindowDC screen(nullptr);
    GetDIBits(screen.get(), static_cast<HBITMAP>(hBitmap), 0, p.height, p.data.data(), &bi, DIB_RGB_COLORS);
    for (auto& px : p.data) px &= 0xFFFFFF;
    return p;
}

inline COLORREF Stripes(int x, int y) {
    return (x / 10 + y / 10) % 3 == 0 ? RGB(250, 20, 20) : ((x / 10 + y / 10) % 3 == 1 ? RGB(20, 200, 40) : RGB(30, 40, 220));
}

// Replaces what the clipboard holds (the test itself the owner).
inline bool FillClipboard(const std::vector<std::pair<UINT, HANDLE>>& items) {
    ClipboardScope clip(nullptr);
    if (!clip) return false;
    EmptyClipboard();
    for (const auto& [format, data] : items)
        if (!SetClipboardData(format, data)) return false;
    return true;
}

inline std::string ClipboardBytes(UINT format) {
    ClipboardScope clip(nullptr);
    return clip ? BytesOf(GetClipboardData(format)) : std::string();
}

inline Pixels ClipboardPixels() {
    ClipboardScope clip(nullptr);
    return clip ? PixelsOf(GetClipboardData(CF_BITMAP)) : Pixels{};
}

}  // namespace clip_support
