// The whole program: Tavimel.exe started in a folder of its own with a data
// file and a settings file next to it, its windows, the three ways it ends
// and the files it leaves; one instance per folder; the welcome data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/build_config.h"
#include "store/backup.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/bmp_fixtures.h"
#include "tests/clip_support.h"
#include "tests/e2e_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace e2e;

namespace {

const char kAutoSaveOn[] = "[Config]\r\nAutoSave=1\r\nSaveTime=300\r\nWaitTime=30\r\n";

class ProgramEnding : public ::testing::TestWithParam<Ending> {};

}  // namespace

TEST_P(ProgramEnding, ShowsTheStoredNotesAndSavesThemBeforeItEnds) {
    const std::string data = DataFile(kTwoNotes);
    ProgramCopy copy(data, kAutoSaveOn);
    // Started from another folder: its files are the ones next to it.
    ChildProcess program(copy.exe(), TempRoot());
    ASSERT_TRUE(program.started());
    HWND main = WaitForProgram(program, kTwoNotes.size(), copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);

    EXPECT_EQ(WindowText(main), build::kMainCaption);
    EXPECT_TRUE(IsIconic(main));
    EXPECT_TRUE(IsWindowVisible(main));
    for (const FixtureNote& n : kTwoNotes) {
        SCOPED_TRACE(n.text);
        HWND note = NoteAt(program, n.rc);
        ASSERT_NE(note, nullptr) << "no note at its stored place";
        EXPECT_EQ(WindowText(note), kNoteCaption);
        EXPECT_EQ(GetWindow(note, GW_OWNER), main);
        EXPECT_TRUE(IsWindowVisible(note));
        EXPECT_EQ((GetWindowLongA(note, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, n.topmost);
    }

    // The program touches its files only when it saves: spoil them, and the
    // save at the end must write them anew from the notes it holds.
    ASSERT_TRUE(WriteFileBytes(copy.file(kDataFileName), "spoilt"));
    ASSERT_TRUE(DeleteFileA(copy.file(kIniFileName).c_str()));

    ASSERT_TRUE(GetParam().end(main));
    EXPECT_EQ(program.Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), data) << "every note saved, before any was destroyed";
    EXPECT_EQ(ReadFileBytes(copy.file(kBackupFileName)), "spoilt") << "the file the save replaced";
    EXPECT_EQ(GetPrivateProfileIntA(kIniSection, "AutoSave", -1, copy.file(kIniFileName).c_str()), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnding, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// True when `upper` is above `lower` in the z-order of the desktop's windows.
bool IsAbove(HWND upper, HWND lower) {
    for (HWND h = GetWindow(lower, GW_HWNDPREV); h; h = GetWindow(h, GW_HWNDPREV))
        if (h == upper) return true;
    return false;
}

}  // namespace

// A second start ends at once; from the Win32 programs it brings the running
// copy's notes to the front first, above the window the user had been in.
TEST(ProgramInstances, ASecondStartInTheSameFolderReturnsAtOnce) {
    const std::string data = DataFile({kTwoNotes[0]});
    ProgramCopy copy(data, "");
    ChildProcess first(copy.exe(), TempRoot());
    HWND main = WaitForProgram(first, 1, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);
    HWND note = NoteAt(first, kTwoNotes[0].rc);
    ASSERT_NE(note, nullptr);

    // The same folder spelt in other letters is the same data file.
    std::string otherSpelling = copy.exe();
    CharLowerBuffA(otherSpelling.data(), static_cast<DWORD>(otherSpelling.size()));
    for (const std::string& exe : {copy.exe(), otherSpelling}) {
        SCOPED_TRACE(exe);
        // Another program's window, over the note and active.
        HWND cover = CreateWindowExA(0, "STATIC", "another program", WS_POPUP | WS_VISIBLE, 50, 50, 600, 400, nullptr,
                                     nullptr, nullptr, nullptr);
        ASSERT_NE(cover, nullptr);
        SetForegroundWindow(cover);
        ASSERT_TRUE(PumpUntil([&] { return IsAbove(cover, note); }));
        ChildProcess second(exe, TempRoot());
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.Wait(10000), 0u);
        if constexpr (!build::kWin16) {
            EXPECT_TRUE(PumpUntil([&] { return IsAbove(note, cover); })) << "the note is still behind";
        }
        DestroyWindow(cover);
    }
    EXPECT_EQ(WaitForSingleObject(first.handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(first.Windows(kNoteClass).size(), 1u);

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), data);
}

namespace {

// A symbolic link on the Unix side, made by the shell, gone with the object.
class UnixLink {
public:
    UnixLink(const TempDir& scratch, const std::string& target, const std::string& link)
        : scratch_(scratch), link_(link) {
        made_ = RunShell(scratch_, "ln -s '" + target + "' '" + link_ + "'");
    }
    ~UnixLink() { RunShell(scratch_, "rm -f '" + link_ + "'"); }
    UnixLink(const UnixLink&) = delete;
    UnixLink& operator=(const UnixLink&) = delete;
    bool made() const { return made_; }

private:
    const TempDir& scratch_;
    std::string link_;
    bool made_ = false;
};

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

TEST(ProgramInstances, ASecondStartThroughAnotherNameOfTheFolderReturnsAtOnce) {
    const std::string data = DataFile({kTwoNotes[0]});
    ProgramCopy copy(data, "");
    const std::string folder = UnixPath(copy.path());
    // Wine keeps its drive letters as links in the prefix's dosdevices folder.
    const std::string driveC = UnixPath("C:\\");
    if (folder.empty() || driveC.size() < 4) GTEST_SKIP() << "drive letters are made as Wine makes them";
    const std::string dosdevices = WithoutTrailingSlash(driveC).substr(0, WithoutTrailingSlash(driveC).size() - 2);
    char letter = 'Y';
    while (letter > 'M' && GetDriveTypeA((std::string(1, letter) + ":\\").c_str()) != DRIVE_NO_ROOT_DIR) --letter;
    const std::string linkName = "tavimel-link-" + std::to_string(GetCurrentProcessId()) + "-" +
                                 std::to_string(GetTickCount());
    TempDir scratch;
    // Both names exist before the first start, as a user's drive mappings do.
    UnixLink drive(scratch, folder, dosdevices + static_cast<char>(letter - 'A' + 'a') + ":");
    UnixLink link(scratch, folder, WithoutTrailingSlash(UnixPath(TempRoot())) + "/" + linkName);
    ASSERT_TRUE(drive.made());
    ASSERT_TRUE(link.made());
    const std::string byDrive = std::string(1, letter) + ":\\Tavimel.exe";
    const std::string byLink = TempRoot() + linkName + "\\Tavimel.exe";

    ChildProcess first(copy.exe(), TempRoot());
    HWND main = WaitForProgram(first, 1, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);
    for (const std::string& exe : {byDrive, byLink}) {
        SCOPED_TRACE(exe);
        ASSERT_TRUE(FileExists(exe));
        ChildProcess second(exe, TempRoot());
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.Wait(10000), 0u) << "a second copy runs on the same notes";
    }
    EXPECT_EQ(WaitForSingleObject(first.handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), data);
}

TEST(ProgramInstances, ASecondStartThroughADriveMappedAfterTheFirstReturnsAtOnce) {
    const std::string data = DataFile({kTwoNotes[0]});
    ProgramCopy copy(data, "");
    const std::string folder = UnixPath(copy.path());
    const std::string driveC = UnixPath("C:\\");
    if (folder.empty() || driveC.size() < 4) GTEST_SKIP() << "drive letters are made as Wine makes them";
    const std::string dosdevices = WithoutTrailingSlash(driveC).substr(0, WithoutTrailingSlash(driveC).size() - 2);
    char letter = 'Y';
    while (letter > 'M' && GetDriveTypeA((std::string(1, letter) + ":\\").c_str()) != DRIVE_NO_ROOT_DIR) --letter;
    ChildProcess first(copy.exe(), TempRoot());
    HWND main = WaitForProgram(first, 1, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);

    // The new letter changes the identity Wine gives the folder.
    TempDir scratch;
    UnixLink drive(scratch, folder, dosdevices + static_cast<char>(letter - 'A' + 'a') + ":");
    ASSERT_TRUE(drive.made());
    const std::string byDrive = std::string(1, letter) + ":\\Tavimel.exe";
    for (const std::string& exe : {byDrive, copy.exe()}) {
        SCOPED_TRACE(exe);
        ASSERT_TRUE(FileExists(exe));
        ChildProcess second(exe, TempRoot());
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.Wait(10000), 0u) << "a second copy runs on the same notes";
    }
    EXPECT_EQ(WaitForSingleObject(first.handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(first.Windows(kNoteClass).size(), 1u);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), data);
}

TEST(ProgramDataFileLink, SavesWhereTheLinkPointsAndKeepsTheLink) {
    if (build::kWin16) GTEST_SKIP() << "the 16-bit platform has no symbolic links";
    const std::string data = DataFile(kTwoNotes);
    ProgramCopy copy("", "");
    TempDir synced;
    const std::string target = synced.file("notes.dat");
    ASSERT_TRUE(WriteFileBytes(target, data));
    TempDir scratch;
    UnixLink link(scratch, UnixPath(target), UnixPath(copy.file(kDataFileName)));
    ASSERT_TRUE(link.made());
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ChildProcess program(copy.exe(), TempRoot());
        HWND main = WaitForProgram(program, kTwoNotes.size(), copy.file(kDataFileName));
        ASSERT_NE(main, nullptr);
        // Spoilt, so that only a save through the link makes it whole again.
        ASSERT_TRUE(WriteFileBytes(target, "spoilt"));
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.Wait(10000), 0u);
        EXPECT_EQ(ReadFileBytes(target), data) << "the link's target was not written";
        EXPECT_TRUE(RunShell(scratch, "test -L '" + UnixPath(copy.file(kDataFileName)) + "'")) << "the link is gone";
    }
}

TEST(ProgramInstances, CopiesInTwoFoldersRunSideBySide) {
    const std::string dataA = DataFile({kTwoNotes[0]});
    const std::string dataB = DataFile({kTwoNotes[1]});
    ProgramCopy a(dataA, "");
    ProgramCopy b(dataB, "");
    ChildProcess runA(a.exe(), TempRoot());
    HWND mainA = WaitForProgram(runA, 1, a.file(kDataFileName));
    ChildProcess runB(b.exe(), TempRoot());
    HWND mainB = WaitForProgram(runB, 1, b.file(kDataFileName));
    ASSERT_NE(mainA, nullptr);
    ASSERT_NE(mainB, nullptr);
    // Each shows the notes of its own folder.
    EXPECT_NE(NoteAt(runA, kTwoNotes[0].rc), nullptr);
    EXPECT_NE(NoteAt(runB, kTwoNotes[1].rc), nullptr);
    EXPECT_EQ(WaitForSingleObject(runA.handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    PostMessageA(mainA, WM_CLOSE, 0, 0);
    PostMessageA(mainB, WM_CLOSE, 0, 0);
    EXPECT_EQ(runA.Wait(10000), 0u);
    EXPECT_EQ(runB.Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(a.file(kDataFileName)), dataA);
    EXPECT_EQ(ReadFileBytes(b.file(kDataFileName)), dataB);
}

namespace {

// A note that comes back empty: a picture without its bytes (an empty note
// is never saved, and a record of an unknown kind is damage).
std::string EmptyNoteBytes(const RECT& rc) {
    NoteFileHeader h{};
    h.nKind = NOTE_BITMAP;
    const std::int16_t rect[4] = {static_cast<std::int16_t>(rc.left), static_cast<std::int16_t>(rc.top),
                                  static_cast<std::int16_t>(rc.right), static_cast<std::int16_t>(rc.bottom)};
    std::memcpy(h.rcWindow, rect, sizeof rect);
    std::memcpy(h.rcWindowCopy, rect, sizeof rect);
    h.crBack = RGB(192, 192, 192);
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

// The open-file dialog the running program shows, once it is up.
HWND OpenFileDialogOf(const ChildProcess& program) {
    HWND found = nullptr;
    PumpUntil([&] {
        for (HWND dialog : program.Windows("#32770"))
            if (IsWindowVisible(dialog) && GetDlgItem(dialog, 0x47c)) found = dialog;
        return found != nullptr;
    });
    return found;
}

}  // namespace

// The running program resizes a note to a picture pasted into it or read
// from a file; it is saved at that size and comes back so at the next start.
TEST(PictureNotes, ComeBackAtThePictureSizeAfterASaveAndARestart) {
    const RECT pasteInto{100, 120, 228, 152}, loadInto{400, 300, 528, 332};
    ProgramCopy copy(EmptyNoteBytes(pasteInto) + EmptyNoteBytes(loadInto), "");
    const std::string bmp = copy.file("picture.bmp");
    ASSERT_TRUE(WriteFileBytes(bmp, bmp_fixtures::Bmp24(70, 30, [](int x, int y) { return RGB(x * 3, y * 8, 99); })));
    HBITMAP pasted = MakeScreenBitmap(50, 40, clip_support::Stripes);
    ASSERT_TRUE(clip_support::FillClipboard({{CF_BITMAP, pasted}}));
    const RECT pastedNote{100, 120, 100 + 50 + 6, 120 + 40 + 6}, loadedNote{400, 300, 400 + 70 + 6, 300 + 30 + 6};
    {
        ChildProcess program(copy.exe(), TempRoot());
        HWND main = WaitForProgram(program, 2, copy.file(kDataFileName));
        ASSERT_NE(main, nullptr);
        HWND a = NoteAt(program, pasteInto);
        HWND b = NoteAt(program, loadInto);
        ASSERT_TRUE(a && b);

        PostMessageA(a, WM_COMMAND, IDM_PASTE, 0);
        EXPECT_TRUE(PumpUntil([&] { return SameRect(WindowRectOf(a), pastedNote); })) << RectText(WindowRectOf(a));

        PostMessageA(b, WM_COMMAND, IDM_LOADBMP, 0);
        HWND dialog = OpenFileDialogOf(program);
        ASSERT_NE(dialog, nullptr);
        SetDlgItemTextA(dialog, 0x47c, bmp.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(PumpUntil([&] { return SameRect(WindowRectOf(b), loadedNote); })) << RectText(WindowRectOf(b));

        PostMessageA(main, WM_CLOSE, 0, 0);
        ASSERT_EQ(program.Wait(10000), 0u);
    }
    ChildProcess again(copy.exe(), TempRoot());
    HWND main = WaitForProgram(again, 2, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);
    EXPECT_NE(NoteAt(again, pastedNote), nullptr) << "the pasted picture's note";
    EXPECT_NE(NoteAt(again, loadedNote), nullptr) << "the loaded picture's note";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(again.Wait(10000), 0u);
}

TEST(WelcomeDataFile, HoldsTwoTextNotesThatTheProgramShows) {
    ProgramCopy copy("", "");
    const std::string maker = copy.file("make_welcome.exe");
    ASSERT_TRUE(CopyFileA((ThisFolder() + "\\..\\tools\\make_welcome.exe").c_str(), maker.c_str(), FALSE));
    {
        ChildProcess run(maker, TempRoot());
        ASSERT_TRUE(run.started());
        ASSERT_EQ(run.Wait(20000), 0u);
    }
    const std::string data = ReadFileBytes(copy.file(kDataFileName));

    // Walk the records as the program's loader does.
    std::vector<RECT> places;
    std::vector<std::string> texts;
    for (std::size_t at = 0; at + sizeof(NoteFileHeader) <= data.size();) {
        NoteFileHeader h;
        std::memcpy(&h, data.data() + at, sizeof h);
        at += sizeof h;
        ASSERT_EQ(h.nKind, NOTE_TEXT);
        ASSERT_LE(at + h.cbContent, data.size());
        texts.emplace_back(data.c_str() + at);
        places.push_back({h.rcWindow[0], h.rcWindow[1], h.rcWindow[2], h.rcWindow[3]});
        EXPECT_NE(h.lfFaceName[0], '\0');
        at += h.cbContent;
    }
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("「新規」"), std::string::npos) << "how to make a note";
    EXPECT_NE(texts[1].find("ダブルクリック"), std::string::npos) << "how to type";
    EXPECT_NE(texts[1].find("右ボタン"), std::string::npos) << "where the note menu is";

    ChildProcess program(copy.exe(), TempRoot());
    ASSERT_NE(WaitForProgram(program, 2, copy.file(kDataFileName)), nullptr);
    const SIZE screen = ScreenSize();
    for (const RECT& rc : places) {
        EXPECT_NE(NoteAt(program, rc), nullptr);
        EXPECT_GE(rc.left, 0);
        EXPECT_LE(rc.right, screen.cx);
        EXPECT_GT(rc.right - rc.left, 100);
    }
}
