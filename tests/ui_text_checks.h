// What the user reads in the menus and message boxes, whatever the system's
// code page: the Win32 programs hand the system UTF-16 and read the same on
// a Western Windows as on a Japanese one; the 16-bit program hands it code
// page 932 bytes. The same tests make one program for each code page they
// run under, which defines kLaneCodePage.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "picture/bmp_reader.h"
#include "picture/load_bmp.h"
#include "picture/packed_dib.h"
#include "shell/build_config.h"
#include "store/data_file.h"
#include "tests/menu_support.h"
#include "tests/store_support.h"
#include "text/text_dialog.h"

using namespace menu_tests;
using store_test::CaughtBox;
using store_test::MessageBoxCatcher;

// The system's ANSI code page in the lane that runs the program.
extern const UINT kLaneCodePage;

namespace {

// The code page 932 bytes of a text, as the 16-bit program holds it.
std::string Cp932(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(932, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(n, '\0');
    WideCharToMultiByte(932, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

std::wstring MenuTextW(HMENU hMenu, UINT position) {
    wchar_t text[128] = {};
    const int n = GetMenuStringW(hMenu, position, text, static_cast<int>(std::size(text)), MF_BYPOSITION);
    return std::wstring(text, n > 0 ? n : 0);
}

std::string MenuTextA(HMENU hMenu, UINT position) {
    char text[128] = {};
    const int n = GetMenuStringA(hMenu, position, text, sizeof text, MF_BYPOSITION);
    return std::string(text, n > 0 ? n : 0);
}

// A menu item reads as `expected`: through the wide call from the Win32
// programs, as its code page 932 bytes through the ANSI call from the 16-bit
// program (whatever code page the system has).
void ExpectMenuText(HMENU hMenu, UINT position, const std::wstring& expected) {
    if constexpr (build::kWin16)
        EXPECT_EQ(MenuTextA(hMenu, position), Cp932(expected)) << "item " << position;
    else
        EXPECT_EQ(MenuTextW(hMenu, position), expected) << "item " << position;
}

// The same for a caught message box; a null caption is the system's own,
// the one `reference` shows.
void ExpectBox(const CaughtBox& box, const wchar_t* text, const wchar_t* caption, const CaughtBox& reference) {
    if constexpr (build::kWin16) {
        EXPECT_EQ(box.text, Cp932(text));
        EXPECT_EQ(box.caption, caption ? Cp932(caption) : reference.caption);
    } else {
        EXPECT_EQ(box.wideText, text);
        EXPECT_EQ(box.wideCaption, caption ? std::wstring(caption) : reference.wideCaption);
    }
}

class UiText : public ::testing::Test {
protected:
    void SetUp() override {
        // A run under the wrong code page would prove nothing.
        ASSERT_EQ(GetACP(), kLaneCodePage);
    }
    MenuProgram program_;
};

TEST_F(UiText, SystemMenuItemsReadAsTheirJapaneseTexts) {
    const int count = GetMenuItemCount(hSysMenu);
    ASSERT_GE(count, 3);
    const UINT ids[] = {IDM_AUTOSAVE, IDM_SETTINGS, IDM_NEW};
    const wchar_t* texts[] = {L"オートセーブ", L"設定", L"新規"};
    for (int i = 0; i < 3; ++i) {
        const UINT position = static_cast<UINT>(count - 3 + i);
        EXPECT_EQ(GetMenuItemID(hSysMenu, position), ids[i]);
        ExpectMenuText(hSysMenu, position, texts[i]);
    }
}

TEST_F(UiText, NoteMenuItemsReadAsTheirJapaneseTexts) {
    const wchar_t* texts[] = {
        L"常に上面", L"色指定", nullptr, L"新規", L"終了", L"はがす", L"一時待避", nullptr,
        L"貼付", L"複写", nullptr, L"BMPﾌｧｲﾙ読込", L"オートズーム", nullptr, L"テキスト編集",
    };
    ASSERT_EQ(GetMenuItemCount(hNoteMenu), static_cast<int>(std::size(texts)));
    for (UINT i = 0; i < std::size(texts); ++i) {
        if (texts[i])
            ExpectMenuText(hNoteMenu, i, texts[i]);
        else
            EXPECT_TRUE(GetMenuState(hNoteMenu, i, MF_BYPOSITION) & MF_SEPARATOR) << "item " << i;
    }
}

TEST_F(UiText, EveryMessageBoxShowsItsJapaneseTextAndCaption) {
    TempDir dir;
    HWND note = MakeNote(300, 200, 128, 32);
    const std::string missing = dir.file("gone.bmp");
    HANDLE pipeRead = nullptr;
    HANDLE pipeWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&pipeRead, &pipeWrite, nullptr, 0));
    FileHandle reader(pipeRead);
    FileHandle writer(pipeWrite);

    const struct {
        const char* name;
        std::function<void()> show;
        const wchar_t* text;
        const wchar_t* caption;  // null: the system's own
    } cases[] = {
        {"data file cannot be written",
         [&] {
             SaveNotes();
             // Another program holds the data file: no save can replace it.
             FileHandle held(CreateFileA(program_.folder().file(kDataFileName).c_str(), GENERIC_READ, 0, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
             SaveNotes();
         },
         L"ファイルが書けません", L""},
        {"BMP file cannot be opened", [&] { GlobalFree(LoadBmpFile(missing.c_str())); }, L"ファイルがオープン出来ません",
         L""},
        // A pipe cannot be moved in.
        {"move to the pixels fails", [&] { SeekInSteps(reader.get(), 100); }, L"ファイルが壊れています",
         L"Internal error"},
        {"chosen file gone", [&] { LoadBmpIntoNote(note, missing.c_str()); }, L"オープン出来ません", L""},
        {"no global memory", [] { ShowGlobalMemoryMessage(); }, L"グローバルメモリが足りません", nullptr},
        {"peel-off question", [&] { SendMessageA(note, WM_COMMAND, IDM_PEEL, 0); }, L"付箋をディスプレイから剥がします",
         build::kWin16 ? L"Tavimel" : L"Tavimel(32)"},
        {"data file not read whole",
         [&] {
             // A piece shorter than a note's header.
             ASSERT_TRUE(WriteFileBytes(program_.folder().file(kDataFileName), std::string(83, '\0')));
             LoadNotes(hWndMain);
         },
         L"読めない付箋があったため、元のファイルを同じフォルダのTavimel.Bakに残します", L""},
        {"data file there but unreadable",
         [&] {
             const std::string data = program_.folder().file(kDataFileName);
             DeleteFileA(data.c_str());
             CreateDirectoryA(data.c_str(), nullptr);
             LoadNotes(hWndMain);
         },
         L"Tavimel.Datが読めないため終了します", L""},
    };

    // The caption the system gives a box that names none.
    CaughtBox reference;
    {
        MessageBoxCatcher catcher;
        MessageBoxW(nullptr, L"", nullptr, MB_OK);
        ASSERT_EQ(catcher.boxes().size(), 1u);
        reference = catcher.boxes()[0];
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxCatcher catcher;
        c.show();
        ASSERT_EQ(catcher.boxes().size(), 1u);
        ExpectBox(catcher.boxes()[0], c.text, c.caption, reference);
    }
    EXPECT_FALSE(IsWindow(note)) << "the question was answered OK";
}

// The pixels of a menu item as drawn on the screen.
BitmapPixels ItemPixels(HWND menu, HMENU hMenu, int position) {
    RECT r{};
    GetMenuItemRect(nullptr, hMenu, position, &r);
    MapWindowPoints(nullptr, menu, reinterpret_cast<POINT*>(&r), 2);
    WindowDC screen(menu);
    MemoryDC dc(screen.get());
    ScopedBitmap bitmap(CreateCompatibleBitmap(screen.get(), r.right - r.left, r.bottom - r.top));
    {
        SelectGuard select(dc.get(), bitmap.get());
        BitBlt(dc.get(), 0, 0, r.right - r.left, r.bottom - r.top, screen.get(), r.left, r.top, SRCCOPY);
    }
    return ReadBitmapPixels(bitmap.get());
}

// A font without the glyphs draws every character as the same box: items of
// two characters each would then look alike.
TEST_F(UiText, NoteMenuDrawsItsJapaneseItemsAsGlyphs) {
    HWND note = MakeNote(300, 200, 128, 32);
    const int twoCharacterItems[] = {3, 4, 8, 9};  // 新規 終了 貼付 複写
    std::vector<BitmapPixels> drawn;
    MenuRun run = ChooseFromNoteMenu(note, {10, 20}, 0, [&](HWND menu) {
        for (int position : twoCharacterItems) drawn.push_back(ItemPixels(menu, hNoteMenu, position));
    });
    ASSERT_TRUE(run.opened);
    ASSERT_EQ(drawn.size(), std::size(twoCharacterItems));
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_GT(drawn[i].width, 0);
        const std::uint32_t background = drawn[i].data[0];
        bool inked = false;
        for (std::uint32_t px : drawn[i].data) inked = inked || px != background;
        EXPECT_TRUE(inked) << "item " << twoCharacterItems[i] << " shows no text";
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_FALSE(drawn[i] == drawn[j]) << "items " << twoCharacterItems[j] << " and " << twoCharacterItems[i]
                                               << " are drawn alike";
    }
    DestroyWindow(note);
}

namespace dialog_texts {

// A dialog's caption and the texts of its controls other than edit fields,
// in the order of its template.
struct DialogTexts {
    std::wstring caption;
    std::vector<std::wstring> controls;
};

bool IsEdit(HWND control) {
    char cls[16] = {};
    GetClassNameA(control, cls, sizeof cls);
    return lstrcmpiA(cls, "Edit") == 0;
}

std::wstring TextW(HWND hWnd) {
    wchar_t text[128] = {};
    const int n = GetWindowTextW(hWnd, text, static_cast<int>(std::size(text)));
    return std::wstring(text, n > 0 ? n : 0);
}

// The texts as this build reads them: UTF-16 through the wide calls from the
// Win32 programs, code page 932 bytes through the ANSI calls from the 16-bit
// program.
using Shown = std::conditional_t<build::kWin16, std::string, std::wstring>;
template <typename T = Shown>
T ShownText(HWND hWnd) {
    if constexpr (std::is_same_v<T, std::string>)
        return WindowText(hWnd);
    else
        return TextW(hWnd);
}
template <typename T = Shown>
T Expected(const std::wstring& text) {
    if constexpr (std::is_same_v<T, std::string>)
        return Cp932(text);
    else
        return text;
}

struct ReadDialog {
    Shown caption;
    std::vector<Shown> controls;
};
ReadDialog Read(HWND dialog) {
    ReadDialog read{ShownText(dialog), {}};
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (!IsEdit(c)) read.controls.push_back(ShownText(c));
    return read;
}

// Opens the settings dialog as the main window's system menu does, or the
// text dialog of a note; `whileOpen` sees it shown, then it is cancelled.
void WithSettingsDialog(const std::function<void(HWND)>& whileOpen) {
    bool seen = false;
    ModalDriver driver([&](HWND dialog) {
        if (!dialog || seen) return;
        seen = true;
        whileOpen(dialog);
        Press(dialog, IDCANCEL);
    });
    SendMessageA(hWndMain, WM_SYSCOMMAND, IDM_SETTINGS, 0);
    EXPECT_TRUE(seen) << "the settings dialog did not open";
}
void WithTextDialog(const std::function<void(HWND)>& whileOpen) {
    HWND note = MakeNote(300, 200, 128, 32);
    bool seen = false;
    ModalDriver driver([&](HWND dialog) {
        if (!dialog || seen) return;
        seen = true;
        whileOpen(dialog);
        Press(dialog, IDCANCEL);
    });
    EditNoteText(note);
    EXPECT_TRUE(seen) << "the text dialog did not open";
    DestroyWindow(note);
}

// The pixels of a control as it is drawn in its dialog.
BitmapPixels ControlPixels(HWND control) {
    UpdateWindow(control);
    RECT r{};
    GetClientRect(control, &r);
    WindowDC screen(control);
    MemoryDC dc(screen.get());
    ScopedBitmap bitmap(CreateCompatibleBitmap(screen.get(), r.right, r.bottom));
    {
        SelectGuard select(dc.get(), bitmap.get());
        BitBlt(dc.get(), 0, 0, r.right, r.bottom, screen.get(), 0, 0, SRCCOPY);
    }
    return ReadBitmapPixels(bitmap.get());
}

}  // namespace dialog_texts

TEST_F(UiText, DialogsShowTheirJapaneseCaptionsAndControlTexts) {
    using namespace dialog_texts;
    const struct {
        const char* name;
        void (*open)(const std::function<void(HWND)>&);
        DialogTexts texts;
    } cases[] = {
        {"CONFIG", WithSettingsDialog, {L"設定", {L"OK", L"オートセーブ間隔", L"一時待避時間", L"秒", L"秒"}}},
        {"TEXTINPUT", WithTextDialog, {L"テキスト入力", {L"ﾌｫﾝﾄ", L"OK", L"ｷｬﾝｾﾙ"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadDialog read;
        c.open([&](HWND dialog) { read = Read(dialog); });
        EXPECT_EQ(read.caption, Expected(c.texts.caption));
        std::vector<Shown> expected;
        for (const std::wstring& text : c.texts.controls) expected.push_back(Expected(text));
        EXPECT_EQ(read.controls, expected);
    }
}

// A label drawn in a font without the glyphs shows each character as the same
// box: it then looks as the same label does with as many characters that no
// font has. A text that lost its characters on the way is question marks.
TEST_F(UiText, SettingsDialogDrawsItsJapaneseLabelAsGlyphs) {
    using namespace dialog_texts;
    BitmapPixels label, boxes, questionMarks;
    WithSettingsDialog([&](HWND dialog) {
        // The first label, after the OK button.
        HWND control = GetWindow(GetWindow(dialog, GW_CHILD), GW_HWNDNEXT);
        ASSERT_NE(control, nullptr);
        label = ControlPixels(control);
        SetWindowTextW(control, L"\xE000\xE001\xE002\xE003\xE004\xE005\xE006\xE007");
        InvalidateRect(control, nullptr, TRUE);
        boxes = ControlPixels(control);
        SetWindowTextW(control, L"????????");
        InvalidateRect(control, nullptr, TRUE);
        questionMarks = ControlPixels(control);
    });
    ASSERT_GT(label.width, 0);
    bool inked = false;
    for (std::uint32_t px : label.data) inked = inked || px != label.data[0];
    EXPECT_TRUE(inked) << "the label shows no text";
    EXPECT_FALSE(label == boxes) << "the label is drawn as boxes";
    EXPECT_FALSE(label == questionMarks) << "the label is drawn as question marks";
}

}  // namespace
