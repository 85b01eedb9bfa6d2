// A save onto a full disk: the message, and nothing lost, neither the data
// file nor the backup of the one before it. The test script
// mounts a tiny file system and names it in TAVIMEL_FULL_DISK.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/store_support.h"

using namespace testing_support;
using namespace store_test;

namespace {

// The added NUL is part of the stored content: "fits on the disk" has 16 characters and takes 17
// bytes in the file, which the size check after the second save counts.
std::string Text(const std::string& s) { return s + '\0'; }

// Turns /mnt/x into Z:\mnt\x. This relies on drive Z: standing for the Unix root, as it does by
// default under Wine.
std::string WindowsPath(std::string unixPath) {
    for (char& c : unixPath)
        if (c == '/') c = '\\';
    return "Z:" + unixPath;
}

ULONGLONG FreeBytes(const std::string& folder) {
    ULARGE_INTEGER free{};
    GetDiskFreeSpaceExA((folder + "\\").c_str(), &free, nullptr, nullptr);
    return free.QuadPart;
}

}  // namespace

TEST(StoreFullDisk, SaveThatDoesNotFitSaysSoAndLosesNothing) {
    const char* disk = std::getenv("TAVIMEL_FULL_DISK");
    if (!disk || !*disk) GTEST_SKIP() << "no tiny file system mounted (the test script needs root to mount one)";
    ProgramFolder folder;
    // The process id and tick count keep the folder's name apart from one that an earlier run left
    // on the same disk.
    const std::string program =
        WindowsPath(disk) + "\\store-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    ASSERT_TRUE(CreateDirectoryA(program.c_str(), nullptr)) << program;
    {
        // The inner block ends the module's life before the files in its folder are deleted, since
        // a DLL cannot be deleted while it is loaded.
        ModuleElsewhere module(program);
        ASSERT_TRUE(module.loaded());
        const std::string dataFile = program + "\\" + kDataFileName;
        const std::string backup = program + "\\" + kBackupFileName;

        HWND first = MakeTextNote(50, 50, 120, 40, Text("fits on the disk"));
        SaveNotes();
        const std::string older = ReadFileBytes(dataFile);
        // The changed colour makes the second save differ from the first. Without it, the checks
        // on the data file and the backup could not tell one generation from the other.
        EditRecord(first, [](NoteRecord& rec) { rec.crText = 0x00FF00; });
        SaveNotes();
        const std::string old = ReadFileBytes(dataFile);
        ASSERT_EQ(old.size(), 84u + 17u);
        ASSERT_NE(old, older);
        ASSERT_EQ(ReadFileBytes(backup), older);
        // Measured once both files exist. The picture must need more than this, at 400 * 300 * 3 =
        // 360,000 bytes of pixels, and the failed save must leave at least this much.
        const ULONGLONG freeBefore = FreeBytes(program);

        // A picture far larger than what is left.
        ASSERT_GT(400ull * 300 * 3, freeBefore);
        HWND picture = MakePictureNote(250, 50, 406, 306, 400, 300);
        // This change exists only in memory when the save fails, so finding it after the reload
        // shows that the failure did not cost the running program its edits.
        EditRecord(first, [](NoteRecord& rec) { rec.crBack = 0x0000FF; });
        {
            MessageBoxCatcher catcher;
            SaveNotes();
            EXPECT_EQ(catcher.texts(), std::vector<std::string>{kCannotWrite});
        }
        EXPECT_TRUE(ReadFileBytes(dataFile) == old) << "the old data file changed";
        EXPECT_TRUE(ReadFileBytes(backup) == older) << "the backup changed";
        EXPECT_FALSE(FileExists(program + "\\Tavimel.Tmp"));
        EXPECT_FALSE(FileExists(program + "\\Tavimel.Bkt"));
        EXPECT_GE(FreeBytes(program), freeBefore) << "the cut-off temporary file takes room";

        // With the picture gone the notes fit again, with the change made meanwhile.
        DestroyWindow(picture);
        MakeTextNote(50, 150, 120, 40, Text("second"));
        {
            MessageBoxCatcher catcher;
            SaveNotes();
            EXPECT_TRUE(catcher.boxes().empty());
        }
        // The failed save did not count as a generation: the backup moves straight from the first
        // save to the second.
        EXPECT_TRUE(ReadFileBytes(backup) == old) << "the file the save replaced";
        const auto records = ReloadedRecords();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(RecordAt(records[0]).crBack, 0x0000FFu);
        EXPECT_EQ(BytesOf(static_cast<HGLOBAL>(RecordAt(records[1]).hContent)), Text("second"));
        DestroyAllNotes();
    }
    // RemoveDirectoryA fails on a folder that is not empty, so deleting just these names turns the
    // removal into a check for stray files.
    for (const char* name : {"tavimel_res.dll", "Tavimel.Dat", "Tavimel.Bak", "TAVIMEL.INI"})
        DeleteFileA((program + "\\" + name).c_str());
    EXPECT_TRUE(RemoveDirectoryA(program.c_str())) << "something more was left on the disk";
}
