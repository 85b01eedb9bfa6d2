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

// The clipboard opened for this thread as soon as no other program holds it
// open: Wine's clipboard manager (in the desktop process) opens it for each
// change it brings over from X, and an open clipboard is not shared.
class OpenedClipboard {
public:
    explicit OpenedClipboard(HWND owner = nullptr)
        : open_(testing_support::PumpUntil([owner] { return OpenClipboard(owner) != 0; }, 10000)) {}
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    explicit operator bool() const { return open_; }

private:
    bool open_;
};

// Replaces what the clipboard holds (the test itself the owner).
inline bool FillClipboard(const std::vector<std::pair<UINT, HANDLE>>& items) {
    OpenedClipboard clip;
    if (!clip) return false;
    EmptyClipboard();
    for (const auto& [format, data] : items)
        if (!SetClipboardData(format, data)) return false;
    return true;
}

inline std::string ClipboardBytes(UINT format) {
    OpenedClipboard clip;
    return clip ? BytesOf(GetClipboardData(format)) : std::string();
}

inline Pixels ClipboardPixels() {
    OpenedClipboard clip;
    return clip ? ReadBitmapPixels(GetClipboardData(CF_BITMAP)) : Pixels{};
}

// Counts the changes of the clipboard from its creation on, as the system
// announces them to a clipboard format listener: the announcement comes when
// whoever changed the clipboard has closed it again.
class ClipboardChanges {
public:
    ClipboardChanges() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "TavimelTestClipboardListener";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        AddClipboardFormatListener(window_);
    }
    ~ClipboardChanges() {
        RemoveClipboardFormatListener(window_);
        DestroyWindow(window_);
    }
    ClipboardChanges(const ClipboardChanges&) = delete;
    ClipboardChanges& operator=(const ClipboardChanges&) = delete;
    int count() const { return count_; }

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_CLIPBOARDUPDATE) {
            auto* self = reinterpret_cast<ClipboardChanges*>(GetWindowLongPtrA(hWnd, GWLP_USERDATA));
            if (self) ++self->count_;
            return 0;
        }
        return DefWindowProcA(hWnd, msg, wParam, lParam);
    }
    HWND window_ = nullptr;
    int count_ = 0;
};

}  // namespace clip_support
