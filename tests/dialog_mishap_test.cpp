// The text dialog when things go wrong while it is open: memory that cannot
// be had for the new text, and the program ending from another note while
// the text dialog or its font dialog is still open.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/dialog_support.h"
#include "tests/patch_support.h"

using namespace testing_support;
using namespace dialog_support;

namespace {

using patch_support::ImportPatch;

// GlobalAlloc that fails while armed.
using GlobalAllocFn = HGLOBAL(WINAPI*)(UINT, SIZE_T);
// A replaced import gets no context pointer, so the patch and the test share their state through
// these globals.
GlobalAllocFn realGlobalAlloc = nullptr;
bool allocationsFail = false;
int refusedAllocations = 0;

// Counts what it refuses, so that the test can tell that OK really ran into the failure.
HGLOBAL WINAPI RefusingGlobalAlloc(UINT flags, SIZE_T bytes) {
    if (allocationsFail) {
        ++refusedAllocations;
        return nullptr;
    }
    return realGlobalAlloc(flags, bytes);
}

class GlobalAllocFailure {
public:
    // The real function is known only once patch_ is built, so nothing may allocate through the
    // replaced import before this body has run.
    GlobalAllocFailure() : patch_("kernel32.dll", "GlobalAlloc", reinterpret_cast<const void*>(&RefusingGlobalAlloc)) {
        realGlobalAlloc = patch_.original<GlobalAllocFn>();
    }
    // Disarms even when a failed ASSERT leaves the test early; otherwise the flag would stay set
    // for the next test.
    ~GlobalAllocFailure() { allocationsFail = false; }
    bool installed() const { return patch_.installed(); }

private:
    ImportPatch patch_;
};

// Keeps one block alive when the program frees it, filled with a pattern that
// a write through a stale pointer would break; really freed at the end.
using GlobalFreeFn = HGLOBAL(WINAPI*)(HGLOBAL);
GlobalFreeFn realGlobalFree = nullptr;
HGLOBAL keptBlock = nullptr;
SIZE_T keptSize = 0;
bool keptBlockFreed = false;
constexpr BYTE kPattern = 0xA5;

// Null is GlobalFree's success value, so the caller takes the block as gone while its memory stays
// valid to inspect. Other handles go to the real function.
HGLOBAL WINAPI KeepingGlobalFree(HGLOBAL h) {
    if (h && h == keptBlock && !keptBlockFreed) {
        keptBlockFreed = true;
        if (void* p = GlobalLock(h)) {
            // Filled at the moment of the free, so the record's own earlier writes don't count,
            // only those that come after.
            std::memset(p, kPattern, keptSize);
            GlobalUnlock(h);
        }
        return nullptr;
    }
    return realGlobalFree(h);
}

class FreedBlockWatch {
public:
    explicit FreedBlockWatch(HGLOBAL block)
        : patch_("kernel32.dll", "GlobalFree", reinterpret_cast<const void*>(&KeepingGlobalFree)) {
        realGlobalFree = patch_.original<GlobalFreeFn>();
        keptBlock = block;
        // GlobalSize may be more than was asked for; filling and checking both use this size.
        keptSize = GlobalSize(block);
        keptBlockFreed = false;
    }
    ~FreedBlockWatch() {
        // Until the program has freed the block it still owns it, so only a block held back is
        // released here.
        if (keptBlockFreed) realGlobalFree(keptBlock);
        keptBlock = nullptr;
    }
    FreedBlockWatch(const FreedBlockWatch&) = delete;
    FreedBlockWatch& operator=(const FreedBlockWatch&) = delete;
    bool installed() const { return patch_.installed(); }
    bool freed() const { return keptBlockFreed; }
    // Means something only once freed() is true: before that the block holds live data, not the
    // pattern. A block that cannot be locked counts as touched.
    bool untouched() const {
        GlobalLockGuard<BYTE> p(keptBlock);
        for (SIZE_T i = 0; p && i < keptSize; ++i)
            if (p.get()[i] != kPattern) return false;
        return p.get() != nullptr;
    }

private:
    ImportPatch patch_;
};

}  // namespace

TEST(TextDialogMishap, OkWithoutMemoryKeepsTheNoteAndTheDialogWithTheTypedText) {
    ProgramFolder folder;
    GlobalAllocFailure failure;
    ASSERT_TRUE(failure.installed());
    // The text note has a block that could be lost; the empty one could wrongly become a text
    // note.
    for (const bool hasText : {true, false}) {
        SCOPED_TRACE(hasText ? "text note" : "empty note");
        HWND note = hasText ? MakeTextNote("keep me") : MakeNote(200, 150, 200, 100);
        const NoteRecord before = RecordOf(note);
        NoteRecord during{};
        std::string textDuring, typedDuring;
        bool stillOpen = false;
        refusedAllocations = 0;
        EditWith(note, [&](HWND dialog, int& step) {
            if (step == 0) {
                SetDlgItemTextA(dialog, IDC_TEXT, "typed");
                allocationsFail = true;
                // Sent rather than posted: OK has been handled in full when this returns, so just
                // that handling meets the failure.
                SendMessageA(dialog, WM_COMMAND, IDOK, 0);
                allocationsFail = false;
                stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
                // Read while the dialog is still open, since the second OK replaces the note's
                // text; checked after EditWith returns.
                typedDuring = ItemText(dialog, IDC_TEXT);
                during = RecordOf(note);
                textDuring = BlockOf(note).text();
                ++step;
            } else if (step == 1) {
                Press(dialog, IDOK);  // memory is back: this time it takes
                ++step;
            }
        });
        EXPECT_GT(refusedAllocations, 0);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(typedDuring, "typed");
        EXPECT_EQ(during.nKind, before.nKind);
        // The same handle, not just equal text: the old block was never exchanged.
        EXPECT_EQ(during.hContent, before.hContent);
        EXPECT_EQ(textDuring, hasText ? "keep me" : "");

        EXPECT_EQ(RecordOf(note).nKind, NOTE_TEXT);
        EXPECT_EQ(BlockOf(note).text(), "typed");
        DestroyWindow(note);
    }
}

TEST(TextDialogMishap, ExitAtAnotherNoteWhileTheTextDialogIsOpen) {
    ProgramFolder folder;
    ASSERT_TRUE(CreateMainWindow(hInst));
    HWND note = MakeTextNote("mine");
    HWND other = MakeNote(500, 400, 100, 60);
    bool sawDialog = false;
    EditWith(note, [&](HWND dialog, int& step) {
        if (step != 0 || !IsTextDialog(dialog)) return;
        sawDialog = true;
        // Counted before the exit is sent, so a call of this lambda during the exit cannot send it
        // again.
        ++step;
        SendMessageA(other, WM_COMMAND, IDM_EXIT, 0);
    });
    Pump(50);
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(IsWindow(note));
    EXPECT_EQ(hNoteFirst, nullptr);
    // The open dialog did not keep the note's text out of the file.
    EXPECT_NE(ReadFileBytes(folder.file("Tavimel.Dat")).find("mine"), std::string::npos)
        << "the note was saved as it was";
}

TEST(TextDialogMishap, ExitAtAnotherNoteWhileTheFontDialogIsOpenWritesNothingIntoTheFreedRecord) {
    ProgramFolder folder;
    ASSERT_TRUE(CreateMainWindow(hInst));
    HWND note = MakeTextNote("mine");
    HWND other = MakeNote(500, 400, 100, 60);
    // Set up while the record is alive and before the dialog opens, so the free during the exit is
    // caught.
    FreedBlockWatch watch(FindNoteRecord(note));
    ASSERT_TRUE(watch.installed());
    HWND textDialog = nullptr;
    bool fontDialogOpened = false;
    EditWith(note, [&](HWND dialog, int& step) {
        if (step == 0) {
            textDialog = dialog;
            Press(dialog, IDC_FONT);
            ++step;
        } else if (step == 1 && dialog != textDialog && GetDlgItem(dialog, 0x470)) {
            ++step;
            fontDialogOpened = true;
            SendMessageA(other, WM_COMMAND, IDM_EXIT, 0);
        }
    });
    Pump(50);
    ASSERT_TRUE(fontDialogOpened) << "the font dialog did not open";
    EXPECT_FALSE(IsWindow(note));
    EXPECT_EQ(hNoteFirst, nullptr);
    // Must come first: without a free there is no pattern, and the next check would say nothing
    // about late writes.
    ASSERT_TRUE(watch.freed()) << "the note's record was not freed by the exit";
    EXPECT_TRUE(watch.untouched()) << "written after it was freed";
}
