// NoteMenu on a note: the states it opens with, where it opens, and the
// commands chosen from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/build_config.h"
#include "store/data_file.h"
#include "tests/menu_support.h"
#include "tests/text_support.h"

using namespace menu_tests;

namespace {

bool Checked(UINT state) { return (state & MF_CHECKED) != 0; }
bool Grayed(UINT state) { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }

enum class Content { Empty, Text, Picture };

struct StateCase {
    const char* name;
    Content content;
    bool autoZoom;
    bool topmost;
    // expected
    bool pasteGrayed;     // and read BMP file
    bool editTextGrayed;
};

// In an order in which every state flips from one row to the next, so that
// a state left over from the last opening shows.
constexpr StateCase kStateCases[] = {
    {"text, zoom, topmost", Content::Text, true, true, true, false},
    {"empty", Content::Empty, false, false, false, false},
    {"picture, zoom", Content::Picture, true, false, true, true},
    {"empty, zoom, topmost", Content::Empty, true, true, false, false},
    {"text", Content::Text, false, false, true, false},
    {"picture, topmost", Content::Picture, false, true, true, true},
};

TEST(NoteMenu, OpensAtThePressWithTheStatesOfTheNote) {
    MenuProgram program;
    for (const StateCase& c : kStateCases) {
        SCOPED_TRACE(c.name);
        HWND note = MakeNote(300, 200, 128, 32);
        if (c.content == Content::Text) SetNoteText(note, "memo");
        if (c.content == Content::Picture) SetNoteBitmap(note, 40, 20);
        EditRecord(note, [&](NoteRecord& r) { r.bAutoZoom = c.autoZoom ? 1 : 0; });
        if (c.topmost) SetWindowPos(note, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Pump(30);

        MenuRun run = ChooseFromNoteMenu(note, {10, 20}, 0);
        ASSERT_TRUE(run.opened);
        EXPECT_TRUE(run.closed);
        EXPECT_EQ(Checked(run.states.topmost), c.topmost);
        EXPECT_EQ(Checked(run.states.autoZoom), c.autoZoom);
        EXPECT_EQ(Grayed(run.states.paste), c.pasteGrayed);
        EXPECT_EQ(Grayed(run.states.loadBmp), c.pasteGrayed);
        EXPECT_EQ(Grayed(run.states.editText), c.editTextGrayed);
        EXPECT_FALSE(Checked(run.states.paste) || Checked(run.states.editText));
        // Client (10, 20) of a note at (300, 200); the menu hangs from that
        // point, centred on it.
        EXPECT_EQ(run.menuAt, (POINT{310, 220}));
        EXPECT_EQ(run.menuWindow.top, 220);
        EXPECT_LE(std::abs((run.menuWindow.left + run.menuWindow.right) / 2 - 310), 1);
        // Escape chose nothing.
        EXPECT_TRUE(IsWindow(note));
        EXPECT_EQ(IsTopmost(note), c.topmost);
        DestroyWindow(note);
    }
}

HWND OtherNote(HWND known) {
    for (HWND h : ThreadNotes())
        if (h != known) return h;
    return nullptr;
}

struct NewNoteCase {
    const char* name;
    POINT source;
    POINT press;     // client point of the source
    RECT expected;   // the new note's window and rcWindow
};

constexpr NewNoteCase kNewNoteCases[] = {
    {"at the press point", {300, 200}, {10, 20}, {310, 220, 438, 252}},
    // Beyond the last 8 columns and rows of the 1024 x 768 screen: the note
    // is made there, before it has a record that would pull it back.
    {"near the screen corner", {980, 740}, {40, 25}, {1020, 765, 1148, 797}},
};

TEST(NoteMenu, NewNoteTakesSizeColoursAndFontFromTheNote) {
    MenuProgram program;
    for (const NewNoteCase& c : kNewNoteCases) {
        SCOPED_TRACE(c.name);
        HWND source = MakeNote(c.source.x, c.source.y, 128, 32);
        SetNoteText(source, "source");
        EditRecord(source, [](NoteRecord& r) {
            r.crBack = RGB(0x20, 0xA0, 0xE0);
            r.crText = RGB(1, 2, 3);
            r.lfFont.lfHeight = -20;
            r.lfFont.lfWeight = FW_BOLD;
            r.lfFont.lfCharSet = SHIFTJIS_CHARSET;
            lstrcpyA(r.lfFont.lfFaceName, "IPAGothic");
            r.bAutoZoom = 0;
        });
        SetWindowPos(source, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Pump(30);
        const NoteRecord before = RecordOf(source);

        MenuRun run = ChooseFromNoteMenu(source, c.press, IDM_NEW);
        ASSERT_TRUE(run.opened);
        HWND made = OtherNote(source);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(WindowRectOf(made), c.expected);
        EXPECT_TRUE(IsWindowVisible(made));
        EXPECT_EQ(GetWindow(made, GW_OWNER), hWndMain);
        EXPECT_FALSE(IsTopmost(made));
        EXPECT_EQ(WindowText(made), "");

        const NoteRecord rec = RecordOf(made);
        EXPECT_EQ(rec.hWnd, made);
        EXPECT_EQ(rec.nKind, NOTE_EMPTY);
        EXPECT_EQ(rec.hContent, nullptr);
        EXPECT_EQ(rec.bAutoZoom, 0);
        EXPECT_EQ(rec.crBack, before.crBack);
        EXPECT_EQ(rec.crText, before.crText);
        EXPECT_EQ(std::memcmp(&rec.lfFont, &before.lfFont, sizeof rec.lfFont), 0);
        EXPECT_EQ(ToRect(rec.rcWindow), c.expected);
        EXPECT_EQ(ToRect(rec.rcExtent), (RECT{0, 0, 128, 32}));
        // The source is as it was but for its link to the new record, which
        // comes last in the list.
        NoteRecord linked = before;
        linked.hNext = FindNoteRecord(made);
        EXPECT_TRUE(RecordIs(source, linked));
        EXPECT_EQ(rec.hPrev, FindNoteRecord(source));
        EXPECT_EQ(rec.hNext, nullptr);
        // Its first paint is already in the source's colour.
        if (c.expected.right <= GetSystemMetrics(SM_CXSCREEN)) {
            UpdateWindow(made);
            EXPECT_EQ(PixelAt(made, 60, 16), before.crBack);
        }
        DestroyWindow(made);
        DestroyWindow(source);
    }
}

// The peel-off question, read and answered from a timer while it is open.
struct PeelAnswer {
    const char* name;
    UINT message;   // sent to the box
    WPARAM wParam;
    bool peeled;
};

constexpr PeelAnswer kPeelAnswers[] = {
    {"OK", WM_COMMAND, IDOK, true},
    {"Cancel", WM_COMMAND, IDCANCEL, false},
    {"closed", WM_CLOSE, 0, false},
};

TEST(NoteMenu, PeelOffAsksFirst) {
    MenuProgram program;
    for (const PeelAnswer& a : kPeelAnswers) {
        SCOPED_TRACE(a.name);
        HWND note = MakeNote(300, 200, 128, 32);
        HWND other = MakeNote(300, 300, 128, 32);
        SetNoteText(note, "peel me");
        const NoteRecord before = RecordOf(note);
        std::string text, caption;
        bool okAndCancelOnly = false;
        HWND owner = reinterpret_cast<HWND>(-1);
        ModalDriver answer([&](HWND box) {
            if (!box || !caption.empty()) return;
            text = ItemText(box, 0xFFFF);
            caption = WindowText(box);
            owner = GetWindow(box, GW_OWNER);
            okAndCancelOnly = GetDlgItem(box, IDOK) && GetDlgItem(box, IDCANCEL) && !GetDlgItem(box, IDYES) &&
                              !GetDlgItem(box, IDNO) && !GetDlgItem(box, IDABORT);
            PostMessageA(box, a.message, a.wParam, 0);
        });
        MenuRun run = ChooseFromNoteMenu(note, {10, 20}, IDM_PEEL);
        ASSERT_TRUE(run.opened);
        EXPECT_EQ(text, "付箋をディスプレイから剥がします");
        EXPECT_EQ(caption, build::kWin16 ? "Tavimel" : "Tavimel(32)");
        EXPECT_TRUE(okAndCancelOnly);
        EXPECT_EQ(owner, hWndMain);
        EXPECT_EQ(IsWindow(note) != FALSE, !a.peeled);
        EXPECT_EQ(FindNoteRecord(note) != nullptr, !a.peeled);
        if (!a.peeled) {
            EXPECT_TRUE(RecordIs(note, before));
        }
        // Only this note goes.
        EXPECT_TRUE(IsWindow(other));
        EXPECT_NE(FindNoteRecord(other), nullptr);
        if (IsWindow(note)) DestroyWindow(note);
        DestroyWindow(other);
    }
}

// The colour dialog, checked and answered from a timer while it is open.
struct ColourAnswer {
    const char* name;
    int button;
    COLORREF expected;
};

constexpr COLORREF kStartColour = RGB(0x56, 0x34, 0x12);
constexpr ColourAnswer kColourAnswers[] = {
    {"OK", IDOK, RGB(10, 200, 30)},
    {"Cancel", IDCANCEL, kStartColour},
};

TEST(NoteMenu, ColourDialogStartsOnTheNoteAndSetsItsBackground) {
    MenuProgram program;
    for (const ColourAnswer& a : kColourAnswers) {
        SCOPED_TRACE(a.name);
        HWND note = MakeNote(300, 200, 128, 32);
        EditRecord(note, [](NoteRecord& r) { r.crBack = kStartColour; });
        Pump(30);
        std::string red, green, blue;
        HWND owner = nullptr;
        bool fullOpen = false;
        ModalDriver answer([&](HWND dialog) {
            if (!dialog || !red.empty() || !GetDlgItem(dialog, 706)) return;
            red = ItemText(dialog, 706);
            green = ItemText(dialog, 707);
            blue = ItemText(dialog, 708);
            owner = GetWindow(dialog, GW_OWNER);
            // Opened in full, its button for the custom part is spent.
            fullOpen = IsWindowVisible(GetDlgItem(dialog, 706)) && !IsWindowEnabled(GetDlgItem(dialog, 0x2CF));
            SetDlgItemTextA(dialog, 706, "10");
            SetDlgItemTextA(dialog, 707, "200");
            SetDlgItemTextA(dialog, 708, "30");
            // Something else over the note, which the note paints over again.
            {
                WindowDC dc(note);
                RECT all{0, 0, 128, 32};
                FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            }
            PostMessageA(dialog, WM_COMMAND, a.button, 0);
        });
        MenuRun run = ChooseFromNoteMenu(note, {10, 20}, IDM_COLOR);
        ASSERT_TRUE(run.opened);
        EXPECT_EQ(red, "86");
        EXPECT_EQ(green, "52");
        EXPECT_EQ(blue, "18");
        EXPECT_EQ(owner, note);
        EXPECT_TRUE(fullOpen);
        EXPECT_EQ(RecordOf(note).crBack, a.expected);
        Pump(50);
        EXPECT_EQ(PixelAt(note, 60, 16), a.expected);
        DestroyWindow(note);
    }
}

TEST(NoteMenu, AutoZoomTogglesFitsAndRecordsTheWindow) {
    MenuProgram program;
    HWND note = MakeNote(300, 200, 128, 32);
    // An empty text fits into no room at all: the note shrinks to its frame.
    SetNoteText(note, "");
    Pump(30);

    ASSERT_TRUE(ChooseFromNoteMenu(note, {10, 20}, IDM_AUTOZOOM).opened);
    EXPECT_EQ(RecordOf(note).bAutoZoom, 1);
    EXPECT_TRUE(Checked(StateOf(IDM_AUTOZOOM)));
    EXPECT_EQ(WindowRectOf(note), (RECT{300, 200, 306, 206}));
    EXPECT_EQ(ToRect(RecordOf(note).rcWindow), (RECT{300, 200, 306, 206}));

    // Off again: the size stays, and the place is recorded all the same.
    EditRecord(note, [](NoteRecord& r) { r.rcWindow = {}; });
    ASSERT_TRUE(ChooseFromNoteMenu(note, {3, 3}, IDM_AUTOZOOM).opened);
    EXPECT_EQ(RecordOf(note).bAutoZoom, 0);
    EXPECT_FALSE(Checked(StateOf(IDM_AUTOZOOM)));
    EXPECT_EQ(WindowRectOf(note), (RECT{300, 200, 306, 206}));
    EXPECT_EQ(ToRect(RecordOf(note).rcWindow), (RECT{300, 200, 306, 206}));

    // Any value but 0 counts as on.
    EditRecord(note, [](NoteRecord& r) { r.bAutoZoom = 5; });
    SendMessageA(note, WM_COMMAND, IDM_AUTOZOOM, 0);
    EXPECT_EQ(RecordOf(note).bAutoZoom, 0);
}

// A picture in proportion with its note keeps the note's size when auto zoom
// goes on or off; only the way it is painted changes, stretched or as it is.
TEST(NoteMenu, AutoZoomRepaintsANoteWhoseSizeItKeeps) {
    MenuProgram program;
    HWND note = MakeNote(300, 200, 206, 106);
    EditRecord(note, [](NoteRecord& r) {
        r.hContent = MakeScreenBitmap(100, 50, [](int x, int y) { return RGB(x * 2, y * 5, 128); });
        r.nKind = NOTE_BITMAP;
    });
    InvalidateRect(note, nullptr, FALSE);
    ASSERT_EQ(text_tests::PixelsNotAsItsRecordPaints(note), 0);
    for (const int on : {1, 0}) {
        SCOPED_TRACE(on ? "switched on" : "switched off");
        SendMessageA(note, WM_COMMAND, IDM_AUTOZOOM, 0);
        ASSERT_EQ(RecordOf(note).bAutoZoom, on);
        EXPECT_EQ(WindowRectOf(note), (RECT{300, 200, 506, 306}));
        EXPECT_EQ(text_tests::PixelsNotAsItsRecordPaints(note), 0);
    }
}

TEST(NoteMenu, OtherCommandValuesDoNothing) {
    MenuProgram program;
    HWND note = MakeNote(300, 200, 128, 32);
    SetNoteText(note, "stay");
    EditRecord(note, [](NoteRecord& r) { r.bAutoZoom = 0; });
    Pump(30);
    const NoteRecord before = RecordOf(note);
    const RECT place = WindowRectOf(note);
    bool dialogSeen = false;
    ModalDriver closer([&](HWND dialog) {
        if (!dialog) return;
        dialogSeen = true;
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    // The unused numbers, the system menu's own commands, and note commands
    // with a high word (the whole wParam is the command).
    constexpr WPARAM kValues[] = {204, 207, 211, 214, MAKEWPARAM(IDM_PEEL, 1), MAKEWPARAM(IDM_EXIT, 1),
                                  MAKEWPARAM(IDM_NEW, 1), MAKEWPARAM(IDM_PARK, 1), MAKEWPARAM(IDM_COLOR, 1)};
    for (WPARAM value : kValues) {
        SCOPED_TRACE(value);
        EXPECT_EQ(SendMessageA(note, WM_COMMAND, value, 0), 0);
        Pump(30);
        EXPECT_FALSE(dialogSeen);
        EXPECT_TRUE(IsWindow(note));
        if (hWndMain) {
            EXPECT_TRUE(IsWindow(hWndMain));
        }
        EXPECT_EQ(ThreadNotes().size(), 1u);
        EXPECT_EQ(WindowRectOf(note), place);
        EXPECT_TRUE(RecordIs(note, before));
        EXPECT_FALSE(FileExists(program.folder().file("Tavimel.Dat")));
    }
}

// Exit at another note, or the end of the session, can take this note and
// its record while its colour dialog or peel-off question is open.
struct OpenModal {
    const char* name;
    UINT command;
};

constexpr OpenModal kOpenModals[] = {
    {"colour dialog", IDM_COLOR},
    {"peel-off question", IDM_PEEL},
};

TEST(NoteMenu, ExitFromAnotherNoteWhileAQuestionIsOpenSavesAndEndsCleanly) {
    for (const OpenModal& m : kOpenModals) {
        SCOPED_TRACE(m.name);
        MenuProgram program;
        HWND asking = MakeNote(300, 200, 128, 32);
        HWND other = MakeNote(300, 300, 128, 32);
        SetNoteText(asking, "asking");
        SetNoteText(other, "other");
        EditRecord(asking, [](NoteRecord& r) { r.crBack = RGB(1, 2, 3); });
        bool exited = false;
        ModalDriver driver([&](HWND dialog) {
            if (!dialog) return;
            if (!exited) {
                exited = true;
                SendMessageA(other, WM_COMMAND, IDM_EXIT, 0);
                return;
            }
            // A question that outlived its note is answered yes.
            SetDlgItemTextA(dialog, 706, "200");
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        PostMessageA(asking, WM_COMMAND, m.command, 0);
        PumpUntil([&] { return exited && !FindThreadWindow("#32770"); }, 5000);
        Pump(50);
        EXPECT_TRUE(exited);
        EXPECT_FALSE(IsWindow(asking));
        EXPECT_FALSE(IsWindow(other));
        EXPECT_EQ(hNoteFirst, nullptr);
        // Both notes were saved, the asking one with the colour it had.
        const std::string saved = ReadFileBytes(program.folder().file("Tavimel.Dat"));
        ASSERT_EQ(saved.size(), 2 * sizeof(NoteFileHeader) + 8 + 7);
        NoteFileHeader first;
        std::memcpy(&first, saved.data(), sizeof first);
        EXPECT_EQ(first.crBack, RGB(1, 2, 3));
    }
}

TEST(NoteMenu, ColourChosenAfterTheRecordWentIsNotWritten) {
    MenuProgram program;
    HWND note = MakeNote(300, 200, 128, 32);
    HWND later = nullptr;
    bool answered = false;
    ModalDriver driver([&](HWND dialog) {
        if (!dialog || answered || !GetDlgItem(dialog, 706)) return;
        answered = true;
        // The record goes while the dialog is open, and a note made next may
        // get its memory.
        RemoveNoteRecord(note);
        later = MakeNote(300, 300, 128, 32);
        SetDlgItemTextA(dialog, 706, "0");
        SetDlgItemTextA(dialog, 707, "0");
        SetDlgItemTextA(dialog, 708, "255");
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    SendMessageA(note, WM_COMMAND, IDM_COLOR, 0);
    Pump(30);
    ASSERT_TRUE(answered);
    EXPECT_EQ(FindNoteRecord(note), nullptr);
    EXPECT_EQ(RecordOf(later).crBack, kDefaultBack);
    EXPECT_EQ(RecordOf(later).hWnd, later);
}

// The commands whose work lies elsewhere reach it from the menu.
struct DialogCommand {
    const char* name;
    UINT command;
    int control;  // a control that only the expected dialog has
};

constexpr DialogCommand kDialogCommands[] = {
    {"edit text", IDM_EDITTEXT, IDC_TEXT},
    {"read BMP file", IDM_LOADBMP, 0x47C},
};

void PutTextOnClipboard(const char* text) {
    ClipboardScope clip(nullptr);
    ASSERT_TRUE(clip);
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, std::strlen(text) + 1);
    {
        GlobalLockGuard<char> bytes(block);
        std::strcpy(bytes.get(), text);
    }
    SetClipboardData(CF_TEXT, block);
}

std::string NoteText(HWND note) {
    const NoteRecord rec = RecordOf(note);
    if (rec.nKind != NOTE_TEXT) return "(not a text note)";
    GlobalLockGuard<char> bytes(static_cast<HGLOBAL>(rec.hContent));
    return bytes ? std::string(bytes.get()) : std::string();
}

TEST(NoteMenu, CommandsOfTextPictureAndClipboardReachTheirWork) {
    MenuProgram program;
    for (const DialogCommand& c : kDialogCommands) {
        SCOPED_TRACE(c.name);
        HWND note = MakeNote(300, 200, 128, 32);
        bool seen = false;
        bool expected = false;
        ModalDriver cancel([&](HWND dialog) {
            if (!dialog || seen) return;
            seen = true;
            expected = GetDlgItem(dialog, c.control) != nullptr;
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        });
        ASSERT_TRUE(ChooseFromNoteMenu(note, {10, 20}, c.command).opened);
        PumpUntil([&] { return seen; }, 3000);
        EXPECT_TRUE(seen);
        EXPECT_TRUE(expected);
        EXPECT_EQ(RecordOf(note).nKind, NOTE_EMPTY);
        DestroyWindow(note);
    }

    // Copy from a text note, then paste into an empty one.
    PutTextOnClipboard("earlier");
    HWND source = MakeNote(300, 200, 128, 32);
    HWND target = MakeNote(300, 300, 128, 32);
    SetNoteText(source, "copied");
    Pump(30);
    ASSERT_TRUE(ChooseFromNoteMenu(source, {10, 20}, IDM_COPY).opened);
    ASSERT_TRUE(ChooseFromNoteMenu(target, {10, 20}, IDM_PASTE).opened);
    EXPECT_EQ(NoteText(source), "copied");
    EXPECT_EQ(NoteText(target), "copied");
}

}  // namespace
