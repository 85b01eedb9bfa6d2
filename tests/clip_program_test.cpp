// Copy and paste in the running program, chosen from the note's menu: the
// clipboard filled and read by this test, as another program would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/build_config.h"
#include "tests/bmp_fixtures.h"
#include "tests/clip_support.h"
#include "tests/program_commands_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace clip_support;
using namespace program_commands;
using namespace std::string_literals;

namespace {

// Left of the first note, which a large picture makes cover the screen.
// Clear of the top-left corner, where Wine shows a tray window of its own on
// a display without a system tray.
constexpr RECT kSecondPlace = {10, 300, 90, 340};

Pixels PixelsOf(int w, int h, COLORREF (*colour)(int, int)) {
    Pixels p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            p.data.push_back((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c));
        }
    return p;
}

// The clipboard holds a text of this test's own, so that a change made by
// the program shows.
bool MarkClipboard() { return FillClipboard({{CF_TEXT, BlockOf("marker\0"s)}}); }

// Asked without opening the clipboard: a test that holds it open, even for
// a moment while it waits, makes the program's copy find it taken, and a
// copy that cannot open the clipboard does nothing.
bool ClipboardHas(UINT format) { return IsClipboardFormatAvailable(format) != 0; }

// The program's copy is done: the note emptied the clipboard, so owns it,
// and nobody holds it open. Asked without opening it too.
bool CopiedBy(HWND note) { return GetClipboardOwner() == note && GetOpenClipboardWindow() == nullptr; }

struct PictureSize {
    int width;
    int height;
};
void PrintTo(const PictureSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

class PastePicture : public ::testing::TestWithParam<PictureSize> {};

// The clipboard's bitmap goes into both empty notes, each sized to it in its
// place; the clipboard keeps its own, and the data file keeps the pixels.
TEST_P(PastePicture, FillsEmptyNotesAndStaysOnTheClipboard) {
    const auto [w, h] = GetParam();
    HBITMAP picture = MakeScreenBitmap(w, h, Bands);
    const Pixels expected = ReadBitmapPixels(picture);
    ASSERT_EQ(expected, PixelsOf(w, h, Bands));
    ASSERT_TRUE(FillClipboard({{CF_BITMAP, picture}}));

    RunningProgram program(StoredNote(NOTE_EMPTY, kNotePlace, "") + StoredNote(NOTE_EMPTY, kSecondPlace, ""));
    for (const RECT& place : {kNotePlace, kSecondPlace}) {
        HWND note = program.NoteAt(place);
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(program.Command(note, IDM_PASTE));
        ASSERT_TRUE(PumpUntil([&] { return HasSize(note, w + 6, h + 6); }, 15000))
            << "note is " << SizeOf(note).cx << " x " << SizeOf(note).cy;
        EXPECT_EQ(WindowRectOf(note).left, place.left);
        EXPECT_EQ(WindowRectOf(note).top, place.top);
        if (place.left == kNotePlace.left) ExpectPaintedPicture(note, w, h, Bands);
    }
    EXPECT_EQ(ClipboardPixels(), expected);

    const std::vector<SavedNote> saved = program.End();
    ASSERT_EQ(saved.size(), 2u);
    for (const SavedNote& note : saved) {
        EXPECT_EQ(note.header.nKind, NOTE_BITMAP);
        EXPECT_TRUE(note.content == Dib24(w, h, Bands)) << note.content.size() << " bytes saved";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PastePicture, ::testing::Values(PictureSize{200, 100}, PictureSize{1000, 1000}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// A picture note's copy on the clipboard has the note's pixels, also one
// over 64 KB, and stays there when the note is peeled off.
TEST(CopyPicture, PutsThePixelsOnTheClipboard) {
    for (const PictureSize size : {PictureSize{37, 23}, PictureSize{1000, 1000}}) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const RECT place = {kNotePlace.left, kNotePlace.top, kNotePlace.left + size.width + 6,
                            kNotePlace.top + size.height + 6};
        RunningProgram program(StoredNote(NOTE_BITMAP, place, Dib24(size.width, size.height, Bands)));
        HWND note = program.NoteAt(place);
        ASSERT_NE(note, nullptr);
        ASSERT_TRUE(MarkClipboard());
        ASSERT_TRUE(program.Command(note, IDM_COPY));
        ASSERT_TRUE(PumpUntil([&] { return CopiedBy(note) && ClipboardHas(CF_BITMAP); }, 10000))
            << "no picture on the clipboard";
        EXPECT_EQ(ClipboardPixels(), PixelsOf(size.width, size.height, Bands));
        EXPECT_FALSE(ClipboardHas(CF_TEXT)) << "the copy did not empty the clipboard first";

        ASSERT_TRUE(program.Command(note, IDM_PEEL));
        program.TakeBox();
        ASSERT_TRUE(PumpUntil([&] { return !IsWindow(note); }, 10000)) << "the note was not peeled off";
        EXPECT_EQ(ClipboardPixels(), PixelsOf(size.width, size.height, Bands));
    }
}

// A text note's copy is all of its TextBlock; a second note gets the same
// text from it, in a note that keeps its size and gets a 10-point height.
TEST(CopyAndPasteText, CarryTheWholeTextBlock) {
    const std::string text = "付箋を\r\n複写する\0\0"s;
    RunningProgram program(StoredNote(NOTE_TEXT, kNotePlace, text) + StoredNote(NOTE_EMPTY, kSecondPlace, ""));
    HWND source = program.NoteAt(kNotePlace);
    HWND target = program.NoteAt(kSecondPlace);
    ASSERT_TRUE(source && target);
    ASSERT_TRUE(MarkClipboard());
    // An empty note's copy leaves the clipboard as it was.
    ASSERT_TRUE(program.Command(target, IDM_COPY));
    WaitUntilIdle(target);
    EXPECT_EQ(ClipboardBytes(CF_TEXT), "marker\0"s);
    ASSERT_TRUE(program.Command(source, IDM_COPY));
    ASSERT_TRUE(PumpUntil([&] { return CopiedBy(source); }, 10000)) << "the text was not copied";
    const std::string copied = ClipboardBytes(CF_TEXT);
    ASSERT_GE(copied.size(), text.size());
    EXPECT_EQ(copied.substr(0, text.size()), text);
    // Windows 3.1 hands the clipboard the whole of its block, rounded up.
    EXPECT_EQ(copied.find_first_not_of('\0', text.size()), std::string::npos);

    ASSERT_TRUE(program.Command(target, IDM_PASTE));
    WaitUntilIdle(target);
    EXPECT_TRUE(SameRect(WindowRectOf(target), kSecondPlace)) << RectText(WindowRectOf(target));

    const std::vector<SavedNote> saved = program.End();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].content, text);
    EXPECT_EQ(saved[1].header.nKind, NOTE_TEXT);
    EXPECT_EQ(saved[1].content.substr(0, text.size()), text);
    EXPECT_EQ(saved[1].content.find_first_not_of('\0', text.size()), std::string::npos);
    WindowDC screen(nullptr);
    EXPECT_EQ(saved[1].header.lfHeight, MulDiv(-10, GetDeviceCaps(screen.get(), LOGPIXELSY), 72));
}

// Another program's clipboard: what is neither picture nor text is not
// taken; with a picture beside the text, the picture wins; a text alone
// becomes the note's text.
TEST(PasteFromAnotherProgram, TakesThePictureFirstThenTheText) {
    RunningProgram program(StoredNote(NOTE_EMPTY, kNotePlace, "") + StoredNote(NOTE_EMPTY, kSecondPlace, ""));
    HWND first = program.NoteAt(kNotePlace);
    HWND second = program.NoteAt(kSecondPlace);
    ASSERT_TRUE(first && second);
    // Neither a picture nor a text: the note stays empty.
    ASSERT_TRUE(FillClipboard({{RegisterClipboardFormatA("Tavimel test format"), BlockOf("other")}}));
    ASSERT_TRUE(program.Command(first, IDM_PASTE));
    WaitUntilIdle(first);
    EXPECT_TRUE(SameRect(WindowRectOf(first), kNotePlace)) << RectText(WindowRectOf(first));

    ASSERT_TRUE(FillClipboard({{CF_TEXT, BlockOf("text beside a picture\0"s)}, {CF_BITMAP, MakeScreenBitmap(30, 20, Bands)}}));
    ASSERT_TRUE(program.Command(first, IDM_PASTE));
    EXPECT_TRUE(PumpUntil([&] { return HasSize(first, 36, 26); }, 10000));

    ASSERT_TRUE(FillClipboard({{CF_TEXT, BlockOf("ほかのプログラムから\0"s)}}));
    ASSERT_TRUE(program.Command(second, IDM_PASTE));
    WaitUntilIdle(second);
    const std::vector<SavedNote> saved = program.End();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].header.nKind, NOTE_BITMAP);
    EXPECT_TRUE(saved[0].content == Dib24(30, 20, Bands));
    EXPECT_EQ(saved[1].header.nKind, NOTE_TEXT);
    EXPECT_EQ(saved[1].content.c_str(), "ほかのプログラムから"s);
}

// The clipboard shared with the X desktop: the program's copy of a text is
// read by X in UTF-8, and a text and a picture that X offers are pasted.
class XClipboardAndTheProgram : public XClipboardTest {};

TEST_F(XClipboardAndTheProgram, CopiedTextIsReadByX) {
    RunningProgram program(StoredNote(NOTE_TEXT, kNotePlace, "付箋を\r\n複写する\0"s));
    HWND note = program.NoteAt(kNotePlace);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(program.Command(note, IDM_COPY));
    ASSERT_TRUE(PumpUntil([&] { return CopiedBy(note); }, 10000)) << "the text was not copied";
    ASSERT_EQ(ClipboardBytes(CF_TEXT).c_str(), "付箋を\r\n複写する"s);
    const std::string out = dir_.file("out.txt");
    ASSERT_TRUE(RunShell(dir_, "xclip -selection clipboard -o > '" + UnixPath(out) + "'"));
    EXPECT_EQ(ReadFileBytes(out), Utf8FromCodePage932("付箋を\n複写する"));
}

TEST_F(XClipboardAndTheProgram, TextAndPictureFromXArePasted) {
    RunningProgram program(StoredNote(NOTE_EMPTY, kNotePlace, "") + StoredNote(NOTE_EMPTY, kSecondPlace, ""));
    HWND first = program.NoteAt(kNotePlace);
    HWND second = program.NoteAt(kSecondPlace);
    ASSERT_TRUE(first && second);

    const std::string text = dir_.file("text.txt");
    ASSERT_TRUE(WriteFileBytes(text, Utf8FromCodePage932("Xからの付箋\n二行目")));
    ASSERT_TRUE(OfferFromX(text, "UTF8_STRING")) << "the X selection never reached the clipboard";
    ASSERT_TRUE(program.Command(first, IDM_PASTE));
    WaitUntilIdle(first);

    const std::string picture = dir_.file("picture.bmp");
    ASSERT_TRUE(WriteFileBytes(picture, bmp_fixtures::Bmp24(37, 23, Bands)));
    ASSERT_TRUE(OfferFromX(picture, "image/bmp")) << "the X selection never reached the clipboard";
    ASSERT_TRUE(program.Command(second, IDM_PASTE));
    EXPECT_TRUE(PumpUntil([&] { return HasSize(second, 43, 29); }, 10000));

    const std::vector<SavedNote> saved = program.End();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].header.nKind, NOTE_TEXT);
    EXPECT_EQ(saved[0].content.c_str(), "Xからの付箋\r\n二行目"s);
    EXPECT_EQ(saved[1].header.nKind, NOTE_BITMAP);
    EXPECT_TRUE(saved[1].content == Dib24(37, 23, Bands));
}

// Another program's bitmap 40,000 pixels wide: Windows 3.1 gives its size
// in 16-bit integers, so the 16-bit program cannot hold it and leaves the
// note empty; the 32-bit program takes it whole.
TEST(PasteBitmapWiderThan16Bits, IsHeldOnlyBy32BitWindows) {
    RunningProgram program(StoredNote(NOTE_EMPTY, kNotePlace, ""));
    HWND note = program.NoteAt(kNotePlace);
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(FillClipboard({{CF_BITMAP, MakeScreenBitmap(40000, 2, Bands)}}));
    ASSERT_TRUE(program.Command(note, IDM_PASTE));
    WaitUntilIdle(note);
    const std::vector<SavedNote> saved = program.End();
    if (build::kWin16) {
        EXPECT_TRUE(saved.empty()) << "the note did not stay empty";
    } else {
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_TRUE(saved[0].content == Dib24(40000, 2, Bands)) << saved[0].content.size() << " bytes saved";
    }
}

}  // namespace
