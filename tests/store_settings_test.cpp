// The settings file and the paths of both files next to the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/store_support.h"

using namespace testing_support;
using namespace store_test;

namespace {

// The entries of a folder, "." and ".." left out.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(ModuleElsewhere::Wide("\\\\?\\" + folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        char name[MAX_PATH];
        WideCharToMultiByte(CP_ACP, 0, fd.cFileName, -1, name, sizeof name, nullptr, nullptr);
        if (lstrcmpA(name, ".") && lstrcmpA(name, "..")) names.push_back(name);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

void RemoveDeep(const std::string& path) {
    for (const auto& name : Entries(path)) {
        const std::string full = path + "\\" + name;
        if (!DeleteFileW(ModuleElsewhere::Wide("\\\\?\\" + full).c_str())) RemoveDeep(full);
    }
    RemoveDirectoryW(ModuleElsewhere::Wide("\\\\?\\" + path).c_str());
}

}  // namespace

TEST(StoreSettings, MissingFileGivesTheDefaults) {
    ProgramFolder folder;
    bAutoSave = 7;
    nSaveTime = 1;
    nWaitTime = 2;
    LoadNotes(hWndMain);
    EXPECT_EQ(bAutoSave, 0);
    EXPECT_EQ(nSaveTime, 300);
    EXPECT_EQ(nWaitTime, 30);
    EXPECT_TRUE(Records().empty());
    EXPECT_FALSE(FileExists(folder.file(kIniFileName)));
}

TEST(StoreSettings, StoredValuesAreReadEvenWithoutADataFile) {
    ProgramFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder.file(kIniFileName), "[Config]\r\nAutoSave=1\r\nSaveTime=60\r\nWaitTime=5\r\n"));
    LoadNotes(hWndMain);
    EXPECT_EQ(bAutoSave, 1);
    EXPECT_EQ(nSaveTime, 60);
    EXPECT_EQ(nWaitTime, 5);
}

TEST(StoreSettings, AutoSaveIsWrittenFirstWhetherOrNotTheDataFileCanBeWritten) {
    for (bool writable : {true, false}) {
        SCOPED_TRACE(writable ? "data file writable" : "data file not writable");
        ProgramFolder folder;
        MakeTextNote(50, 50, 120, 40, std::string("text", 5));
        // A folder in the data file's place cannot be replaced by a file.
        if (!writable) {
            ASSERT_TRUE(CreateDirectoryA(folder.file(kDataFileName).c_str(), nullptr));
        }
        bAutoSave = writable ? 0 : 1;
        MessageBoxCatcher catcher;
        SaveNotes();
        const std::string ini = folder.file(kIniFileName);
        EXPECT_EQ(GetPrivateProfileIntA("Config", "AutoSave", -1, ini.c_str()), writable ? 0u : 1u);
        EXPECT_NE(ReadFileBytes(ini).find(writable ? "AutoSave=0" : "AutoSave=1"), std::string::npos);
        if (writable) {
            EXPECT_TRUE(catcher.boxes().empty());
            EXPECT_EQ(ReadFileBytes(folder.file(kDataFileName)).size(), 84u + 5u);
        } else {
            // The save is kept whole under a name of its own.
            ASSERT_EQ(catcher.boxes().size(), 1u);
            EXPECT_EQ(catcher.boxes()[0].text, kSaveKept);
            EXPECT_EQ(catcher.boxes()[0].caption, "");
            EXPECT_EQ(ReadFileBytes(folder.file(kKeptSaveName)).size(), 84u + 5u);
        }
        // Nothing of the save is left behind but its files.
        std::vector<std::string> expected = {"TAVIMEL.INI", "Tavimel.Dat", "tavimel_res.dll"};
        if (!writable) expected.insert(expected.begin() + 2, "Tavimel.New");
        auto entries = Entries(folder.path());
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, expected);
    }
}

TEST(StorePaths, FilesLieNextToTheProgramWhateverTheCurrentFolder) {
    ProgramFolder folder;
    TempDir elsewhere;
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.path().c_str()));
    EXPECT_EQ(PathNextToProgram(kDataFileName), folder.path() + "\\Tavimel.Dat");
    EXPECT_EQ(PathNextToProgram(kIniFileName), folder.path() + "\\TAVIMEL.INI");
    MakeTextNote(50, 50, 120, 40, std::string("here", 5));
    SaveNotes();
    SetCurrentDirectoryA(previous);
    EXPECT_TRUE(FileExists(folder.file(kDataFileName)));
    EXPECT_TRUE(FileExists(folder.file(kIniFileName)));
    EXPECT_TRUE(Entries(elsewhere.path()).empty());
}

TEST(StorePaths, DeepFolderIsNeverCutToAnotherName) {
    ProgramFolder folder;
    // Five levels of 60 characters: far beyond 256 bytes of path.
    std::vector<std::string> levels = {folder.path()};
    for (int i = 0; i < 5; ++i) {
        levels.push_back(levels.back() + "\\" + std::string(59, static_cast<char>('a' + i)) + std::to_string(i));
        ASSERT_TRUE(CreateDirectoryW(ModuleElsewhere::Wide("\\\\?\\" + levels.back()).c_str(), nullptr));
    }
    const std::string deep = levels.back();
    ASSERT_GT(deep.size(), 300u);
    {
        ModuleElsewhere module(deep);
        ASSERT_TRUE(module.loaded());
        const std::string path = PathNextToProgram(kDataFileName);
        EXPECT_EQ(path.substr(path.size() - deep.size() - 12), deep + "\\Tavimel.Dat");

        MakeTextNote(50, 50, 120, 40, std::string("deep", 5));
        MessageBoxCatcher catcher;
        SaveNotes();
        const bool loaded = LoadNotes(hWndMain);
        // Either the file went exactly where it belongs (and came back), or
        // the save said it could not write it, and the load that it cannot
        // read what may be there.
        const auto inDeep = Entries(deep);
        const bool saved = std::find(inDeep.begin(), inDeep.end(), "Tavimel.Dat") != inDeep.end();
        if (saved) {
            EXPECT_TRUE(catcher.boxes().empty());
            EXPECT_TRUE(loaded);
            EXPECT_EQ(Records().size(), 2u);
        } else {
            EXPECT_EQ(catcher.texts(), (std::vector<std::string>{kCannotWrite, kCannotRead}));
            EXPECT_FALSE(loaded);
            EXPECT_EQ(Records().size(), 1u);
        }
        std::printf("a save %zu characters deep %s\n", path.size(), saved ? "was written" : "reported its failure");
    }
    // No level above holds anything but the next level: no file under a cut name.
    for (std::size_t i = 1; i + 1 < levels.size(); ++i) {
        const std::string next = levels[i + 1].substr(levels[i].size() + 1);
        EXPECT_EQ(Entries(levels[i]), std::vector<std::string>{next}) << "level " << i;
    }
    auto top = Entries(folder.path());
    EXPECT_EQ(top.size(), 2u);  // the resource module and the first level
    RemoveDeep(levels[1]);
}
