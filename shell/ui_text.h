// Every text the user reads in a menu or a message box, and the calls that
// show them. Win32 has wide calls, and the texts go through them as UTF-16,
// so that they read right whatever code page the system runs in; Windows 3.1
// has none, and the 16-bit program hands its code page 932 bytes to the ANSI
// calls. The dialogs' texts live in their templates, which hold UTF-16.
#pragma once

#include <windows.h>

#include <iterator>
#include <span>

#include "shell/app.h"
#include "shell/build_config.h"

namespace ui {

// One text in both forms: the bytes of the compiler's execution character
// set (code page 932) and UTF-16. Null in both: no text of the program's own.
struct Text {
    const char* ansi = nullptr;
    const wchar_t* wide = nullptr;
};
#define TAVIMEL_UI_TEXT(s) ::ui::Text{s, L##s}

// A message box's text and caption; a null caption shows the system's own.
struct Message {
    Text text;
    Text caption;
};

// No owner, an OK button only.
inline constexpr Message kCannotWrite{TAVIMEL_UI_TEXT("ファイルが書けません"), TAVIMEL_UI_TEXT("")};
inline constexpr Message kCannotOpenFile{TAVIMEL_UI_TEXT("ファイルがオープン出来ません"), TAVIMEL_UI_TEXT("")};
inline constexpr Message kFileDamaged{TAVIMEL_UI_TEXT("ファイルが壊れています"), TAVIMEL_UI_TEXT("Internal error")};
inline constexpr Message kCannotOpen{TAVIMEL_UI_TEXT("オープン出来ません"), TAVIMEL_UI_TEXT("")};
inline constexpr Message kNoGlobalMemory{TAVIMEL_UI_TEXT("グローバルメモリが足りません"), Text{}};
// At start-up: the data file is there but cannot be read now, and the
// program ends; and: part of it could not be read, and it was kept aside.
inline constexpr Message kCannotReadDataFile{TAVIMEL_UI_TEXT("Tavimel.Datが読めないため終了します"), TAVIMEL_UI_TEXT("")};
inline constexpr Message kNotAllNotesRead{
    TAVIMEL_UI_TEXT("読めない付箋があったため、元のファイルを同じフォルダのTavimel.Bakに残します"), TAVIMEL_UI_TEXT("")};

// The one question: owned by the main window, OK and Cancel.
inline constexpr Message kPeelOff{TAVIMEL_UI_TEXT("付箋をディスプレイから剥がします"),
                                  build::kWin16 ? TAVIMEL_UI_TEXT("Tavimel") : TAVIMEL_UI_TEXT("Tavimel(32)")};

// A menu item; a null text is a separator (id 0).
struct MenuItem {
    UINT id;
    Text text;
};

inline constexpr MenuItem kSystemMenuItems[] = {
    {IDM_AUTOSAVE, TAVIMEL_UI_TEXT("オートセーブ")},
    {IDM_SETTINGS, TAVIMEL_UI_TEXT("設定")},
    {IDM_NEW, TAVIMEL_UI_TEXT("新規")},
};

inline constexpr MenuItem kNoteMenuItems[] = {
    {IDM_TOPMOST, TAVIMEL_UI_TEXT("常に上面")},
    {IDM_COLOR, TAVIMEL_UI_TEXT("色指定")},
    {0, {}},
    {IDM_NEW, TAVIMEL_UI_TEXT("新規")},
    {IDM_EXIT, TAVIMEL_UI_TEXT("終了")},
    {IDM_PEEL, TAVIMEL_UI_TEXT("はがす")},
    {IDM_PARK, TAVIMEL_UI_TEXT("一時待避")},
    {0, {}},
    {IDM_PASTE, TAVIMEL_UI_TEXT("貼付")},
    {IDM_COPY, TAVIMEL_UI_TEXT("複写")},
    {0, {}},
    {IDM_LOADBMP, TAVIMEL_UI_TEXT("BMPﾌｧｲﾙ読込")},
    {IDM_AUTOZOOM, TAVIMEL_UI_TEXT("オートズーム")},
    {0, {}},
    {IDM_EDITTEXT, TAVIMEL_UI_TEXT("テキスト編集")},
};
static_assert(std::size(kNoteMenuItems) == 15);

// Appends the items in order, plain, enabled and unchecked.
void AppendMenuItems(HMENU hMenu, std::span<const MenuItem> items);

// MessageBox with the message's text and caption; gives its answer.
int ShowMessageBox(HWND hWndOwner, const Message& message, UINT style);
// The form of every failure the user must know of: no owner, OK only.
inline void ShowMessage(const Message& message) { ShowMessageBox(nullptr, message, MB_OK); }

// A dialog template of the program's resources, by name.
inline constexpr Text kConfigDialog = TAVIMEL_UI_TEXT("CONFIG");
inline constexpr Text kTextInputDialog = TAVIMEL_UI_TEXT("TEXTINPUT");

// Runs a dialog of the program's resources modally; gives its result. On
// Win32 it is a Unicode dialog, which shows its template's UTF-16 texts as
// they are: a dialog made through the ANSI call has them turned into the
// system's code page first, which has no Japanese outside code page 932.
INT_PTR RunDialog(const Text& templateName, HWND hWndOwner, DLGPROC proc);
// For WM_INITDIALOG of a dialog that RunDialog made: the 16-bit program's
// dialogs hold their caption and control texts in code page 932, as its
// templates do on Windows 3.1, whatever the system's code page. Nothing to
// do on Win32.
void ShowDialogTexts(HWND hDlg, const Text& templateName);

}  // namespace ui
