// Copy and paste on the real clipboard, within the program.
#include <gtest/gtest.h>

#include "picture/clipboard.h"
#include "shell/app.h"
#include "tests/clip_support.h"
#include "tests/support/harness.h"
#include "text/text_layout.h"

using namespace testing_support;
using namespace clip_support;
using namespace std::string_literals;

namespace {

// Checks copying and pasting notes by calling CopyNoteToClipboard and PasteClipboardIntoNote
// directly on note windows made in the test process. A typical test fills the clipboard or gives a
// note its content, runs one of the two calls, then compares the note's record, its window size
// and the clipboard's bytes or pixels. The system clipboard is the state shared by the tests, so
// the fixture empties it before and after each one. The clip_support helpers open and close it
// within each call, which leaves it closed when the code under test needs to open it.
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(FillClipboard({})); }
    void TearDown() override { FillClipboard({}); }
    ProgramFolder folder_;
};

// Ends in three zero bytes that count as part of the string, so a copy that stopped at the first
// zero would come out too short.
const std::string kText = "一行目\r\nsecond line\0\0\0"s;

TEST_F(Clipboard, CopyOfANoteWithNothingToCopy) {
    ASSERT_TRUE(FillClipboard({{CF_TEXT, BlockOf("kept\0"s)}}));
    HWND empty = MakeNote(100, 100, 80, 60);
    // The sequence number rises with every change, emptying included, and can be read without
    // opening the clipboard.
    const DWORD sequence = GetClipboardSequenceNumber();
    CopyNoteToClipboard(empty);
    // Left exactly as it was: not even emptied.
    EXPECT_EQ(GetClipboardSequenceNumber(), sequence);
    EXPECT_EQ(ClipboardBytes(CF_TEXT).c_str(), std::string("kept"));

    // A picture note whose bitmap is missing empties the clipboard.
    HWND noPicture = MakeNote(200, 100, 80, 60);
    // The kind says picture but the handle is null: the copy still empties the clipboard and then
    // has nothing to put there, so "kept" goes too.
    SetNoteContent(noPicture, NOTE_BITMAP, nullptr);
    CopyNoteToClipboard(noPicture);
    EXPECT_EQ(CountClipboardFormats(), 0);
}

TEST_F(Clipboard, TextGoesFromNoteToNote) {
    HWND source = MakeNote(100, 100, 200, 80);
    HGLOBAL sourceText = BlockOf(kText);
    SetNoteContent(source, NOTE_TEXT, sourceText);
    CopyNoteToClipboard(source);
    // FillClipboard opens with no window and leaves no owner, so this holds only if the copy
    // opened the clipboard for the note and emptied it.
    EXPECT_EQ(GetClipboardOwner(), source);
    const std::string copied = ClipboardBytes(CF_TEXT);
    // All bytes of the block, the ones behind the text's zero too.
    ASSERT_GE(copied.size(), kText.size());
    // Only the front part is compared, because GlobalSize may report a block larger than was asked
    // for.
    EXPECT_EQ(copied.substr(0, kText.size()), kText);
    // The clipboard takes over the block it is given, so the note must keep its own handle and
    // bytes and hand over a duplicate.
    EXPECT_EQ(RecordOf(source).hContent, sourceText);
    EXPECT_EQ(BytesOf(sourceText), kText);

    for (int x : {350, 600}) {  // the clipboard's text can be pasted again
        HWND target = MakeNote(x, 100, 150, 70);
        PasteClipboardIntoNote(target);
        const NoteRecord rec = RecordOf(target);
        EXPECT_EQ(rec.nKind, NOTE_TEXT);
        // Paste takes the whole block and adds one zero, even where the text already ends in
        // zeros.
        EXPECT_EQ(BytesOf(rec.hContent), copied + '\0');
        EXPECT_EQ(WindowSize(target).cx, 150);
        EXPECT_EQ(WindowSize(target).cy, 70);
    }
    EXPECT_EQ(ClipboardBytes(CF_TEXT), copied);
}

// Text from other programs may come without its zero byte; text that the
// program hands over always has one.
TEST_F(Clipboard, TextWithoutZeroByteIsEndedBothWays) {
    // (Wine takes no block of 0 bytes onto its clipboard.)
    for (const std::string& bytes : {"abcde"s, "x"s, "\x93\xfa\x96\x7b"s}) {
        SCOPED_TRACE(bytes);
        ASSERT_TRUE(FillClipboard({{CF_TEXT, BlockOf(bytes)}}));
        // What the clipboard really offers is read back, since its block may be longer than the
        // bytes put in; the pasted block must be exactly that plus one zero.
        const std::string offered = ClipboardBytes(CF_TEXT);
        HWND target = MakeNote(100, 100, 150, 70);
        PasteClipboardIntoNote(target);
        const NoteRecord rec = RecordOf(target);
        ASSERT_EQ(rec.nKind, NOTE_TEXT);
        EXPECT_EQ(BytesOf(rec.hContent), offered + '\0');
        DestroyWindow(target);

        HWND source = MakeNote(100, 100, 150, 70);
        SetNoteContent(source, NOTE_TEXT, BlockOf(bytes));
        CopyNoteToClipboard(source);
        const std::string copied = ClipboardBytes(CF_TEXT);
        // One byte more than the text is compared: for "abcde" the first six bytes must be the
        // five letters and a zero.
        EXPECT_EQ(copied.substr(0, bytes.size() + 1), bytes + '\0');
        DestroyWindow(source);
    }
}

TEST_F(Clipboard, PictureIsPastedAsACopyAtTheSamePlace) {
    HBITMAP picture = MakeScreenBitmap(200, 100, Stripes);
    // Read before FillClipboard, after which the bitmap belongs to the system.
    const Pixels expected = ReadBitmapPixels(picture);
    ASSERT_TRUE(FillClipboard({{CF_BITMAP, picture}}));

    for (int x : {50, 400}) {  // and again: the clipboard keeps its bitmap
        HWND note = MakeNote(x, 60, 120, 90);
        PasteClipboardIntoNote(note);
        const NoteRecord rec = RecordOf(note);
        ASSERT_EQ(rec.nKind, NOTE_BITMAP);
        RECT r{};
        GetWindowRect(note, &r);
        EXPECT_EQ(r.left, x);
        EXPECT_EQ(r.top, 60);
        // The window is the picture plus 6 pixels each way: 200 x 100 gives 206 x 106, and
        // rcExtent must agree.
        EXPECT_EQ(r.right - r.left, 206);
        EXPECT_EQ(r.bottom - r.top, 106);
        EXPECT_EQ(rec.rcExtent.right - rec.rcExtent.left, 206);
        EXPECT_EQ(rec.rcExtent.bottom - rec.rcExtent.top, 106);
        EXPECT_TRUE(ReadBitmapPixels(rec.hContent) == expected);
        ClipboardScope clip(nullptr);
        // A shared handle would be deleted from under the clipboard once the note released its
        // content.
        EXPECT_NE(rec.hContent, GetClipboardData(CF_BITMAP));
    }
    EXPECT_TRUE(ClipboardPixels() == expected);
}

TEST_F(Clipboard, PictureWinsOverText) {
    HBITMAP picture = MakeScreenBitmap(30, 20, Stripes);
    // The text is put on first, so the picture cannot win merely by being the earlier format.
    ASSERT_TRUE(FillClipboard({{CF_TEXT, BlockOf("text\0"s)}, {CF_BITMAP, picture}}));
    HWND note = MakeNote(100, 100, 80, 60);
    PasteClipboardIntoNote(note);
    EXPECT_EQ(RecordOf(note).nKind, NOTE_BITMAP);
    EXPECT_EQ(WindowSize(note).cx, 36);
}

TEST_F(Clipboard, PasteOfNeitherPictureNorTextLeavesTheNote) {
    const UINT other = RegisterClipboardFormatA("Tavimel test: not a note");
    ASSERT_TRUE(FillClipboard({{other, BlockOf("private")}}));
    HWND note = MakeNote(100, 100, 80, 60);
    SetNoteContent(note, NOTE_TEXT, BlockOf("mine\0"s));
    const HANDLE before = RecordOf(note).hContent;
    PasteClipboardIntoNote(note);
    EXPECT_EQ(RecordOf(note).nKind, NOTE_TEXT);
    // The same handle, not just equal text: the old content was neither released nor rebuilt.
    EXPECT_EQ(RecordOf(note).hContent, before);
    EXPECT_EQ(WindowSize(note).cx, 80);
}

// Paste into a note that already has content replaces it (the old block or
// bitmap released), whichever kind comes.
TEST_F(Clipboard, PasteReplacesEarlierContent) {
    HWND note = MakeNote(100, 100, 80, 60);
    HGLOBAL oldText = BlockOf("old\0"s);
    SetNoteContent(note, NOTE_TEXT, oldText);
    ASSERT_TRUE(FillClipboard({{CF_BITMAP, MakeScreenBitmap(10, 10, Stripes)}}));
    PasteClipboardIntoNote(note);
    EXPECT_EQ(RecordOf(note).nKind, NOTE_BITMAP);
    // GlobalSize gives 0 for a handle that has been freed.
    EXPECT_EQ(GlobalSize(oldText), 0u) << "the old TextBlock was not freed";

    // Kept now, because the next paste overwrites the record's handle.
    const HANDLE oldBitmap = RecordOf(note).hContent;
    ASSERT_TRUE(FillClipboard({{CF_TEXT, BlockOf("new\0"s)}}));
    PasteClipboardIntoNote(note);
    EXPECT_EQ(RecordOf(note).nKind, NOTE_TEXT);
    BITMAP bm;
    EXPECT_EQ(GetObjectA(oldBitmap, sizeof bm, &bm), 0) << "the old bitmap was not deleted";
}

TEST_F(Clipboard, CopiedContentOutlivesTheNote) {
    HBITMAP picture = MakeScreenBitmap(40, 30, Stripes);
    const Pixels expected = ReadBitmapPixels(picture);
    HWND pictureNote = MakeNote(100, 100, 46, 36);
    SetNoteContent(pictureNote, NOTE_BITMAP, picture);
    CopyNoteToClipboard(pictureNote);
    DestroyWindow(pictureNote);
    // Lets messages left by the window's destruction run before the clipboard is read. The owner
    // is gone by then, so the data must already have been there in full.
    Pump(20);
    EXPECT_TRUE(ClipboardPixels() == expected);

    HWND textNote = MakeNote(100, 100, 80, 60);
    SetNoteContent(textNote, NOTE_TEXT, BlockOf(kText));
    CopyNoteToClipboard(textNote);
    DestroyWindow(textNote);
    Pump(20);
    EXPECT_EQ(ClipboardBytes(CF_TEXT).substr(0, kText.size()), kText);
}

// Auto zoom on: the paste fits the note to its text as a change of size
// would; a twin note given the same text and fitted directly shows where.
TEST_F(Clipboard, TextPasteWithAutoZoomIsFitted) {
    ASSERT_TRUE(FillClipboard({{CF_TEXT, BlockOf("Fit me\0"s)}}));
    HWND note = MakeNote(100, 100, 300, 200);
    HWND twin = MakeNote(100, 400, 300, 200);
    for (HWND h : {note, twin}) {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(h));
        rec->bAutoZoom = 1;
    }
    PasteClipboardIntoNote(note);
    {
        // The twin takes its font from the pasted note, so the paste has to come first. The braces
        // unlock the twin's record before FitNoteWindow works on it.
        const NoteRecord pasted = RecordOf(note);
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(twin));
        rec->lfFont = pasted.lfFont;
        rec->nKind = NOTE_TEXT;
        rec->hContent = BlockOf(BytesOf(pasted.hContent));
    }
    FitNoteWindow(twin, FIT_ZOOM);
    const SIZE fitted = WindowSize(twin);
    // Without a real change of size, the comparisons below would pass even if paste never fitted
    // the note.
    EXPECT_FALSE(fitted.cx == 300 && fitted.cy == 200) << "fitting the twin changed nothing";
    EXPECT_EQ(WindowSize(note).cx, fitted.cx);
    EXPECT_EQ(WindowSize(note).cy, fitted.cy);
}

// Signals between the test and the holding thread: the thread sets opened after its attempt to
// open the clipboard, and the test sets release to end the hold.
struct HolderEvents {
    HANDLE opened;
    HANDLE release;
};

// Opens, closes and destroys on one thread, since a window can be destroyed only by the thread
// that created it. The time limit ends the hold even if release is never set.
DWORD WINAPI HoldClipboard(LPVOID p) {
    auto* e = static_cast<HolderEvents*>(p);
    // Held for a window: an open for no window would not keep others out.
    HWND window = CreateWindowA("STATIC", "holder", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const BOOL ok = OpenClipboard(window);
    SetEvent(e->opened);
    WaitForSingleObject(e->release, 10000);
    if (ok) CloseClipboard();
    DestroyWindow(window);
    return 0;
}

// Another thread holds the clipboard open: both commands give up at once.
TEST_F(Clipboard, HeldClipboardChangesNothing) {
    ASSERT_TRUE(FillClipboard({{CF_TEXT, BlockOf("held\0"s)}}));
    HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HolderEvents events{opened, release};
    HANDLE holder = CreateThread(nullptr, 0, HoldClipboard, &events, 0, nullptr);
    // Paste and copy must not start until the other thread has had its turn at opening the
    // clipboard.
    ASSERT_EQ(WaitForSingleObject(opened, 5000), WAIT_OBJECT_0);

    HWND empty = MakeNote(100, 100, 80, 60);
    PasteClipboardIntoNote(empty);
    EXPECT_EQ(RecordOf(empty).nKind, NOTE_EMPTY);
    HWND text = MakeNote(300, 100, 80, 60);
    SetNoteContent(text, NOTE_TEXT, BlockOf("other\0"s));
    const DWORD sequence = GetClipboardSequenceNumber();
    CopyNoteToClipboard(text);
    EXPECT_EQ(GetClipboardSequenceNumber(), sequence);

    SetEvent(release);
    // The thread has closed the clipboard by the time it ends, so the last check can open it and
    // find the first text still there.
    WaitForSingleObject(holder, 5000);
    CloseHandle(holder);
    CloseHandle(opened);
    CloseHandle(release);
    EXPECT_EQ(ClipboardBytes(CF_TEXT).c_str(), std::string("held"));
}

}  // namespace
