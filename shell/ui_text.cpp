// The calls that show the user's texts: wide on Win32, ANSI on Windows 3.1.
#include "shell/ui_text.h"

namespace ui {

void AppendMenuItems(HMENU hMenu, std::span<const MenuItem> items) {
    for (const MenuItem& item : items) {
        const UINT flags = item.text.ansi ? MF_STRING : MF_SEPARATOR;
        if constexpr (build::kWin16)
            AppendMenuA(hMenu, flags, item.id, item.text.ansi);
        else
            AppendMenuW(hMenu, flags, item.id, item.text.wide);
    }
}

int ShowMessageBox(HWND hWndOwner, const Message& message, UINT style) {
    if constexpr (build::kWin16)
        return MessageBoxA(hWndOwner, message.text.ansi, message.caption.ansi, style);
    else
        return MessageBoxW(hWndOwner, message.text.wide, message.caption.wide, style);
}

}  // namespace ui
