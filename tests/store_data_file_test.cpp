// The data file's bytes, and notes put back from them: the stored record byte
// for byte, save -> load -> save, damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "tests/bmp_fixtures.h"
#include "tests/store_support.h"

using namespace testing_support;
using namespace store_test;

namespace {

// A text with its terminating zero, as a TextBlock holds it.
std::string Text(const std::string& s) { return s + '\0'; }

// A text note of a 12-byte block at (100, 200, 228, 232), byte for byte.
constexpr unsigned char kExampleRecord[96] = {
    0x00, 0x00, 0x00, 0x00,                          // nKind NOTE_TEXT, bAutoZoom 0
    0x64, 0x00, 0xC8, 0x00, 0xE4, 0x00, 0xE8, 0x00,  // rcWindow 100, 200, 228, 232
    0x64, 0x00, 0xC8, 0x00, 0xE4, 0x00, 0xE8, 0x00,  // the same again
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                    // lfHeight .. lfWeight
    0, 0, 0, 0, 0, 0, 0, 0,                          // lfItalic .. lfPitchAndFamily
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // lfFaceName
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
    0x00, 0x00, 0x00, 0x00,                          // crText black
    0xC0, 0xC0, 0xC0, 0x00,                          // crBack light grey
    0x00, 0x00,                                      // bTopmost
    0x0C, 0x00, 0x00, 0x00,                          // cbContent 12
    'T', 'a', 'v', 'i', '\r', '\n', 'm', 'e', 'l', 0x00, 'A', 'B',  // text, zero, and what lies behind
};

std::string ExampleFile() { return std::string(reinterpret_cast<const char*>(kExampleRecord), sizeof kExampleRecord); }
std::string ExampleText() { return ExampleFile().substr(84); }

std::string DataFile(const ProgramFolder& folder) { return folder.file(kDataFileName); }

// A picture's stored bytes: the info header of a w x h picture of `bits` bits
// that claims `sizeImage` bytes of pixels, then `rows`, which need not be
// what the header asks for.
std::string PictureBytes(LONG width, LONG height, WORD bits, DWORD sizeImage, const std::string& rows) {
    BITMAPINFOHEADER h = bmp_fixtures::BitmapInfoHeader(width, height, bits);
    h.biSizeImage = sizeImage;
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + rows;
}

}  // namespace

TEST(StoreDataFile, TextNoteIsStoredAsItsHeaderAndTextBlock) {
    ProgramFolder folder;
    MakeTextNote(100, 200, 128, 32, ExampleText());
    SaveNotes();
    EXPECT_EQ(ReadFileBytes(DataFile(folder)), ExampleFile());
}

TEST(StoreDataFile, StoredTextNoteComesBackInPlace) {
    ProgramFolder folder;
    ASSERT_TRUE(WriteFileBytes(DataFile(folder), ExampleFile()));
    LoadNotes(hWndMain);
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    const NoteRecord rec = RecordAt(records[0]);
    ASSERT_TRUE(IsWindow(rec.hWnd));
    EXPECT_TRUE(IsWindowVisible(rec.hWnd));
    EXPECT_FALSE(IsTopmost(rec.hWnd));
    EXPECT_EQ(RectText(WindowRectOf(rec.hWnd)), "(100,200,228,232)");
    EXPECT_EQ(RectText(ToRect(rec.rcWindow)), "(100,200,228,232)");
    EXPECT_EQ(RectText(ToRect(rec.rcExtent)), "(100,200,228,232)");
    EXPECT_EQ(rec.nKind, NOTE_TEXT);
    EXPECT_EQ(BytesOf(static_cast<HGLOBAL>(rec.hContent)), ExampleText());
    EXPECT_EQ(rec.crBack, 0xC0C0C0u);
    EXPECT_EQ(rec.crText, 0u);
    EXPECT_EQ(rec.bAutoZoom, 0);
}

TEST(StoreDataFile, SaveLoadSaveGivesTheSameBytes) {
    ProgramFolder folder;
    HWND text = MakeTextNote(40, 50, 160, 70, Text("一行目\r\n二行目"));
    EditRecord(text, [](NoteRecord& rec) {
        rec.bAutoZoom = 1;
        rec.crText = 0x0000FF;
        rec.crBack = 0x80FFFF;
        rec.lfFont.lfHeight = -13;
        rec.lfFont.lfWeight = FW_BOLD;
        rec.lfFont.lfItalic = 1;
        rec.lfFont.lfCharSet = SHIFTJIS_CHARSET;
        rec.lfFont.lfPitchAndFamily = 0x31;
        lstrcpyA(rec.lfFont.lfFaceName, "ＭＳ ゴシック");
    });
    MakeNote(220, 50, 100, 60);  // empty: not stored
    HWND picture = MakePictureNote(300, 100, 300, 200, 64, 48);
    HWND top = MakeTextNote(650, 60, 120, 40, Text("top"));
    SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    HWND offside = MakeTextNote(-60, -10, 128, 32, Text("left of the screen"));
    HWND blank = MakeNote(500, 400, 90, 40);
    EditRecord(blank, [](NoteRecord& rec) { rec.nKind = NOTE_TEXT; });  // a text note without a TextBlock

    const std::vector<HWND> stored = {text, picture, top, offside, blank};
    std::vector<NoteRecord> before;
    std::vector<std::string> texts;  // the old blocks go with their notes
    for (HWND h : stored) {
        before.push_back(RecordOf(h));
        texts.push_back(before.back().nKind == NOTE_TEXT ? BytesOf(static_cast<HGLOBAL>(before.back().hContent)) : "");
    }
    const auto picturePixels = PixelsOf(static_cast<HBITMAP>(RecordOf(picture).hContent));

    SaveNotes();
    const std::string first = ReadFileBytes(DataFile(folder));
    ASSERT_FALSE(first.empty());
    DestroyAllNotes();
    ASSERT_TRUE(Records().empty());

    LoadNotes(hWndMain);
    const auto records = Records();
    ASSERT_EQ(records.size(), stored.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("note " + std::to_string(i));
        const NoteRecord rec = RecordAt(records[i]);
        const NoteRecord& old = before[i];
        EXPECT_EQ(RectText(ToRect(rec.rcWindow)), RectText(ToRect(old.rcWindow)));
        EXPECT_EQ(RectText(WindowRectOf(rec.hWnd)), RectText(ToRect(old.rcWindow)));
        EXPECT_EQ(rec.nKind, old.nKind);
        EXPECT_EQ(rec.bAutoZoom, old.bAutoZoom);
        EXPECT_EQ(rec.crText, old.crText);
        EXPECT_EQ(rec.crBack, old.crBack);
        ExpectSameFont(rec.lfFont, old.lfFont);
        EXPECT_EQ(rec.lfFont.lfPitchAndFamily, old.lfFont.lfPitchAndFamily);
        EXPECT_EQ(IsTopmost(rec.hWnd), i == 2);
        if (old.nKind == NOTE_TEXT) {
            EXPECT_EQ(BytesOf(static_cast<HGLOBAL>(rec.hContent)), texts[i]);
        }
    }
    // The picture keeps its own size inside the window's stored size.
    const NoteRecord pic = RecordAt(records[1]);
    ASSERT_NE(pic.hContent, nullptr);
    BITMAP bm{};
    GetObjectA(pic.hContent, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 64);
    EXPECT_EQ(bm.bmHeight, 48);
    EXPECT_EQ(PixelsOf(static_cast<HBITMAP>(pic.hContent)), picturePixels);
    EXPECT_EQ(RecordAt(records[4]).hContent, nullptr);

    SaveNotes();
    EXPECT_EQ(ReadFileBytes(DataFile(folder)), first);
}

TEST(StoreDataFile, NothingToStoreGivesAnEmptyFileThatLoadsNoNotes) {
    for (int emptyNotes : {0, 2}) {
        SCOPED_TRACE(std::to_string(emptyNotes) + " empty notes");
        ProgramFolder folder;
        for (int i = 0; i < emptyNotes; ++i) MakeNote(50 + 150 * i, 50, 120, 60);
        SaveNotes();
        ASSERT_TRUE(FileExists(DataFile(folder)));
        EXPECT_EQ(ReadFileBytes(DataFile(folder)).size(), 0u);
        EXPECT_TRUE(ReloadedRecords().empty());
    }
}

TEST(StoreDataFile, DamagedFilesLoadWhatTheyHoldAndNoMore) {
    StoredNote a;
    a.rect[0] = 10, a.rect[1] = 10, a.rect[2] = 110, a.rect[3] = 50;
    a.content = Text("A");
    StoredNote b = a;
    b.rect[0] = 200, b.rect[2] = 300;
    b.content = Text("B");
    StoredNote c = a;
    c.rect[0] = 500, c.rect[2] = 600;
    c.content = Text("C");

    StoredNote cut = b;
    cut.content = "0123456789abcdefghij";
    StoredNote huge = b;
    huge.claimedSize = 0xFFFFFFF0;
    huge.content.clear();
    StoredNote longFace = a;
    longFace.faceName = std::string(32, 'F');
    // One bit changed in the kind of a text and of a picture.
    StoredNote oddKind = a;
    oddKind.kind = 2;
    oddKind.content = "xyz";
    StoredNote oddPictureKind = a;
    oddPictureKind.kind = 3;
    oddPictureKind.content = PictureBytes(2, 2, 24, 0, std::string(16, '\x11'));
    StoredNote noPicture = a;
    noPicture.kind = NOTE_BITMAP;
    noPicture.content.clear();
    // A 1000 x 1000 24-bit header in front of only 100 bytes of rows.
    StoredNote shortPicture = a;
    shortPicture.kind = NOTE_BITMAP;
    shortPicture.crBack = 0x336699;
    shortPicture.topmost = 1;
    shortPicture.autoZoom = 1;
    shortPicture.content = PictureBytes(1000, 1000, 24, 3000000, std::string(100, '\x55'));

    using Check = std::function<void(const std::vector<NoteRecord>&)>;
    auto textOf = [](const NoteRecord& r) { return BytesOf(static_cast<HGLOBAL>(r.hContent)); };
    const struct {
        const char* name;
        std::string file;
        std::size_t notes;
        bool whole;  // read whole: no message, and every save keeps the file it replaces
        Check check;
    } cases[] = {
        {"a file cut inside a content block", Stored(a) + Stored(cut).substr(0, 84 + 8), 2, false,
         [&](const std::vector<NoteRecord>& r) {
             // What the file holds, and the zero that ends the text there.
             EXPECT_EQ(textOf(r[1]), std::string("01234567") + '\0');
         }},
        {"a file cut right after a header", Stored(a) + Stored(cut).substr(0, 84), 2, false,
         [&](const std::vector<NoteRecord>& r) { EXPECT_EQ(textOf(r[1]), std::string(1, '\0')); }},
        {"a trailing piece shorter than a header", Stored(a) + Stored(b).substr(0, 83), 1, false, {}},
        {"a header claiming far more than the file holds", Stored(a) + Stored(huge) + Stored(c), 2, false,
         [&](const std::vector<NoteRecord>& r) {
             // The bytes behind the header are its content and never the
             // next note; the block holds only them.
             for (const auto& rec : r) EXPECT_NE(rec.rcWindow.left, 500);
             EXPECT_EQ(textOf(r[1]), Stored(c) + '\0');
         }},
        {"a face name without its zero byte", Stored(longFace) + Stored(b), 2, true,
         [&](const std::vector<NoteRecord>& r) {
             EXPECT_EQ(std::string(r[0].lfFont.lfFaceName), std::string(31, 'F'));
             EXPECT_EQ(textOf(r[1]), Text("B"));
         }},
        {"a text record of an unknown kind", Stored(oddKind) + Stored(b), 2, false,
         [&](const std::vector<NoteRecord>& r) {
             EXPECT_EQ(r[0].nKind, NOTE_EMPTY);
             EXPECT_EQ(r[0].hContent, nullptr);
             EXPECT_EQ(textOf(r[1]), Text("B"));
         }},
        {"a picture record of an unknown kind", Stored(oddPictureKind) + Stored(b), 2, false,
         [&](const std::vector<NoteRecord>& r) {
             EXPECT_EQ(r[0].nKind, NOTE_EMPTY);
             EXPECT_EQ(textOf(r[1]), Text("B"));
         }},
        {"a picture record without bytes", Stored(noPicture) + Stored(b), 2, true,
         [&](const std::vector<NoteRecord>& r) {
             EXPECT_EQ(r[0].nKind, NOTE_EMPTY);
             EXPECT_EQ(textOf(r[1]), Text("B"));
         }},
        {"a picture whose rows lie beyond its bytes", Stored(shortPicture) + Stored(b), 2, false,
         [&](const std::vector<NoteRecord>& r) {
             // Still a picture note, without a picture.
             EXPECT_EQ(r[0].nKind, NOTE_BITMAP);
             EXPECT_EQ(r[0].hContent, nullptr);
             EXPECT_EQ(r[0].crBack, 0x336699u);
             EXPECT_EQ(r[0].bAutoZoom, 1);
             EXPECT_TRUE(IsTopmost(r[0].hWnd));
             EXPECT_EQ(textOf(r[1]), Text("B"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        ASSERT_TRUE(WriteFileBytes(DataFile(folder), c.file));
        // The whole save before the damaged one.
        const std::string backup = folder.file(kBackupFileName);
        const std::string previous = Stored(a) + Stored(b);
        ASSERT_TRUE(WriteFileBytes(backup, previous));
        MessageBoxCatcher catcher;
        EXPECT_TRUE(LoadNotes(hWndMain));
        EXPECT_EQ(catcher.texts(), c.whole ? std::vector<std::string>{} : std::vector<std::string>{NotAllRead()});
        std::vector<NoteRecord> records;
        for (HGLOBAL h : Records()) records.push_back(RecordAt(h));
        ASSERT_EQ(records.size(), c.notes);
        // Every note that came back is where its header put it.
        EXPECT_EQ(RectText(ToRect(records[0].rcWindow)), RectText({a.rect[0], a.rect[1], a.rect[2], a.rect[3]}));
        for (const auto& rec : records) EXPECT_TRUE(SameRect(WindowRectOf(rec.hWnd), ToRect(rec.rcWindow)));
        if (records[0].nKind == NOTE_TEXT) { EXPECT_EQ(textOf(records[0]), Text("A")); }
        if (c.check) c.check(records);

        // A file not read whole is kept as it was found under a name of its
        // own, and Tavimel.Bak stays the save before it through every save of
        // the run; otherwise each save keeps the file it replaces.
        const std::string kept = folder.file(kFirstFoundName);
        EXPECT_EQ(FileExists(kept), !c.whole);
        SaveNotes();
        const std::string firstSave = ReadFileBytes(DataFile(folder));
        SaveNotes();
        EXPECT_TRUE(ReadFileBytes(backup) == (c.whole ? firstSave : previous)) << "Tavimel.Bak";
        EXPECT_EQ(catcher.texts().size(), c.whole ? 0u : 1u) << "a save failed";
        // The next run's first save replaces the file as any save does; the
        // kept file is never touched.
        ReloadedRecords();
        SaveNotes();
        EXPECT_TRUE(ReadFileBytes(backup) == firstSave) << "Tavimel.Bak after the next run's save";
        if (!c.whole) {
            EXPECT_TRUE(ReadFileBytes(kept) == c.file) << "the kept file changed";
        }
        EXPECT_FALSE(FileExists(folder.file("Tavimel.002")));
        EXPECT_EQ(catcher.texts().size(), c.whole ? 0u : 1u);
    }
}

TEST(StoreDataFile, DamagedFileThatCannotBeKeptIsNotReplacedUntilItIs) {
    ProgramFolder folder;
    StoredNote a;
    a.rect[0] = 10, a.rect[1] = 10, a.rect[2] = 110, a.rect[3] = 50;
    a.content = Text("A");
    StoredNote cut = a;
    cut.rect[0] = 200, cut.rect[2] = 300;
    cut.content = "0123456789";
    const std::string found = Stored(a) + Stored(cut).substr(0, 84 + 3);
    const std::string previous = Stored(a);
    ASSERT_TRUE(WriteFileBytes(DataFile(folder), found));
    ASSERT_TRUE(WriteFileBytes(folder.file(kBackupFileName), previous));
    // The working name of the copy is a folder with a file in it.
    const std::string inTheWay = folder.file("Tavimel.Kpt");
    ASSERT_TRUE(CreateDirectoryA(inTheWay.c_str(), nullptr));
    ASSERT_TRUE(WriteFileBytes(inTheWay + "\\inside", "x"));

    MessageBoxCatcher catcher;
    EXPECT_TRUE(LoadNotes(hWndMain));
    EXPECT_EQ(catcher.texts(), std::vector<std::string>{kFoundNotKept});
    EXPECT_EQ(Records().size(), 2u);
    // The copy is tried again at each save, and fails again: the run's
    // notes are kept beside the file as found, which stays.
    SaveNotes();
    SaveNotes();
    EXPECT_TRUE(ReadFileBytes(DataFile(folder)) == found);
    const std::string kept = ReadFileBytes(folder.file(kKeptSaveName));
    EXPECT_EQ(HeadersOf(kept).size(), 2u);
    EXPECT_EQ(catcher.texts(), (std::vector<std::string>{kFoundNotKept, kSaveKept}));
    EXPECT_FALSE(FileExists(folder.file(kFirstFoundName)));

    // Once the copy can be made, the save keeps the file first and then
    // replaces it; Tavimel.Bak stays the save before the damaged one.
    ASSERT_TRUE(DeleteFileA((inTheWay + "\\inside").c_str()));
    ASSERT_TRUE(RemoveDirectoryA(inTheWay.c_str()));
    SaveNotes();
    EXPECT_TRUE(ReadFileBytes(folder.file(kFirstFoundName)) == found);
    EXPECT_TRUE(ReadFileBytes(DataFile(folder)) == kept);
    EXPECT_FALSE(FileExists(folder.file(kKeptSaveName)));
    EXPECT_TRUE(ReadFileBytes(folder.file(kBackupFileName)) == previous);
    EXPECT_EQ(catcher.texts().size(), 2u);
}

TEST(StoreDataFile, PictureThatCannotBeMadeIntoABitmapKeepsItsNoteAndItsBytes) {
    ProgramFolder folder;
    StoredNote text;
    text.rect[0] = 10, text.rect[1] = 10, text.rect[2] = 110, text.rect[3] = 50;
    text.content = Text("text");
    // A picture of a bit count no bitmap is made of.
    StoredNote picture;
    picture.kind = NOTE_BITMAP;
    picture.rect[0] = 300, picture.rect[1] = 120, picture.rect[2] = 420, picture.rect[3] = 200;
    picture.crBack = 0x00C0FF;
    picture.autoZoom = 1;
    picture.topmost = 1;
    picture.content = PictureBytes(4, 4, 7, 0, std::string(64, '\x2A'));
    StoredNote last = text;
    last.rect[0] = 600, last.rect[2] = 700;
    last.content = Text("last");
    const std::string file = Stored(text) + Stored(picture) + Stored(last);
    ASSERT_TRUE(WriteFileBytes(DataFile(folder), file));
    {
        MessageBoxCatcher catcher;
        LoadNotes(hWndMain);
        EXPECT_EQ(catcher.texts(), std::vector<std::string>{NotAllRead()});
    }
    SaveNotes();

    // The note is saved with its place, colour and flags, and no picture;
    // the picture's bytes are in the kept file.
    StoredNote saved = picture;
    saved.content.clear();
    EXPECT_EQ(ReadFileBytes(DataFile(folder)), Stored(text) + Stored(saved) + Stored(last));
    EXPECT_EQ(ReadFileBytes(folder.file(kFirstFoundName)), file);
}

TEST(StoreDataFile, RecordWhoseContentCannotBeHadIsSkippedAndTheNotesAfterItLoad) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "a 64-bit address space cannot be filled";
    ProgramFolder folder;
    StoredNote first;
    first.rect[0] = 10, first.rect[1] = 10, first.rect[2] = 110, first.rect[3] = 50;
    first.content = Text("first");
    // Four megabytes of text, which no block can be had for while the
    // address space is taken.
    StoredNote large = first;
    large.rect[0] = 150, large.rect[2] = 250;
    large.crBack = 0xFFE0C0;
    large.content = std::string(4 << 20, 'L');
    large.content.back() = '\0';
    std::vector<StoredNote> after;
    for (int i = 0; i < 3; ++i) {
        StoredNote n = first;
        n.rect[0] = static_cast<std::int16_t>(300 + 150 * i), n.rect[2] = static_cast<std::int16_t>(400 + 150 * i);
        n.content = Text("after " + std::to_string(i));
        after.push_back(n);
    }
    std::string file = Stored(first) + Stored(large);
    for (const StoredNote& n : after) file += Stored(n);
    ASSERT_TRUE(WriteFileBytes(DataFile(folder), file));
    {
        AddressSpaceHog hog;
        MessageBoxCatcher catcher([&] { hog.Release(); });
        LoadNotes(hWndMain);
        EXPECT_EQ(catcher.texts(), std::vector<std::string>{NotAllRead()});
    }
    const auto records = Records();
    ASSERT_EQ(records.size(), 5u);
    // The note without its content, at its place.
    const NoteRecord skipped = RecordAt(records[1]);
    EXPECT_EQ(skipped.nKind, NOTE_TEXT);
    EXPECT_EQ(skipped.hContent, nullptr);
    EXPECT_EQ(RectText(ToRect(skipped.rcWindow)), "(150,10,250,50)");
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(BytesOf(static_cast<HGLOBAL>(RecordAt(records[2 + i]).hContent)), after[i].content) << i;

    SaveNotes();
    StoredNote emptied = large;
    emptied.content.clear();
    std::string saved = Stored(first) + Stored(emptied);
    for (const StoredNote& n : after) saved += Stored(n);
    EXPECT_EQ(ReadFileBytes(DataFile(folder)), saved);
    EXPECT_TRUE(ReadFileBytes(folder.file(kFirstFoundName)) == file) << "the text is kept";
}

TEST(StoreDataFile, CornersAWindowCannotTakeAreKeptAsStored) {
    const struct {
        const char* name;
        std::int16_t rect[4];
        SIZE window;  // what the window gets
    } cases[] = {
        {"right left of left", {300, 100, 200, 150}, {0, 50}},
        {"bottom above top", {300, 200, 420, 150}, {120, 0}},
        {"taller than a window can be", {0, -32768, 220, 160}, {220, kLargestNoteExtent}},
        {"wider than a window can be", {-32000, 300, 32000, 360}, {kLargestNoteExtent, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        StoredNote note;
        std::copy(std::begin(c.rect), std::end(c.rect), note.rect);
        note.content = Text("corners");
        const std::string file = Stored(note);
        ASSERT_TRUE(WriteFileBytes(DataFile(folder), file));
        MessageBoxCatcher catcher;
        LoadNotes(hWndMain);
        EXPECT_TRUE(catcher.boxes().empty());
        const auto records = Records();
        ASSERT_EQ(records.size(), 1u);
        const NoteRecord rec = RecordAt(records[0]);
        const RECT window = WindowRectOf(rec.hWnd);
        EXPECT_EQ(window.right - window.left, c.window.cx);
        EXPECT_EQ(window.bottom - window.top, c.window.cy);
        EXPECT_EQ(RectText(ToRect(rec.rcWindow)), RectText({c.rect[0], c.rect[1], c.rect[2], c.rect[3]}));
        SaveNotes();
        EXPECT_EQ(ReadFileBytes(DataFile(folder)), file);
    }
}

namespace {

// A note class whose windows of one width cannot be made.
constexpr int kUnmakeableWidth = 111;

LRESULT CALLBACK RefusingNoteProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE && reinterpret_cast<const CREATESTRUCTA*>(lParam)->cx == kUnmakeableWidth) return FALSE;
    return ChildWndProc(hWnd, msg, wParam, lParam);
}

}  // namespace

TEST(StoreDataFile, NoteWhoseWindowCannotBeMadeIsKeptForTheNextSave) {
    ProgramFolder folder(false);
    UnregisterClassA(kNoteClass, hInst);
    WNDCLASSA wc{};
    wc.lpfnWndProc = RefusingNoteProc;
    wc.hInstance = hInst;
    wc.lpszClassName = kNoteClass;
    ASSERT_TRUE(RegisterClassA(&wc));

    StoredNote first;
    first.rect[0] = 20, first.rect[1] = 20, first.rect[2] = 120, first.rect[3] = 60;
    first.content = Text("first");
    StoredNote lost = first;
    lost.rect[0] = 200, lost.rect[2] = 200 + kUnmakeableWidth;
    lost.content = Text("no window");
    lost.crBack = 0x123456;
    StoredNote last = first;
    last.rect[0] = 400, last.rect[2] = 500;
    last.content = Text("last");
    const std::string file = Stored(first) + Stored(lost) + Stored(last);
    ASSERT_TRUE(WriteFileBytes(DataFile(folder), file));

    LoadNotes(hWndMain);
    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_NE(RecordAt(records[0]).hWnd, nullptr);
    EXPECT_EQ(RecordAt(records[1]).hWnd, nullptr);
    EXPECT_EQ(BytesOf(static_cast<HGLOBAL>(RecordAt(records[1]).hContent)), Text("no window"));
    EXPECT_EQ(BytesOf(static_cast<HGLOBAL>(RecordAt(records[2]).hContent)), Text("last"));

    SaveNotes();
    EXPECT_EQ(ReadFileBytes(DataFile(folder)), file);
}
