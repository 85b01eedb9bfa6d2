// Saves that go wrong: the old data file survives a failed save, a save that
// cannot replace the data file is kept whole until it can, a save that comes
// while the message of another is open runs in full without a message of its
// own, the messages wait until the file is closed, and a backup that cannot
// be made is said.
#include <gtest/gtest.h>

#include <vector>

#include "tests/store_support.h"

using namespace testing_support;
using namespace store_test;

namespace {

constexpr char kTempName[] = "Tavimel.Tmp";

std::string Text(const std::string& s) { return s + '\0'; }

std::string DataFile(const ProgramFolder& folder) { return folder.file(kDataFileName); }

bool IsFile(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TEST(StoreSave, FailedSaveLeavesTheOldFileAsItWas) {
    const struct {
        const char* name;
        // Makes the next save fail; gives what to undo afterwards.
        std::function<std::function<void()>(const ProgramFolder&)> obstruct;
    } cases[] = {
        {"the temporary name is taken by a folder",
         [](const ProgramFolder& f) -> std::function<void()> {
             CreateDirectoryA(f.file(kTempName).c_str(), nullptr);
             return [] {};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        MakeTextNote(50, 50, 120, 40, Text("kept"));
        SaveNotes();
        const std::string old = ReadFileBytes(folder.file(kDataFileName));
        ASSERT_EQ(old.size(), 84u + 5u);

        MakeTextNote(250, 50, 120, 40, Text("not saved"));
        MakePictureNote(450, 50, 80, 80, 64, 64);
        const auto undo = c.obstruct(folder);
        MessageBoxCatcher catcher;
        SaveNotes();
        undo();
        EXPECT_EQ(catcher.texts(), std::vector<std::string>{kCannotWrite});
        EXPECT_TRUE(ReadFileBytes(folder.file(kDataFileName)) == old) << "the old file changed";
        EXPECT_FALSE(IsFile(folder.file(kTempName)));
    }
}

TEST(StoreSave, SaveDuringTheMessageOfAFailedSaveRunsInFullWithoutASecondMessage) {
    for (const bool causeRemoved : {true, false}) {
        SCOPED_TRACE(causeRemoved ? "the cause removed while the message is open" : "the cause still there");
        ProgramFolder folder;
        HWND first = MakeTextNote(50, 50, 120, 40, Text("first"));
        SaveNotes();
        const std::string old = ReadFileBytes(folder.file(kDataFileName));
        // The save fails, and its message box runs a modal loop inside it, where
        // a timer, the end of the session or an exit command starts another save.
        CreateDirectoryA(folder.file(kTempName).c_str(), nullptr);
        bool tempFileClosed = false;
        std::size_t boxesInside = 0;
        {
            MessageBoxCatcher* outer = nullptr;
            MessageBoxCatcher catcher([&] {
                tempFileClosed = !IsFile(folder.file(kTempName));
                MakeTextNote(250, 50, 120, 40, Text("made during the message"));
                bAutoSave = 1;
                if (causeRemoved) RemoveDirectoryA(folder.file(kTempName).c_str());
                SaveNotes();
                boxesInside = outer->boxes().size();
            });
            outer = &catcher;
            SaveNotes();
            EXPECT_EQ(catcher.texts(), std::vector<std::string>{kCannotWrite});
        }
        EXPECT_TRUE(tempFileClosed);
        EXPECT_EQ(boxesInside, 1u) << "a second message on top of the first";
        // The inner save wrote the settings whatever became of the data file.
        EXPECT_EQ(GetPrivateProfileIntA("Config", "AutoSave", -1, folder.file(kIniFileName).c_str()), 1u);
        const std::string now = ReadFileBytes(folder.file(kDataFileName));
        if (causeRemoved) {
            EXPECT_EQ(now.size(), 2 * 84u + 6u + 24u);
        } else {
            EXPECT_EQ(now, old);
        }
        EXPECT_TRUE(IsWindow(first));
        // Saving works, and tells of its failures, once the outer save is over.
        RemoveDirectoryA(folder.file(kTempName).c_str());
        SaveNotes();
        EXPECT_EQ(ReadFileBytes(folder.file(kDataFileName)).size(), 2 * 84u + 6u + 24u);
        CreateDirectoryA(folder.file(kTempName).c_str(), nullptr);
        MessageBoxCatcher again;
        SaveNotes();
        EXPECT_EQ(again.texts(), std::vector<std::string>{kCannotWrite});
    }
}

TEST(StoreSave, PictureThatCannotBeConvertedIsStoredEmptyAndSaysSoAfterTheFileIsClosed) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit address space cannot be filled";
    ProgramFolder folder;
    MakeTextNote(50, 50, 120, 40, Text("text"));
    HWND picture = MakePictureNote(250, 50, 300, 200, 1000, 1000);
    EditRecord(picture, [](NoteRecord& rec) {
        rec.crBack = 0x00FF00;
        rec.bAutoZoom = 1;
    });
    std::string fileDuringMessage;
    bool tempLeft = true;
    std::vector<CaughtBox> boxes;
    {
        AddressSpaceHog hog;
        MessageBoxCatcher catcher([&] {
            fileDuringMessage = ReadFileBytes(folder.file(kDataFileName));
            tempLeft = IsFile(folder.file(kTempName));
            hog.Release();
        });
        SaveNotes();
        boxes = catcher.boxes();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kNoGlobalMemory);
    EXPECT_NE(boxes[0].caption, "") << "the system's own caption";
    // The file was complete and in place before the message came.
    EXPECT_FALSE(tempLeft);
    EXPECT_EQ(fileDuringMessage, ReadFileBytes(folder.file(kDataFileName)));
    ASSERT_EQ(fileDuringMessage.size(), 84u + 5u + 84u);
    EXPECT_EQ(fileDuringMessage.substr(84 + 5 + 80, 4), std::string(4, '\0')) << "cbContent of the picture";

    // At the next start the picture note is an empty note where it was.
    const auto records = ReloadedRecords();
    ASSERT_EQ(records.size(), 2u);
    const NoteRecord rec = RecordAt(records[1]);
    EXPECT_EQ(rec.nKind, NOTE_EMPTY);
    EXPECT_EQ(RectText(ToRect(rec.rcWindow)), "(250,50,550,250)");
    EXPECT_EQ(rec.crBack, 0x00FF00u);
    EXPECT_EQ(rec.bAutoZoom, 1);
}

namespace {

// Another program holding the data file open: a reader that shares only
// reading, and one that shares reading, writing and deleting.
struct Holder {
    const char* name;
    DWORD share;
};
const Holder kHolders[] = {
    {"held with shared read", FILE_SHARE_READ},
    {"held with read, write and delete shared", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE},
};

HANDLE Hold(const std::string& path, DWORD share) {
    return CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

TEST(StoreSave, SaveThatCannotReplaceTheDataFileIsKeptWholeUntilItCan) {
    for (const Holder& holder : kHolders) {
        SCOPED_TRACE(holder.name);
        ProgramFolder folder;
        MakeTextNote(50, 50, 120, 40, Text("first"));
        SaveNotes();
        const std::string old = ReadFileBytes(DataFile(folder));
        MakeTextNote(250, 50, 120, 40, Text("second"));
        HANDLE held = Hold(DataFile(folder), holder.share);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        MessageBoxCatcher catcher;
        SaveNotes();
        EXPECT_EQ(catcher.texts(), std::vector<std::string>{kSaveKept});
        EXPECT_EQ(ReadFileBytes(folder.file(kKeptSaveName)).size(), 2 * 84u + 6u + 7u);
        EXPECT_TRUE(ReadFileBytes(folder.file(kBackupFileName)) == old) << "no backup of the held file";
        // Told once: the next save, which cannot replace the file either,
        // keeps its newer notes under the same name without a word.
        MakeTextNote(450, 50, 120, 40, Text("third"));
        SaveNotes();
        const std::string kept = ReadFileBytes(folder.file(kKeptSaveName));
        EXPECT_EQ(kept.size(), 3 * 84u + 6u + 7u + 6u);
        EXPECT_EQ(catcher.texts().size(), 1u);
        EXPECT_TRUE(ReadFileBytes(DataFile(folder)) == old);
        EXPECT_FALSE(FileExists(folder.file(kTempName)));

        // The next start, the file still held, takes the kept save and says so.
        EXPECT_EQ(ReloadedRecords().size(), 3u);
        EXPECT_EQ(catcher.texts(), (std::vector<std::string>{kSaveKept, KeptSaveTaken()}));
        // Its first save after the file is let go puts the notes in place.
        CloseHandle(held);
        SaveNotes();
        EXPECT_TRUE(ReadFileBytes(DataFile(folder)) == kept);
        EXPECT_FALSE(FileExists(folder.file(kKeptSaveName)));
        EXPECT_TRUE(ReadFileBytes(folder.file(kBackupFileName)) == old);
        EXPECT_EQ(catcher.texts().size(), 2u);
    }
}

TEST(StoreSave, SaveAtTheEndThatCannotReplaceTheDataFileSaysWhereTheNotesAreOnce) {
    ProgramFolder folder;
    MakeTextNote(50, 50, 120, 40, Text("first"));
    SaveNotes();
    const std::string old = ReadFileBytes(DataFile(folder));
    MakeTextNote(250, 50, 120, 40, Text("second"));
    HANDLE held = Hold(DataFile(folder), FILE_SHARE_READ);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    {
        MessageBoxCatcher catcher;
        SaveNotesForTheEnd();
        EXPECT_EQ(catcher.texts(), std::vector<std::string>{kSaveKept});
    }
    EXPECT_EQ(ReadFileBytes(folder.file(kKeptSaveName)).size(), 2 * 84u + 6u + 7u);
    EXPECT_TRUE(ReadFileBytes(DataFile(folder)) == old);
    {
        // Already told during the run: the end says nothing more.
        MessageBoxCatcher catcher;
        SaveNotesForTheEnd();
        EXPECT_TRUE(catcher.texts().empty());
    }
    CloseHandle(held);
}

namespace {

// Another program that lets the data file go once the save has made its
// backup, which it does just before it first tries to replace the file.
struct LetGoAfterTheBackup {
    HANDLE held;
    std::string backup;
    HANDLE saved;  // set when the save is over, backup or none
};

DWORD WINAPI LetGo(LPVOID param) {
    auto* holder = static_cast<LetGoAfterTheBackup*>(param);
    while (!FileExists(holder->backup) && WaitForSingleObject(holder->saved, 1) == WAIT_TIMEOUT) {
    }
    CloseHandle(holder->held);
    return 0;
}

}  // namespace

TEST(StoreSave, SaveAtTheEndTriesAgainWhileTheDataFileIsHeld) {
    ProgramFolder folder;
    MakeTextNote(50, 50, 120, 40, Text("first"));
    SaveNotes();
    MakeTextNote(250, 50, 120, 40, Text("second"));
    LetGoAfterTheBackup holder{Hold(DataFile(folder), FILE_SHARE_READ), folder.file(kBackupFileName),
                               CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    ASSERT_NE(holder.held, INVALID_HANDLE_VALUE);
    HANDLE thread = CreateThread(nullptr, 0, LetGo, &holder, 0, nullptr);
    MessageBoxCatcher catcher;
    SaveNotesForTheEnd();
    SetEvent(holder.saved);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(holder.saved);
    EXPECT_TRUE(catcher.texts().empty());
    EXPECT_EQ(ReadFileBytes(DataFile(folder)).size(), 2 * 84u + 6u + 7u) << "the notes are not in place";
    EXPECT_FALSE(FileExists(folder.file(kKeptSaveName)));
}

TEST(StoreSave, BackupThatCannotBeMadeIsSteppedAroundOrSaidOnce) {
    // A folder with a file in it, which no save clears.
    auto blockedFolder = [](const std::string& path) {
        return CreateDirectoryA(path.c_str(), nullptr) && WriteFileBytes(path + "\\inside", "x");
    };
    {
        SCOPED_TRACE("the backup's working name is taken");
        ProgramFolder folder;
        MakeTextNote(50, 50, 120, 40, Text("first"));
        SaveNotes();
        const std::string old = ReadFileBytes(DataFile(folder));
        ASSERT_TRUE(blockedFolder(folder.file("Tavimel.Bkt")));
        MessageBoxCatcher catcher;
        SaveNotes();
        EXPECT_TRUE(ReadFileBytes(folder.file(kBackupFileName)) == old);
        EXPECT_TRUE(catcher.texts().empty());
    }
    {
        SCOPED_TRACE("Tavimel.Bak is a folder");
        ProgramFolder folder;
        MakeTextNote(50, 50, 120, 40, Text("first"));
        SaveNotes();
        ASSERT_TRUE(blockedFolder(folder.file(kBackupFileName)));
        MessageBoxCatcher catcher;
        std::vector<std::size_t> boxes;
        for (int save = 0; save < 5; ++save) {
            SaveNotes();
            boxes.push_back(catcher.texts().size());
        }
        // Said once, when it has failed a few saves in a row; the notes are
        // saved all the same.
        EXPECT_EQ(boxes, (std::vector<std::size_t>{0, 0, 1, 1, 1}));
        EXPECT_EQ(catcher.texts(), std::vector<std::string>{kBackupFailing});
        EXPECT_EQ(ReadFileBytes(DataFile(folder)).size(), 84u + 6u);
        EXPECT_FALSE(FileExists(folder.file(kKeptSaveName)));
    }
}

TEST(StoreSave, StartTakesTheNewestWholeSaveByItsName) {
    // The data file, and a kept save newer than it under each kept name; the
    // earlier kept name is left only by the 16-bit program's save, for a
    // moment, and is older than the kept name.
    const struct {
        const char* name;
        std::vector<const char*> kept;  // newest first
    } cases[] = {
        {"a kept save", {kKeptSaveName}},
        {"an earlier kept save", {kEarlierKeptSaveName}},
        {"both", {kKeptSaveName, kEarlierKeptSaveName}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        std::size_t notes = 1;
        MakeTextNote(50, 50, 120, 40, Text("data file"));
        SaveNotes();
        const std::string data = ReadFileBytes(DataFile(folder));
        // Each name holds one note more than the one older than it.
        std::vector<std::string> saves;
        for (auto name = c.kept.rbegin(); name != c.kept.rend(); ++name) {
            MakeTextNote(50 + 150 * static_cast<int>(notes++), 50, 120, 40, Text(*name));
            SaveNotes();
            saves.push_back(ReadFileBytes(DataFile(folder)));
        }
        for (std::size_t i = 0; i < saves.size(); ++i)
            ASSERT_TRUE(WriteFileBytes(folder.file(c.kept[c.kept.size() - 1 - i]), saves[i]));
        ASSERT_TRUE(WriteFileBytes(DataFile(folder), data));
        const std::string newest = saves.back();
        MessageBoxCatcher catcher;
        EXPECT_EQ(ReloadedRecords().size(), notes);
        EXPECT_EQ(catcher.texts(), std::vector<std::string>{KeptSaveTaken(c.kept.front())});
        // Its first save puts it in place, and no kept name is left.
        SaveNotes();
        EXPECT_TRUE(ReadFileBytes(DataFile(folder)) == newest);
        EXPECT_FALSE(FileExists(folder.file(kKeptSaveName)));
        EXPECT_FALSE(FileExists(folder.file(kEarlierKeptSaveName)));
    }
}
