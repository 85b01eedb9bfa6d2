// A program killed at any moment of a save leaves the data file whole: the
// old one or the new one, never a mixture and never a cut-off file (or, in
// the 16-bit sequence, for the moment between two steps, no data file and
// the new save whole under the kept name); every other name that holds a
// save holds a whole one, Tavimel.Bak no newer than the data file, and the
// kept names newer than it, as the next start takes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "shell/build_config.h"
#include "tests/store_saver_notes.h"
#include "tests/store_support.h"

using namespace testing_support;
using namespace store_test;
using namespace store_saver;

namespace {

std::string SaverProgram() {
    char self[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string path(self, n);
    return path.substr(0, path.find_last_of('\\')) + "\\store_saver.exe";
}

std::uint32_t Get32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

std::int16_t Get16(const std::string& s, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8));
}

// The generation a data file holds when it is one whole save of the saver's
// notes; 0 with the reason when it is not.
unsigned WholeGeneration(const std::string& file, const std::vector<std::string>& pictures, std::string& why) {
    auto fail = [&why](std::string reason) {
        why = std::move(reason);
        return 0u;
    };
    std::vector<std::pair<std::size_t, std::uint32_t>> records;  // content offset, size
    std::size_t at = 0;
    while (at < file.size()) {
        if (file.size() - at < 84) return fail("a header is cut off");
        const std::uint32_t cb = Get32(file, at + 80);
        if (file.size() - at - 84 < cb) return fail("a content block is cut off");
        records.push_back({at + 84, cb});
        at += 84 + cb;
    }
    if (records.size() != kNotes) return fail(std::to_string(records.size()) + " notes");
    unsigned gen = 0;
    if (std::sscanf(file.c_str() + records[0].first, "gen=%u", &gen) != 1) return fail("no generation");
    for (std::size_t i = 0; i < kNotes; ++i) {
        const auto [offset, cb] = records[i];
        const std::size_t header = offset - 84;
        if (Get16(file, header + 4) != SaverLeft(gen)) return fail("note " + std::to_string(i) + " of another save");
        const std::string content = file.substr(offset, cb);
        const bool same = i < kTextNotes ? content == SaverText(gen, i) : content == pictures[i - kTextNotes];
        if (!same) return fail("note " + std::to_string(i) + " holds other bytes");
    }
    return gen;
}

}  // namespace

TEST(StoreKill, SaveKilledAtRandomMomentsLeavesAWholeFile) {
    ProgramFolder folder;
    std::vector<std::string> pictures;
    for (std::size_t i = 0; i < std::size(kPictureSizes); ++i) {
        HBITMAP hbm = SaverPicture(i);
        HGLOBAL hDib = BitmapToPackedDib(hbm);
        pictures.push_back(BytesOf(hDib));
        GlobalFree(hDib);
        DeleteObject(hbm);
    }
    const std::string saver = SaverProgram();
    ASSERT_TRUE(FileExists(saver)) << saver;
    // The names that hold whole saves, newest first as the start-up takes
    // them, and the backup.
    const char* const savedNames[] = {kKeptSaveName, kEarlierKeptSaveName, kDataFileName, kBackupFileName};

    std::mt19937 random(20261220);
    std::uniform_int_distribution<DWORD> moment(0, 40);
    constexpr int kRounds = 100;
    unsigned lastGen = 0;
    int killedWhileWriting = 0;
    int backups = 0;
    int kept = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        char eventName[64];
        std::snprintf(eventName, sizeof eventName, "tavimel-store-saver-%lu-%d", GetCurrentProcessId(), round);
        HANDLE firstSaved = CreateEventA(nullptr, TRUE, FALSE, eventName);
        SetEnvironmentVariableA(kEventVariable, eventName);
        SetEnvironmentVariableA(kFirstGenerationVariable, std::to_string(lastGen + 1).c_str());
        {
            ChildProcess child(saver, folder.path());
            ASSERT_TRUE(child.started());
            HANDLE waits[] = {firstSaved, child.handle()};
            ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, 20000), WAIT_OBJECT_0) << "the saver did not save";
            Sleep(moment(random));
            TerminateProcess(child.handle(), 9);
            WaitForSingleObject(child.handle(), 5000);
        }
        CloseHandle(firstSaved);
        if (FileExists(folder.file("Tavimel.Tmp"))) ++killedWhileWriting;

        // The generation under each name, 0 where there is none.
        unsigned gens[std::size(savedNames)] = {};
        for (std::size_t i = 0; i < std::size(savedNames); ++i) {
            const std::string path = folder.file(savedNames[i]);
            if (!FileExists(path)) continue;
            std::string why;
            gens[i] = WholeGeneration(ReadFileBytes(path), pictures, why);
            ASSERT_NE(gens[i], 0u) << savedNames[i] << ": " << why;
        }
        const unsigned newKept = gens[0], earlierKept = gens[1], data = gens[2], backup = gens[3];
        const unsigned newest = newKept ? newKept : earlierKept ? earlierKept : data;
        ASSERT_NE(newest, 0u) << "no whole save under any name the start-up takes";
        ASSERT_GT(newest, lastGen) << "an older save came back";
        if (newKept && earlierKept) {
            ASSERT_GT(newKept, earlierKept);
        }
        if (earlierKept && data) {
            ASSERT_GT(earlierKept, data);
        }
        if (newKept && data) {
            ASSERT_GT(newKept, data);
        }
        if (backup) {
            ASSERT_LE(backup, data ? data : newest) << "Tavimel.Bak is newer than the data file";
        }
        lastGen = newest;
        if (backup) ++backups;
        if (newKept || earlierKept) ++kept;
    }
    SetEnvironmentVariableA(kEventVariable, nullptr);
    SetEnvironmentVariableA(kFirstGenerationVariable, nullptr);
    std::printf("%d saves, %d of %d kills fell while the temporary file was being written, %d left a backup, "
                "%d a kept save\n",
                lastGen, killedWhileWriting, kRounds, backups, kept);
    // The kills must have hit saves in the middle, or the test proves nothing;
    // every save after the first keeps the file it replaces (the 16-bit
    // platform, which cannot rename over a file, has none for the moment
    // between deleting the old backup and renaming the new one, and its
    // backup is a copy, which takes a while).
    EXPECT_GE(killedWhileWriting, kRounds / 10);
    EXPECT_GE(backups, build::kWin16 ? kRounds * 3 / 4 : kRounds - 1);

    // The next start of the program finds the last whole save (and says so
    // when it is a kept one).
    MessageBoxCatcher catcher;
    LoadNotes(hWndMain);
    EXPECT_EQ(Records().size(), kNotes);
    EXPECT_LE(catcher.texts().size(), 1u);
}
