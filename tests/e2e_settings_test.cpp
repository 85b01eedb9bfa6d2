// The whole program's settings and its notes on screen, from outside: the
// settings dialog and TAVIMEL.INI, the auto-save timer, a note painted in its
// colour at its place, moved and sized with the mouse and saved so.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>

#include "store/backup.h"
#include "tests/e2e_support.h"

using namespace e2e;
using testing_support::MouseButton;
using testing_support::MouseMoveTo;
using testing_support::Press;
using testing_support::ReadFileBytes;
using testing_support::WindowRectOf;

namespace {

// The program's modal dialog, once it is on the screen.
HWND WaitForDialog(const ChildProcess& program) {
    HWND dialog = nullptr;
    PumpUntil(
        [&] {
            for (HWND w : program.Windows("#32770"))
                if (IsWindowVisible(w)) dialog = w;
            return dialog != nullptr;
        },
        10000);
    return dialog;
}

// The data file as the program writes it, but with the note's second copy of
// its place blank: it reads nothing there and writes the place again.
std::string WithoutSecondPlace(std::string data) {
    constexpr std::size_t kCopyAt = 12;
    std::memset(data.data() + kCopyAt, 0, 8);
    return data;
}

// A field of another program's dialog, asked for its text (the control
// keeps it; the window's own name is not kept up to date).
std::string FieldText(HWND dialog, int id) {
    char text[32] = {};
    SendMessageA(GetDlgItem(dialog, id), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

int IniNumber(const ProgramCopy& copy, const char* key) {
    return static_cast<int>(GetPrivateProfileIntA(kIniSection, key, -1, copy.file(kIniFileName).c_str()));
}

// Moves the mouse and waits until the system has the cursor there.
void MouseTo(int x, int y) {
    MouseMoveTo(x, y);
    PumpUntil([&] {
        POINT at{};
        return GetCursorPos(&at) && at.x == x && at.y == y;
    });
}

// True while the window's thread runs the system's loop that moves or sizes it.
bool InMoveLoop(HWND hWnd) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(hWnd, nullptr), &info) && (info.flags & GUI_INMOVESIZE);
}

// The window's rectangle after a drag of (dx, dy): the whole of it moved,
// or, when sized, its right and bottom edges.
RECT Shifted(const RECT& r, int dx, int dy, bool sizing) {
    return {r.left + (sizing ? 0 : dx), r.top + (sizing ? 0 : dy), r.right + dx, r.bottom + dy};
}

// Presses the left button at (x, y), moves the mouse (dx, dy) in ten steps
// and lets go once the system's loop that the note hands the press to has
// followed it; gives the window's rectangle then. The loop counts from the
// first motion it sees, which may be the first step or the press's own place.
RECT Drag(HWND hWnd, int x, int y, int dx, int dy, bool sizing) {
    const RECT before = WindowRectOf(hWnd);
    const RECT all = Shifted(before, dx, dy, sizing);
    const RECT lessFirstStep = Shifted(before, dx - dx / 10, dy - dy / 10, sizing);
    MouseTo(x, y);
    MouseButton(true, true);
    EXPECT_TRUE(PumpUntil([&] { return InMoveLoop(hWnd); })) << "no move or size loop";
    for (int step = 1; step <= 10; ++step) MouseTo(x + dx * step / 10, y + dy * step / 10);
    EXPECT_TRUE(PumpUntil([&] {
        const RECT now = WindowRectOf(hWnd);
        return SameRect(now, all) || SameRect(now, lessFirstStep);
    })) << testing_support::RectText(WindowRectOf(hWnd)) << " for " << testing_support::RectText(all);
    MouseButton(true, false);
    EXPECT_TRUE(PumpUntil([&] { return !InMoveLoop(hWnd); })) << "the loop did not end";
    return WindowRectOf(hWnd);
}

COLORREF ScreenPixel(int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
}

}  // namespace

TEST(ProgramSettings, TheSettingsDialogShowsTheFileAndWritesWhatIsTypedOnOk) {
    const std::string data = DataFile({kTwoNotes[0]});
    ProgramCopy copy(data, "[Config]\r\nSaveTime=600\r\nWaitTime=45\r\n");
    ChildProcess program(copy.exe(), TempRoot());
    HWND main = WaitForProgram(program, 1, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);

    PostMessageA(main, WM_SYSCOMMAND, IDM_SETTINGS, 0);
    HWND dialog = WaitForDialog(program);
    ASSERT_NE(dialog, nullptr) << "no settings dialog";
    EXPECT_EQ(FieldText(dialog, IDC_SAVETIME), "600");
    EXPECT_EQ(FieldText(dialog, IDC_WAITTIME), "45");
    // The largest number the 16-bit field holds, and one that is no number.
    SetDlgItemTextA(dialog, IDC_SAVETIME, "65535");
    SetDlgItemTextA(dialog, IDC_WAITTIME, "soon");
    Press(dialog, IDOK);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    EXPECT_EQ(IniNumber(copy, "SaveTime"), 65535);
    EXPECT_EQ(IniNumber(copy, "WaitTime"), 0);

    // Cancel keeps the file as it is.
    PostMessageA(main, WM_SYSCOMMAND, IDM_SETTINGS, 0);
    dialog = WaitForDialog(program);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(FieldText(dialog, IDC_SAVETIME), "65535");
    SetDlgItemTextA(dialog, IDC_SAVETIME, "5");
    Press(dialog, IDCANCEL);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 10000));
    EXPECT_EQ(IniNumber(copy, "SaveTime"), 65535);

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(10000), 0u);
}

TEST(ProgramSettings, AutoSaveSavesAtItsIntervalWhileTheProgramRuns) {
    const std::string data = DataFile({kTwoNotes[0]});
    ProgramCopy copy(WithoutSecondPlace(data), "[Config]\r\nAutoSave=1\r\nSaveTime=1\r\n");
    ChildProcess program(copy.exe(), TempRoot());
    HWND main = WaitForProgram(program, 1, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);
    // The system menu shows auto save on.
    EXPECT_TRUE(GetMenuState(GetSystemMenu(main, FALSE), IDM_AUTOSAVE, MF_BYCOMMAND) & MF_CHECKED);
    // A save keeps the file it replaces (asked after by name: an open of the
    // data file could stand in the way of a save).
    EXPECT_TRUE(PumpUntil([&] { return testing_support::FileExists(copy.file(kBackupFileName)); }, 10000))
        << "no auto save within 10 s of a 1-second interval";
    EXPECT_EQ(WaitForSingleObject(program.handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // Switched off from the system menu: the switch is in the file at the
    // save of the end.
    PostMessageA(main, WM_SYSCOMMAND, IDM_AUTOSAVE, 0);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), data);
    EXPECT_EQ(IniNumber(copy, "AutoSave"), 0);
}

TEST(ProgramNotes, ANoteIsPaintedInItsColourAtItsPlaceAndTheMouseMovesAndSizesIt) {
    const FixtureNote& note = kTwoNotes[0];
    ProgramCopy copy(DataFile({note}), "");
    ChildProcess program(copy.exe(), TempRoot());
    HWND main = WaitForProgram(program, 1, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);
    HWND hWnd = NoteAt(program, note.rc);
    ASSERT_NE(hWnd, nullptr) << "no note at its stored place";
    // Inside the frame, below the text: the note's own colour.
    const int x = note.rc.right - 12;
    const int y = note.rc.bottom - 8;
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(x, y) == note.back; }))
        << std::hex << ScreenPixel(x, y) << " where the note's colour " << note.back << " is";

    // Dragged by the middle of its top edge's inside, 100 pixels right and
    // 60 down; then sized by its bottom right corner, 40 wider and 20 higher.
    const RECT moved = Drag(hWnd, (note.rc.left + note.rc.right) / 2, note.rc.top + 10, 100, 60, false);
    const RECT sized = Drag(hWnd, moved.right - 3, moved.bottom - 3, 40, 20, true);
    EXPECT_TRUE(SameRect(WindowRectOf(hWnd), sized));

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(10000), 0u);
    FixtureNote saved = note;
    saved.rc = sized;
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), DataFile({saved}));
}
