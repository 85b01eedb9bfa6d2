// The whole program killed at random moments while it saves over and over
// (auto save with an interval of 0): the data file it leaves is always the
// whole save, or it is missing for the moment between two steps of the
// replace and the next start takes the whole save back from where it lies.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "store/backup.h"
#include "shell/ui_text.h"
#include "store/data_file.h"
#include "tests/e2e_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace e2e;

namespace {

// Notes enough that a save takes a while: kills land in the middle of many.
std::vector<FixtureNote> ManyNotes() {
    std::vector<FixtureNote> notes;
    for (int i = 0; i < 25; ++i) {
        const int x = 20 + (i % 5) * 180, y = 20 + (i / 5) * 140;
        notes.push_back({{x, y, x + 100, y + 60}, std::string(20000, static_cast<char>('a' + i)), false,
                         RGB(255, 255, 128 + i)});
    }
    return notes;
}

ULONGLONG WrittenAt(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return 0;
    return (static_cast<ULONGLONG>(a.ftLastWriteTime.dwHighDateTime) << 32) | a.ftLastWriteTime.dwLowDateTime;
}

// The files of a folder other than the program, its settings, its data file
// and the backup: what a save had under way.
std::vector<std::string> OtherFiles(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = f.cFileName;
        if (name == "." || name == ".." || lstrcmpiA(name.c_str(), "Tavimel.exe") == 0 ||
            lstrcmpiA(name.c_str(), kIniFileName) == 0 || lstrcmpiA(name.c_str(), kDataFileName) == 0 ||
            lstrcmpiA(name.c_str(), kBackupFileName) == 0)
            continue;
        names.push_back(name);
    } while (FindNextFileA(h, &f));
    FindClose(h);
    return names;
}

// A start after a kill that fell between the steps that put a whole save in
// place takes that save back from the name it lies under, and says so: such
// a box is answered, and must be that message.
class KeptSaveAnswers {
public:
    void Answer(const ChildProcess& program) {
        for (HWND box : program.Windows("#32770")) {
            if (answered_.count(box)) continue;
            wchar_t text[256] = {};
            // The box is found before its text is in it.
            if (GetDlgItemTextW(box, 0xFFFF, text, 256) == 0) continue;
            answered_.insert(box);
            const std::wstring shown(text);
            const std::wstring expected(ui::kKeptSaveTaken.text.wide);
            EXPECT_EQ(shown.substr(0, expected.find(L"%s")), expected.substr(0, expected.find(L"%s")))
                << "a start after a kill showed another message";
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    std::size_t count() const { return answered_.size(); }

private:
    std::set<HWND> answered_;
};

}  // namespace

TEST(ProgramKill, KilledWhileItSavesItLeavesTheWholeSaveForTheNextStart) {
    const std::vector<FixtureNote> notes = ManyNotes();
    const std::string data = DataFile(notes);
    ProgramCopy copy(data, "[Config]\r\nAutoSave=1\r\nSaveTime=0\r\nWaitTime=30\r\n");
    const std::string dataFile = copy.file(kDataFileName);

    std::mt19937 random(20261221);
    std::uniform_int_distribution<DWORD> moment(0, 4);
    constexpr int kRounds = 24;
    int midSave = 0, missing = 0;
    KeptSaveAnswers answers;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const ULONGLONG before = WrittenAt(dataFile);
        {
            ChildProcess program(copy.exe(), copy.path());
            ASSERT_TRUE(program.started());
            // Every start shows every note, whatever the kill before it left.
            ASSERT_TRUE(PumpUntil(
                [&] {
                    answers.Answer(program);
                    return program.Windows(kNoteClass).size() == notes.size() && !program.Windows(kMainClass).empty();
                },
                20000))
                << "the notes did not all come back";
            // Watched without opening the file, which would make a save fail:
            // once one save is done, the next under way is killed soon after
            // it is seen.
            ASSERT_TRUE(PumpUntil(
                [&] {
                    answers.Answer(program);
                    const ULONGLONG t = WrittenAt(dataFile);
                    return t != 0 && t != before;
                },
                20000))
                << "no auto save";
            const DWORD end = GetTickCount() + 5000;
            while (OtherFiles(copy.path()).empty() && FileExists(dataFile) && static_cast<int>(end - GetTickCount()) > 0) {
            }
            Sleep(moment(random));
            TerminateProcess(program.handle(), 9);
            ASSERT_NE(program.Wait(10000), static_cast<DWORD>(STILL_ACTIVE));
        }
        if (!OtherFiles(copy.path()).empty()) ++midSave;
        if (FileExists(dataFile)) {
            ASSERT_EQ(ReadFileBytes(dataFile), data) << "the data file is not the whole save";
        } else {
            ++missing;
        }
    }
    std::printf("%d of %d kills fell while a save was under way, %d left no data file, %zu starts took a kept save\n",
                midSave, kRounds, missing, answers.count());
    // The kills must have hit saves in the middle, or the test proves nothing.
    EXPECT_GE(midSave + missing, kRounds / 2);

    // The last start after the kills ends by itself with the whole save.
    ASSERT_TRUE(WriteFileBytes(copy.file(kIniFileName), "[Config]\r\nAutoSave=0\r\nSaveTime=300\r\nWaitTime=30\r\n"));
    ChildProcess program(copy.exe(), copy.path());
    ASSERT_TRUE(PumpUntil(
        [&] {
            answers.Answer(program);
            return program.Windows(kNoteClass).size() == notes.size();
        },
        20000));
    HWND main = WaitForProgram(program, notes.size(), dataFile);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_CLOSE, 0, 0);
    ASSERT_NE(program.Wait(10000), static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(ReadFileBytes(dataFile), data);
}
