// Program-wide globals and command identifiers shared by every subsystem.
#pragma once

#include <windows.h>

// Menu commands (NoteMenu and the main window's system menu). 204 and 207
// are not used.
enum : UINT {
    IDM_PEEL = 200,
    IDM_NEW = 201,
    IDM_EXIT = 202,
    IDM_TOPMOST = 203,
    IDM_PASTE = 205,
    IDM_AUTOZOOM = 206,
    IDM_COLOR = 208,
    IDM_LOADBMP = 209,
    IDM_COPY = 210,
    IDM_AUTOSAVE = 211,
    IDM_PARK = 212,
    IDM_EDITTEXT = 213,
    IDM_SETTINGS = 214,
};

// Dialog controls.
enum : int {
    IDC_SAVETIME = 1000,
    IDC_WAITTIME = 1001,
    IDC_TEXT = 301,
    IDC_FONT = 302,
};

// Timers: 0 belongs to the main window (auto save), 1 to each note (parking).
enum : UINT_PTR {
    IDT_AUTOSAVE = 0,
    IDT_PARK = 1,
};

inline constexpr const char kNoteClass[] = "ChildMemo";
inline constexpr const char kMainClass[] = "Tavimel";
inline constexpr const char kNoteCaption[] = "Tavimel";

extern HINSTANCE hInst;
extern HWND hWndMain;
extern HMENU hSysMenu;
extern HMENU hNoteMenu;

// Shell (main_window.cpp, classes.cpp).
// The window and dialog procedures have C names, so that the program exports
// them under these names (shell/exports*.def).
extern "C" LRESULT CALLBACK MainWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL RegisterWindowClasses(HINSTANCE hInstance);
BOOL RegisterNoteClass(HINSTANCE hInstance);
BOOL CreateMainWindow(HINSTANCE hInstance);
// The program's entry, less the Windows entry point itself, so that tests can
// drive it too.
int TavimelMain(HINSTANCE hInstance, HINSTANCE hPrevInstance);

// Settings dialog (config_dialog.cpp).
extern "C" INT_PTR CALLBACK ConfigDialog(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
