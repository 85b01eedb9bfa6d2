// The calls that show the user's texts: wide on Win32, ANSI on Windows 3.1.
#include "shell/ui_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace ui {

namespace {

// Reads a dialog template (the DIALOG form) as far as its texts: the
// caption, then each control's title in the order of the controls.
class TemplateReader {
public:
    TemplateReader(const void* data, std::size_t size)
        : at_(static_cast<const unsigned char*>(data)), end_(at_ + size) {}
    bool ok() const { return ok_; }
    std::uint16_t Word() {
        std::uint16_t w = 0;
        Take(&w, sizeof w);
        return w;
    }
    std::uint32_t Dword() {
        std::uint32_t d = 0;
        Take(&d, sizeof d);
        return d;
    }
    void Skip(std::size_t n) { Take(nullptr, n); }
    // A name or text: none, a number, or a string ended by a zero unit.
    std::wstring NameOrText() {
        const std::uint16_t first = Word();
        if (first == 0xFFFF) {
            Word();
            return {};
        }
        std::wstring text;
        for (std::uint16_t c = first; ok_ && c != 0; c = Word()) text += static_cast<wchar_t>(c);
        return text;
    }
    void AlignToDword(const void* base) {
        const auto offset = static_cast<std::size_t>(at_ - static_cast<const unsigned char*>(base));
        Skip((4 - offset % 4) % 4);
    }

private:
    void Take(void* into, std::size_t n) {
        if (!ok_ || static_cast<std::size_t>(end_ - at_) < n) {
            ok_ = false;
            return;
        }
        if (into) std::memcpy(into, at_, n);
        at_ += n;
    }
    const unsigned char* at_;
    const unsigned char* end_;
    bool ok_ = true;
};

std::string CodePage932(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(932, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(932, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
    return bytes;
}

// The 16-bit program runs here as a Win32 profile, whose templates hold
// UTF-16 that the ANSI dialog call turns into the system's code page: its
// caption and control texts are given back their code page 932 bytes, as a
// Windows 3.1 template holds them, whatever the system's code page.
void ShowTemplateTextsInCodePage932(HWND hDlg, const char* templateName) {
    HRSRC found = FindResourceA(hInst, templateName, reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL loaded = found ? LoadResource(hInst, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return;
    TemplateReader in(data, SizeofResource(hInst, found));
    const std::uint32_t style = in.Dword();
    if ((style & 0xFFFF0000u) == 0xFFFF0000u) return;  // the DIALOGEX form, which no template has
    in.Skip(4);  // extended style
    const std::uint16_t controls = in.Word();
    in.Skip(8);  // position and size
    in.NameOrText();  // menu
    in.NameOrText();  // class
    const std::wstring caption = in.NameOrText();
    if (style & DS_SETFONT) {
        in.Skip(2);
        in.NameOrText();
    }
    if (!in.ok()) return;
    SetWindowTextA(hDlg, CodePage932(caption).c_str());

    HWND control = GetWindow(hDlg, GW_CHILD);
    for (std::uint16_t i = 0; i < controls && control && in.ok(); ++i) {
        in.AlignToDword(data);
        in.Skip(4 + 4 + 8 + 2);  // style, extended style, position and size, id
        in.NameOrText();  // class
        const std::wstring title = in.NameOrText();
        // Creation data: its size in bytes, the size's own word included.
        const std::uint16_t extra = in.Word();
        if (extra > 2) in.Skip(extra - 2u);
        if (in.ok() && !title.empty()) SetWindowTextA(control, CodePage932(title).c_str());
        control = GetWindow(control, GW_HWNDNEXT);
    }
}

}  // namespace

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

INT_PTR RunDialog(const Text& templateName, HWND hWndOwner, DLGPROC proc) {
    if constexpr (build::kWin16)
        return DialogBoxParamA(hInst, templateName.ansi, hWndOwner, proc, 0);
    else
        return DialogBoxParamW(hInst, templateName.wide, hWndOwner, proc, 0);
}

void ShowDialogTexts(HWND hDlg, const Text& templateName) {
    // On Windows 3.1 itself the templates hold those bytes already.
    if constexpr (build::kWin16 && !build::kWin16Platform) ShowTemplateTextsInCodePage932(hDlg, templateName.ansi);
}

}  // namespace ui
