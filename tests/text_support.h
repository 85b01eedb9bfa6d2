// Fixtures shared by the text-layout, fitting and painting tests: notes set
// up with a given content, 32-bit canvases to paint into and read back, and
// a count of the position changes a window goes through.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "note/note_window.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "tests/support/harness.h"

namespace text_tests {

using testing_support::EditRecord;
using testing_support::MakeScreenBitmap;
using testing_support::RecordOf;

// A TextBlock as the text dialog makes it: the text and two zero bytes.
// `exact` leaves out the zeros (a block from elsewhere).
inline HGLOBAL MakeTextBlock(const std::string& text, bool exact = false) {
    const SIZE_T size = text.size() + (exact ? 0 : 2);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
    GlobalLockGuard<char> p(h);
    if (p) std::memcpy(p.get(), text.data(), text.size());
    return h;
}

inline LOGFONTA Font(const char* face, LONG height) {
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    return lf;
}

// A face that every test display has (the Latin fonts of the machine).
inline constexpr const char kFace[] = "DejaVu Sans";

// A text note made as the program makes it, then given its content.
inline HWND MakeTextNote(int x, int y, int width, int height, const std::string& text, const LOGFONTA& lf,
                         bool autoZoom) {
    HWND hWnd = testing_support::MakeNote(x, y, width, height);
    EditRecord(hWnd, [&](NoteRecord& rec) {
        rec.nKind = NOTE_TEXT;
        rec.hContent = MakeTextBlock(text);
        rec.lfFont = FromLogFont(lf);
        rec.bAutoZoom = autoZoom ? 1 : 0;
    });
    return hWnd;
}

inline HWND MakePictureNote(int x, int y, int width, int height, HBITMAP bm, bool autoZoom) {
    HWND hWnd = testing_support::MakeNote(x, y, width, height);
    EditRecord(hWnd, [&](NoteRecord& rec) {
        rec.nKind = NOTE_BITMAP;
        rec.hContent = bm;
        rec.bAutoZoom = autoZoom ? 1 : 0;
    });
    return hWnd;
}

// A 32-bit top-down bitmap with its own memory context, to paint into and
// read back pixel by pixel.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        WindowDC screen(nullptr);
        dc_ = CreateCompatibleDC(screen.get());
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        bits_ = static_cast<std::uint32_t*>(bits);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The client area of a window as it is on the screen.
    static void CopyClient(HWND hWnd, Canvas& into) {
        WindowDC dc(hWnd);
        BitBlt(into.dc(), 0, 0, into.width(), into.height(), dc.get(), 0, 0, SRCCOPY);
        GdiFlush();
    }

    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF Pixel(int x, int y) const {
        GdiFlush();
        const std::uint32_t v = bits_[static_cast<std::size_t>(y) * width_ + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    void Fill(COLORREF c) {
        ScopedBrush brush(CreateSolidBrush(c));
        RECT rc{0, 0, width_, height_};
        FillRect(dc_, &rc, brush.get());
    }
    // Pixels inside `area` that differ between the two canvases.
    int CountDifferences(const Canvas& other, const RECT& area) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (Pixel(x, y) != other.Pixel(x, y)) ++n;
        return n;
    }
    int CountColour(COLORREF c, const RECT& area) const {
        int n = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                if (Pixel(x, y) == c) ++n;
        return n;
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    std::uint32_t* bits_ = nullptr;
};

// Counts the WM_WINDOWPOSCHANGING messages that reach one window while it
// lives (a SetWindowPos call sends one even when nothing changes).
class PositionChanges {
public:
    explicit PositionChanges(HWND hWnd) {
        target_ = hWnd;
        count_ = 0;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
    }
    ~PositionChanges() { UnhookWindowsHookEx(hook_); }
    PositionChanges(const PositionChanges&) = delete;
    PositionChanges& operator=(const PositionChanges&) = delete;
    int count() const { return count_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && msg->hwnd == target_ && msg->message == WM_WINDOWPOSCHANGING) ++count_;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK hook_;
    static inline HWND target_ = nullptr;
    static inline int count_ = 0;
};

// Pixels of a note's client area on the screen, once the paints it has asked
// for are done, that differ from a paint of what its record holds now: a note
// that shows stale content has some.
inline int PixelsNotAsItsRecordPaints(HWND hWnd) {
    RECT client{};
    GetClientRect(hWnd, &client);
    Canvas shown(client.right, client.bottom);
    Canvas fresh(client.right, client.bottom);
    UpdateWindow(hWnd);
    Canvas::CopyClient(hWnd, shown);
    PaintNote(hWnd, fresh.dc());
    return shown.CountDifferences(fresh, client);
}

inline SIZE WindowSize(HWND hWnd) {
    RECT r{};
    GetWindowRect(hWnd, &r);
    return {r.right - r.left, r.bottom - r.top};
}

using testing_support::WindowRectOf;
using testing_support::SameRect;

}  // namespace text_tests
