// The whole program and its data file when things go wrong around it: the
// file held by another program at start-up, a file that cannot be read whole,
// and the end of the program while a failed save's message is open.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "store/backup.h"
#include "store/data_file.h"
#include "tests/e2e_support.h"
#include "tests/store_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace e2e;

namespace {

using store_test::kCannotRead;
using store_test::kCannotWrite;
using store_test::NotAllRead;

const char kAutoSaveEverySecond[] = "[Config]\r\nAutoSave=1\r\nSaveTime=1\r\nWaitTime=30\r\n";

// The message box the program shows, once it is open.
struct Box {
    HWND hWnd = nullptr;
    std::string text;
    std::string caption;
    HWND owner = nullptr;
    bool cancel = false;  // a second button
};

Box WaitForBox(const ChildProcess& program, DWORD timeoutMs) {
    Box box;
    PumpUntil(
        [&] {
            for (HWND h : program.Windows("#32770"))
                if (IsWindowVisible(h)) box.hWnd = h;
            return box.hWnd != nullptr;
        },
        timeoutMs);
    if (!box.hWnd) return box;
    box.text = ItemText(box.hWnd, 0xFFFF);
    box.caption = WindowText(box.hWnd);
    box.owner = GetWindow(box.hWnd, GW_OWNER);
    box.cancel = GetDlgItem(box.hWnd, IDCANCEL) != nullptr;
    return box;
}

// The program's own style: no owner, an empty caption, OK alone.
void ExpectProgramsOwnBox(const Box& box, const std::string& text) {
    ASSERT_NE(box.hWnd, nullptr) << "no message";
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, "");
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_FALSE(box.cancel);
}

// Another program holding the data file open, reading it without sharing.
class HeldFile {
public:
    explicit HeldFile(const std::string& path)
        : h_(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool held() const { return h_ != INVALID_HANDLE_VALUE; }
    void Release() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE h_;
};

// A file's size, found without opening the file.
ULONGLONG SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA a{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &a)) return ~0ull;
    return (static_cast<ULONGLONG>(a.nFileSizeHigh) << 32) | a.nFileSizeLow;
}

// The program started while another program holds its data file open.
class ProgramDataFileHeld : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(held.held());
        program.emplace(copy.exe(), TempRoot());
        ASSERT_TRUE(program->started());
    }

    const std::string data = DataFile(kTwoNotes);
    ProgramCopy copy{data, ""};
    HeldFile held{copy.file(kDataFileName)};
    std::optional<ChildProcess> program;
};

std::string Le32(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

}  // namespace

TEST_F(ProgramDataFileHeld, ForAMomentAtStartTheNotesLoad) {
    // The program is loading once its main window is there; the file stays
    // held for a second more.
    ASSERT_TRUE(PumpUntil([&] { return !program->Windows(kMainClass).empty(); }, 10000));
    Pump(1000);
    EXPECT_TRUE(program->Windows(kNoteClass).empty()) << "the notes came before the file was let go";
    held.Release();

    HWND main = WaitForProgram(*program, kTwoNotes.size(), copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(program->Windows("#32770").empty());
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program->Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), data);
}

TEST_F(ProgramDataFileHeld, ForTheWholeStartTheProgramSaysSoAndEndsTouchingNothing) {
    const Box box = WaitForBox(*program, 20000);
    ExpectProgramsOwnBox(box, kCannotRead);
    ASSERT_NE(box.hWnd, nullptr);
    EXPECT_TRUE(program->Windows(kNoteClass).empty());
    // Closing the program while the message is open saves nothing either.
    for (HWND main : program->Windows(kMainClass)) PostMessageA(main, WM_CLOSE, 0, 0);
    PostMessageA(box.hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program->Wait(10000), 0u);

    held.Release();
    EXPECT_TRUE(ReadFileBytes(copy.file(kDataFileName)) == data) << "the data file changed";
    for (const char* name : {kIniFileName, kBackupFileName, "Tavimel.Tmp"}) {
        EXPECT_FALSE(FileExists(copy.file(name))) << name;
    }
}

TEST(ProgramDataFileDamaged, FileWithARecordCutShortIsKeptAsFoundThroughTheRunsSaves) {
    // Two whole notes and a third cut off five bytes into its text.
    const std::string whole = DataFile(kTwoNotes);
    const std::string third = NoteBytes({{600, 450, 700, 500}, "cut short here", false, RGB(255, 200, 200)});
    const std::string found = whole + third.substr(0, 84 + 5);
    ProgramCopy copy(found, kAutoSaveEverySecond);
    ChildProcess program(copy.exe(), TempRoot());
    ASSERT_TRUE(program.started());
    const Box box = WaitForBox(program, 10000);
    ExpectProgramsOwnBox(box, NotAllRead());
    ASSERT_NE(box.hWnd, nullptr);
    // Kept before any save can run.
    EXPECT_EQ(ReadFileBytes(copy.file(kBackupFileName)), found);
    PostMessageA(box.hWnd, WM_COMMAND, IDOK, 0);

    HWND main = WaitForProgram(program, kTwoNotes.size() + 1, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);
    // The third note holds the five bytes there were, and the zero that ends them.
    const std::string saved = whole + third.substr(0, 80) + Le32(6) + third.substr(84, 5) + '\0';
    // The file is read only once the program has ended: Wine lets no save
    // put its file in place of one that another program has open, and the
    // program saves every second. The first auto save shows in the size.
    ASSERT_TRUE(PumpUntil([&] { return SizeOf(copy.file(kDataFileName)) == saved.size(); }, 10000))
        << "no auto save";
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), saved);
    EXPECT_TRUE(ReadFileBytes(copy.file(kBackupFileName)) == found) << "Tavimel.Bak was written again";
}

namespace {

class ProgramEndingInAFailedSavesMessage : public ::testing::TestWithParam<Ending> {};

}  // namespace

TEST_P(ProgramEndingInAFailedSavesMessage, SavesEveryNoteOnceTheCauseIsGone) {
    const std::string data = DataFile(kTwoNotes);
    ProgramCopy copy(data, kAutoSaveEverySecond);
    // The auto save's temporary file cannot be made.
    const std::string temp = copy.file("Tavimel.Tmp");
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
    ChildProcess program(copy.exe(), TempRoot());
    ASSERT_TRUE(program.started());
    HWND main = WaitForProgram(program, kTwoNotes.size(), copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);
    const Box box = WaitForBox(program, 10000);
    ExpectProgramsOwnBox(box, kCannotWrite);
    ASSERT_NE(box.hWnd, nullptr);

    // The cause goes while the message is open; the file is spoilt, so that
    // only a save at the end can make it whole again.
    ASSERT_TRUE(RemoveDirectoryA(temp.c_str()));
    ASSERT_TRUE(WriteFileBytes(copy.file(kDataFileName), "spoilt"));
    ASSERT_TRUE(GetParam().end(main));
    EXPECT_EQ(program.Wait(10000), 0u);
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), data) << "the notes were not saved at the end";
    EXPECT_EQ(ReadFileBytes(copy.file(kBackupFileName)), "spoilt");
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramEndingInAFailedSavesMessage, ::testing::ValuesIn(kEndings),
                         [](const auto& info) { return std::string(info.param.name); });
