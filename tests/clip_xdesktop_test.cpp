// The clipboard shared with the X desktop that Wine runs on, and with a
// second Windows program.
#include <gtest/gtest.h>

#include <cstdio>

#include "picture/clipboard.h"
#include "tests/bmp_fixtures.h"
#include "tests/clip_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace clip_support;
using namespace std::string_literals;

namespace {

constexpr char kDumpFlag[] = "--dump-clipboard-bitmap=";

// Started again with kDumpFlag, this program is the second Windows program:
// it writes the size and pixels of the clipboard's bitmap to the file named,
// and ends before any test runs.
struct ClipboardDumper {
    ClipboardDumper() {
        const char* flag = std::strstr(GetCommandLineA(), kDumpFlag);
        if (!flag) return;
        std::string path = flag + sizeof kDumpFlag - 1;
        if (!path.empty() && path.back() == '"') path.pop_back();
        const Pixels p = ClipboardPixels();
        std::string out = std::to_string(p.width) + " " + std::to_string(p.height) + "\n";
        out.append(reinterpret_cast<const char*>(p.data.data()), p.data.size() * sizeof p.data[0]);
        WriteFileBytes(path, out);
        ExitProcess(0);
    }
} dumper;

class XClipboard : public XClipboardTest {
protected:
    ProgramFolder folder_;
};

// Line breaks are LF on the X side and CR LF in the program.
TEST_F(XClipboard, JapaneseTextFromXArrivesInCodePage932) {
    const std::string file = dir_.file("text.txt");
    ASSERT_TRUE(WriteFileBytes(file, Utf8FromCodePage932("付箋のテキスト\n二行目 line 2")));
    ASSERT_TRUE(OfferFromX(file, "UTF8_STRING")) << "the X selection never reached the clipboard";
    const std::string expected = "付箋のテキスト\r\n二行目 line 2";
    ASSERT_EQ(ClipboardBytes(CF_TEXT).c_str(), expected);

    HWND note = MakeNote(100, 100, 150, 80);
    PasteClipboardIntoNote(note);
    const NoteRecord rec = RecordOf(note);
    ASSERT_EQ(rec.nKind, NOTE_TEXT);
    const std::string bytes = BytesOf(rec.hContent);
    EXPECT_EQ(bytes.c_str(), expected);
    EXPECT_EQ(bytes.back(), '\0');
}

TEST_F(XClipboard, CopiedTextIsReadByX) {
    HWND note = MakeNote(100, 100, 150, 80);
    SetNoteContent(note, NOTE_TEXT, BlockOf("付箋を\r\n複写する\0"s));
    CopyNoteToClipboard(note);
    const std::string out = dir_.file("out.txt");
    ASSERT_TRUE(RunShell(dir_, "xclip -selection clipboard -o > '" + UnixPath(out) + "'"));
    EXPECT_EQ(ReadFileBytes(out), Utf8FromCodePage932("付箋を\n複写する"));
}

COLORREF Checks(int x, int y) { return ((x / 4 + y / 3) & 1) ? RGB(255, 128, 0) : RGB(0, 64, 192); }

TEST_F(XClipboard, PictureFromXBecomesAPictureNoteOfItsSize) {
    const std::string file = dir_.file("picture.bmp");
    ASSERT_TRUE(WriteFileBytes(file, bmp_fixtures::Bmp24(37, 23, Checks)));
    ASSERT_TRUE(OfferFromX(file, "image/bmp")) << "the X selection never reached the clipboard";
    ASSERT_EQ(ClipboardPixels().width, 37) << "no picture came from X";

    HWND note = MakeNote(100, 100, 80, 60);
    PasteClipboardIntoNote(note);
    const NoteRecord rec = RecordOf(note);
    ASSERT_EQ(rec.nKind, NOTE_BITMAP);
    EXPECT_EQ(WindowSize(note).cx, 43);
    EXPECT_EQ(WindowSize(note).cy, 29);
    const Pixels p = ReadBitmapPixels(rec.hContent);
    ASSERT_EQ(p.width, 37);
    ASSERT_EQ(p.height, 23);
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x) {
            const COLORREF c = Checks(x, y);
            ASSERT_EQ(p.data[y * 37 + x], static_cast<std::uint32_t>((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)))
                << x << "," << y;
        }
}

// Wine hands no bitmap of a 32-bit program to X, so another Windows program
// reads the copy: this test program, started again.
TEST_F(XClipboard, CopiedPictureIsReadByAnotherProgram) {
    HBITMAP picture = MakeScreenBitmap(50, 40, Stripes);
    const Pixels expected = ReadBitmapPixels(picture);
    HWND note = MakeNote(100, 100, 56, 46);
    SetNoteContent(note, NOTE_BITMAP, picture);
    CopyNoteToClipboard(note);

    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string dump = dir_.file("dump.bin");
    std::string line = "\"" + std::string(self) + "\" \"" + kDumpFlag + dump + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(self, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // Pump while waiting: the clipboard's owner is a window of this thread.
    const bool ended = PumpUntil([&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; }, 20000);
    if (!ended) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_TRUE(ended);

    const std::string bytes = ReadFileBytes(dump);
    const std::string head = std::to_string(expected.width) + " " + std::to_string(expected.height) + "\n";
    ASSERT_EQ(bytes.substr(0, head.size()), head);
    const std::string pixels = bytes.substr(head.size());
    ASSERT_EQ(pixels.size(), expected.data.size() * 4);
    EXPECT_EQ(std::memcmp(pixels.data(), expected.data.data(), pixels.size()), 0);
}

}  // namespace
