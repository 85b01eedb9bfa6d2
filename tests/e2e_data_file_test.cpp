// The whole program and its data file when things go wrong around it: the
// file held by another program at start-up or while the program saves, a
// file that cannot be read whole, and the end of the program while a failed
// save's message is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
using store_test::KeptSaveTaken;
using store_test::kSaveKept;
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

// Another program holding the data file open, reading it and sharing what
// `share` says (by default nothing).
class HeldFile {
public:
    explicit HeldFile(const std::string& path, DWORD share = 0)
        : h_(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr)) {}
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

TEST_F(ProgramDataFileHeld, ForTheWholeStartTheProgramEndsByItselfAfterItsMessage) {
    const Box box = WaitForBox(*program, 20000);
    ExpectProgramsOwnBox(box, kCannotRead);
    ASSERT_NE(box.hWnd, nullptr);
    // OK alone ends it: it never runs on without its notes.
    PostMessageA(box.hWnd, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(program->Wait(10000), 0u);
    held.Release();
    EXPECT_TRUE(ReadFileBytes(copy.file(kDataFileName)) == data) << "the data file changed";
    EXPECT_FALSE(FileExists(copy.file(kKeptSaveName)));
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

namespace {

// A text note's stored bytes with its kind, or its claimed content size,
// changed.
std::string WithKind(std::string note, std::int16_t kind) {
    note[0] = static_cast<char>(kind & 0xFF);
    note[1] = static_cast<char>(kind >> 8);
    return note;
}

std::string WithContentSize(std::string note, std::uint32_t size) { return note.substr(0, 80) + Le32(size) + note.substr(84); }

// A 4 x 4 picture note whose header gives `bits` bits to a pixel.
std::string PictureNote(std::uint16_t bits) {
    BITMAPINFOHEADER bi{};
    bi.biSize = sizeof bi;
    bi.biWidth = 4;
    bi.biHeight = 4;
    bi.biPlanes = 1;
    bi.biBitCount = bits;
    const std::string content = std::string(reinterpret_cast<const char*>(&bi), sizeof bi) + std::string(48, '\x40');
    std::string note = WithKind(NoteBytes({{600, 450, 700, 500}, "", false, RGB(200, 255, 200)}), NOTE_BITMAP);
    return WithContentSize(note.substr(0, 84), static_cast<std::uint32_t>(content.size())) + content;
}

// A data file that cannot be read whole, and the notes it shows.
struct Damage {
    const char* name;
    std::string found;
    std::size_t notes;       // shown by the damaged run
    std::size_t notesAfter;  // shown by the next run, from what the first saved
};

const std::string kWhole = DataFile(kTwoNotes);
const std::string kThird = NoteBytes({{600, 450, 700, 500}, "cut short here", false, RGB(255, 200, 200)});

const Damage kDamages[] = {
    {"CutShort", kWhole + kThird.substr(0, 84 + 5), 3, 3},
    {"PictureHeaderChanged", kWhole + PictureNote(7), 3, 3},
    {"ContentSizeSwallowsTheLaterNotes",
     WithContentSize(NoteBytes(kTwoNotes[0]), static_cast<std::uint32_t>(kWhole.size())) + NoteBytes(kTwoNotes[1]), 1,
     1},
    // One bit changed: text (0) becomes 2. The note shows empty, and empty
    // notes are not saved.
    {"UnknownKind", NoteBytes(kTwoNotes[0]) + WithKind(NoteBytes(kTwoNotes[1]), 2), 2, 1},
};

class ProgramDataFileDamaged : public ::testing::TestWithParam<Damage> {};

}  // namespace

TEST_P(ProgramDataFileDamaged, IsKeptAsFoundAndTavimelBakStaysTheSaveBeforeIt) {
    const Damage& damage = GetParam();
    ProgramCopy copy(damage.found, kAutoSaveEverySecond);
    const std::string previous = DataFile({kTwoNotes[0]});
    ASSERT_TRUE(WriteFileBytes(copy.file(kBackupFileName), previous));
    const std::string kept = copy.file("Tavimel.001");
    std::string saved;
    {
        ChildProcess program(copy.exe(), TempRoot());
        ASSERT_TRUE(program.started());
        const Box box = WaitForBox(program, 10000);
        ExpectProgramsOwnBox(box, NotAllRead("Tavimel.001"));
        ASSERT_NE(box.hWnd, nullptr);
        // Kept before any save can run.
        EXPECT_TRUE(ReadFileBytes(kept) == damage.found);
        PostMessageA(box.hWnd, WM_COMMAND, IDOK, 0);
        HWND main = WaitForProgram(program, damage.notes, copy.file(kDataFileName));
        ASSERT_NE(main, nullptr);
        // The file is read only once the program has ended: a save cannot
        // put its file in place of one that another program has open, and
        // the program saves every second. The first auto save shows in the
        // size.
        ASSERT_TRUE(PumpUntil([&] { return SizeOf(copy.file(kDataFileName)) != damage.found.size(); }, 10000))
            << "no auto save";
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.Wait(10000), 0u);
        saved = ReadFileBytes(copy.file(kDataFileName));
        EXPECT_NE(saved, damage.found);
        EXPECT_TRUE(ReadFileBytes(copy.file(kBackupFileName)) == previous) << "Tavimel.Bak was written in the run";
        EXPECT_TRUE(ReadFileBytes(kept) == damage.found) << "the kept file changed";
    }
    // The next run takes what the first saved; its saves replace the file
    // as every save does. The kept file stays as it was found.
    ChildProcess next(copy.exe(), TempRoot());
    HWND main = WaitForProgram(next, damage.notesAfter, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(next.Windows("#32770").empty());
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(next.Wait(10000), 0u);
    EXPECT_TRUE(ReadFileBytes(copy.file(kBackupFileName)) == saved);
    EXPECT_TRUE(ReadFileBytes(kept) == damage.found) << "the kept file changed";
    EXPECT_FALSE(FileExists(copy.file("Tavimel.002")));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProgramDataFileDamaged, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramDataFileDamaged, RecordCutShortSavesWhatWasThere) {
    const std::string found = kWhole + kThird.substr(0, 84 + 5);
    ProgramCopy copy(found, "");
    ChildProcess program(copy.exe(), TempRoot());
    ASSERT_TRUE(program.started());
    const Box box = WaitForBox(program, 10000);
    ASSERT_NE(box.hWnd, nullptr);
    PostMessageA(box.hWnd, WM_COMMAND, IDOK, 0);
    HWND main = WaitForProgram(program, kTwoNotes.size() + 1, copy.file(kDataFileName));
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(10000), 0u);
    // The third note holds the five bytes there were, and the zero that ends them.
    EXPECT_EQ(ReadFileBytes(copy.file(kDataFileName)), kWhole + kThird.substr(0, 80) + Le32(6) + kThird.substr(84, 5) + '\0');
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

namespace {

// The program's message boxes, answered with OK by a thread of their own
// while the test waits for something else (an end of the session that
// returns only once the box is closed).
class BoxAnswerer {
public:
    explicit BoxAnswerer(const ChildProcess& program) : program_(program) {
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    ~BoxAnswerer() { Stop(); }
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;
    // The texts of the boxes answered, once the program has ended.
    std::vector<std::string> Stop() {
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
            thread_ = nullptr;
        }
        return texts_;
    }

private:
    static DWORD WINAPI Run(LPVOID self) {
        auto* me = static_cast<BoxAnswerer*>(self);
        std::vector<HWND> answered;
        while (WaitForSingleObject(me->program_.handle(), 20) == WAIT_TIMEOUT) {
            for (HWND h : me->program_.Windows("#32770")) {
                if (!IsWindowVisible(h) || std::find(answered.begin(), answered.end(), h) != answered.end()) continue;
                answered.push_back(h);
                me->texts_.push_back(ItemText(h, 0xFFFF));
                PostMessageA(h, WM_COMMAND, IDOK, 0);
            }
        }
        return 0;
    }

    const ChildProcess& program_;
    std::vector<std::string> texts_;
    HANDLE thread_ = nullptr;
};

// Gives the program a new note with `text`, pasted from the clipboard.
bool AddTextNote(const ChildProcess& program, HWND main, const std::string& text) {
    const std::size_t before = program.Windows(kNoteClass).size();
    PostMessageA(main, WM_SYSCOMMAND, IDM_NEW, 0);
    HWND note = nullptr;
    PumpUntil(
        [&] {
            const std::vector<HWND> notes = program.Windows(kNoteClass);
            if (notes.size() != before + 1) return false;
            for (HWND n : notes)
                if (n != NoteAt(program, kTwoNotes[0].rc) && n != NoteAt(program, kTwoNotes[1].rc)) note = n;
            return note != nullptr;
        },
        10000);
    if (!note || !OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
    GlobalUnlock(h);
    const bool set = SetClipboardData(CF_TEXT, h) != nullptr;
    CloseClipboard();
    DWORD_PTR result = 0;
    return set && SendMessageTimeoutA(note, WM_COMMAND, IDM_PASTE, 0, SMTO_NORMAL, 10000, &result) != 0;
}

struct HeldWhileSaving {
    const char* name;
    DWORD share;
    const Ending* ending;  // null: an auto save, then the close
};

const HeldWhileSaving kHeldWhileSaving[] = {
    {"SharedRead_AutoSave", FILE_SHARE_READ, nullptr},
    {"SharedRead_CloseFromTheSystemMenu", FILE_SHARE_READ, &kEndings[0]},
    {"SharedRead_EndOfTheSession", FILE_SHARE_READ, &kEndings[1]},
    {"SharedRead_ExitCommand", FILE_SHARE_READ, &kEndings[2]},
    {"AllShared_AutoSave", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr},
    {"AllShared_CloseFromTheSystemMenu", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &kEndings[0]},
    {"AllShared_EndOfTheSession", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &kEndings[1]},
    {"AllShared_ExitCommand", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &kEndings[2]},
};

class ProgramSavingWhileTheDataFileIsHeld : public ::testing::TestWithParam<HeldWhileSaving> {};

}  // namespace

TEST_P(ProgramSavingWhileTheDataFileIsHeld, KeepsTheNotesForTheNextStart) {
    const HeldWhileSaving& c = GetParam();
    const std::string data = DataFile(kTwoNotes);
    ProgramCopy copy(data, c.ending ? "" : kAutoSaveEverySecond);
    const std::string dataFile = copy.file(kDataFileName);
    {
        ChildProcess program(copy.exe(), TempRoot());
        ASSERT_TRUE(program.started());
        HWND main = WaitForProgram(program, kTwoNotes.size(), dataFile);
        ASSERT_NE(main, nullptr);
        HeldFile held(dataFile, c.share);
        ASSERT_TRUE(held.held());
        ASSERT_TRUE(AddTextNote(program, main, "added while held"));
        if (!c.ending) {
            // Told at the auto save; not again at the end.
            const Box box = WaitForBox(program, 10000);
            ExpectProgramsOwnBox(box, kSaveKept);
            ASSERT_NE(box.hWnd, nullptr);
            EXPECT_TRUE(FileExists(copy.file(kKeptSaveName)));
            PostMessageA(box.hWnd, WM_COMMAND, IDOK, 0);
            ASSERT_TRUE(PumpUntil([&] { return !IsWindow(box.hWnd); }, 10000));
        }
        BoxAnswerer answerer(program);
        ASSERT_TRUE(c.ending ? c.ending->end(main) : PostMessageA(main, WM_CLOSE, 0, 0) != 0);
        EXPECT_EQ(program.Wait(20000), 0u);
        const std::vector<std::string> told = answerer.Stop();
        if (c.ending) {
            EXPECT_EQ(told, std::vector<std::string>{kSaveKept}) << "told at the end where the notes are";
        } else {
            EXPECT_TRUE(told.empty());
        }
        EXPECT_TRUE(ReadFileBytes(dataFile) == data);
    }
    // The next start takes them, says so, and puts them in place.
    ChildProcess next(copy.exe(), TempRoot());
    const Box box = WaitForBox(next, 10000);
    ExpectProgramsOwnBox(box, KeptSaveTaken());
    ASSERT_NE(box.hWnd, nullptr);
    PostMessageA(box.hWnd, WM_COMMAND, IDOK, 0);
    HWND main = WaitForProgram(next, kTwoNotes.size() + 1, dataFile);
    ASSERT_NE(main, nullptr);
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(next.Wait(20000), 0u);
    EXPECT_FALSE(FileExists(copy.file(kKeptSaveName)));
    const std::string saved = ReadFileBytes(dataFile);
    EXPECT_EQ(saved.substr(0, data.size()), data);
    EXPECT_NE(saved.find("added while held"), std::string::npos) << "the note added in the run is lost";
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramSavingWhileTheDataFileIsHeld, ::testing::ValuesIn(kHeldWhileSaving),
                         [](const auto& info) { return std::string(info.param.name); });
