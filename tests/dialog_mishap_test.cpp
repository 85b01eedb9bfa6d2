// The text dialog when things go wrong while it is open: memory that cannot
// be had for the new text, and the program ending from another note while
// the text dialog or its font dialog is still open.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/dialog_support.h"

using namespace testing_support;
using namespace dialog_support;

namespace {

// Makes GlobalAlloc fail for this program while armed, by pointing the
// program's import of it elsewhere; the system's own modules are not touched.
using GlobalAllocFn = HGLOBAL(WINAPI*)(UINT, SIZE_T);
GlobalAllocFn realGlobalAlloc = nullptr;
bool allocationsFail = false;
int refusedAllocations = 0;

HGLOBAL WINAPI RefusingGlobalAlloc(UINT flags, SIZE_T bytes) {
    if (allocationsFail) {
        ++refusedAllocations;
        return nullptr;
    }
    return realGlobalAlloc(flags, bytes);
}

class GlobalAllocFailure {
public:
    GlobalAllocFailure() {
        realGlobalAlloc = reinterpret_cast<GlobalAllocFn>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GlobalAlloc")));
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
            base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d)
            for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function; ++t)
                if (t->u1.Function == reinterpret_cast<UINT_PTR>(realGlobalAlloc)) Swap(&t->u1.Function);
    }
    ~GlobalAllocFailure() {
        allocationsFail = false;
        for (auto* slot : slots_) {
            DWORD old = 0;
            VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
            *slot = reinterpret_cast<UINT_PTR>(realGlobalAlloc);
            VirtualProtect(slot, sizeof *slot, old, &old);
        }
    }
    bool installed() const { return !slots_.empty(); }

private:
    void Swap(decltype(IMAGE_THUNK_DATA{}.u1.Function)* slot) {
        DWORD old = 0;
        VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
        *slot = reinterpret_cast<UINT_PTR>(&RefusingGlobalAlloc);
        VirtualProtect(slot, sizeof *slot, old, &old);
        slots_.push_back(slot);
    }
    std::vector<decltype(IMAGE_THUNK_DATA{}.u1.Function)*> slots_;
};

}  // namespace

TEST(TextDialogMishap, OkWithoutMemoryKeepsTheNoteAndTheDialogWithTheTypedText) {
    ProgramFolder folder;
    GlobalAllocFailure failure;
    ASSERT_TRUE(failure.installed());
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
                SendMessageA(dialog, WM_COMMAND, IDOK, 0);
                allocationsFail = false;
                stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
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
        EXPECT_EQ(during.hContent, before.hContent);
        EXPECT_EQ(textDuring, hasText ? "keep me" : "");

        EXPECT_EQ(RecordOf(note).nKind, NOTE_TEXT);
        EXPECT_EQ(BlockOf(note).text(), "typed");
        DestroyWindow(note);
    }
}

namespace {

// Watches memory that was freed: takes blocks of the same size until one lies
// where the freed one did, and fills it with a pattern that a write through a
// stale pointer would break.
class FreedMemoryWatch {
public:
    FreedMemoryWatch(const void* freedAt, SIZE_T size) : size_(size) {
        std::vector<HGLOBAL> others;
        for (int i = 0; i < 64 && !watched_; ++i) {
            HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
            void* p = GlobalLock(h);
            if (p == freedAt) {
                std::memset(p, kPattern, size);
                watched_ = h;
            } else {
                others.push_back(h);
            }
            GlobalUnlock(h);
        }
        for (HGLOBAL h : others) GlobalFree(h);
    }
    ~FreedMemoryWatch() {
        if (watched_) GlobalFree(watched_);
    }
    bool watching() const { return watched_ != nullptr; }
    bool untouched() const {
        GlobalLockGuard<BYTE> p(watched_);
        for (SIZE_T i = 0; p && i < size_; ++i)
            if (p.get()[i] != kPattern) return false;
        return p.get() != nullptr;
    }

private:
    static constexpr BYTE kPattern = 0xA5;
    SIZE_T size_;
    HGLOBAL watched_ = nullptr;
};

const void* RecordAddress(HWND note) {
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
    return rec.get();
}

}  // namespace

TEST(TextDialogMishap, ExitAtAnotherNoteWhileTheTextDialogIsOpen) {
    ProgramFolder folder;
    ASSERT_TRUE(CreateMainWindow(hInst));
    HWND note = MakeTextNote("mine");
    HWND other = MakeNote(500, 400, 100, 60);
    bool sawDialog = false;
    EditWith(note, [&](HWND dialog, int& step) {
        if (step != 0 || !IsTextDialog(dialog)) return;
        sawDialog = true;
        ++step;
        SendMessageA(other, WM_COMMAND, IDM_EXIT, 0);
    });
    Pump(50);
    EXPECT_TRUE(sawDialog);
    EXPECT_FALSE(IsWindow(note));
    EXPECT_EQ(hNoteFirst, nullptr);
    EXPECT_NE(ReadFileBytes(folder.file("Tavimel.Dat")).find("mine"), std::string::npos)
        << "the note was saved as it was";
}

TEST(TextDialogMishap, ExitAtAnotherNoteWhileTheFontDialogIsOpenWritesNothingIntoTheFreedRecord) {
    ProgramFolder folder;
    ASSERT_TRUE(CreateMainWindow(hInst));
    HWND note = MakeTextNote("mine");
    HWND other = MakeNote(500, 400, 100, 60);
    HWND textDialog = nullptr;
    const void* recordAt = nullptr;
    std::unique_ptr<FreedMemoryWatch> watch;
    EditWith(note, [&](HWND dialog, int& step) {
        if (step == 0) {
            textDialog = dialog;
            Press(dialog, IDC_FONT);
            ++step;
        } else if (step == 1 && dialog != textDialog && GetDlgItem(dialog, 0x470)) {
            ++step;
            recordAt = RecordAddress(note);
            SendMessageA(other, WM_COMMAND, IDM_EXIT, 0);
            watch = std::make_unique<FreedMemoryWatch>(recordAt, sizeof(NoteRecord));
        }
    });
    Pump(50);
    ASSERT_NE(recordAt, nullptr) << "the font dialog did not open";
    EXPECT_FALSE(IsWindow(note));
    EXPECT_EQ(hNoteFirst, nullptr);
    ASSERT_TRUE(watch && watch->watching()) << "the freed record's memory could not be watched";
    EXPECT_TRUE(watch->untouched()) << "written after it was freed";
}
