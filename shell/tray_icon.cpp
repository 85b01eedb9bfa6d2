// The notification-area icon and its menu.
#include "shell/tray_icon.h"

#include <shellapi.h>

#include <cwchar>

#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/ui_text.h"
#include "store/data_file.h"

namespace {

NOTIFYICONDATAW IconData(HWND hWnd) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = hWnd;
    data.uID = kTrayIconId;
    return data;
}

// The icon lives as long as the program; it is loaded once, at the size the
// notification area shows.
HICON TrayIcon() {
    static HICON icon = static_cast<HICON>(LoadImageA(hInst, "TAVIMEL", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    return icon;
}

}  // namespace

void AddTrayIcon(HWND hWnd) {
    if constexpr (!build::kWin16) {
        NOTIFYICONDATAW data = IconData(hWnd);
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = kTrayMessage;
        data.hIcon = TrayIcon();
        // The tip is the caption, cut to what the record holds.
        GetWindowTextW(hWnd, data.szTip, static_cast<int>(std::size(data.szTip)));
        Shell_NotifyIconW(NIM_ADD, &data);
    }
}

void RemoveTrayIcon(HWND hWnd) {
    if constexpr (!build::kWin16) {
        NOTIFYICONDATAW data = IconData(hWnd);
        Shell_NotifyIconW(NIM_DELETE, &data);
    }
}

UINT TaskbarCreatedMessage() {
    if constexpr (build::kWin16) return 0;
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

HMENU BuildTrayMenu() {
    HMENU menu = CreatePopupMenu();
    if (!menu) return nullptr;
    ui::AppendMenuItems(menu, ui::kSystemMenuItems);
    ui::AppendMenuItems(menu, ui::kTrayMenuEnd);
    CheckMenuItem(menu, IDM_AUTOSAVE, MF_BYCOMMAND | (bAutoSave ? MF_CHECKED : MF_UNCHECKED));
    return menu;
}

void OnTrayMessage(HWND hWnd, LPARAM mouseMessage) {
    if constexpr (!build::kWin16) {
        if (mouseMessage != WM_LBUTTONUP && mouseMessage != WM_RBUTTONUP) return;
        HMENU menu = BuildTrayMenu();
        if (!menu) return;
        POINT at{};
        GetCursorPos(&at);
        // The menu closes when the user clicks elsewhere only if its owner is
        // the foreground window; the message afterwards lets it close at once.
        SetForegroundWindow(hWnd);
        const UINT command = static_cast<UINT>(TrackPopupMenu(
            menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_BOTTOMALIGN, at.x, at.y, 0, hWnd, nullptr));
        PostMessageA(hWnd, WM_NULL, 0, 0);
        DestroyMenu(menu);
        // Posted, as the system menu's choice arrives: the command runs once
        // the menu has gone.
        if (command) PostMessageA(hWnd, WM_SYSCOMMAND, command, 0);
    }
}
