// Notes with given content, and the clipboard read and filled from the test
// side, for the clipboard tests.
#pragma once

#include <gtest/gtest.h>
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

// The two sides meet in Wine's clipboard manager, a thread of Wine's desktop
// process. When the Windows clipboard changes, it takes the X selection
// (from whoever has it, whenever it gets to it); when an X client takes the
// selection, the manager opens the Windows clipboard and brings the new
// formats over, and drops them for good when the clipboard is open elsewhere
// at that moment. So the clipboard goes from one side to the other only once
// the manager has done what the last change asked of it, and no test opens
// the clipboard while the manager may be bringing something over.
class XClipboardTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(TakeSelectionForWindows()); }
    void TearDown() override {
        // An xclip that offered exits when it loses the selection.
        if (!TakeSelectionForWindows() && testing_support::FileExists(dir_.file("xclip.pid")))
            testing_support::RunShell(dir_, "kill $(cat '" + testing_support::UnixPath(dir_.file("xclip.pid")) + "') 2>/dev/null");
    }

    // Puts a text of its own on the Windows clipboard and waits until X reads
    // it: then the manager holds the X selection for that change and has
    // nothing of this test's left to do.
    ::testing::AssertionResult TakeSelectionForWindows() {
        static int counter = 0;
        const std::string marker = "marker " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        if (!FillClipboard({{CF_TEXT, BlockOf(marker + '\0')}}))
            return ::testing::AssertionFailure() << "the clipboard could not be filled";
        const std::string seen = testing_support::UnixPath(dir_.file("seen.txt"));
        if (testing_support::RunShell(dir_, "for i in $(seq 300); do\n"
                           "  xclip -selection clipboard -o > '" + seen + "' 2>&1\n"
                           "  [ \"$(cat '" + seen + "')\" = '" + marker + "' ] && exit 0\n"
                           "  sleep 0.05\n"
                           "done\n"
                           "xclip -selection clipboard -o -t TARGETS >> '" + seen + "' 2>&1\n"
                           "exit 1"))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "X never read \"" << marker << "\" from the Windows clipboard; it read \""
                                             << testing_support::ReadFileBytes(dir_.file("seen.txt")) << "\"";
    }

    // xclip offers the file's bytes as the clipboard selection until the
    // selection is taken from it (at most 60 s); returns once the manager has
    // brought the offer over to the Windows clipboard.
    bool OfferFromX(const std::string& file, const char* target) {
        ClipboardChanges changes;
        const std::string cmd = "timeout 60 xclip -quiet -selection clipboard -t " + std::string(target) + " -i '" +
                                testing_support::UnixPath(file) + "' >/dev/null 2>&1 &\necho $! > '" + testing_support::UnixPath(dir_.file("xclip.pid")) +
                                "'";
        if (!testing_support::RunShell(dir_, cmd)) return false;
        if (!testing_support::PumpUntil([&] { return changes.count() > 0; }, 30000)) return false;
        // The manager, which held the selection, brings the offer over twice
        // in a row (for the selection it lost and for its new owner); a message
        // sent to it is answered after both.
        DWORD_PTR answer = 0;
        if (HWND manager = GetClipboardOwner())
            SendMessageTimeoutA(manager, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer);
        return true;
    }
    testing_support::TempDir dir_;
};

inline std::string Utf8FromCodePage932(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int n = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                      static_cast<int>(wide.size()));
    std::string utf8(4 * text.size() + 4, '\0');
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, utf8.data(), static_cast<int>(utf8.size()), nullptr,
                                      nullptr);
    utf8.resize(m > 0 ? m : 0);
    return utf8;
}

}  // namespace clip_support
