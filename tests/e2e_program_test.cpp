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
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

struct FixtureNote {
    RECT rc;
    std::string text;
    bool topmost;
    COLORREF back;
};

// One stored text note: its 84-byte header and its TextBlock, zero-filled to
// a multiple of 8 bytes.
std::string NoteBytes(const FixtureNote& note) {
    std::string content = note.text;
    content.resize((note.text.size() + 2 + 7) / 8 * 8, '\0');
    NoteFileHeader h{};
    h.nKind = NOTE_TEXT;
    const std::int16_t rect[4] = {static_cast<std::int16_t>(note.rc.left), static_cast<std::int16_t>(note.rc.top),
                                  static_cast<std::int16_t>(note.rc.right), static_cast<std::int16_t>(note.rc.bottom)};
    std::memcpy(h.rcWindow, rect, sizeof rect);
    std::memcpy(h.rcWindowCopy, rect, sizeof rect);
    h.lfHeight = -13;
    h.lfWeight = FW_NORMAL;
    h.crText = RGB(0, 0, 0);
    h.crBack = note.back;
    h.bTopmost = note.topmost ? 1 : 0;
    h.cbContent = static_cast<std::uint32_t>(content.size());
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + content;
}

std::string DataFile(const std::vector<FixtureNote>& notes) {
    std::string bytes;
    for (const FixtureNote& n : notes) bytes += NoteBytes(n);
    return bytes;
}

std::string ThisFolder() {
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    std::string path(buf, n);
    return path.substr(0, path.find_last_of('\\'));
}

std::string TempRoot() {
    char buf[MAX_PATH];
    GetTempPathA(sizeof buf, buf);
    return buf;
}

// A copy of the program in a fresh folder, with its two files beside it.
class ProgramCopy {
public:
    ProgramCopy(const std::string& data, const std::string& ini) {
        EXPECT_TRUE(CopyFileA(ProgramUnderTest().c_str(), exe().c_str(), FALSE)) << ProgramUnderTest();
        if (!data.empty()) {
            EXPECT_TRUE(WriteFileBytes(file(kDataFileName), data));
        }
        if (!ini.empty()) {
            EXPECT_TRUE(WriteFileBytes(file(kIniFileName), ini));
        }
    }
    std::string exe() const { return dir_.file("Tavimel.exe"); }
    std::string file(const char* name) const { return dir_.file(name); }

private:
    TempDir dir_;
};

bool ClosedByEveryone(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    CloseHandle(h);
    return true;
}

// The running program's main window once it shows `notes` notes and has
// finished loading its data file.
HWND WaitForProgram(const ChildProcess& program, std::size_t notes, const std::string& dataFile) {
    HWND main = nullptr;
    PumpUntil(
        [&] {
            const std::vector<HWND> mains = program.Windows(kMainClass);
            main = mains.size() == 1 ? mains[0] : nullptr;
            return main && program.Windows(kNoteClass).size() == notes && ClosedByEveryone(dataFile);
        },
        10000);
    return main;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

HWND NoteAt(const ChildProcess& program, const RECT& rc) {
    for (HWND note : program.Windows(kNoteClass)) {
        RECT r;
        GetWindowRect(note, &r);
        if (SameRect(r, rc)) return note;
    }
    return nullptr;
}

const std::vector<FixtureNote> kTwoNotes = {
    {{100, 120, 300, 180}, "Hello\r\nTavimel", false, RGB(255, 255, 128)},
    {{400, 300, 528, 332}, "常に上面", true, RGB(192, 224, 255)},
};

const char kAutoSaveOn[] = "[Config]\r\nAutoSave=1\r\nSaveTime=300\r\nWaitTime=30\r\n";

struct Ending {
    const char* name;
    // Ends the program through its main window; false when the window's
    // answer was not the one expected.
    bool (*end)(HWND main);
};

const Ending kEndings[] = {
    {"CloseFromTheSystemMenu",
     [](HWND main) { return PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0) != 0; }},
    {"EndOfTheSession",
     [](HWND main) {
         DWORD_PTR answer = 0;
         const LRESULT sent =
             SendMessageTimeoutA(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer);
         // The session may end.
         return sent != 0 && answer == 1;
     }},
    {"ExitCommand", [](HWND main) { return PostMessageA(main, WM_SYSCOMMAND, IDM_EXIT, 0) != 0; }},
};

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
    EXPECT_EQ(GetPrivateProfileIntA(kIniSection, "AutoSave", -1, copy.file(kIniFileName).c_str()), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEnding, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramInstances, ASecondStartInTheSameFolderReturnsAtOnce) {
    const std::string data = DataFile({kTwoNotes[0]});
    ProgramCopy copy(data, "");
    ChildProcess first(copy.exe(), TempRoot());
    HWND main = WaitForProgram(first, 1, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);

    // The same folder spelt in other letters is the same data file.
    std::string otherSpelling = copy.exe();
    CharLowerBuffA(otherSpelling.data(), static_cast<DWORD>(otherSpelling.size()));
    for (const std::string& exe : {copy.exe(), otherSpelling}) {
        SCOPED_TRACE(exe);
        ChildProcess second(exe, TempRoot());
        ASSERT_TRUE(second.started());
        EXPECT_EQ(second.Wait(10000), 0u);
    }
    EXPECT_EQ(WaitForSingleObject(first.handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_TRUE(IsWindow(main));
    EXPECT_EQ(first.Windows(kNoteClass).size(), 1u);

    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(first.Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), data);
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
