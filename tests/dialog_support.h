// Shared by the text dialog tests: notes with a given text and font, reading
// a note back, and driving the dialogs one step per timer tick.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shell/app.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "tests/support/harness.h"
#include "text/text_dialog.h"

namespace dialog_support {

using testing_support::RecordOf;

// A note holding `text` as its TextBlock (exactly its bytes and one zero).
inline HWND MakeTextNote(const std::string& text, int x = 200, int y = 150, int width = 220, int height = 120) {
    HWND note = testing_support::MakeNote(x, y, width, height);
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1);
    {
        GlobalLockGuard<char> bytes(block);
        text.copy(bytes.get(), text.size());
    }
    rec->hContent = block;
    rec->nKind = NOTE_TEXT;
    return note;
}

// The note's TextBlock: its bytes up to the block's end, and its size.
struct Block {
    std::string bytes;
    SIZE_T size = 0;
    std::string text() const { return bytes.substr(0, bytes.find('\0')); }
};
inline Block BlockOf(HWND note) {
    const NoteRecord rec = RecordOf(note);
    Block b;
    if (rec.nKind != NOTE_TEXT || !rec.hContent) return b;
    HGLOBAL h = static_cast<HGLOBAL>(rec.hContent);
    GlobalLockGuard<char> bytes(h);
    b.size = GlobalSize(h);
    if (bytes) b.bytes.assign(bytes.get(), b.size);
    return b;
}

// A control's whole text, however long.
inline std::string FullText(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

inline bool IsTextDialog(HWND dialog) {
    return dialog && testing_support::WindowText(dialog) == "テキスト入力";
}

using testing_support::Press;

// Runs EditNoteText for the note; `step` is called with the open dialog (the
// text dialog or one it opened) and the number of the step, which it moves on
// itself. A dialog that is still open after `timeoutMs` is cancelled so that
// the test goes on and fails instead of hanging.
inline void EditWith(HWND note, const std::function<void(HWND dialog, int& step)>& step, DWORD timeoutMs = 8000) {
    int n = 0;
    const DWORD start = GetTickCount();
    testing_support::ModalDriver driver([&](HWND dialog) {
        if (!dialog) return;
        if (GetTickCount() - start > timeoutMs) {
            ADD_FAILURE() << "dialog left open at step " << n;
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        step(dialog, n);
    });
    EditNoteText(note);
}

// Top-left of a control in the dialog's client coordinates, and its size.
inline POINT ControlOrigin(HWND dialog, int id) {
    RECT rc{};
    GetWindowRect(GetDlgItem(dialog, id), &rc);
    POINT pt{rc.left, rc.top};
    ScreenToClient(dialog, &pt);
    return pt;
}
inline SIZE ControlSize(HWND dialog, int id) {
    RECT rc{};
    GetWindowRect(GetDlgItem(dialog, id), &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

inline int ScreenDpi() {
    WindowDC screen(nullptr);
    return GetDeviceCaps(screen.get(), LOGPIXELSY);
}

}  // namespace dialog_support
