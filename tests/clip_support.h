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
#include "tests/support/harness.h"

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

inline SIZE WindowSize(HWND hWnd) {
    RECT r{};
    GetWindowRect(hWnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

using Pixels = testing_support::BitmapPixels;
using testing_support::MakeScreenBitmap;
using testing_support::ReadBitmapPixels;
using testing_support::RecordOf;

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
    return clip ? ReadBitmapPixels(GetClipboardData(CF_BITMAP)) : Pixels{};
}

}  // namespace clip_support
