// The NoteList: records in creation order, doubly linked by block handles,
// each owning its content by kind.
#include <gtest/gtest.h>

#include "tests/store_support.h"

using namespace testing_support;
using namespace store_test;

namespace {

// Makes a window that has no record yet, so a test can call CreateNoteRecord itself. The popup
// style has no border, so the client area is the full 128 by 32.
HWND MakeBareWindow(int x) {
    return CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE, x, 100, 128, 32, hWndMain, nullptr,
                           hInst, nullptr);
}

// Walks the list both ways and checks every link against its neighbour.
std::vector<HWND> WindowsInOrder() {
    std::vector<HWND> order;
    HGLOBAL prev = nullptr;
    for (HGLOBAL h : Records()) {
        const NoteRecord rec = RecordAt(h);
        // The first record is compared with null, as prev starts out null. EXPECT lets the walk go
        // on past a bad link, so the caller still gets the order to compare.
        EXPECT_EQ(rec.hPrev, prev) << "hPrev of record " << order.size();
        order.push_back(rec.hWnd);
        prev = h;
    }
    // The last record must end the chain. An empty list leaves prev null and has nothing to check.
    if (prev) { EXPECT_EQ(RecordAt(prev).hNext, nullptr); }
    return order;
}

// GlobalFlags reports GMEM_INVALID_HANDLE for a freed block, so the handle can be asked about
// after the note has gone.
bool IsLiveBlock(HGLOBAL h) { return GlobalFlags(h) != GMEM_INVALID_HANDLE && GlobalSize(h) != 0; }
bool IsLiveBitmap(HGDIOBJ h) { return GetObjectType(h) == OBJ_BITMAP; }

}  // namespace

TEST(StoreNoteList, EmptyListAndFirstRecord) {
    ProgramFolder folder;
    HWND hWnd = MakeBareWindow(100);
    EXPECT_EQ(FindNoteRecord(hWnd), nullptr);
    // Removing from an empty list must do nothing, and hNoteFirst stays null.
    RemoveNoteRecord(hWnd);
    EXPECT_EQ(hNoteFirst, nullptr);

    HGLOBAL h = CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(hNoteFirst, h);
    EXPECT_EQ(FindNoteRecord(hWnd), h);
    // The low byte of GlobalFlags holds the lock count, which must be back at zero when the handle
    // is returned.
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u) << "handed out unlocked";
    const NoteRecord rec = RecordAt(h);
    EXPECT_EQ(rec.hPrev, nullptr);
    EXPECT_EQ(rec.hNext, nullptr);
    EXPECT_EQ(rec.hWnd, hWnd);
    EXPECT_EQ(rec.nKind, NOTE_EMPTY);
    EXPECT_EQ(rec.hContent, nullptr);
    EXPECT_EQ(rec.bAutoZoom, 0);
    // The extent comes from the window's size, while rcWindow stays zero although the window
    // stands at (100,100).
    EXPECT_EQ(RectText(ToRect(rec.rcExtent)), "(0,0,128,32)");
    EXPECT_EQ(RectText(ToRect(rec.rcWindow)), "(0,0,0,0)");
    const NoteLogFont zero{};
    EXPECT_EQ(std::memcmp(&rec.lfFont, &zero, sizeof zero), 0);
    EXPECT_EQ(rec.crText, 0u);
    EXPECT_EQ(rec.crBack, 0xC0C0C0u);

    // Other windows find nothing and remove nothing.
    HWND other = MakeBareWindow(300);
    EXPECT_EQ(FindNoteRecord(other), nullptr);
    RemoveNoteRecord(other);
    EXPECT_EQ(WindowsInOrder(), std::vector<HWND>{hWnd});
}

// Each position exercises different links: removing record 0 must move hNoteFirst, record 1 must
// join its two neighbours, and record 2 must leave record 1 as the end of the list.
TEST(StoreNoteList, RemovingAnyOfThreeKeepsTheOthersLinkedInOrder) {
    for (int removed = 0; removed < 3; ++removed) {
        SCOPED_TRACE("removing record " + std::to_string(removed));
        ProgramFolder folder;
        std::vector<HWND> windows;
        for (int i = 0; i < 3; ++i) {
            windows.push_back(MakeBareWindow(50 + 200 * i));
            ASSERT_NE(CreateNoteRecord(windows.back(), nullptr, NOTE_EMPTY), nullptr);
        }
        ASSERT_EQ(WindowsInOrder(), windows);
        RemoveNoteRecord(windows[removed]);
        EXPECT_EQ(FindNoteRecord(windows[removed]), nullptr);
        // The window itself still exists; only its record is gone. The expected order drops the
        // same entry, so removing 1 leaves windows 0 and 2.
        windows.erase(windows.begin() + removed);
        EXPECT_EQ(WindowsInOrder(), windows);
        // A record made afterwards goes to the end.
        windows.push_back(MakeBareWindow(700));
        // After the last record was removed, this one must be linked behind the new last record
        // and not behind the one that went.
        CreateNoteRecord(windows.back(), nullptr, NOTE_EMPTY);
        EXPECT_EQ(WindowsInOrder(), windows);
    }
}

TEST(StoreNoteList, ContentIsReleasedByKindWhenTheNoteGoes) {
    enum Content { kBlock, kBitmap, kNothing };
    const struct {
        const char* name;
        int kind;
        Content content;
        bool released;
    } cases[] = {
        {"text note", NOTE_TEXT, kBlock, true},
        {"picture note", NOTE_BITMAP, kBitmap, true},
        {"text note without a TextBlock", NOTE_TEXT, kNothing, false},
        {"picture note without a bitmap", NOTE_BITMAP, kNothing, false},
        // An empty note owns nothing, whatever its handle says.
        {"empty note", NOTE_EMPTY, kBlock, false},
    };
    // The note goes by the peel-off path (remove, then destroy) or by its
    // window's destruction alone.
    for (bool peel : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (peel ? ", peeled off" : ", window destroyed"));
            ProgramFolder folder;
            // Made first, so the note under test stands behind it in the list. The literal ends at
            // its first NUL when it becomes a string, so the content is the five bytes that the
            // last check expects.
            HWND keep = MakeTextNote(400, 300, 100, 40, "other\0");
            HWND hWnd = MakeNote(100, 100, 128, 32);
            // Each round makes its own block or bitmap, because the round before may have released
            // the one it used.
            HANDLE content = c.content == kBlock    ? static_cast<HANDLE>(BlockOf("text"))
                             : c.content == kBitmap ? static_cast<HANDLE>(MakePatternBitmap(8, 8))
                                                    : nullptr;
            // Kind and handle are written straight into the record, which allows pairs such as an
            // empty note that holds a block.
            EditRecord(hWnd, [&](NoteRecord& rec) {
                rec.nKind = c.kind;
                rec.hContent = content;
            });
            // When peeled off, the record is already gone as DestroyWindow runs, so the content
            // must have been released by the removal. Otherwise the window's destruction alone has
            // to remove the record and release the content.
            if (peel) RemoveNoteRecord(hWnd);
            DestroyWindow(hWnd);
            EXPECT_EQ(FindNoteRecord(hWnd), nullptr);
            EXPECT_EQ(WindowsInOrder(), std::vector<HWND>{keep});
            if (c.content == kBlock) { EXPECT_EQ(IsLiveBlock(static_cast<HGLOBAL>(content)), !c.released); }
            if (c.content == kBitmap) { EXPECT_EQ(IsLiveBitmap(content), !c.released); }
            // The block of the empty note was left alone by the list, so the test still owns it
            // and frees it here.
            if (c.content == kBlock && !c.released) GlobalFree(static_cast<HGLOBAL>(content));
            // The other note's content is untouched.
            EXPECT_EQ(BytesOf(static_cast<HGLOBAL>(RecordOf(keep).hContent)), std::string("other"));
        }
    }
}
