// The load-BMP command through the real open-file dialog, driven from a
// thread timer of the test.
#include <gtest/gtest.h>

#include <set>

#include "picture/load_bmp.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "tests/bmp_fixtures.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace bmp_fixtures;

namespace {

constexpr int kFileNameBox = 0x47c;  // cmb13: the file name
constexpr int kFileTypeBox = 0x470;  // cmb1: the file types

COLORREF Pattern(int x, int y) { return x < 50 ? RGB(200, 30, 40) : (y < 25 ? RGB(20, 180, 60) : RGB(10, 20, 230)); }

bool IsOpenDialog(HWND dlg) { return dlg && GetDlgItem(dlg, kFileNameBox) != nullptr; }
bool IsMessageBox(HWND dlg) { return !IsOpenDialog(dlg); }

void TypeFileName(HWND dlg, const std::string& name) {
    SendMessageA(dlg, CDM_SETCONTROLTEXT, kFileNameBox, reinterpret_cast<LPARAM>(name.c_str()));
}

std::string FileNameText(HWND dlg) {
    char buf[MAX_PATH] = "";
    GetDlgItemTextA(dlg, kFileNameBox, buf, sizeof buf);
    return buf;
}

struct NoteState {
    int nKind;
    HANDLE hContent;
    RECT rcWindow;
};

NoteState StateOf(HWND hWnd) {
    NoteState s{};
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
    if (rec) {
        s.nKind = rec->nKind;
        s.hContent = rec->hContent;
    }
    GetWindowRect(hWnd, &s.rcWindow);
    return s;
}

SIZE BitmapSize(HANDLE hBitmap) {
    BITMAP bm{};
    if (!hBitmap || !GetObjectA(hBitmap, sizeof bm, &bm)) return {0, 0};
    return {bm.bmWidth, bm.bmHeight};
}

COLORREF BitmapPixel(HANDLE hBitmap, int x, int y) {
    WindowDC screen(nullptr);
    MemoryDC dc(screen.get());
    SelectGuard select(dc.get(), hBitmap);
    return GetPixel(dc.get(), x, y);
}

// Keeps the process's current directory, which the dialog moves to the
// folder of the chosen file, so that the test folder can be removed.
class CurrentDirectory {
public:
    CurrentDirectory() { GetCurrentDirectoryA(sizeof saved_, saved_); }
    ~CurrentDirectory() { SetCurrentDirectoryA(saved_); }

private:
    char saved_[MAX_PATH] = "";
};

class LoadBmpCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Keep the pointer away from where dialogs and boxes open, so that no
        // window under it sets a cursor of its own.
        SetCursorPos(2, 2);
        arrow_ = LoadCursor(nullptr, IDC_ARROW);
        SetCursor(arrow_);
    }
    std::string WriteBmp(const std::string& name, const std::string& bytes) {
        const std::string path = folder_.file(name);
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }

    ProgramFolder folder_;
    CurrentDirectory cwd_;
    HCURSOR arrow_ = nullptr;
};

// What the open-file dialog showed when it opened.
struct DialogSeen {
    bool owned = true;
    std::string fileType;
    std::string fileName = "?";
};

// Chooses `name` in the open-file dialog that the action opens. A dialog
// that does not take the name is cancelled after about two seconds, and any
// box that it shows is closed, so that the test fails instead of hanging.
void ChooseInDialog(const std::string& name, const std::function<void()>& action, DialogSeen* seen = nullptr) {
    bool chosen = false;
    int ticksSinceChosen = 0;
    std::string refusedIn;
    std::vector<std::string> boxes;
    ModalDriver driver([&](HWND dlg) {
        if (dlg && !IsOpenDialog(dlg)) {
            boxes.push_back(ItemText(dlg, 0xFFFF));
            PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        if (!dlg) return;
        if (chosen) {
            if (++ticksSinceChosen == 60) {
                char folder[MAX_PATH] = "";
                GetDlgItemTextA(dlg, 0x471, folder, sizeof folder);
                refusedIn = folder;
                PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
            }
            return;
        }
        if (seen) {
            seen->owned = GetWindow(dlg, GW_OWNER) != nullptr;
            seen->fileName = FileNameText(dlg);
            char type[128] = "";
            GetDlgItemTextA(dlg, kFileTypeBox, type, sizeof type);
            seen->fileType = type;
        }
        TypeFileName(dlg, name);
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        chosen = true;
    });
    action();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(refusedIn, "") << "the dialog did not take " << name;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(LoadBmpCommand, PictureFillsAnEmptyNoteInPlace) {
    const std::string path = WriteBmp("picture.bmp", Bmp24(100, 50, Pattern));
    HWND below = MakeNote(180, 130, 80, 80);
    HWND note = MakeNote(200, 150, 300, 200);
    ASSERT_TRUE(note && below);
    // The note is the active one, as the click that opened its menu made it.
    SetForegroundWindow(note);
    Pump(20);
    const HWND before = GetWindow(note, GW_HWNDPREV);
    const HWND after = GetWindow(note, GW_HWNDNEXT);

    DialogSeen seen;
    ChooseInDialog(path, [&] { ChooseBmpFile(note); }, &seen);
    EXPECT_FALSE(seen.owned);
    EXPECT_EQ(seen.fileType.rfind("DIB Bitmaps", 0), 0u) << seen.fileType;
    EXPECT_EQ(seen.fileName, "");

    const NoteState s = StateOf(note);
    EXPECT_EQ(s.nKind, NOTE_BITMAP);
    EXPECT_EQ(s.rcWindow.left, 200);
    EXPECT_EQ(s.rcWindow.top, 150);
    EXPECT_EQ(s.rcWindow.right - s.rcWindow.left, 106);
    EXPECT_EQ(s.rcWindow.bottom - s.rcWindow.top, 56);
    EXPECT_EQ(GetWindow(note, GW_HWNDPREV), before);
    EXPECT_EQ(GetWindow(note, GW_HWNDNEXT), after);
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
        ASSERT_TRUE(rec);
        EXPECT_EQ(rec->rcExtent.right - rec->rcExtent.left, 106);
        EXPECT_EQ(rec->rcExtent.bottom - rec->rcExtent.top, 56);
    }
    const SIZE size = BitmapSize(s.hContent);
    EXPECT_EQ(size.cx, 100);
    EXPECT_EQ(size.cy, 50);
    for (POINT p : {POINT{0, 0}, POINT{49, 49}, POINT{50, 0}, POINT{99, 24}, POINT{50, 25}, POINT{99, 49}})
        EXPECT_EQ(BitmapPixel(s.hContent, p.x, p.y), Pattern(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_EQ(GetCursor(), arrow_);
    EXPECT_EQ(StateOf(below).nKind, NOTE_EMPTY);
}

// The name typed without an extension is looked for with ".bmp"; a second
// use of the command offers no name from the first. Wine 8's dialog checks
// the name as typed before it adds the extension, so a file of the bare name
// (no picture) lies beside the picture for the dialog to take the name at
// all; what it hands back is the picture's name.
TEST_F(LoadBmpCommand, NameWithoutExtensionIsFoundAsBmp) {
    const std::string first = WriteBmp("first.bmp", Bmp24(30, 20, Pattern));
    WriteBmp("second.bmp", Bmp24(20, 10, Pattern));
    WriteBmp("second", "not a picture, and no extension");
    SetCurrentDirectoryA(folder_.path().c_str());
    HWND one = MakeNote(100, 100, 50, 50);
    HWND two = MakeNote(300, 100, 50, 50);

    ChooseInDialog(first, [&] { ChooseBmpFile(one); });
    DialogSeen seen;
    ChooseInDialog("second", [&] { ChooseBmpFile(two); }, &seen);
    EXPECT_EQ(seen.fileName, "");

    const NoteState s = StateOf(two);
    ASSERT_EQ(s.nKind, NOTE_BITMAP);
    EXPECT_EQ(BitmapSize(s.hContent).cx, 20);
    EXPECT_EQ(s.rcWindow.right - s.rcWindow.left, 26);
    EXPECT_EQ(s.rcWindow.bottom - s.rcWindow.top, 16);
    EXPECT_EQ(BitmapSize(StateOf(one).hContent).cx, 30);
}

TEST_F(LoadBmpCommand, FileDeletedAfterTheDialogLeavesTheNote) {
    const std::string path = WriteBmp("brief.bmp", Bmp24(10, 10, Pattern));
    HWND note = MakeNote(200, 150, 120, 90);
    const NoteState before = StateOf(note);

    bool chosen = false;
    const auto outer = CatchBoxes([&] {
        ModalDriver driver([&](HWND dlg) {
            if (chosen || !IsOpenDialog(dlg)) return;
            TypeFileName(dlg, path);
            // The dialog has checked the file and ends; the file goes
            // before the command gets to load it.
            SendMessageA(dlg, WM_COMMAND, IDOK, 0);
            DeleteFileA(path.c_str());
            chosen = true;
        });
        ChooseBmpFile(note);
    }, IsMessageBox);
    ASSERT_TRUE(chosen);
    ASSERT_FALSE(FileExists(path));
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0].text, "オープン出来ません");
    EXPECT_EQ(outer[0].caption, "");
    EXPECT_FALSE(outer[0].owned);
    EXPECT_EQ(outer[0].buttons, 1);
    // The hourglass has gone before the box shows.
    EXPECT_EQ(outer[0].cursor, arrow_);
    EXPECT_EQ(GetCursor(), arrow_);

    const NoteState after = StateOf(note);
    EXPECT_EQ(after.nKind, NOTE_EMPTY);
    EXPECT_EQ(after.hContent, nullptr);
    EXPECT_TRUE(EqualRect(&after.rcWindow, &before.rcWindow));
}

// A file that is there but held by another program: the reader's own message
// shows under the hourglass, and the note stays as it was.
TEST_F(LoadBmpCommand, FileThatCannotBeReadShowsTheReaderMessage) {
    const std::string path = WriteBmp("held.bmp", Bmp24(10, 10, Pattern));
    FileHandle held(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held);
    HWND note = MakeNote(200, 150, 120, 90);
    const NoteState before = StateOf(note);

    const auto boxes = CatchBoxes([&] { LoadBmpIntoNote(note, path.c_str()); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "ファイルがオープン出来ません");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].cursor, LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(GetCursor(), arrow_);
    const NoteState after = StateOf(note);
    EXPECT_EQ(after.nKind, NOTE_EMPTY);
    EXPECT_TRUE(EqualRect(&after.rcWindow, &before.rcWindow));
}

// Open-file dialogs of this thread other than `first`.
struct OtherDialogs {
    HWND first;
    std::set<HWND> found;
};

BOOL CALLBACK CollectOtherDialog(HWND hWnd, LPARAM lp) {
    auto* d = reinterpret_cast<OtherDialogs*>(lp);
    char cls[16];
    GetClassNameA(hWnd, cls, sizeof cls);
    if (hWnd != d->first && lstrcmpA(cls, "#32770") == 0 && IsOpenDialog(hWnd) && IsWindowVisible(hWnd))
        d->found.insert(hWnd);
    return TRUE;
}

OtherDialogs* gOthers = nullptr;

void CALLBACK CancelOtherDialogs(HWND, UINT, UINT_PTR, DWORD) {
    if (!gOthers) return;
    OtherDialogs now{gOthers->first, {}};
    EnumThreadWindows(GetCurrentThreadId(), CollectOtherDialog, reinterpret_cast<LPARAM>(&now));
    for (HWND dlg : now.found) {
        gOthers->found.insert(dlg);
        PostMessageA(dlg, WM_COMMAND, IDCANCEL, 0);
    }
}

// While the dialog is open, a second note's command opens nothing, and the
// note that asked is peeled off: the picture then goes nowhere.
TEST_F(LoadBmpCommand, PictureGoesOnlyToTheNoteThatAskedWhileItExists) {
    const std::string path = WriteBmp("picture.bmp", Bmp24(40, 30, Pattern));
    HWND asking = MakeNote(100, 100, 60, 60);
    HWND other = MakeNote(300, 100, 70, 70);
    const NoteState otherBefore = StateOf(other);

    OtherDialogs others{nullptr, {}};
    bool chosen = false;
    bool secondReturned = false;
    const auto boxes = CatchBoxes([&] {
        ModalDriver driver([&](HWND dlg) {
            if (chosen || !IsOpenDialog(dlg)) return;
            chosen = true;
            others.first = dlg;
            gOthers = &others;
            const UINT_PTR guard = SetTimer(nullptr, 0, 50, CancelOtherDialogs);
            ChooseBmpFile(other);
            secondReturned = true;
            KillTimer(nullptr, guard);
            gOthers = nullptr;
            DestroyWindow(asking);
            TypeFileName(dlg, path);
            PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        });
        ChooseBmpFile(asking);
    }, IsMessageBox);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(secondReturned);
    EXPECT_TRUE(others.found.empty()) << "a second dialog opened";
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(IsWindow(asking));
    const NoteState otherAfter = StateOf(other);
    EXPECT_EQ(otherAfter.nKind, NOTE_EMPTY);
    EXPECT_TRUE(EqualRect(&otherAfter.rcWindow, &otherBefore.rcWindow));

    // Once the dialog has closed, the other note's command works again.
    ChooseInDialog(path, [&] { ChooseBmpFile(other); });
    EXPECT_EQ(StateOf(other).nKind, NOTE_BITMAP);
    EXPECT_EQ(BitmapSize(StateOf(other).hContent).cx, 40);
}

}  // namespace
