// What the note store's tests share: notes with content, reading records and
// blocks back, stored headers built byte by byte, message boxes caught and
// answered, and a program module somewhere other than the test's folder.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "note/note_window.h"
#include "picture/packed_dib.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "store/backup.h"
#include "store/chunked_io.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/support/harness.h"

namespace store_test {

using testing_support::EditRecord;
using testing_support::RecordOf;

// A movable block holding exactly these bytes.
inline HGLOBAL BlockOf(const std::string& bytes) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
    GlobalLockGuard<char> p(h);
    if (p) std::memcpy(p.get(), bytes.data(), bytes.size());
    return h;
}

// All bytes of a block (its GlobalSize), "" for null.
inline std::string BytesOf(HGLOBAL h) {
    if (!h) return {};
    GlobalLockGuard<const char> p(h);
    return p ? std::string(p.get(), GlobalSize(h)) : std::string();
}

// The records of the NoteList, first to last.
inline std::vector<HGLOBAL> Records() {
    std::vector<HGLOBAL> list;
    for (HGLOBAL h = hNoteFirst; h;) {
        list.push_back(h);
        GlobalLockGuard<NoteRecord> rec(h);
        h = rec->hNext;
    }
    return list;
}

inline NoteRecord RecordAt(HGLOBAL h) {
    GlobalLockGuard<NoteRecord> rec(h);
    return *rec;
}

// A note as the program makes it, showing a text of exactly these bytes.
inline HWND MakeTextNote(int x, int y, int width, int height, const std::string& text) {
    HWND hWnd = testing_support::MakeNote(x, y, width, height);
    EditRecord(hWnd, [&](NoteRecord& rec) {
        rec.hContent = BlockOf(text);
        rec.nKind = NOTE_TEXT;
    });
    return hWnd;
}

// A screen-compatible bitmap whose every pixel has its own colour.
inline HBITMAP MakePatternBitmap(int width, int height) {
    return testing_support::MakeScreenBitmap(width, height, [](int x, int y) {
        return RGB((y * 11) & 0xFF, (x * 5) & 0xFF, (x * 7 + y * 3) & 0xFF);
    });
}

// The pixels of a bitmap as 32-bit top-down rows.
inline std::vector<std::uint32_t> PixelsOf(HBITMAP hbm) { return testing_support::ReadBitmapPixels(hbm).data; }

inline HWND MakePictureNote(int x, int y, int width, int height, int picWidth, int picHeight) {
    HWND hWnd = testing_support::MakeNote(x, y, width, height);
    EditRecord(hWnd, [&](NoteRecord& rec) {
        rec.hContent = MakePatternBitmap(picWidth, picHeight);
        rec.nKind = NOTE_BITMAP;
    });
    return hWnd;
}

using testing_support::IsTopmost;

using testing_support::WindowRectOf;
using testing_support::SameRect;

using testing_support::RectText;

// Destroys every note window of this thread (their records go with them).
inline void DestroyAllNotes() {
    for (HGLOBAL h : Records()) {
        HWND hWnd = RecordAt(h).hWnd;
        if (hWnd) DestroyWindow(hWnd);
    }
}

// The records as the next start has them: every note gone, and the data file
// loaded anew.
inline std::vector<HGLOBAL> ReloadedRecords() {
    DestroyAllNotes();
    LoadNotes(hWndMain);
    return Records();
}

// The fields of a font that a note keeps through the data file and through
// the font dialog alike; each of the two keeps more, which its test checks.
inline void ExpectSameFont(const NoteLogFont& got, const NoteLogFont& wanted) {
    EXPECT_STREQ(got.lfFaceName, wanted.lfFaceName);
    EXPECT_EQ(got.lfHeight, wanted.lfHeight);
    EXPECT_EQ(got.lfWeight, wanted.lfWeight);
    EXPECT_EQ(got.lfItalic, wanted.lfItalic);
    EXPECT_EQ(got.lfCharSet, wanted.lfCharSet);
}

// Stored records, written out field by field in the file's own byte order.
struct StoredNote {
    std::int16_t kind = NOTE_TEXT;
    std::int16_t autoZoom = 0;
    std::int16_t rect[4] = {0, 0, 0, 0};
    std::int16_t font[5] = {0, 0, 0, 0, 0};
    std::uint8_t fontBytes[8] = {};
    std::string faceName;  // up to 32 bytes, zero-filled
    std::uint32_t crText = 0;
    std::uint32_t crBack = 0xC0C0C0;
    std::int16_t topmost = 0;
    std::string content;
    // When set, the header claims this many bytes instead of content.size().
    std::int64_t claimedSize = -1;
};

inline void Put16(std::string& s, std::int16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

inline void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string Stored(const StoredNote& n) {
    std::string s;
    Put16(s, n.kind);
    Put16(s, n.autoZoom);
    for (int copy = 0; copy < 2; ++copy)
        for (std::int16_t v : n.rect) Put16(s, v);
    for (std::int16_t v : n.font) Put16(s, v);
    s.append(reinterpret_cast<const char*>(n.fontBytes), 8);
    std::string face = n.faceName;
    face.resize(32, '\0');
    s += face;
    Put32(s, n.crText);
    Put32(s, n.crBack);
    Put16(s, n.topmost);
    Put32(s, n.claimedSize >= 0 ? static_cast<std::uint32_t>(n.claimedSize) : static_cast<std::uint32_t>(n.content.size()));
    return s + n.content;
}

// The stored bytes of a text note of width x height with its top left corner
// at `at`, holding `content`.
inline std::string StoredAt(POINT at, int width, int height, const std::string& content) {
    StoredNote note;
    const auto x = static_cast<std::int16_t>(at.x), y = static_cast<std::int16_t>(at.y);
    note.rect[0] = x;
    note.rect[1] = y;
    note.rect[2] = static_cast<std::int16_t>(x + width);
    note.rect[3] = static_cast<std::int16_t>(y + height);
    note.content = content;
    return Stored(note);
}

// The headers of a data file's records, walked as the loader walks them.
inline std::vector<NoteFileHeader> HeadersOf(const std::string& file) {
    std::vector<NoteFileHeader> headers;
    for (std::size_t at = 0; at + sizeof(NoteFileHeader) <= file.size();) {
        NoteFileHeader h;
        std::memcpy(&h, file.data() + at, sizeof h);
        headers.push_back(h);
        at += sizeof h + h.cbContent;
    }
    return headers;
}

struct CaughtBox {
    std::string text;
    std::string caption;
    // The same read with the wide calls: what a user of any code page sees.
    std::wstring wideText;
    std::wstring wideCaption;
};

inline std::wstring WideWindowText(HWND hWnd) {
    wchar_t buf[1024];
    const int n = GetWindowTextW(hWnd, buf, static_cast<int>(std::size(buf)));
    return std::wstring(buf, n > 0 ? n : 0);
}

// Catches every message box this thread opens while it lives, records its
// text and caption, runs `onOpen` (while the box is up, inside the code that
// opened it) and answers OK.
class MessageBoxCatcher {
public:
    explicit MessageBoxCatcher(std::function<void()> onOpen = {}) : onOpen_(std::move(onOpen)) {
        current_ = this;
        hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    }
    ~MessageBoxCatcher() {
        UnhookWindowsHookEx(hook_);
        current_ = nullptr;
    }
    MessageBoxCatcher(const MessageBoxCatcher&) = delete;
    MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

    const std::vector<CaughtBox>& boxes() const { return boxes_; }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& b : boxes_) t.push_back(b.text);
        return t;
    }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HCBT_ACTIVATE && current_) {
            HWND hWnd = reinterpret_cast<HWND>(wParam);
            char cls[32];
            GetClassNameA(hWnd, cls, sizeof cls);
            if (lstrcmpA(cls, "#32770") == 0 && !current_->seen(hWnd)) {
                current_->handled_.push_back(hWnd);
                current_->boxes_.push_back({testing_support::ItemText(hWnd, 0xFFFF), testing_support::WindowText(hWnd),
                                            WideWindowText(GetDlgItem(hWnd, 0xFFFF)), WideWindowText(hWnd)});
                if (current_->onOpen_) {
                    auto onOpen = std::move(current_->onOpen_);
                    current_->onOpen_ = nullptr;
                    onOpen();
                }
                PostMessageA(hWnd, WM_COMMAND, IDOK, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    bool seen(HWND hWnd) const {
        for (HWND h : handled_)
            if (h == hWnd && IsWindow(h)) return true;
        return false;
    }

    static inline MessageBoxCatcher* current_ = nullptr;
    HHOOK hook_ = nullptr;
    std::function<void()> onOpen_;
    std::vector<CaughtBox> boxes_;
    std::vector<HWND> handled_;
};

inline const std::string kCannotWrite = "ファイルが書けません";
inline const std::string kNoGlobalMemory = "グローバルメモリが足りません";
inline const std::string kCannotRead = "Tavimel.Datが読めないため終了します";
// The first name a file found damaged is kept under.
inline constexpr char kFirstFoundName[] = "Tavimel.001";
inline std::string NotAllRead(const std::string& kept = kFirstFoundName) {
    return "読めない付箋があったため、元のファイルを同じフォルダの" + kept + "に残します";
}
inline const std::string kFoundNotKept = "読めない付箋がありましたが、元のファイルを残せないため、Tavimel.Datは書き換えません";
inline const std::string kSaveKept = "Tavimel.Datを置き換えられないため、付箋を同じフォルダのTavimel.Newに残しました";
inline std::string KeptSaveTaken(const std::string& name = "Tavimel.New") {
    return "前回保存した付箋を同じフォルダの" + name + "から読み込みました";
}
inline const std::string kBackupFailing = "Tavimel.Bakに控えを残せません";

// Takes every free stretch of address space of at least 2 MB while it lives,
// so that no block of a few megabytes can be had.
class AddressSpaceHog {
public:
    AddressSpaceHog() {
        for (SIZE_T size = SIZE_T{1} << 30; size >= (SIZE_T{2} << 20);) {
            if (void* p = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS))
                taken_.push_back(p);
            else
                size /= 2;
            if (taken_.size() > 100000) break;  // a 64-bit address space is not worth filling
        }
    }
    ~AddressSpaceHog() { Release(); }
    AddressSpaceHog(const AddressSpaceHog&) = delete;
    AddressSpaceHog& operator=(const AddressSpaceHog&) = delete;
    void Release() {
        for (void* p : taken_) VirtualFree(p, 0, MEM_RELEASE);
        taken_.clear();
    }

private:
    std::vector<void*> taken_;
};

// A copy of the resource module in another folder, made the program instance
// (with its own note class) while the object lives, so that the program's
// files are looked for next to it.
class ModuleElsewhere {
public:
    // `folder` is a Windows path; long paths are reached through the \\?\ form.
    explicit ModuleElsewhere(const std::string& folder) : previous_(hInst) {
        char self[MAX_PATH];
        GetModuleFileNameA(hInst, self, sizeof self);
        const std::wstring target = Wide("\\\\?\\" + folder + "\\tavimel_res.dll");
        if (!CopyFileW(Wide(std::string("\\\\?\\") + self).c_str(), target.c_str(), FALSE)) return;
        module_ = LoadLibraryW(target.c_str());
        if (!module_) return;
        hInst = module_;
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = ChildWndProc;
        wc.hInstance = module_;
        wc.lpszClassName = kNoteClass;
        RegisterClassA(&wc);
    }
    ~ModuleElsewhere() {
        hInst = previous_;
        if (!module_) return;
        UnregisterClassA(kNoteClass, module_);
        FreeLibrary(module_);
    }
    ModuleElsewhere(const ModuleElsewhere&) = delete;
    ModuleElsewhere& operator=(const ModuleElsewhere&) = delete;
    bool loaded() const { return module_ != nullptr; }

    static std::wstring Wide(const std::string& s) {
        std::wstring w(s.size() + 1, L'\0');
        const int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, w.data(), static_cast<int>(w.size()));
        w.resize(n > 0 ? n - 1 : 0);
        return w;
    }

private:
    HINSTANCE previous_;
    HMODULE module_ = nullptr;
};

}  // namespace store_test
