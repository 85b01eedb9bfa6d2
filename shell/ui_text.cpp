// The calls that show the user's texts: wide on Win32, ANSI on Windows 3.1.
#include "shell/ui_text.h"

#include <cstring>
#include <string>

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

namespace {

template <typename Char>
std::basic_string<Char> Naming(const Char* text, const char* name) {
    std::basic_string<Char> result(text);
    const Char mark[] = {'%', 's', 0};
    const std::size_t at = result.find(mark);
    if (at != std::basic_string<Char>::npos) result.replace(at, 2, std::basic_string<Char>(name, name + std::strlen(name)));
    return result;
}

}  // namespace

void ShowMessageNaming(const Message& message, const char* name) {
    if constexpr (build::kWin16)
        MessageBoxA(nullptr, Naming(message.text.ansi, name).c_str(), message.caption.ansi, MB_OK);
    else
        MessageBoxW(nullptr, Naming(message.text.wide, name).c_str(), message.caption.wide, MB_OK);
}

}  // namespace ui
