// The whole program from outside, as the 16-bit program is tested too: the
// main window's system menu and its commands (new note, settings, auto
// save), the notes painted in their frames, and notes sized by the real
// mouse from the top-left corner, which moves the note's origin, kept by the
// save. (The settings dialog itself, auto save from the start, moving a note
// and sizing it from the bottom-right corner: e2e_settings_test.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/app.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/e2e_support.h"
#include "tests/note_menu_choice.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace e2e;

namespace {

const char kAutoSaveOff[] = "[Config]\r\nAutoSave=0\r\nSaveTime=300\r\nWaitTime=30\r\n";

// The rectangles of the notes a data file holds, in its order.
std::vector<RECT> StoredRects(const std::string& data) {
    std::vector<RECT> rects;
    for (std::size_t at = 0; at + sizeof(NoteFileHeader) <= data.size();) {
        NoteFileHeader h;
        std::memcpy(&h, data.data() + at, sizeof h);
        rects.push_back({h.rcWindow[0], h.rcWindow[1], h.rcWindow[2], h.rcWindow[3]});
        at += sizeof h + h.cbContent;
    }
    return rects;
}

// A file's size and time of writing, found without opening the file (all
// ones while there is none).
struct FileStat {
    ULONGLONG size = ~0ull;
    ULONGLONG written = ~0ull;
};
FileStat Stat(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return {};
    return {(static_cast<ULONGLONG>(a.nFileSizeHigh) << 32) | a.nFileSizeLow,
            (static_cast<ULONGLONG>(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime};
}

// The program's enabled, visible dialog with this caption, or null.
HWND DialogOf(const ChildProcess& program, const std::string& caption) {
    for (HWND w : program.Windows("#32770"))
        if (IsWindowVisible(w) && IsWindowEnabled(w) && WindowText(w) == caption) return w;
    return nullptr;
}

// The program started on `data` and `ini`, and its main window.
struct Running {
    Running(const std::string& data, const std::string& ini, std::size_t notes)
        : copy(data, ini), program(copy.exe(), copy.path()), main(WaitForProgram(program, notes, copy.file(kDataFileName))) {}
    // Closes the program (which saves) and gives what it left in the data file.
    std::string CloseAndRead() {
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_NE(program.Wait(10000), static_cast<DWORD>(STILL_ACTIVE)) << "the program did not end";
        return ReadFileBytes(copy.file(kDataFileName));
    }
    ProgramCopy copy;
    ChildProcess program;
    HWND main;
};

}  // namespace

TEST(ProgramSystemMenu, NewNoteComesCentredOnTheScreenEmptyAndIsNotStored) {
    const std::string data = DataFile({kTwoNotes[0]});
    Running run(data, kAutoSaveOff, 1);
    ASSERT_NE(run.main, nullptr);
    ASSERT_TRUE(PostMessageA(run.main, WM_SYSCOMMAND, IDM_NEW, 0));
    ASSERT_TRUE(PumpUntil([&] { return run.program.Windows(kNoteClass).size() == 2; }));
    const SIZE screen = ScreenSize();
    const RECT centred = {screen.cx / 2 - 64, screen.cy / 2 - 16, screen.cx / 2 + 64, screen.cy / 2 + 16};
    HWND added = NoteAt(run.program, centred);
    ASSERT_NE(added, nullptr) << "no note at " << RectText(centred);
    EXPECT_TRUE(PumpUntil([&] { return PixelAt(added, 64, 16) == kDefaultBack; })) << "an empty note is light grey";
    EXPECT_EQ(PixelAt(added, 126, 31), RGB(0x40, 0x40, 0x40));
    EXPECT_EQ(run.CloseAndRead(), data) << "an empty note is not stored";
}

namespace {

// Opens the main window's system menu from the keyboard and chooses the
// item `fromTheEnd` places up from its end (the last item is 1 up). The
// keys are real input, each step seen on the screen, and a menu that closed
// by itself (under Wine a late X focus event of the program ends it) is
// opened again: a menu closed is not a choice made.
bool ChooseFromSystemMenu(const ChildProcess& program, HWND main, int fromTheEnd) {
    // A pointer over the menu selects the item under it, and the program
    // may still be told of the pointer's place in an earlier test: it is kept
    // in a corner where no menu of the minimised main window comes.
    const SIZE screen = ScreenSize();
    const POINT clear = {screen.cx - 10, screen.cy - 10};
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The keys go to the foreground window's thread.
        SetForegroundWindow(main);
        PumpUntil([&] { return GetForegroundWindow() == main; });
        note_menu::KeepPointerAt(program, clear);
        PostMessageA(main, WM_SYSCOMMAND, SC_KEYMENU, ' ');
        HWND menu = nullptr;
        if (!PumpUntil([&] { return (menu = note_menu::OpenMenu(program)) != nullptr; })) continue;
        note_menu::KeepPointerAt(program, clear);
        // A menu opened from the keyboard comes with its first item
        // selected: End goes to the last (in the lower half of the menu),
        // then each Up one higher.
        RECT r{};
        GetWindowRect(menu, &r);
        int top = -1;
        const auto step = [&](WORD key, auto reached) {
            KeyPress(key);
            return PumpUntil(
                       [&] {
                           top = note_menu::HighlightTop(menu);
                           return reached(top) || !IsWindowVisible(menu);
                       },
                       2000) &&
                   reached(top);
        };
        bool selected = step(VK_END, [&](int now) { return now > (r.bottom - r.top) / 2; });
        for (int i = 1; i < fromTheEnd && selected; ++i) {
            const int before = top;
            selected = step(VK_UP, [&](int now) { return now >= 0 && now < before; });
        }
        note_menu::DealtWithItsEvents(program);
        if (!IsWindowVisible(menu)) continue;
        // A pointer come back over the menu may have moved the selection.
        selected = selected && note_menu::PointerAt(clear) && note_menu::HighlightTop(menu) == top;
        KeyPress(selected ? VK_RETURN : VK_ESCAPE);
        PumpUntil([&] { return !IsWindow(menu) || !IsWindowVisible(menu); }, 10000);
        if (selected) return true;
    }
    return false;
}

}  // namespace

// The items appended to the system menu, from its end: new note, settings, auto save.
TEST(ProgramSystemMenu, EndsInAutoSaveSettingsAndNewNote) {
    Running run(DataFile({kTwoNotes[0]}), kAutoSaveOff, 1);
    ASSERT_NE(run.main, nullptr);
    ASSERT_TRUE(ChooseFromSystemMenu(run.program, run.main, 1)) << "no choice from the system menu";
    EXPECT_TRUE(PumpUntil([&] { return run.program.Windows(kNoteClass).size() == 2; })) << "no new note";

    ASSERT_TRUE(ChooseFromSystemMenu(run.program, run.main, 2));
    HWND dialog = nullptr;
    EXPECT_TRUE(PumpUntil([&] { return (dialog = DialogOf(run.program, "設定")) != nullptr; })) << "no settings dialog";
    if (dialog) {
        Press(dialog, IDCANCEL);
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }));
    }

    ASSERT_TRUE(ChooseFromSystemMenu(run.program, run.main, 3));
    run.CloseAndRead();
    EXPECT_EQ(GetPrivateProfileIntA(kIniSection, "AutoSave", -1, run.copy.file(kIniFileName).c_str()), 1)
        << "auto save was not switched on";
}

TEST(ProgramSystemMenu, AutoSaveSwitchedOnSavesAtTheIntervalAndIsKept) {
    const std::string data = DataFile(kTwoNotes);
    Running run(data, "[Config]\r\nAutoSave=0\r\nSaveTime=1\r\nWaitTime=30\r\n", kTwoNotes.size());
    ASSERT_NE(run.main, nullptr);
    const std::string file = run.copy.file(kDataFileName);
    // The file is watched without opening it: a save meeting the test's
    // open file would fail.
    ASSERT_TRUE(WriteFileBytes(file, "spoilt"));
    ASSERT_TRUE(PostMessageA(run.main, WM_SYSCOMMAND, IDM_AUTOSAVE, 0));
    EXPECT_TRUE(PumpUntil([&] { return Stat(file).size == data.size(); }, 20000)) << "no auto save";
    // And again a second later, while the program runs on.
    const ULONGLONG first = Stat(file).written;
    EXPECT_TRUE(PumpUntil([&] { return Stat(file).written != first && Stat(file).size == data.size(); }, 20000))
        << "no second auto save";
    EXPECT_EQ(run.program.Wait(0), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(run.CloseAndRead(), data);
    EXPECT_EQ(GetPrivateProfileIntA(kIniSection, "AutoSave", -1, run.copy.file(kIniFileName).c_str()), 1);
}

TEST(ProgramNotes, ArePaintedInTheirColoursInsideARaisedFrame) {
    Running run(DataFile(kTwoNotes), kAutoSaveOff, kTwoNotes.size());
    ASSERT_NE(run.main, nullptr);
    for (const FixtureNote& n : kTwoNotes) {
        SCOPED_TRACE(n.text);
        HWND note = NoteAt(run.program, n.rc);
        ASSERT_NE(note, nullptr);
        const int w = n.rc.right - n.rc.left, h = n.rc.bottom - n.rc.top;
        // Below and right of the text, clear of it.
        ASSERT_TRUE(PumpUntil([&] { return PixelAt(note, w - 5, h - 5) == n.back; })) << "not painted";
        EXPECT_EQ(PixelAt(note, 0, 0), RGB(255, 255, 255));
        EXPECT_EQ(PixelAt(note, 0, h - 1), RGB(255, 255, 255));
        EXPECT_EQ(PixelAt(note, w / 2, 0), RGB(255, 255, 255));
        EXPECT_EQ(PixelAt(note, w - 1, h / 2), RGB(0x40, 0x40, 0x40));
        EXPECT_EQ(PixelAt(note, w / 2, h - 1), RGB(0x40, 0x40, 0x40));
        EXPECT_EQ(PixelAt(note, 1, h / 2 + 8), n.back);
    }
}

namespace {

// Whether the system's move or size loop runs in that thread.
bool InMoveOrSize(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMOVESIZE) != 0;
}

}  // namespace

TEST(ProgramNoteSize, FromTheTopLeftCornerByTheRealMouseAndTheSaveKeepsTheNewPlace) {
    const FixtureNote& n = kTwoNotes[0];  // (100, 120, 300, 180): 200 x 60
    const POINT by = {-20, -10};
    const RECT expected = {80, 110, 300, 180};
    Running run(DataFile({n}), kAutoSaveOff, 1);
    ASSERT_NE(run.main, nullptr);
    HWND note = NoteAt(run.program, n.rc);
    ASSERT_NE(note, nullptr);
    const int x = n.rc.left + 2, y = n.rc.top + 2;
    const DWORD thread = GetWindowThreadProcessId(note, nullptr);
    MouseMoveTo(x, y);
    ASSERT_TRUE(PumpUntil([&] {
        POINT at{};
        return GetCursorPos(&at) && at.x == x && at.y == y;
    })) << "the cursor did not come to the press";
    MouseButton(true, true);
    ASSERT_TRUE(PumpUntil([&] { return InMoveOrSize(thread); })) << "no size loop";
    // One step at a time, each once the loop has followed the one before.
    const auto between = [](LONG from, LONG to, int i) { return from + (to - from) * i / 5; };
    for (int i = 1; i <= 5; ++i) {
        const POINT to = {x + by.x * i / 5, y + by.y * i / 5};
        const RECT step = {between(n.rc.left, expected.left, i), between(n.rc.top, expected.top, i),
                           between(n.rc.right, expected.right, i), between(n.rc.bottom, expected.bottom, i)};
        const auto followed = [&] {
            POINT at{};
            return GetCursorPos(&at) && at.x == to.x && at.y == to.y && SameRect(WindowRectOf(note), step);
        };
        MouseMoveTo(to.x, to.y);
        if (!PumpUntil(followed)) {
            // Under Wine a stray pointer motion now and then takes the
            // pointer elsewhere (seen once: to the press's place in the
            // note's own coordinates, which sized the note to the screen's
            // corner) and the loop follows it; a real mouse moves on, and
            // the loop with it.
            POINT at{};
            GetCursorPos(&at);
            std::printf("step %d: the pointer was at %ld,%ld and the note at %s; moved again\n", i, at.x, at.y,
                        RectText(WindowRectOf(note)).c_str());
            MouseMoveTo(to.x, to.y);
        }
        EXPECT_TRUE(PumpUntil(followed)) << "step " << i << ": " << RectText(WindowRectOf(note)) << ", not "
                                         << RectText(step);
    }
    MouseButton(true, false);
    ASSERT_TRUE(PumpUntil([&] { return !InMoveOrSize(thread); })) << "the loop did not end";
    const std::vector<RECT> rects = StoredRects(run.CloseAndRead());
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(SameRect(rects[0], expected)) << RectText(rects[0]);
}
