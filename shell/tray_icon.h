// The notification-area icon of the 32- and 64-bit programs: the program's
// commands for desktops whose taskbar is not the system's own, so that the
// main window's system menu cannot be reached there. Windows 3.1 has no
// notification area; there these do nothing.
#pragma once

#include <windows.h>

// The message the icon sends to the main window: lParam is the mouse message.
inline constexpr UINT kTrayMessage = WM_APP + 1;
// The icon's identifier among the main window's icons (it has one).
inline constexpr UINT kTrayIconId = 1;

// Puts the icon into the notification area: the program's icon, the main
// window's caption as its tip. Also when the taskbar comes back after a
// restart of the shell.
void AddTrayIcon(HWND hWnd);
void RemoveTrayIcon(HWND hWnd);
// The taskbar's "TaskbarCreated" broadcast (0 on Windows 3.1).
UINT TaskbarCreatedMessage();
// A click on the icon opens the tray menu; the chosen item is carried out as
// the same command of the system menu.
void OnTrayMessage(HWND hWnd, LPARAM mouseMessage);
// The tray menu, built on demand with the check mark of auto save as it is.
HMENU BuildTrayMenu();
