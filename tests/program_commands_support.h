// What the tests of the running program's commands share: notes stored for
// it, what it saved, its note menu chosen with real input, its dialogs and
// message boxes, and the pictures it paints.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/scoped.h"
#include "shell/ui_text.h"
#include "store/data_file.h"
#include "tests/bmp_fixtures.h"
#include "tests/e2e_support.h"
#include "tests/note_menu_choice.h"
#include "tests/support/harness.h"

namespace program_commands {

using namespace testing_support;
using namespace e2e;

inline constexpr RECT kNotePlace = {100, 120, 228, 184};
inline const char kNoAutoSave[] = "[Config]\r\nAutoSave=0\r\nSaveTime=300\r\nWaitTime=30\r\n";

inline constexpr int kOldFileNameEdit = 0x480;  // edt1, in the dialog of Windows 3.1's look
inline constexpr int kFileNameCombo = 0x47c;    // cmb13, in the explorer's look
inline constexpr int kFileTypeCombo = 0x470;    // cmb1, in both

// An empty note is never saved, and a record of an unknown kind is damage:
// a note that is to come back empty is stored as a picture without its bytes.
inline std::string StoredNote(int kind, const RECT& rc, const std::string& content) {
    NoteFileHeader h{};
    h.nKind = static_cast<std::int16_t>(kind == NOTE_EMPTY ? NOTE_BITMAP : kind);
    const std::int16_t r[4] = {static_cast<std::int16_t>(rc.left), static_cast<std::int16_t>(rc.top),
                               static_cast<std::int16_t>(rc.right), static_cast<std::int16_t>(rc.bottom)};
    std::memcpy(h.rcWindow, r, sizeof r);
    std::memcpy(h.rcWindowCopy, r, sizeof r);
    h.crBack = kDefaultBack;
    h.cbContent = static_cast<std::uint32_t>(content.size());
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + content;
}

// The stored notes of a data file, in order.
struct SavedNote {
    NoteFileHeader header{};
    std::string content;
};
inline std::vector<SavedNote> SavedNotes(const std::string& file) {
    std::vector<SavedNote> notes;
    std::size_t at = 0;
    while (at + sizeof(NoteFileHeader) <= file.size()) {
        SavedNote n;
        std::memcpy(&n.header, file.data() + at, sizeof n.header);
        at += sizeof n.header;
        n.content = file.substr(at, n.header.cbContent);
        at += n.header.cbContent;
        notes.push_back(n);
    }
    return notes;
}

// The PackedDib the program keeps of a picture on a screen of more than 8
// bits per pixel: 24 bits, bottom-up rows.
inline std::string Dib24(int w, int h, const std::function<COLORREF(int, int)>& colour) {
    using bmp_fixtures::BitmapInfoHeader;
    const int row = (w * 3 + 3) / 4 * 4;
    BITMAPINFOHEADER bih = BitmapInfoHeader(w, h, 24);
    bih.biSizeImage = static_cast<DWORD>(row) * h;
    std::string dib(reinterpret_cast<const char*>(&bih), sizeof bih);
    std::string rows(static_cast<std::size_t>(row) * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            const std::size_t at = static_cast<std::size_t>(h - 1 - y) * row + 3 * static_cast<std::size_t>(x);
            rows[at] = static_cast<char>(GetBValue(c));
            rows[at + 1] = static_cast<char>(GetGValue(c));
            rows[at + 2] = static_cast<char>(GetRValue(c));
        }
    return dib + rows;
}

inline COLORREF Bands(int x, int y) { return RGB((x * 5) & 0xFF, (y * 3) & 0xFF, ((x + y) * 7) & 0xFF); }

inline HWND VisibleWindowOf(const ChildProcess& program, const char* cls) {
    for (HWND h : program.Windows(cls))
        if (IsWindowVisible(h)) return h;
    return nullptr;
}

// The note's menu opened with a real right-button press on the note, and
// the command chosen from it with the keyboard. The press lands near a corner
// of the note's part on the screen that no other note of the program covers (a new note is made over the one
// it was made at, and which of two overlapping notes is above can change
// under Wine while X restacks them). A press at the place of the one before
// goes to the next place, so that two never make a double click.
inline ::testing::AssertionResult ChooseFromNoteMenu(const ChildProcess& program, HWND note, UINT id) {
    static POINT lastPress{-1, -1};
    // The part of the note on the screen: a large picture's note reaches past it.
    const RECT window = WindowRectOf(note);
    const SIZE screen = ScreenSize();
    const RECT whole{0, 0, screen.cx, screen.cy};
    RECT rc{};
    IntersectRect(&rc, &window, &whole);
    const POINT corners[] = {{rc.left + 8, rc.top + 8},
                             {rc.left + 16, rc.top + 16},
                             {rc.right - 4, rc.bottom - 4},
                             {rc.right - 4, rc.top + 8},
                             {rc.left + 8, rc.bottom - 4}};
    const auto covered = [&](POINT p) {
        for (HWND other : program.Windows(kNoteClass)) {
            if (other == note || !IsWindowVisible(other)) continue;
            const RECT o = WindowRectOf(other);
            if (PtInRect(&o, p)) return true;
        }
        return false;
    };
    for (const POINT press : corners) {
        if (covered(press) || (press.x == lastPress.x && press.y == lastPress.y)) continue;
        lastPress = press;
        return note_menu::Choose(program, press, id);
    }
    return ::testing::AssertionFailure() << "every corner of the note is covered by another note";
}

// The edit that holds the file name in either look of the open-file dialog.
inline HWND FileNameEdit(HWND dlg) {
    if (HWND edit = GetDlgItem(dlg, kOldFileNameEdit)) return edit;
    HWND combo = GetDlgItem(dlg, kFileNameCombo);
    if (!combo) return nullptr;
    if (HWND inner = FindWindowExA(combo, nullptr, "ComboBox", nullptr)) combo = inner;
    return FindWindowExA(combo, nullptr, "Edit", nullptr);
}

// A message box of the program, once one is open: its text and caption.
struct Box {
    std::string text = "(none)";
    std::string caption;
};

// The running program with its notes, and the commands given to it as a
// user gives them.
class RunningProgram {
public:
    // `program`: a file of build/bin (the program under test when empty).
    explicit RunningProgram(const std::string& data, const std::string& ini = kNoAutoSave,
                            const std::string& program = "")
        : copy_(data, ini, program.empty() ? ProgramUnderTest() : BuiltProgram(program.c_str())),
          program_(copy_.exe(), copy_.path()) {
        EXPECT_TRUE(program_.started());
        const std::size_t notes = SavedNotes(data).size();
        main_ = WaitForProgram(program_, notes, copy_.file(kDataFileName));
        EXPECT_NE(main_, nullptr) << "the program did not show its notes";
    }
    ~RunningProgram() {
        if (program_.Wait(0) == STILL_ACTIVE) End();
    }

    HWND NoteAt(const RECT& rc) const { return e2e::NoteAt(program_, rc); }
    std::string file(const char* name) const { return copy_.file(name); }
    std::string folder() const { return copy_.path(); }

    std::vector<HWND> Notes() const { return program_.Windows(kNoteClass); }

    ::testing::AssertionResult Command(HWND note, UINT id) { return ChooseFromNoteMenu(program_, note, id); }

    // The program's dialog that has a control of this id, once it is open.
    HWND WaitForDialog(int controlId) const {
        HWND dlg = nullptr;
        PumpUntil([&] { return (dlg = VisibleWindowOf(program_, "#32770")) && GetDlgItem(dlg, controlId); }, 10000);
        return dlg;
    }

    // Load BMP from the menu, and the file named in the dialog.
    ::testing::AssertionResult LoadBmp(HWND note, const std::string& path) {
        if (auto chosen = Command(note, IDM_LOADBMP); !chosen) return chosen;
        HWND dlg = nullptr;
        if (!PumpUntil([&] { return (dlg = VisibleWindowOf(program_, "#32770")) && FileNameEdit(dlg); }, 10000))
            return ::testing::AssertionFailure() << "no open-file dialog";
        SendMessageA(FileNameEdit(dlg), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        if (!PumpUntil([&] { return !IsWindow(dlg) || !IsWindowVisible(dlg); }, 10000)) {
            PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
            return ::testing::AssertionFailure() << "the dialog did not take " << path;
        }
        return ::testing::AssertionSuccess();
    }

    bool BoxOpen() const { return VisibleWindowOf(program_, "#32770") != nullptr; }

    // The next message box, closed with OK.
    Box TakeBox(DWORD timeoutMs = 10000) {
        Box box;
        HWND h = nullptr;
        if (!PumpUntil([&] { return (h = VisibleWindowOf(program_, "#32770")) && GetDlgItem(h, 0xFFFF); },
                       timeoutMs))
            return box;
        box.text = ItemText(h, 0xFFFF);
        box.caption = WindowText(h);
        PostMessageA(h, WM_COMMAND, IDOK, 0);
        PumpUntil([&] { return !IsWindow(h); });
        return box;
    }

    // Closes the program, which saves, and gives what it saved.
    std::vector<SavedNote> End() {
        PostMessageA(main_, WM_CLOSE, 0, 0);
        EXPECT_EQ(program_.Wait(15000), 0u) << "the program did not end";
        return SavedNotes(ReadFileBytes(copy_.file(kDataFileName)));
    }

private:
    ProgramCopy copy_;
    ChildProcess program_;
    HWND main_ = nullptr;
};

inline SIZE SizeOf(HWND h) {
    const RECT r = WindowRectOf(h);
    return {r.right - r.left, r.bottom - r.top};
}

inline bool HasSize(HWND h, int cx, int cy) {
    const SIZE s = SizeOf(h);
    return s.cx == cx && s.cy == cy;
}

// The note's painted picture (at (3, 3) inside its frame) against the
// colours expected, at a few places within the screen, once the program has
// painted the note after its change of size.
inline void ExpectPaintedPicture(HWND note, int w, int h, const std::function<COLORREF(int, int)>& colour) {
    const RECT rc = WindowRectOf(note);
    const SIZE screen = ScreenSize();
    const int seenW = std::min<int>(w, screen.cx - rc.left - 3), seenH = std::min<int>(h, screen.cy - rc.top - 3);
    const POINT places[] = {{0, 0}, {seenW - 1, 0}, {seenW / 2, seenH / 3}, {0, seenH - 1}, {seenW - 1, seenH - 1}};
    const auto painted = [&] {
        for (const POINT p : places)
            if (PixelAt(note, 3 + p.x, 3 + p.y) != colour(p.x, p.y)) return false;
        return true;
    };
    if (PumpUntil(painted, 5000)) return;
    for (const POINT p : places)
        EXPECT_EQ(PixelAt(note, 3 + p.x, 3 + p.y), colour(p.x, p.y)) << "picture pixel " << p.x << "," << p.y;
}

// Waits until the program has dealt with everything given to it so far: a
// message sent to its window is taken only in a message loop, the program's
// own or that of a box it has opened.
inline void WaitUntilIdle(HWND window) {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, 15000, &answer);
}

// Every pixel of a window's client area, as its window DC gives them.
inline BitmapPixels WindowPixels(HWND hWnd) {
    RECT rc{};
    GetClientRect(hWnd, &rc);
    WindowDC window(hWnd);
    MemoryDC memory(window.get());
    ScopedBitmap copy(CreateCompatibleBitmap(window.get(), rc.right, rc.bottom));
    {
        SelectGuard select(memory.get(), copy.get());
        BitBlt(memory.get(), 0, 0, rc.right, rc.bottom, window.get(), 0, 0, SRCCOPY);
    }
    return ReadBitmapPixels(copy.get());
}

// A window's pixels once the program has painted it: it is made to paint
// what it still has to, and read until two readings agree.
inline BitmapPixels PaintedPixels(HWND hWnd) {
    UpdateWindow(hWnd);
    BitmapPixels last = WindowPixels(hWnd);
    PumpUntil([&] {
        BitmapPixels now = WindowPixels(hWnd);
        const bool same = now == last;
        last = std::move(now);
        return same;
    });
    return last;
}

}  // namespace program_commands
