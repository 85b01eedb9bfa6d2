// Scoped owners for the platform's handles: each pairs an acquisition with its
// release, so that every path out of a handler gives back what it took.
#pragma once

#include <windows.h>
#include <utility>

// A GlobalLock held for the life of the object. Locks nest, so a block may be
// locked here while an outer handler still holds it.
template <typename T = BYTE>
class GlobalLockGuard {
public:
    explicit GlobalLockGuard(HGLOBAL h) noexcept
        : h_(h), p_(h ? static_cast<T*>(GlobalLock(h)) : nullptr) {}
    ~GlobalLockGuard() {
        if (p_) GlobalUnlock(h_);
    }
    GlobalLockGuard(const GlobalLockGuard&) = delete;
    GlobalLockGuard& operator=(const GlobalLockGuard&) = delete;

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    HGLOBAL handle() const noexcept { return h_; }
    // Unlock before the end of the scope (before a call that may move or
    // free the block).
    void unlock() noexcept {
        if (p_) GlobalUnlock(h_);
        p_ = nullptr;
    }

private:
    HGLOBAL h_;
    T* p_;
};

// A movable global block that is freed unless it is released to a new owner.
class GlobalBlock {
public:
    GlobalBlock() noexcept = default;
    explicit GlobalBlock(HGLOBAL h) noexcept : h_(h) {}
    ~GlobalBlock() {
        if (h_) GlobalFree(h_);
    }
    GlobalBlock(GlobalBlock&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    GlobalBlock& operator=(GlobalBlock&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, nullptr));
        return *this;
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;

    static GlobalBlock Alloc(SIZE_T bytes) noexcept {
        return GlobalBlock(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes));
    }
    HGLOBAL get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != nullptr; }
    HGLOBAL release() noexcept { return std::exchange(h_, nullptr); }
    void reset(HGLOBAL h = nullptr) noexcept {
        if (h_ && h_ != h) GlobalFree(h_);
        h_ = h;
    }

private:
    HGLOBAL h_ = nullptr;
};

// A GDI object (pen, brush, font, bitmap) deleted at the end of the scope
// unless released. Delete it only once it is no longer selected: declare it
// before the SelectGuard that selects it.
template <typename H>
class GdiObject {
public:
    GdiObject() noexcept = default;
    explicit GdiObject(H h) noexcept : h_(h) {}
    ~GdiObject() { reset(); }
    GdiObject(GdiObject&& o) noexcept : h_(std::exchange(o.h_, nullptr)) {}
    GdiObject& operator=(GdiObject&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, nullptr);
        }
        return *this;
    }
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    H get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != nullptr; }
    H release() noexcept { return std::exchange(h_, nullptr); }
    void reset(H h = nullptr) noexcept {
        if (h_) DeleteObject(h_);
        h_ = h;
    }

private:
    H h_ = nullptr;
};

using ScopedPen = GdiObject<HPEN>;
using ScopedBrush = GdiObject<HBRUSH>;
using ScopedFont = GdiObject<HFONT>;
using ScopedBitmap = GdiObject<HBITMAP>;

// SelectObject undone at the end of the scope.
class SelectGuard {
public:
    SelectGuard(HDC dc, HGDIOBJ obj) noexcept
        : dc_(dc), old_(dc && obj ? SelectObject(dc, obj) : nullptr) {}
    ~SelectGuard() { restore(); }
    SelectGuard(const SelectGuard&) = delete;
    SelectGuard& operator=(const SelectGuard&) = delete;
    void restore() noexcept {
        if (old_) SelectObject(dc_, old_);
        old_ = nullptr;
    }
    HGDIOBJ previous() const noexcept { return old_; }

private:
    HDC dc_;
    HGDIOBJ old_;
};

// GetDC / ReleaseDC (a null window gives the screen).
class WindowDC {
public:
    explicit WindowDC(HWND hWnd) noexcept : hWnd_(hWnd), dc_(GetDC(hWnd)) {}
    ~WindowDC() {
        if (dc_) ReleaseDC(hWnd_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HWND hWnd_;
    HDC dc_;
};

// CreateCompatibleDC / DeleteDC.
class MemoryDC {
public:
    explicit MemoryDC(HDC compatibleWith) noexcept : dc_(CreateCompatibleDC(compatibleWith)) {}
    ~MemoryDC() {
        if (dc_) DeleteDC(dc_);
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    HDC get() const noexcept { return dc_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HDC dc_;
};

// BeginPaint / EndPaint.
class PaintScope {
public:
    explicit PaintScope(HWND hWnd) noexcept : hWnd_(hWnd) { dc_ = BeginPaint(hWnd, &ps_); }
    ~PaintScope() { EndPaint(hWnd_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC get() const noexcept { return dc_; }
    const PAINTSTRUCT& info() const noexcept { return ps_; }

private:
    HWND hWnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// A file handle closed at the end of the scope.
class FileHandle {
public:
    FileHandle() noexcept = default;
    explicit FileHandle(HANDLE h) noexcept : h_(h) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle&& o) noexcept : h_(std::exchange(o.h_, INVALID_HANDLE_VALUE)) {}
    FileHandle& operator=(FileHandle&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, INVALID_HANDLE_VALUE);
        }
        return *this;
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    void reset() noexcept {
        if (h_ != INVALID_HANDLE_VALUE && h_ != nullptr) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_ = INVALID_HANDLE_VALUE;
};

// The clipboard held open for one command.
class ClipboardScope {
public:
    explicit ClipboardScope(HWND owner) noexcept : open_(OpenClipboard(owner) != 0) {}
    ~ClipboardScope() {
        if (open_) CloseClipboard();
    }
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;
    explicit operator bool() const noexcept { return open_; }

private:
    bool open_;
};
