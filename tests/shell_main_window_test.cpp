// The main window: its classes, its system menu and NoteMenu, staying
// minimised, the auto-save timer and its toggle, the settings dialog, and the
// program's course through TavimelMain.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "note/note_window.h"
#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/main_window.h"
#include "shell/tray_icon.h"
#include "store/data_file.h"
#include "tests/store_support.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

std::string MenuText(HMENU hMenu, UINT position) {
    char text[128] = {};
    const int n = GetMenuStringA(hMenu, position, text, sizeof text, MF_BYPOSITION);
    return std::string(text, n > 0 ? n : 0);
}

MENUITEMINFOA MenuItem(HMENU hMenu, UINT position) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
    GetMenuItemInfoA(hMenu, position, TRUE, &info);
    return info;
}

bool HasCommand(HMENU hMenu, UINT command) { return GetMenuState(hMenu, command, MF_BYCOMMAND) != UINT(-1); }

bool AutoSaveChecked() { return (GetMenuState(hSysMenu, IDM_AUTOSAVE, MF_BYCOMMAND) & MF_CHECKED) != 0; }

// Counts the auto-save timer's ticks as they reach the main window.
class AutoSaveTicks {
public:
    explicit AutoSaveTicks(HWND hWnd) : hWnd_(hWnd) {
        count_ = 0;
        original_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AutoSaveTicks::Proc)));
    }
    ~AutoSaveTicks() {
        if (IsWindow(hWnd_)) SetWindowLongPtrA(hWnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    }
    int count() const { return count_; }

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg == WM_TIMER && wParam == IDT_AUTOSAVE) ++count_;
        return CallWindowProcA(original_, hWnd, msg, wParam, lParam);
    }
    HWND hWnd_;
    static inline int count_ = 0;
    static inline WNDPROC original_ = nullptr;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(CreateMainWindow(folder.module())); }
    // True when timer 0 was running; it runs no more afterwards.
    static bool TimerWasRunning() { return KillTimer(hWndMain, IDT_AUTOSAVE) != 0; }
    ProgramFolder folder;
};

}  // namespace

TEST(WindowClasses, AreRegisteredWithTheirAttributes) {
    ProgramFolder folder;
    struct Expected {
        const char* name;
        UINT style;
        WNDPROC proc;
        HICON icon;
    };
    const Expected classes[] = {
        {kNoteClass, CS_BYTEALIGNWINDOW | CS_DBLCLKS, ChildWndProc, nullptr},
        {kMainClass, 0, MainWndProc, LoadIconA(hInst, "TAVIMEL")},
    };
    ASSERT_NE(classes[1].icon, nullptr);
    for (const Expected& e : classes) {
        SCOPED_TRACE(e.name);
        WNDCLASSA wc{};
        ASSERT_TRUE(GetClassInfoA(hInst, e.name, &wc));
        EXPECT_EQ(wc.style, e.style);
        EXPECT_EQ(wc.lpfnWndProc, e.proc);
        EXPECT_EQ(wc.hIcon, e.icon);
        EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, IDC_ARROW));
        EXPECT_EQ(wc.hbrBackground, GetStockObject(LTGRAY_BRUSH));
        EXPECT_EQ(wc.lpszMenuName, nullptr);
        EXPECT_EQ(wc.cbClsExtra, 0);
        EXPECT_EQ(wc.cbWndExtra, 0);
    }
}

TEST_F(MainWindowTest, IsMinimisedWithItsCaptionAndStyle) {
    ASSERT_TRUE(IsWindow(hWndMain));
    char cls[32];
    GetClassNameA(hWndMain, cls, sizeof cls);
    EXPECT_STREQ(cls, kMainClass);
    EXPECT_EQ(WindowText(hWndMain), build::kMainCaption);
    // The system adds a caption and sibling clipping to every overlapped
    // window, and the edge that goes with the caption.
    const DWORD style = static_cast<DWORD>(GetWindowLongA(hWndMain, GWL_STYLE));
    EXPECT_EQ(style & kMainWindowStyle, kMainWindowStyle);
    EXPECT_EQ(style & (WS_POPUP | WS_CHILD | WS_THICKFRAME | WS_MAXIMIZE), 0u);
    EXPECT_EQ(GetWindowLongA(hWndMain, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, 0);
    EXPECT_EQ(GetParent(hWndMain), nullptr);
    EXPECT_EQ(GetMenu(hWndMain), nullptr);
    EXPECT_TRUE(IsIconic(hWndMain));
    EXPECT_TRUE(IsWindowVisible(hWndMain));
}

TEST_F(MainWindowTest, SystemMenuLosesTheSizingItemsAndGainsThreeCommands) {
    ASSERT_EQ(hSysMenu, GetSystemMenu(hWndMain, FALSE));
    for (UINT gone : {SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE, SC_SIZE}) EXPECT_FALSE(HasCommand(hSysMenu, gone)) << gone;
    EXPECT_TRUE(HasCommand(hSysMenu, SC_MOVE));
    EXPECT_TRUE(HasCommand(hSysMenu, SC_CLOSE));

    const int count = GetMenuItemCount(hSysMenu);
    ASSERT_GE(count, 4);
    struct Added {
        UINT id;
        std::string text;
    };
    // "設定" spelled in code page 932 bytes: the texts must reach the menu
    // in the program's code page.
    const Added added[] = {{IDM_AUTOSAVE, "オートセーブ"}, {IDM_SETTINGS, "\x90\xdd\x92\xe8"}, {IDM_NEW, "新規"}};
    for (int i = 0; i < 3; ++i) {
        const UINT position = static_cast<UINT>(count - 3 + i);
        const MENUITEMINFOA item = MenuItem(hSysMenu, position);
        EXPECT_EQ(item.wID, added[i].id) << i;
        EXPECT_EQ(item.fType, static_cast<UINT>(MFT_STRING)) << i;
        EXPECT_EQ(item.fState & (MFS_CHECKED | MFS_GRAYED | MFS_DISABLED), 0u) << i;
        EXPECT_EQ(MenuText(hSysMenu, position), added[i].text) << i;
    }
    EXPECT_FALSE(MenuItem(hSysMenu, static_cast<UINT>(count - 4)).fType & MFT_SEPARATOR);
}

TEST_F(MainWindowTest, NoteMenuHoldsFifteenEntriesInOrder) {
    struct Entry {
        UINT id;
        const char* text;  // null: separator
    };
    const Entry expected[] = {
        {IDM_TOPMOST, "常に上面"}, {IDM_COLOR, "色指定"},   {0, nullptr},
        {IDM_NEW, "新規"},         {IDM_EXIT, "終了"},       {IDM_PEEL, "はがす"},
        {IDM_PARK, "一時待避"},    {0, nullptr},             {IDM_PASTE, "貼付"},
        {IDM_COPY, "複写"},        {0, nullptr},             {IDM_LOADBMP, "BMPﾌｧｲﾙ読込"},
        {IDM_AUTOZOOM, "オートズーム"}, {0, nullptr},        {IDM_EDITTEXT, "テキスト編集"},
    };
    ASSERT_TRUE(IsMenu(hNoteMenu));
    ASSERT_EQ(GetMenuItemCount(hNoteMenu), 15);
    for (UINT i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        const MENUITEMINFOA item = MenuItem(hNoteMenu, i);
        EXPECT_EQ(item.wID, expected[i].id);
        if (expected[i].text) {
            EXPECT_EQ(item.fState & (MFS_CHECKED | MFS_GRAYED | MFS_DISABLED), 0u);
            EXPECT_EQ(item.fType, static_cast<UINT>(MFT_STRING));
            EXPECT_EQ(MenuText(hNoteMenu, i), expected[i].text);
        } else {
            EXPECT_EQ(item.fType, static_cast<UINT>(MFT_SEPARATOR));
        }
    }
    // A pop-up of its own, attached to no window.
    EXPECT_NE(hNoteMenu, hSysMenu);
    EXPECT_NE(hNoteMenu, GetMenu(hWndMain));
}

TEST_F(MainWindowTest, RestoringOrMaximisingMinimisesItAgainAndTheNotesStayShownInTheirOrder) {
    // The system hides an owner's windows when it is minimised: the notes
    // must not go with it.
    HWND lower = MakeNote(100, 100, 128, 32);
    HWND upper = MakeNote(150, 110, 128, 32);
    SetWindowPos(upper, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const auto notesAsBefore = [&] {
        EXPECT_TRUE(IsWindowVisible(lower));
        EXPECT_TRUE(IsWindowVisible(upper));
        bool above = false;
        for (HWND w = GetWindow(upper, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) above |= w == lower;
        EXPECT_TRUE(above) << "the notes changed places in the z-order";
        EXPECT_TRUE(SameRect(WindowRectOf(lower), {100, 100, 228, 132}));
    };
    for (int show : {SW_RESTORE, SW_SHOWNORMAL, SW_MAXIMIZE}) {
        SCOPED_TRACE(show);
        ShowWindow(hWndMain, show);
        Pump(20);
        EXPECT_TRUE(IsIconic(hWndMain));
        EXPECT_FALSE(IsZoomed(hWndMain));
        notesAsBefore();
    }
    // As a click on its taskbar button asks for it.
    SendMessageA(hWndMain, WM_SYSCOMMAND, SC_RESTORE, 0);
    Pump(20);
    EXPECT_TRUE(IsIconic(hWndMain));
    notesAsBefore();
    // What Windows does to the owned windows of a window it minimises (Wine
    // leaves that out).
    ShowOwnedPopups(hWndMain, FALSE);
    Pump(20);
    notesAsBefore();
}

TEST_F(MainWindowTest, TrayMenuHoldsTheSystemMenusCommandsAndExit) {
    // The system menu's three items as they stand, and 終了 after a separator.
    const int count = GetMenuItemCount(hSysMenu);
    ASSERT_GE(count, 3);
    for (int autoSave : {0, 1}) {
        SCOPED_TRACE(autoSave);
        if (bAutoSave != autoSave) ToggleAutoSave(hWndMain);
        HMENU tray = BuildTrayMenu();
        ASSERT_NE(tray, nullptr);
        ASSERT_EQ(GetMenuItemCount(tray), 5);
        for (int i = 0; i < 3; ++i) {
            const MENUITEMINFOA item = MenuItem(tray, static_cast<UINT>(i));
            const MENUITEMINFOA sys = MenuItem(hSysMenu, static_cast<UINT>(count - 3 + i));
            EXPECT_EQ(item.wID, sys.wID) << i;
            EXPECT_EQ(MenuText(tray, static_cast<UINT>(i)), MenuText(hSysMenu, static_cast<UINT>(count - 3 + i))) << i;
            EXPECT_EQ(item.fState & MFS_CHECKED, sys.fState & MFS_CHECKED) << i;
            EXPECT_EQ(item.fState & (MFS_GRAYED | MFS_DISABLED), 0u) << i;
        }
        EXPECT_EQ((GetMenuState(tray, IDM_AUTOSAVE, MF_BYCOMMAND) & MF_CHECKED) != 0, autoSave == 1);
        EXPECT_TRUE(MenuItem(tray, 3).fType & MFT_SEPARATOR);
        EXPECT_EQ(MenuItem(tray, 4).wID, static_cast<UINT>(IDM_EXIT));
        EXPECT_EQ(MenuText(tray, 4), "終了");
        DestroyMenu(tray);
    }
    ToggleAutoSave(hWndMain);
    EXPECT_FALSE(TimerWasRunning());
}

TEST_F(MainWindowTest, TrayIconLivesAsLongAsTheMainWindowInTheWin32Programs) {
    // Changing an icon succeeds only while it is there.
    const auto iconThere = [](HWND hWnd) {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = hWnd;
        data.uID = kTrayIconId;
        data.uFlags = NIF_TIP;
        GetWindowTextW(hWnd, data.szTip, static_cast<int>(std::size(data.szTip)));
        return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
    };
    HWND main = hWndMain;
    EXPECT_EQ(iconThere(main), !build::kWin16) << "Windows 3.1 has no notification area";
    DestroyWindow(main);
    EXPECT_FALSE(iconThere(main));
}

TEST_F(MainWindowTest, AutoSaveToggleStartsAndKillsTimerZero) {
    ASSERT_EQ(bAutoSave, 0);
    EXPECT_FALSE(AutoSaveChecked());
    // A period of 0 seconds: the timer ticks as fast as the system lets it.
    nSaveTime = 0;
    AutoSaveTicks ticks(hWndMain);
    Pump(150);
    EXPECT_EQ(ticks.count(), 0) << "no timer runs while auto save is off";

    SendMessageA(hWndMain, WM_SYSCOMMAND, IDM_AUTOSAVE, 0);
    EXPECT_EQ(bAutoSave, 1);
    EXPECT_TRUE(AutoSaveChecked());
    // Several ticks: each one saves and starts the timer again. A save
    // flushes its file to the disk, which takes what the disk takes.
    for (int next = 1; next <= 3; ++next)
        ASSERT_TRUE(PumpUntil([&] { return ticks.count() >= next; }, 10000)) << "tick " << next;

    SendMessageA(hWndMain, WM_SYSCOMMAND, IDM_AUTOSAVE, 0);
    EXPECT_EQ(bAutoSave, 0);
    EXPECT_FALSE(AutoSaveChecked());
    const int afterOff = ticks.count();
    Pump(150);
    EXPECT_EQ(ticks.count(), afterOff);
    EXPECT_FALSE(TimerWasRunning());
}

TEST_F(MainWindowTest, AutoSaveSwitchedOffWhileATicksSaveSaysItFailedStaysOff) {
    nSaveTime = 0;
    AutoSaveTicks ticks(hWndMain);
    // The tick's save fails: its temporary file cannot be made.
    ASSERT_TRUE(CreateDirectoryA(folder.file("Tavimel.Tmp").c_str(), nullptr));
    bool switchedOff = false;
    store_test::MessageBoxCatcher catcher([&] {
        SendMessageA(hWndMain, WM_SYSCOMMAND, IDM_AUTOSAVE, 0);
        switchedOff = bAutoSave == 0;
    });
    SendMessageA(hWndMain, WM_SYSCOMMAND, IDM_AUTOSAVE, 0);
    // Done once the tick that opened the message has returned.
    ASSERT_TRUE(PumpUntil([&] { return switchedOff; }, 3000));
    EXPECT_EQ(catcher.texts(), std::vector<std::string>{store_test::kCannotWrite});
    EXPECT_FALSE(AutoSaveChecked());
    EXPECT_FALSE(TimerWasRunning()) << "timer 0 runs with auto save off";
    const int afterOff = ticks.count();
    Pump(150);
    EXPECT_EQ(ticks.count(), afterOff);
}

TEST_F(MainWindowTest, AutoSavePeriodDoesNotOverflow) {
    // 4294968 s is 4294968000 ms: cut to 32 bits that would be 704 ms.
    nSaveTime = 4294968;
    AutoSaveTicks ticks(hWndMain);
    SendMessageA(hWndMain, WM_SYSCOMMAND, IDM_AUTOSAVE, 0);
    Pump(1500);
    EXPECT_EQ(ticks.count(), 0);
    EXPECT_TRUE(TimerWasRunning());
}

TEST_F(MainWindowTest, ANewSaveTimeTakesEffectWhenTimerZeroStartsAgain) {
    nSaveTime = 2;
    AutoSaveTicks ticks(hWndMain);
    SendMessageA(hWndMain, WM_SYSCOMMAND, IDM_AUTOSAVE, 0);
    ASSERT_EQ(bAutoSave, 1);
    // As the settings dialog leaves it: the running timer keeps its period.
    nSaveTime = 0;
    Pump(1000);
    EXPECT_EQ(ticks.count(), 0) << "the running timer was not started again with the new period";
    ASSERT_TRUE(PumpUntil([&] { return ticks.count() >= 1; }, 4000)) << "the two seconds' tick";
    // The tick saved and started the timer again, now with a period of 0:
    // each next tick comes sooner after the save before it than the old
    // period of two seconds would let it, however long the saves take.
    for (int next = 2; next <= 4; ++next)
        ASSERT_TRUE(PumpUntil([&] { return ticks.count() >= next; }, 1900)) << "tick " << next << " came late";
    EXPECT_TRUE(TimerWasRunning());
}

TEST(MainWindowStart, AutoSaveFromTheSettingsFileStartsTimerZero) {
    ProgramFolder folder;
    const std::string ini = folder.file(kIniFileName);
    WritePrivateProfileStringA(kIniSection, "AutoSave", "1", ini.c_str());
    WritePrivateProfileStringA(kIniSection, "SaveTime", "1", ini.c_str());
    ASSERT_TRUE(CreateMainWindow(folder.module()));
    EXPECT_EQ(bAutoSave, 1);
    EXPECT_TRUE(GetMenuState(hSysMenu, IDM_AUTOSAVE, MF_BYCOMMAND) & MF_CHECKED);

    AutoSaveTicks ticks(hWndMain);
    // The period is SaveTime seconds, counted again after every save.
    Pump(600);
    EXPECT_EQ(ticks.count(), 0);
    for (int next = 1; next <= 2; ++next)
        ASSERT_TRUE(PumpUntil([&] { return ticks.count() >= next; }, 10000)) << "tick " << next;
    EXPECT_TRUE(FileExists(folder.file(kDataFileName)));
}

namespace {

struct SettingsCase {
    const char* name;
    const char* saveText;  // null: the field is left as it opened
    const char* waitText;
    enum { kOkButton, kEnterKey, kEscapeKey, kCloseItem } how;
    std::int32_t saveTime;  // the settings afterwards
    std::int32_t waitTime;
    const char* savedSaveTime;  // in the settings file afterwards; null: no key
    const char* savedWaitTime;
};

const SettingsCase kSettingsCases[] = {
    {"OkUnchanged", nullptr, nullptr, SettingsCase::kOkButton, 300, 30, "300", "30"},
    {"EnterWithNewTimes", "600", "45", SettingsCase::kEnterKey, 600, 45, "600", "45"},
    {"OkWithEmptyInterval", "", nullptr, SettingsCase::kOkButton, 0, 30, "0", "30"},
    {"EscapeChangesNothing", "999", "99", SettingsCase::kEscapeKey, 300, 30, nullptr, nullptr},
    {"CloseItemChangesNothing", "999", "99", SettingsCase::kCloseItem, 300, 30, nullptr, nullptr},
    {"OkWithTheLargest16BitNumber", "65535", "65535", SettingsCase::kOkButton, 65535, 65535, "65535", "65535"},
    // The 16-bit fields take numbers up to 65535; a larger one reads as 0.
    {"OkWithNumbersBeyond16Bits", "70000", "65536", SettingsCase::kOkButton, build::kWin16 ? 0 : 70000,
     build::kWin16 ? 0 : 65536, build::kWin16 ? "0" : "70000", build::kWin16 ? "0" : "65536"},
};

std::string IniValue(const std::string& ini, const char* key) {
    char value[64];
    GetPrivateProfileStringA(kIniSection, key, "(none)", value, sizeof value, ini.c_str());
    return value;
}

class SettingsDialogTest : public MainWindowTest, public ::testing::WithParamInterface<SettingsCase> {};

}  // namespace

TEST_P(SettingsDialogTest, WritesTheTimesOnOkOnly) {
    const SettingsCase& c = GetParam();
    std::string caption, shownSave, shownWait;
    HWND owner = nullptr;
    bool done = false;
    ModalDriver driver([&](HWND dialog) {
        if (!dialog || done) return;
        done = true;
        caption = WindowText(dialog);
        owner = GetWindow(dialog, GW_OWNER);
        shownSave = ItemText(dialog, IDC_SAVETIME);
        shownWait = ItemText(dialog, IDC_WAITTIME);
        if (c.saveText) SetDlgItemTextA(dialog, IDC_SAVETIME, c.saveText);
        if (c.waitText) SetDlgItemTextA(dialog, IDC_WAITTIME, c.waitText);
        HWND field = GetDlgItem(dialog, IDC_SAVETIME);
        switch (c.how) {
        case SettingsCase::kOkButton:
            SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            break;
        case SettingsCase::kEnterKey:
            PostMessageA(field, WM_KEYDOWN, VK_RETURN, 0);
            break;
        case SettingsCase::kEscapeKey:
            PostMessageA(field, WM_KEYDOWN, VK_ESCAPE, 0);
            break;
        case SettingsCase::kCloseItem:
            PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
    });
    EXPECT_EQ(SendMessageA(hWndMain, WM_SYSCOMMAND, IDM_SETTINGS, 0), 0);
    ASSERT_TRUE(done) << "the dialog did not open";
    EXPECT_EQ(caption, "設定");
    EXPECT_EQ(owner, hWndMain);
    EXPECT_EQ(shownSave, "300");
    EXPECT_EQ(shownWait, "30");

    EXPECT_EQ(nSaveTime, c.saveTime);
    EXPECT_EQ(nWaitTime, c.waitTime);
    const std::string ini = folder.file(kIniFileName);
    EXPECT_EQ(IniValue(ini, "SaveTime"), c.savedSaveTime ? c.savedSaveTime : "(none)");
    EXPECT_EQ(IniValue(ini, "WaitTime"), c.savedWaitTime ? c.savedWaitTime : "(none)");
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsDialogTest, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(InstanceMutexName, IsOneNamePerDataFileWhateverTheCase) {
    const std::string path = "C:\\Users\\Someone\\Notes\\Tavimel.Dat";
    const std::string name = InstanceMutexName(path);
    EXPECT_EQ(name.find('\\'), std::string::npos);
    EXPECT_EQ(InstanceMutexName("c:\\users\\someone\\notes\\TAVIMEL.DAT"), name);
    EXPECT_NE(InstanceMutexName("C:\\Users\\Someone\\Notes2\\Tavimel.Dat"), name);
    EXPECT_NE(InstanceMutexName("D:\\Users\\Someone\\Notes\\Tavimel.Dat"), name);
    // A path as long as the program takes still gives a usable object name.
    const std::string deep = "C:\\" + std::string(240, 'a') + "\\Tavimel.Dat";
    const std::string deepName = InstanceMutexName(deep);
    EXPECT_LT(deepName.size(), 64u);
    HANDLE mutex = CreateMutexA(nullptr, FALSE, deepName.c_str());
    EXPECT_NE(mutex, nullptr);
    if (mutex) CloseHandle(mutex);
}

TEST(DataFileGuardName, IsOneNamePerFolderByWhateverNameItIsReached) {
    TempDir dir;
    TempDir other;
    const std::string name = DataFileGuardName(dir.file(kDataFileName));
    EXPECT_EQ(name.find('\\'), std::string::npos);
    EXPECT_LT(name.size(), 64u);
    EXPECT_NE(name, InstanceMutexName(dir.file(kDataFileName))) << "the folder's identity was not used";

    std::string lower = dir.file(kDataFileName);
    CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    char shortPath[MAX_PATH];
    const DWORD n = GetShortPathNameA(dir.path().c_str(), shortPath, sizeof shortPath);
    ASSERT_GT(n, 0u);
    std::vector<std::string> spellings = {lower, std::string(shortPath) + "\\Tavimel.Dat"};
    // Under Wine, the same folder through the drive of the whole Unix file system.
    const std::string unix = UnixPath(dir.path());
    if (!unix.empty()) {
        std::string z = "Z:" + unix;
        for (char& c : z)
            if (c == '/') c = '\\';
        spellings.push_back(z + "\\Tavimel.Dat");
    }
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(DataFileGuardName(spelling), name);
    }
    EXPECT_NE(DataFileGuardName(other.file(kDataFileName)), name);
    // A folder that cannot be opened is named by its spelling.
    const std::string missing = dir.path() + "\\gone\\Tavimel.Dat";
    EXPECT_EQ(DataFileGuardName(missing), InstanceMutexName(missing));
}

TEST(TavimelMain, RunsUntilTheMainWindowClosesHoldingTheDataFileMeanwhile) {
    // Only the note class: TavimelMain registers the main window's itself.
    ProgramFolder folder(false);
    bool mutexHeld = false;
    bool iconic = false;
    bool closed = false;
    ModalDriver driver([&](HWND) {
        if (closed || !hWndMain || !IsWindow(hWndMain)) return;
        closed = true;
        iconic = IsIconic(hWndMain) != 0;
        // Another start next to the same data file would find the claim.
        const DataFileClaim probe;
        mutexHeld = probe.heldElsewhere();
        PostMessageA(hWndMain, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(TavimelMain(folder.module(), nullptr), 0);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(iconic);
    EXPECT_TRUE(mutexHeld);
    EXPECT_FALSE(IsWindow(hWndMain));

    // The claim ends with the run: the next start goes on.
    UnregisterClassA(kMainClass, folder.module());
    closed = false;
    EXPECT_EQ(TavimelMain(folder.module(), nullptr), 0);
    EXPECT_TRUE(closed);
}

namespace {

// What a user sees of the notes from the start to the end of a run: their
// stacking and the active window once they are loaded, and which windows are
// made active, and when the file is written, as they go.
class StartAndEndWatch {
public:
    StartAndEndWatch() {
        watch_ = this;
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, &StartAndEndWatch::Seen, nullptr, GetCurrentThreadId());
    }
    ~StartAndEndWatch() {
        if (hook_) UnhookWindowsHookEx(hook_);
        watch_ = nullptr;
    }
    StartAndEndWatch(const StartAndEndWatch&) = delete;
    StartAndEndWatch& operator=(const StartAndEndWatch&) = delete;

    // Set when the end begins; from then on activations and destructions are kept.
    std::string dataFile;
    bool ending = false;
    std::vector<HWND> activatedNotes;  // notes made active during the end
    int notesDestroyed = 0;
    std::string fileAtFirstDestroy;  // the data file when the first note went

private:
    static bool IsNote(HWND hWnd) {
        char cls[32] = {};
        GetClassNameA(hWnd, cls, sizeof cls);
        return std::string(cls) == kNoteClass;
    }
    static LRESULT CALLBACK Seen(int code, WPARAM wParam, LPARAM lParam) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lParam);
        StartAndEndWatch* w = watch_;
        if (code == HC_ACTION && w && w->ending) {
            const bool activated = (m->message == WM_ACTIVATE && LOWORD(m->wParam) != WA_INACTIVE) ||
                                   (m->message == WM_NCACTIVATE && m->wParam);
            if (activated && IsNote(m->hwnd)) w->activatedNotes.push_back(m->hwnd);
            if (m->message == WM_DESTROY && IsNote(m->hwnd) && w->notesDestroyed++ == 0)
                w->fileAtFirstDestroy = ReadFileBytes(w->dataFile);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline StartAndEndWatch* watch_ = nullptr;
    HHOOK hook_ = nullptr;
};

// This thread's notes from the top of the stacking down.
std::vector<HWND> NotesTopDown() {
    std::vector<HWND> notes;
    const std::vector<HWND> ours = ThreadNotes();
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
        if (std::find(ours.begin(), ours.end(), h) != ours.end()) notes.push_back(h);
    return notes;
}

}  // namespace

TEST(TavimelMain, LoadedNotesStackByTheirBandAndTheEndMakesNoNoteActive) {
    // Stored order, and whether each is always on top.
    const std::vector<std::vector<bool>> arrangements = {
        {false, true, false, true, false},
        {true, false, true},
    };
    for (const std::vector<bool>& topmost : arrangements) {
        SCOPED_TRACE("the last stored note is " + std::string(topmost.back() ? "on top" : "ordinary"));
        ProgramFolder folder(false);
        std::string file;
        for (std::size_t i = 0; i < topmost.size(); ++i) {
            store_test::StoredNote n;
            const auto x = static_cast<std::int16_t>(40 + 150 * i);
            n.rect[0] = x, n.rect[1] = 100, n.rect[2] = static_cast<std::int16_t>(x + 200), n.rect[3] = 160;
            n.topmost = topmost[i] ? 1 : 0;
            n.content = "note " + std::to_string(i) + '\0';
            file += store_test::Stored(n);
        }
        ASSERT_TRUE(WriteFileBytes(folder.file(kDataFileName), file));

        StartAndEndWatch watch;
        watch.dataFile = folder.file(kDataFileName);
        std::vector<HWND> made;  // in stored order
        std::vector<HWND> stacked;
        HWND active = nullptr;
        bool closed = false;
        ModalDriver driver([&](HWND) {
            if (closed || !hWndMain || !IsWindow(hWndMain)) return;
            closed = true;
            for (HGLOBAL h : store_test::Records()) made.push_back(store_test::RecordAt(h).hWnd);
            stacked = NotesTopDown();
            active = GetActiveWindow();
            // The save at the end must write it anew before any note goes.
            WriteFileBytes(watch.dataFile, "spoilt");
            watch.ending = true;
            PostMessageA(hWndMain, WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(TavimelMain(folder.module(), nullptr), 0);
        ASSERT_TRUE(closed);
        ASSERT_EQ(made.size(), topmost.size());

        // The always-on-top notes above the others; in each band the note
        // made later lies above the one made before it.
        std::vector<HWND> expected;
        for (bool band : {true, false})
            for (std::size_t i = made.size(); i-- > 0;)
                if (topmost[i] == band) expected.push_back(made[i]);
        EXPECT_EQ(stacked, expected);
        EXPECT_EQ(active, made.back()) << "the note made last is the active window";

        EXPECT_EQ(watch.notesDestroyed, static_cast<int>(made.size()));
        EXPECT_EQ(watch.fileAtFirstDestroy, file) << "every note saved before the first went";
        EXPECT_TRUE(watch.activatedNotes.empty()) << watch.activatedNotes.size() << " notes made active on their way out";
        EXPECT_FALSE(IsWindow(hWndMain));
    }
}
