// The notification area of the 32-bit program's shell: Windows 3.1 has
// none. Declared for the 32-bit branches of shell/tray_icon.cpp, which the
// 16-bit program never takes, and defined nowhere.
#pragma once

#include <windows.h>

#define NIM_ADD 0x00000000
#define NIM_DELETE 0x00000002
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004

struct NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
};

extern "C" BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);
