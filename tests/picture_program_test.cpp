// Pictures in the running program: a BMP file chosen in the open-file
// dialog from the note's menu, read, painted and kept by the data file, and
// the files the reader refuses.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/scoped.h"
#include "store/backup.h"
#include "tests/bmp_fixtures.h"
#include "tests/program_commands_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace bmp_fixtures;
using namespace program_commands;
using namespace std::string_literals;

namespace {

// A bottom-up picture of 1, 4 or 8 bits with a full colour table.
std::string PaletteBmp(int w, int h, std::uint16_t bits, const std::vector<COLORREF>& table,
                       const std::function<int(int, int)>& index) {
    BmpShape shape = Shape(true, w, h, bits, 0, 0);
    std::string file = BmpFile(shape);
    for (COLORREF c : table) {
        file.push_back(static_cast<char>(GetBValue(c)));
        file.push_back(static_cast<char>(GetGValue(c)));
        file.push_back(static_cast<char>(GetRValue(c)));
        file.push_back('\0');
    }
    Set32(file, 10, static_cast<std::uint32_t>(file.size()));
    const int row = (w * bits + 31) / 32 * 4;
    std::string rows(static_cast<std::size_t>(row) * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t bit = static_cast<std::size_t>(x) * bits;
            const std::size_t at = static_cast<std::size_t>(h - 1 - y) * row + bit / 8;
            const int shift = 8 - bits - static_cast<int>(bit % 8);
            rows[at] = static_cast<char>(rows[at] | (index(x, y) << shift));
        }
    file += rows;
    Set32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

struct PictureCase {
    const char* name;
    int width;
    int height;
    std::function<std::string()> file;
    std::function<COLORREF(int, int)> colour;
};

const std::vector<COLORREF> kSixteen = {RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
                                        RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
                                        RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),
                                        RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
std::vector<COLORREF> Grey256() {
    std::vector<COLORREF> t;
    for (int i = 0; i < 256; ++i) t.push_back(RGB(i, 255 - i, (i * 3) & 0xFF));
    return t;
}
// The file with `gap` bytes between its colour table and its pixels.
std::string FarPixels(std::string file, std::size_t gap) {
    file.insert(54, std::string(gap, '\xEE'));
    Set32(file, 2, static_cast<std::uint32_t>(file.size()));
    Set32(file, 10, static_cast<std::uint32_t>(54 + gap));
    return file;
}
int Index8(int x, int y) { return (x * 7 + y * 13) & 0xFF; }
int Index4(int x, int y) { return (x / 3 + y) & 15; }
int Index1(int x, int y) { return (x + y / 2) & 1; }
COLORREF TwoColours(int x, int y) { return Index1(x, y) ? RGB(250, 240, 230) : RGB(10, 20, 30); }

const PictureCase kPictures[] = {
    {"Rgb100x50", 100, 50, [] { return Bmp24(100, 50, Bands); }, Bands},
    {"Palette256", 33, 20, [] { return PaletteBmp(33, 20, 8, Grey256(), Index8); },
     [](int x, int y) { return Grey256()[static_cast<std::size_t>(Index8(x, y))]; }},
    {"Palette16", 37, 11, [] { return PaletteBmp(37, 11, 4, kSixteen, Index4); },
     [](int x, int y) { return kSixteen[static_cast<std::size_t>(Index4(x, y))]; }},
    {"TwoColours", 33, 2, [] { return PaletteBmp(33, 2, 1, {RGB(10, 20, 30), RGB(250, 240, 230)}, Index1); },
     TwoColours},
    // No file header: the colour table and the pixels follow the info header.
    {"BareDib", 21, 7, [] { return Bmp24(21, 7, Bands).substr(14); }, Bands},
    // Pixels 40,000 bytes behind the headers, reached in steps of 16383 bytes.
    {"PixelsFarBehindTheHeaders", 16, 9, [] { return FarPixels(Bmp24(16, 9, Bands), 40000); }, Bands},
    // A file that ends within its rows: the rows that did not come are black.
    {"CutShort", 20, 10, [] { return Bmp24(20, 10, Bands).substr(0, 54 + 60 * 5 + 30); },
     [](int x, int y) { return (9 - y) * 60 + 3 * x + 3 <= 60 * 5 + 30 ? Bands(x, y) : RGB(0, 0, 0); }},
    // Three million bytes of pixels: blocks far over 64 KB, and a window
    // larger than the screen.
    {"Rgb1000x1000", 1000, 1000, [] { return Bmp24(1000, 1000, Bands); }, Bands},
};

void PrintTo(const PictureCase& pc, std::ostream* os) { *os << pc.name; }

class LoadBmpFromTheMenu : public ::testing::TestWithParam<PictureCase> {};

// The picture fills the empty note in place, sized to it with its frame,
// is painted, and the data file next to the program keeps it as the 24-bit
// PackedDib of its pixels.
TEST_P(LoadBmpFromTheMenu, FillsAnEmptyNoteAndIsSavedPixelForPixel) {
    const PictureCase& pc = GetParam();
    // In a folder of its own: the dialog makes it the program's current
    // folder, and the notes are still saved next to the program.
    TempDir pictures;
    RunningProgram program(StoredNote(NOTE_EMPTY, kNotePlace, ""));
    const std::string path = pictures.file("picture.bmp");
    ASSERT_TRUE(WriteFileBytes(path, pc.file()));
    HWND note = program.NoteAt(kNotePlace);
    ASSERT_NE(note, nullptr);

    ASSERT_TRUE(program.LoadBmp(note, path));
    ASSERT_TRUE(PumpUntil([&] { return HasSize(note, pc.width + 6, pc.height + 6); }, 15000))
        << "note is " << SizeOf(note).cx << " x " << SizeOf(note).cy;
    EXPECT_EQ(WindowRectOf(note).left, kNotePlace.left);
    EXPECT_EQ(WindowRectOf(note).top, kNotePlace.top);
    ExpectPaintedPicture(note, pc.width, pc.height, pc.colour);

    const std::vector<SavedNote> saved = program.End();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].header.nKind, NOTE_BITMAP);
    EXPECT_TRUE(saved[0].content == Dib24(pc.width, pc.height, pc.colour)) << saved[0].content.size() << " bytes saved";
}

INSTANTIATE_TEST_SUITE_P(Pictures, LoadBmpFromTheMenu, ::testing::ValuesIn(kPictures),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string bytes;
};
void PrintTo(const RefusedCase& rc, std::ostream* os) { *os << rc.name; }

BmpShape WithHeaderSize(std::uint32_t size) {
    BmpShape s = Shape(true, 8, 4, 24, 0, 96);
    s.headerSize = size;
    return s;
}

const RefusedCase kRefused[] = {
    {"CoreHeader", BmpFile(WithHeaderSize(12))},
    {"V4Header", BmpFile(WithHeaderSize(108))},
    {"TenBytes", std::string("BM\x0a\0\0\0\0\0\0\0", 10)},
    {"TextFile", "This is a text, not a picture.\r\n"},
};

class RefusedFromTheMenu : public ::testing::TestWithParam<RefusedCase> {};

// A file whose content is refused gives no picture and no message: the note
// stays empty, in its place and size.
TEST_P(RefusedFromTheMenu, LeaveTheNoteEmptyWithoutAMessage) {
    RunningProgram program(StoredNote(NOTE_EMPTY, kNotePlace, ""));
    const std::string path = program.file("refused.bmp");
    ASSERT_TRUE(WriteFileBytes(path, GetParam().bytes));
    HWND note = program.NoteAt(kNotePlace);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(program.LoadBmp(note, path));
    WaitUntilIdle(note);
    EXPECT_FALSE(program.BoxOpen()) << "a message was shown";
    EXPECT_TRUE(SameRect(WindowRectOf(note), kNotePlace)) << RectText(WindowRectOf(note));
    // An empty note is not written at all.
    EXPECT_TRUE(program.End().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFromTheMenu, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A file another program holds open without sharing is there but cannot be
// read: the reader says so, and the note stays empty.
TEST(LoadBmpHeldFile, ShowsTheReadersMessage) {
    RunningProgram program(StoredNote(NOTE_EMPTY, kNotePlace, ""));
    const std::string path = program.file("held.bmp");
    ASSERT_TRUE(WriteFileBytes(path, Bmp24(10, 10, Bands)));
    HWND note = program.NoteAt(kNotePlace);
    ASSERT_NE(note, nullptr);
    {
        FileHandle held(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(held);
        ASSERT_TRUE(program.LoadBmp(note, path));
        const Box box = program.TakeBox();
        EXPECT_EQ(box.text, "ファイルがオープン出来ません");
        EXPECT_EQ(box.caption, "");
    }
    WaitUntilIdle(note);
    EXPECT_FALSE(program.BoxOpen());
    EXPECT_TRUE(SameRect(WindowRectOf(note), kNotePlace)) << RectText(WindowRectOf(note));
}

// 32767 pixels is the widest picture Windows 3.1 holds: it gives a bitmap's
// size in 16-bit integers. The 16-bit program takes a wider one as it takes
// a picture that no bitmap can be made of: no picture, no message. The
// 32-bit program shows it in the widest window there is.
class LoadBmpAtThe16BitLimit : public ::testing::TestWithParam<int> {};

TEST_P(LoadBmpAtThe16BitLimit, IsHeldBy16BitWindowsUpTo32767Pixels) {
    const int width = GetParam();
    RunningProgram program(StoredNote(NOTE_EMPTY, kNotePlace, ""));
    const std::string path = program.file("wide.bmp");
    ASSERT_TRUE(WriteFileBytes(path, PaletteBmp(width, 2, 1, {RGB(10, 20, 30), RGB(250, 240, 230)}, Index1)));
    HWND note = program.NoteAt(kNotePlace);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(program.LoadBmp(note, path));
    WaitUntilIdle(note);
    EXPECT_FALSE(program.BoxOpen());
    const std::vector<SavedNote> saved = program.End();
    if (build::kWin16 && width > 32767) {
        EXPECT_TRUE(saved.empty()) << "the note did not stay empty";
    } else {
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_TRUE(saved[0].content == Dib24(width, 2, TwoColours)) << saved[0].content.size() << " bytes saved";
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, LoadBmpAtThe16BitLimit, ::testing::Values(32767, 32768, 40000));

// The same picture stored in a data file by the 32-bit program: the 16-bit
// program reads the notes it can, says that one could not be read and keeps
// the file as it was under the first kept name, Tavimel.001.
TEST(StoredPictureWiderThan16Bits, IsKeptAsFoundBy16BitWindows) {
    const RECT place = {kNotePlace.left, kNotePlace.top, kNotePlace.left + 300, kNotePlace.top + 8};
    const std::string data = StoredNote(NOTE_BITMAP, place, Dib24(40000, 2, TwoColours));
    RunningProgram program(data);
    if (build::kWin16) {
        const Box box = program.TakeBox();
        EXPECT_EQ(box.text, "読めない付箋があったため、元のファイルを同じフォルダのTavimel.001に残します");
        EXPECT_TRUE(ReadFileBytes(program.file("Tavimel.001")) == data);
    } else {
        EXPECT_TRUE(program.End().size() == 1 && ReadFileBytes(program.file(kDataFileName)) == data);
    }
}

// The dialog has no owner and offers "DIB Bitmaps"; a name typed without
// its extension gets "BMP". The dialog of the explorer's look takes such a
// name only when a file of that very name lies beside the picture.
TEST(LoadBmpDialog, HasNoOwnerAndAddsTheExtension) {
    RunningProgram program(StoredNote(NOTE_EMPTY, kNotePlace, ""));
    const std::string path = program.file("noext.bmp");
    ASSERT_TRUE(WriteFileBytes(path, Bmp24(12, 5, Bands)));
    const std::string typed = path.substr(0, path.size() - 4);
    HWND note = program.NoteAt(kNotePlace);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(program.Command(note, IDM_LOADBMP));
    HWND dlg = program.WaitForDialog(kFileTypeCombo);
    ASSERT_NE(dlg, nullptr) << "no open-file dialog";
    EXPECT_EQ(GetWindow(dlg, GW_OWNER), nullptr);
    if (!GetDlgItem(dlg, kOldFileNameEdit)) {
        ASSERT_TRUE(WriteFileBytes(typed, "not a picture, and no extension"));
    }
    char type[64] = "";
    SendMessageA(GetDlgItem(dlg, kFileTypeCombo), WM_GETTEXT, sizeof type, reinterpret_cast<LPARAM>(type));
    EXPECT_EQ(std::string(type).substr(0, 11), "DIB Bitmaps");
    SendMessageA(FileNameEdit(dlg), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    PostMessageA(dlg, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(PumpUntil([&] { return HasSize(note, 18, 11); }, 10000)) << typed << " was not read";
    if (IsWindow(dlg)) PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
}

// The program ends while the dialog is open: it saves, and the dialog
// gives nothing to a note that is gone.
TEST(LoadBmpDialog, ProgramThatEndsWhileItIsOpenSaves) {
    const std::string text = "残る付箋\0"s;
    RunningProgram program(StoredNote(NOTE_EMPTY, kNotePlace, "") + StoredNote(NOTE_TEXT, {400, 300, 528, 332}, text));
    HWND note = program.NoteAt(kNotePlace);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(program.Command(note, IDM_LOADBMP));
    ASSERT_NE(program.WaitForDialog(kFileTypeCombo), nullptr) << "no open-file dialog";
    const std::vector<SavedNote> saved = program.End();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].content, text);
}

}  // namespace
