// Tavimel on a desktop: a window manager with a taskbar and a system tray
// (icewm), Wine letting it handle the program's windows as a desktop user's
// prefix does. Driven as a user drives it, with real X input: the taskbar
// button, the notification-area icon and its menu, notes dragged and other
// programs' windows raised over them; what is seen is read from the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/tray_icon.h"
#include "shell/ui_text.h"
#include "store/data_file.h"
#include "tests/desktop_support.h"
#include "tests/e2e_support.h"
#include "tests/store_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace e2e;
using namespace desktop;

namespace {

const FixtureNote& kNormal = kTwoNotes[0];
const FixtureNote& kTopmost = kTwoNotes[1];

// The program started on the two fixture notes, once the manager shows them.
class DesktopProgram {
public:
    explicit DesktopProgram(const std::string& ini = "")
        : copy_(DataFile(kTwoNotes), ini), program_(copy_.exe(), copy_.path()) {
        main_ = WaitForProgram(program_, kTwoNotes.size(), copy_.file(kDataFileName));
        if (main_) PumpUntil([&] { return NotesShownOnScreen(); }, 10000);
    }
    ~DesktopProgram() {
        if (main_ && IsWindow(main_)) {
            PostMessageA(main_, WM_CLOSE, 0, 0);
            program_.Wait(10000);
        }
    }
    HWND main() const { return main_; }
    const ChildProcess& process() const { return program_; }
    ChildProcess& process() { return program_; }
    const ProgramCopy& copy() const { return copy_; }
    const TempDir& scratch() const { return scratch_; }
    HWND note(const FixtureNote& n) const { return NoteAt(program_, n.rc); }
    // Every note shown by the system and by the X server alike.
    bool NotesShownOnScreen() const {
        const std::vector<HWND> notes = program_.Windows(kNoteClass);
        if (notes.empty()) return false;
        for (HWND note : notes)
            if (!IsWindowVisible(note) || !XViewable(scratch_, note)) return false;
        return true;
    }

private:
    ProgramCopy copy_;
    ChildProcess program_;
    TempDir scratch_;
    HWND main_ = nullptr;
};

// xprop reporting each change of the main window's state into a file.
class StateLog {
public:
    StateLog(const TempDir& dir, HWND hWnd) : dir_(dir), log_(dir.file("state.log")) {
        started_ = RunShell(dir_, "xprop -spy -id " + Hex(XWindowOf(hWnd)) + " WM_STATE > '" + UnixPath(log_) +
                                      "' 2>&1 &\necho $! > '" + UnixPath(dir_.file("state.pid")) + "'");
    }
    ~StateLog() { RunShell(dir_, "kill $(cat '" + UnixPath(dir_.file("state.pid")) + "')"); }
    bool started() const { return started_; }
    // The manager showed the window (restored it) and then made it iconic again.
    bool RestoredAndIconicAgain() const {
        const std::string log = ReadFileBytes(log_);
        const std::size_t normal = log.find("window state: Normal");
        return normal != std::string::npos && log.find("window state: Iconic", normal) != std::string::npos;
    }

private:
    const TempDir& dir_;
    std::string log_;
    bool started_ = false;
};

}  // namespace

TEST(Taskbar, AClickOnTheButtonRestoresTheMainWindowWhichGoesBackWithEveryNoteStillShown) {
    DesktopProgram program;
    HWND main = program.main();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(program.NotesShownOnScreen()) << "the notes are on the screen at the start";
    ASSERT_TRUE(XStateIs(program.scratch(), main, "Iconic"));
    // One taskbar entry, the main window's: the notes ask to be left out of
    // it, and a topmost note to be kept above other windows.
    const TempDir& dir = program.scratch();
    EXPECT_FALSE(XNetState(dir, main, "_NET_WM_STATE_SKIP_TASKBAR"));
    for (const FixtureNote& n : kTwoNotes) {
        SCOPED_TRACE(n.text);
        EXPECT_TRUE(XNetState(dir, program.note(n), "_NET_WM_STATE_SKIP_TASKBAR"));
        EXPECT_EQ(XNetState(dir, program.note(n), "_NET_WM_STATE_ABOVE"), n.topmost);
    }

    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        StateLog state(program.scratch(), main);
        ASSERT_TRUE(state.started());
        const POINT button = FirstTaskButton(program.scratch());
        ASSERT_GE(button.x, 0) << "no button on the taskbar";
        ASSERT_TRUE(XClick(program.scratch(), button));
        ASSERT_TRUE(PumpUntil([&] { return state.RestoredAndIconicAgain(); }, 10000))
            << "the manager restored the main window and minimised it again: " << ReadFileBytes(program.scratch().file("state.log"));
        EXPECT_TRUE(PumpUntil([&] { return program.NotesShownOnScreen(); }, 10000)) << "a note vanished from the screen";
        EXPECT_TRUE(IsIconic(main));
        for (const FixtureNote& n : kTwoNotes) EXPECT_NE(program.note(n), nullptr) << "moved from " << RectText(n.rc);
    }
}

TEST(Stacking, ATopmostNoteStaysAboveOtherWindowsAndANormalNoteGoesBehindThem) {
    DesktopProgram program;
    ASSERT_NE(program.main(), nullptr);
    HWND normal = program.note(kNormal), topmost = program.note(kTopmost);
    ASSERT_TRUE(normal && topmost);
    const POINT normalAt = Centre(kNormal.rc), topmostAt = Centre(kTopmost.rc);
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(normalAt) == kNormal.back && ScreenPixel(topmostAt) == kTopmost.back; }));

    // Another program's window over both notes, shown and raised as the
    // manager raises a window it gives the focus to.
    const TempDir& dir = program.scratch();
    const COLORREF other = RGB(255, 0, 0);
    ASSERT_TRUE(RunShell(dir, "xmessage -geometry 700x500+20+20 -bg red -fg red -name tavimel-other ' ' >/dev/null 2>&1 &\n"
                              "echo $! > '" + UnixPath(dir.file("other.pid")) + "'\n"
                              "xdotool search --sync --onlyvisible --classname tavimel-other | head -n 1 > '" +
                              UnixPath(dir.file("other.id")) + "'"));
    const std::string other_id = ReadFileBytes(dir.file("other.id"));
    ASSERT_FALSE(other_id.empty());
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(normalAt) == other; })) << "the normal note stays above the other window";
    EXPECT_EQ(ScreenPixel(topmostAt), kTopmost.back) << "the other window went over the topmost note";
    ASSERT_TRUE(RunShell(dir, "xdotool windowraise " + other_id));
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(normalAt) == other; }));
    EXPECT_EQ(ScreenPixel(topmostAt), kTopmost.back) << "raised, the other window went over the topmost note";

    // The other window goes; the normal note, dragged with the mouse, ends
    // up over the topmost one, which stays above it.
    ASSERT_TRUE(RunShell(dir, "kill $(cat '" + UnixPath(dir.file("other.pid")) + "')"));
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(normalAt) == kNormal.back; }));
    const POINT by{kTopmost.rc.left - kNormal.rc.left, kTopmost.rc.top - kNormal.rc.top - 10};
    RECT dragged = kNormal.rc;
    OffsetRect(&dragged, by.x, by.y);
    // The manager moves a window it handles itself: its move begins once it
    // shows the place in its status window.
    ASSERT_TRUE(RunShell(dir, "xdotool mousemove " + std::to_string(normalAt.x) + " " + std::to_string(normalAt.y) +
                              " mousedown 1\n"
                              "for i in $(seq 100); do xwininfo -name IceStatus 2>/dev/null | grep -q IsViewable && break; sleep 0.05; done\n"
                              "xdotool mousemove " + std::to_string(normalAt.x + by.x / 2) + " " + std::to_string(normalAt.y + by.y / 2) +
                              " mousemove " + std::to_string(normalAt.x + by.x) + " " + std::to_string(normalAt.y + by.y) +
                              " mouseup 1"));
    ASSERT_TRUE(PumpUntil([&] { return SameRect(WindowRectOf(normal), dragged); }))
        << RectText(WindowRectOf(normal)) << " instead of " << RectText(dragged);
    const POINT normalOnly{dragged.right - 10, dragged.bottom - 8};
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(normalOnly) == kNormal.back; }));
    EXPECT_EQ(ScreenPixel(topmostAt), kTopmost.back) << "the dragged note went over the topmost note";
}

#if !TAVIMEL_WIN16

namespace {

// Where each item of the tray menu lies, from the top-left corner of the
// first, measured on the same menu opened in this process: one system draws
// both. (Where the system puts that menu's window does not matter.)
struct MenuPlace {
    UINT id;
    RECT rect;
};

std::vector<MenuPlace> TrayMenuLayout() {
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    HMENU menu = BuildTrayMenu();
    std::vector<MenuPlace> items;
    ModalDriver driver([&](HWND) {
        RECT first{};
        if (!items.empty() || !GetMenuItemRect(nullptr, menu, 0, &first) || IsRectEmpty(&first)) return;
        for (int i = 0; i < GetMenuItemCount(menu); ++i) {
            RECT r{};
            GetMenuItemRect(nullptr, menu, static_cast<UINT>(i), &r);
            OffsetRect(&r, -first.left, -first.top);
            items.push_back({GetMenuItemID(menu, i), r});
        }
        EndMenu();
    });
    TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, 300, 300, 0, owner, nullptr);
    DestroyMenu(menu);
    DestroyWindow(owner);
    return items;
}

// The place on the screen of the item `id` in the program's menu window:
// the items fill the window but for an even border (empty when the menu has
// no such item).
RECT ItemOnScreen(const std::vector<MenuPlace>& layout, HWND menu, UINT id) {
    const RECT frame = WindowRectOf(menu);
    const int width = layout.front().rect.right - layout.front().rect.left, height = layout.back().rect.bottom;
    for (const MenuPlace& place : layout) {
        if (place.id != id) continue;
        RECT item = place.rect;
        OffsetRect(&item, frame.left + (frame.right - frame.left - width) / 2,
                   frame.top + (frame.bottom - frame.top - height) / 2);
        return item;
    }
    return {};
}

class TrayMenuTest : public ::testing::Test {
protected:
    // The menu of the program's icon, opened with a click on the icon, with
    // the pointer moved off it (and off the icon, whose tip goes with it).
    HWND Open() {
        // Docked into the manager's tray, and shown there.
        HWND icon = nullptr;
        PumpUntil([&] { return (icon = TrayIconWindow()) != nullptr && XViewable(program.scratch(), icon); });
        if (!icon || !XClick(program.scratch(), Centre(WindowRectOf(icon)))) return nullptr;
        HWND menu = nullptr;
        PumpUntil([&] {
            for (HWND shown : program.process().Windows("#32768"))
                if (IsWindowVisible(shown)) menu = shown;
            return menu != nullptr;
        });
        if (!menu) {
            ADD_FAILURE() << "no menu after a click on the icon at " << RectText(WindowRectOf(icon)) << "; "
                          << program.process().Windows("#32768").size() << " menu windows";
            return nullptr;
        }
        const RECT frame = WindowRectOf(menu);
        XMouseTo(program.scratch(), {frame.left - 150, frame.top});
        PumpUntil([&] {
            for (HWND tip : ShownWindows("tooltips_class32")) {
                RECT both, r = WindowRectOf(tip);
                if (IntersectRect(&both, &r, &frame)) return false;
            }
            return true;
        });
        return menu;
    }
    // Opens the menu and clicks the item; true once the menu has gone.
    bool Choose(UINT id) {
        HWND menu = Open();
        if (!menu) return false;
        const RECT item = ItemOnScreen(layout, menu, id);
        if (IsRectEmpty(&item)) return false;
        if (!XClick(program.scratch(), Centre(item))) return false;
        const bool gone = PumpUntil([&] { return !IsWindowVisible(menu); });
        if (!gone) ADD_FAILURE() << "the menu stayed open after a click at " << RectText(item);
        return gone;
    }
    // Whether the auto-save item shows a check mark: its margin differs from
    // that of the settings item below it, which never has one.
    bool AutoSaveCheckShown() {
        HWND menu = Open();
        if (!menu) return false;
        const RECT frame = WindowRectOf(menu);
        const RECT autoSave = ItemOnScreen(layout, menu, IDM_AUTOSAVE);
        const RECT settings = ItemOnScreen(layout, menu, IDM_SETTINGS);
        const int margin = GetSystemMetrics(SM_CXMENUCHECK) + 2;
        int differ = 0;
        for (int y = 0; y < autoSave.bottom - autoSave.top; ++y)
            for (int x = 0; x < margin; ++x)
                differ += ScreenPixel({autoSave.left + x, autoSave.top + y}) !=
                          ScreenPixel({settings.left + x, settings.top + y});
        // Closed as a user closes it, with a click elsewhere.
        XClick(program.scratch(), {frame.left - 150, frame.top});
        PumpUntil([&] { return !IsWindowVisible(menu); });
        return differ > 0;
    }

    // Auto save every second once it is on: the settings file says so.
    DesktopProgram program{"[Config]\r\nSaveTime=1\r\n"};
    std::vector<MenuPlace> layout = TrayMenuLayout();
};

}  // namespace

TEST_F(TrayMenuTest, EachItemCarriesOutTheSystemMenusCommand) {
    HWND main = program.main();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(layout.size(), std::size(ui::kSystemMenuItems) + std::size(ui::kTrayMenuEnd));
    ASSERT_TRUE(PumpUntil([] { return TrayIconWindow() != nullptr; })) << "no icon in the system tray";
    const std::string ini = program.copy().file(kIniFileName);

    // New: an empty note in the middle of the screen, shown.
    ASSERT_TRUE(Choose(IDM_NEW));
    // The screen's size as X has it: this process's view of it may be lost
    // once the desktop process has brought the tray in (seen with Wine 8).
    const SIZE screen = XScreenSize(program.scratch());
    const RECT centred{screen.cx / 2 - 64, screen.cy / 2 - 16, screen.cx / 2 + 64, screen.cy / 2 + 16};
    ASSERT_TRUE(PumpUntil([&] { return NoteAt(program.process(), centred) != nullptr; })) << "no new note at " << RectText(centred) << [&] {
        std::string all;
        for (HWND n : program.process().Windows(kNoteClass)) all += " " + RectText(WindowRectOf(n));
        return all;
    }();
    EXPECT_EQ(program.process().Windows(kNoteClass).size(), kTwoNotes.size() + 1);
    EXPECT_TRUE(PumpUntil([&] { return program.NotesShownOnScreen(); }));

    // Auto save: its check mark follows it, and it saves.
    EXPECT_FALSE(AutoSaveCheckShown());
    ASSERT_TRUE(Choose(IDM_AUTOSAVE));
    EXPECT_TRUE(PumpUntil([&] { return GetPrivateProfileIntA(kIniSection, "AutoSave", -1, ini.c_str()) == 1; }))
        << "auto save did not save";
    EXPECT_TRUE(AutoSaveCheckShown());
    ASSERT_TRUE(Choose(IDM_AUTOSAVE));
    EXPECT_FALSE(AutoSaveCheckShown());

    // Settings: the dialog opens; Esc's command closes it.
    ASSERT_TRUE(Choose(IDM_SETTINGS));
    HWND dialog = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<HWND> dialogs = program.process().Windows("#32770");
        dialog = dialogs.size() == 1 && IsWindowVisible(dialogs[0]) ? dialogs[0] : nullptr;
        return dialog != nullptr;
    })) << "no settings dialog";
    EXPECT_EQ(store_test::WideWindowText(dialog), L"設定");
    EXPECT_TRUE(PumpUntil([&] { return XViewable(program.scratch(), dialog); }));
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }));

    // Exit: the program saves its notes (the new one, still empty, is not
    // stored) and ends.
    ASSERT_TRUE(WriteFileBytes(program.copy().file(kDataFileName), "spoilt"));
    ASSERT_TRUE(Choose(IDM_EXIT));
    EXPECT_EQ(program.process().Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(program.copy().file(kDataFileName)), DataFile(kTwoNotes));
    EXPECT_TRUE(PumpUntil([] { return TrayIconWindow() == nullptr; })) << "the icon outlived the program";
}

#endif  // !TAVIMEL_WIN16
