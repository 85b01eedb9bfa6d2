// The text input dialog, driven from a timer as the user would use it: Enter,
// OK and Cancel, the font dialog, the topmost band, resizing, and notes that
// go away or memory that runs out while it is open. (Its template is checked
// with the other resources.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/build_config.h"
#include "tests/dialog_support.h"
#include "tests/text_support.h"
#include "text/text_dialog.h"
#include "text/text_layout.h"

using namespace testing_support;
using namespace dialog_support;

TEST(TextInputDialog, OpensAtItsNoteWithTheTextAndEnterAddsALine) {
    ProgramFolder folder;
    const std::string text = "一行目\r\nsecond line";
    HWND note = MakeTextNote(text);
    std::vector<int> order;
    DWORD editStyle = 0;
    HWND focus = nullptr, edit = nullptr;
    std::string shown, afterEnter;
    POINT dialogOrigin{};
    RECT expectedOffset{17, -21, 0, 0};
    bool openAfterEnter = false;
    EditWith(note, [&](HWND dialog, int& step) {
        switch (step) {
        case 0:
            for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                order.push_back(GetDlgCtrlID(c));
            edit = GetDlgItem(dialog, IDC_TEXT);
            editStyle = static_cast<DWORD>(GetWindowLongA(edit, GWL_STYLE));
            focus = GetFocus();
            shown = ItemText(dialog, IDC_TEXT);
            dialogOrigin = {0, 0};
            ClientToScreen(dialog, &dialogOrigin);
            MapDialogRect(dialog, &expectedOffset);
            SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
            KeyPress(VK_RETURN);
            KeyPress('X');
            ++step;
            break;
        case 1:
            if (ItemText(dialog, IDC_TEXT).size() < text.size() + 3) break;  // the keys are on their way
            openAfterEnter = IsWindowVisible(dialog) && IsTextDialog(dialog);
            afterEnter = ItemText(dialog, IDC_TEXT);
            Press(dialog, IDOK);
            ++step;
            break;
        default:
            break;
        }
    });

    EXPECT_EQ(order, (std::vector<int>{IDC_TEXT, IDC_FONT, IDOK, IDCANCEL}));
    // (The platform's edit control may trade WS_BORDER for an edge of its own.)
    constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | ES_MULTILINE |
                                 ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN;
    EXPECT_EQ(editStyle & ~DWORD{WS_BORDER}, kEditStyle);
    EXPECT_EQ(focus, edit);
    EXPECT_EQ(shown, text);
    POINT origin{0, 0};
    ClientToScreen(note, &origin);
    EXPECT_EQ(dialogOrigin.x, origin.x + expectedOffset.left) << "placed relative to its note";
    EXPECT_EQ(dialogOrigin.y, origin.y + expectedOffset.top);

    EXPECT_TRUE(openAfterEnter) << "Enter pressed OK";
    EXPECT_EQ(afterEnter, text + "\r\nx");
    EXPECT_EQ(BlockOf(note).text(), text + "\r\nx");
}

TEST(TextInputDialog, OkMakesAnEmptyNoteATextNoteWithTwoSpareZeroBytesAtLeast) {
    ProgramFolder folder;
    HWND note = MakeNote(200, 150, 120, 60);
    EditWith(note, [](HWND dialog, int&) { Press(dialog, IDOK); });
    const NoteRecord rec = RecordOf(note);
    EXPECT_EQ(rec.nKind, NOTE_TEXT);
    const Block block = BlockOf(note);
    ASSERT_GE(block.size, 2u);
    EXPECT_EQ(block.bytes, std::string(block.size, '\0'));

    // Typed lines come back with CR LF and the block has room for the text
    // and two zero bytes.
    const std::string typed = "ab\r\n\r\nメモ";
    EditWith(note, [&](HWND dialog, int&) {
        SetDlgItemTextA(dialog, IDC_TEXT, typed.c_str());
        Press(dialog, IDOK);
    });
    const Block second = BlockOf(note);
    ASSERT_GE(second.size, typed.size() + 2);
    EXPECT_EQ(second.bytes.substr(0, typed.size() + 2), typed + std::string(2, '\0'));
}

TEST(TextInputDialog, CancelDropsTheTypedTextButKeepsAChosenFontAndColour) {
    ProgramFolder folder;
    // The faces as the font dialog of this system lists them.
    const char* const startFaceName = "IPA Pゴシック";
    const char* const chosenFaceName = "IPAゴシック";
    HWND note = MakeTextNote("old", 200, 150, 300, 120);
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
        lstrcpyA(rec->lfFont.lfFaceName, startFaceName);
        rec->lfFont.lfHeight = -16;
        rec->crText = RGB(0, 128, 0);
    }
    const HANDLE oldContent = RecordOf(note).hContent;
    const COLORREF red = RGB(255, 0, 0);

    HWND textDialog = nullptr;
    std::string startFace, refusal;
    COLORREF startColour = CLR_INVALID;
    bool effectsOffered = false, sizesWithinLimits = false;
    NoteRecord whileOpen{};
    int redPixels = 0;
    const auto isFontDialog = [&](HWND dialog) { return dialog != textDialog && GetDlgItem(dialog, 0x470); };
    EditWith(note, [&](HWND dialog, int& step) {
        switch (step) {
        case 0:
            textDialog = dialog;
            SetDlgItemTextA(dialog, IDC_TEXT, "typed, then cancelled");
            Press(dialog, IDC_FONT);
            ++step;
            break;
        case 1: {  // the font dialog, as it opens
            if (!isFontDialog(dialog)) break;
            startFace = ItemText(dialog, 0x470);
            HWND colours = GetDlgItem(dialog, 0x473);
            effectsOffered = colours && IsWindowVisible(colours) && IsWindowVisible(GetDlgItem(dialog, 0x410)) &&
                             IsWindowVisible(GetDlgItem(dialog, 0x411));
            const LRESULT current = SendMessageA(colours, CB_GETCURSEL, 0, 0);
            if (current >= 0) startColour = static_cast<COLORREF>(SendMessageA(colours, CB_GETITEMDATA, current, 0));
            HWND sizes = GetDlgItem(dialog, 0x472);
            const LRESULT count = SendMessageA(sizes, CB_GETCOUNT, 0, 0);
            sizesWithinLimits = count > 0;
            for (LRESULT i = 0; i < count; ++i) {
                char size[16] = {};
                SendMessageA(sizes, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(size));
                sizesWithinLimits = sizesWithinLimits && atoi(size) >= 1 && atoi(size) <= 72;
            }
            // 80 points, typed: more than the font dialog may give.
            SetFocus(sizes);
            SendMessageA(sizes, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
            KeyPress('8');
            KeyPress('0');
            ++step;
            break;
        }
        case 2:
            if (!isFontDialog(dialog) || ItemText(dialog, 0x472) != "80") break;
            Press(dialog, IDOK);
            ++step;
            break;
        case 3:  // the font dialog's own refusal
            if (dialog == textDialog || isFontDialog(dialog)) break;
            refusal = ItemText(dialog, 0xFFFF);
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            ++step;
            break;
        case 4: {
            if (!isFontDialog(dialog)) break;
            HWND faces = GetDlgItem(dialog, 0x470);
            SendMessageA(faces, CB_SETCURSEL,
                         SendMessageA(faces, CB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(chosenFaceName)), 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x470, CBN_SELCHANGE), reinterpret_cast<LPARAM>(faces));
            HWND sizes = GetDlgItem(dialog, 0x472);
            SendMessageA(sizes, CB_SETCURSEL, SendMessageA(sizes, CB_FINDSTRINGEXACT, -1, (LPARAM) "20"), 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x472, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sizes));
            HWND colours = GetDlgItem(dialog, 0x473);
            for (LRESULT i = 0, n = SendMessageA(colours, CB_GETCOUNT, 0, 0); i < n; ++i)
                if (static_cast<COLORREF>(SendMessageA(colours, CB_GETITEMDATA, i, 0)) == red)
                    SendMessageA(colours, CB_SETCURSEL, i, 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x473, CBN_SELCHANGE), reinterpret_cast<LPARAM>(colours));
            Press(dialog, IDOK);
            ++step;
            break;
        }
        case 5:  // back in the text dialog: the note already shows the choice
            if (dialog != textDialog) break;
            whileOpen = RecordOf(note);
            UpdateWindow(note);
            for (int y = 0; y < 120; ++y)
                for (int x = 0; x < 300; ++x) redPixels += PixelAt(note, x, y) == red;
            Press(dialog, IDCANCEL);
            ++step;
            break;
        default:
            break;
        }
    });

    EXPECT_EQ(startFace, startFaceName) << "the font dialog starts from the note's font";
    EXPECT_EQ(startColour, RGB(0, 128, 0)) << "and from its text colour";
    EXPECT_TRUE(effectsOffered);
    EXPECT_TRUE(sizesWithinLimits);
    EXPECT_NE(refusal.find(" 1 "), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(" 72 "), std::string::npos) << refusal;

    EXPECT_STREQ(whileOpen.lfFont.lfFaceName, chosenFaceName);
    EXPECT_EQ(whileOpen.crText, red);
    EXPECT_GT(redPixels, 0) << "the note repaints in the new colour while the dialog is open";

    const NoteRecord after = RecordOf(note);
    EXPECT_EQ(after.hContent, oldContent);
    EXPECT_EQ(BlockOf(note).text(), "old");
    EXPECT_STREQ(after.lfFont.lfFaceName, chosenFaceName);
    EXPECT_EQ(after.lfFont.lfHeight, -MulDiv(20, ScreenDpi(), 72));
    EXPECT_EQ(after.crText, red);
}

// A note without a font is painted in its context's default font; the font
// dialog starts there at 10 points and offers no vertical faces, so that OK
// keeps the text upright and readable.
TEST(TextInputDialog, FontDialogOnANoteWithoutAFontStartsAtThePaintedFontAtTenPoints) {
    ProgramFolder folder;
    HWND note = MakeTextNote("upright");
    ASSERT_EQ(RecordOf(note).lfFont.lfFaceName[0], '\0');
    LOGFONTA painted{};
    {
        WindowDC dc(note);
        ASSERT_TRUE(GetObjectA(GetCurrentObject(dc.get(), OBJ_FONT), sizeof painted, &painted));
        // The face the system draws it in.
        GetTextFaceA(dc.get(), sizeof painted.lfFaceName, painted.lfFaceName);
    }
    ASSERT_NE(painted.lfFaceName[0], '\0');

    HWND textDialog = nullptr;
    std::string startFace, startSize;
    std::vector<std::string> verticalFaces;
    int faces = 0;
    EditWith(note, [&](HWND dialog, int& step) {
        switch (step) {
        case 0:
            textDialog = dialog;
            Press(dialog, IDC_FONT);
            ++step;
            break;
        case 1: {
            if (dialog == textDialog || !GetDlgItem(dialog, 0x470)) break;
            startFace = ItemText(dialog, 0x470);
            startSize = ItemText(dialog, 0x472);
            HWND list = GetDlgItem(dialog, 0x470);
            faces = static_cast<int>(SendMessageA(list, CB_GETCOUNT, 0, 0));
            for (int i = 0; i < faces; ++i) {
                char face[LF_FACESIZE + 8] = {};
                SendMessageA(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(face));
                if (face[0] == '@') verticalFaces.push_back(face);
            }
            Press(dialog, IDOK);
            ++step;
            break;
        }
        case 2:
            if (dialog != textDialog) break;
            Press(dialog, IDCANCEL);
            ++step;
            break;
        default:
            break;
        }
    });

    EXPECT_EQ(startFace, painted.lfFaceName);
    EXPECT_EQ(startSize, "10");
    EXPECT_GT(faces, 0);
    if constexpr (!build::kWin16) {
        EXPECT_TRUE(verticalFaces.empty()) << verticalFaces.front();
    }
    const NoteRecord after = RecordOf(note);
    EXPECT_STREQ(after.lfFont.lfFaceName, painted.lfFaceName);
    EXPECT_EQ(after.lfFont.lfHeight, -MulDiv(10, ScreenDpi(), 72));
    EXPECT_EQ(after.lfFont.lfEscapement, 0);
    EXPECT_EQ(after.lfFont.lfOrientation, 0);
    DestroyWindow(note);
}

TEST(TextInputDialog, TakesTheNoteOutOfTheTopmostBandWhileOpen) {
    ProgramFolder folder;
    for (const bool topmost : {true, false}) {
        SCOPED_TRACE(topmost ? "topmost note" : "ordinary note");
        HWND note = MakeTextNote("x");
        if (topmost) SetWindowPos(note, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        LONG exStyleWhileOpen = -1;
        EditWith(note, [&](HWND dialog, int&) {
            exStyleWhileOpen = GetWindowLongA(note, GWL_EXSTYLE);
            Press(dialog, IDCANCEL);
        });
        EXPECT_EQ(exStyleWhileOpen & WS_EX_TOPMOST, 0);
        EXPECT_EQ((GetWindowLongA(note, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, topmost);
        DestroyWindow(note);
    }
}

TEST(TextInputDialog, ResizingMovesTheButtonsAndSizesTheEdit) {
    ProgramFolder folder;
    struct Change {
        const char* how;
        int dW, dH;
        bool byMouse;  // dragged by its sizing frame, else sized by the program
    };
    const int ids[] = {IDC_FONT, IDOK, IDCANCEL, IDC_TEXT};
    for (const Change change : {Change{"dragged by the corner", 40, 20, true}, Change{"made smaller", -30, -10, false}}) {
        SCOPED_TRACE(change.how);
        HWND note = MakeTextNote("x");
        std::vector<POINT> before, after;
        SIZE editBefore{}, editAfter{};
        RECT rcBefore{}, rcAfter{};
        POINT corner{};
        EditWith(note, [&](HWND dialog, int& step) {
            switch (step++) {
            case 0:
                for (int id : ids) before.push_back(ControlOrigin(dialog, id));
                editBefore = ControlSize(dialog, IDC_TEXT);
                GetWindowRect(dialog, &rcBefore);
                if (!change.byMouse) {
                    SetWindowPos(dialog, nullptr, 0, 0, rcBefore.right - rcBefore.left + change.dW,
                                 rcBefore.bottom - rcBefore.top + change.dH, SWP_NOMOVE | SWP_NOZORDER);
                    step = 5;
                    break;
                }
                corner = {rcBefore.right - 2, rcBefore.bottom - 2};  // on the sizing frame
                MouseMoveTo(corner.x, corner.y);
                break;
            case 1:
                MouseButton(true, true);
                break;
            case 2:
                MouseMoveTo(corner.x + change.dW / 2, corner.y + change.dH / 2);
                break;
            case 3:
                MouseMoveTo(corner.x + change.dW, corner.y + change.dH);
                break;
            case 4:
                MouseButton(true, false);
                break;
            case 5:
                GetWindowRect(dialog, &rcAfter);
                for (int id : ids) after.push_back(ControlOrigin(dialog, id));
                editAfter = ControlSize(dialog, IDC_TEXT);
                Press(dialog, IDCANCEL);
                break;
            default:
                break;
            }
        });
        ASSERT_EQ(after.size(), 4u);
        EXPECT_EQ(rcAfter.right - rcAfter.left, rcBefore.right - rcBefore.left + change.dW);
        EXPECT_EQ(rcAfter.bottom - rcAfter.top, rcBefore.bottom - rcBefore.top + change.dH);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(after[i].x, before[i].x + change.dW) << "button " << ids[i];
            EXPECT_EQ(after[i].y, before[i].y + change.dH) << "button " << ids[i];
        }
        EXPECT_EQ(after[3].x, before[3].x) << "the edit control keeps its corner";
        EXPECT_EQ(after[3].y, before[3].y);
        EXPECT_EQ(editAfter.cx, editBefore.cx + change.dW);
        EXPECT_EQ(editAfter.cy, editBefore.cy + change.dH);
        DestroyWindow(note);
    }
}

TEST(TextInputDialog, ALongTextIsShownWholeAndCanStillGrow) {
    ProgramFolder folder;
    std::string text;
    while (text.size() < 70000) text += "長いメモの一行 0123456789\r\n";
    HWND note = MakeTextNote(text);
    std::size_t shownLength = 0;
    EditWith(note, [&](HWND dialog, int& step) {
        HWND edit = GetDlgItem(dialog, IDC_TEXT);
        if (step == 0) {
            shownLength = FullText(dialog, IDC_TEXT).size();
            SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), -1);
            PostMessageA(edit, WM_CHAR, '!', 0);
            ++step;
        } else if (step == 1) {
            Press(dialog, IDOK);
            ++step;
        }
    });
    EXPECT_EQ(shownLength, text.size());
    const std::string stored = BlockOf(note).text();
    EXPECT_EQ(stored.size(), text.size() + 1);
    EXPECT_TRUE(stored == text + "!") << "the stored text differs from the one shown and typed";
}

TEST(TextInputDialog, AutoZoomFitsTheNoteAfterwardsAndOffKeepsItsSize) {
    ProgramFolder folder;
    const int tenPoints = -MulDiv(10, ScreenDpi(), 72);
    for (const bool autoZoom : {false, true}) {
        SCOPED_TRACE(autoZoom ? "auto zoom on" : "auto zoom off");
        HWND note = MakeNote(200, 150, 300, 200);
        {
            GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
            rec->bAutoZoom = autoZoom;
            lstrcpyA(rec->lfFont.lfFaceName, "IPAゴシック");
        }
        EditWith(note, [](HWND dialog, int&) {
            SetDlgItemTextA(dialog, IDC_TEXT, "a short line\r\nand another");
            Press(dialog, IDOK);
        });
        RECT rc{};
        GetWindowRect(note, &rc);
        const NoteRecord rec = RecordOf(note);
        // The note is saved at the size it has.
        EXPECT_TRUE(SameRect(ToRect(rec.rcWindow), rc)) << RectText(ToRect(rec.rcWindow)) << " " << RectText(rc);
        if (autoZoom) {
            // The font grew to fill the note, and the note was cut to the text.
            EXPECT_LT(rec.lfFont.lfHeight, tenPoints);
            EXPECT_TRUE(rc.right - rc.left != 300 || rc.bottom - rc.top != 200);
        } else {
            EXPECT_EQ(rec.lfFont.lfHeight, tenPoints);
            EXPECT_EQ(rc.right - rc.left, 300);
            EXPECT_EQ(rc.bottom - rc.top, 200);
        }
        DestroyWindow(note);
    }
}

// With auto zoom on, a font chosen and the dialog then cancelled: the fit puts
// the font height back to what the note's size holds, so the size does not
// change and no size message repaints the note; it must show that font all
// the same, not the one chosen a moment before.
TEST(TextInputDialog, NoteShowsWhatItsRecordHoldsAfterAFontWasChosenAndTheDialogCancelled) {
    ProgramFolder folder;
    HWND note = MakeTextNote("付箋の\r\nテキスト", 200, 150, 300, 160);
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
        lstrcpyA(rec->lfFont.lfFaceName, "IPAゴシック");
        rec->lfFont.lfHeight = -16;
        rec->bAutoZoom = 1;
    }
    FitNoteWindow(note, FIT_ZOOM);
    const LONG fitted = RecordOf(note).lfFont.lfHeight;
    const SIZE size = text_tests::WindowSize(note);
    ASSERT_EQ(text_tests::PixelsNotAsItsRecordPaints(note), 0);

    HWND textDialog = nullptr;
    LONG chosen = 0;
    EditWith(note, [&](HWND dialog, int& step) {
        switch (step) {
        case 0:
            textDialog = dialog;
            Press(dialog, IDC_FONT);
            ++step;
            break;
        case 1: {
            if (dialog == textDialog || !GetDlgItem(dialog, 0x470)) break;
            HWND sizes = GetDlgItem(dialog, 0x472);
            SendMessageA(sizes, CB_SETCURSEL, SendMessageA(sizes, CB_FINDSTRINGEXACT, -1, (LPARAM) "8"), 0);
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(0x472, CBN_SELCHANGE), reinterpret_cast<LPARAM>(sizes));
            Press(dialog, IDOK);
            ++step;
            break;
        }
        case 2:  // the note now shows the font chosen
            if (dialog != textDialog) break;
            chosen = RecordOf(note).lfFont.lfHeight;
            UpdateWindow(note);
            Press(dialog, IDCANCEL);
            ++step;
            break;
        default:
            break;
        }
    });
    ASSERT_EQ(chosen, -MulDiv(8, ScreenDpi(), 72)) << "the font dialog did not give the note 8 points";
    EXPECT_EQ(RecordOf(note).lfFont.lfHeight, fitted);
    EXPECT_EQ(text_tests::WindowSize(note).cx, size.cx);
    EXPECT_EQ(text_tests::WindowSize(note).cy, size.cy);
    EXPECT_EQ(text_tests::PixelsNotAsItsRecordPaints(note), 0);
}
