// The text input dialog TEXTINPUT.
#pragma once

#include <windows.h>

// Button origins are client coordinates while rcEdit is in screen coordinates; sizing only adds
// differences, so both work.
struct TextDialogLayoutRecord {
    RECT rcDialog;
    POINT ptOk;
    POINT ptCancel;
    POINT ptFont;
    RECT rcEdit;
};
extern TextDialogLayoutRecord TextDialogLayout;

void EditNoteText(HWND hWndNote);
extern "C" INT_PTR CALLBACK TextInput(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
