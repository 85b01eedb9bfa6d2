/*
 * Builds notes in memory for saving: with hInst set and the note class registered, a caller sizes
 * a text with UnwrappedSize, gets window and record from NewNote, then fills the record through
 * SetText.
 */
#include "tools/note_maker.h"

#include <cstring>

#include "shell/app.h"
#include "shell/scoped.h"
#include "store/note_record.h"

namespace note_maker {

HGLOBAL NewNote(int x, int y, SIZE size, COLORREF back) {
    HWND hWnd = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP, x, y, size.cx, size.cy, nullptr, nullptr,
                                hInst, nullptr);
    if (!hWnd) return nullptr;
    HGLOBAL hRecord = CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
    GlobalLockGuard<NoteRecord> record(hRecord);
    if (!record) return nullptr;
    record->crText = RGB(0, 0, 0);
    record->crBack = back;
    GetNoteWindowRect(hWnd, record->rcWindow);
    record->rcExtent = record->rcWindow;
    return hRecord;
}

bool SetText(HGLOBAL hRecord, const char* text, const LOGFONTA& lf) {
    // The text, its zero and one zero more, as the text dialog stores it.
    const std::size_t length = std::strlen(text);
    // The block is filled before the record is locked, so a failed allocation leaves the note as
    // it was.
    GlobalBlock block = GlobalBlock::Alloc(length + 2);
    if (!block) return false;
    {
        GlobalLockGuard<char> bytes(block.get());
        if (!bytes) return false;
        std::memcpy(bytes.get(), text, length);
    }
    GlobalLockGuard<NoteRecord> record(hRecord);
    if (!record) return false;
    record->nKind = NOTE_TEXT;
    // From here the record holds the block, and the local guard no longer does.
    record->hContent = block.release();
    record->lfFont = FromLogFont(lf);
    return true;
}

SIZE UnwrappedSize(HDC screen, const LOGFONTA& lf, const char* text, SIZE spare) {
    ScopedFont font(CreateFontIndirectA(&lf));
    SelectGuard select(screen, font.get());
    RECT r{};
    DrawTextA(screen, text, -1, &r, DT_CALCRECT | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX);
    // The 5 is the 2 and 3 pixel borders together: a 100 by 30 text with spare 8 by 4 gives 113 by
    // 39.
    return {r.right - r.left + 5 + spare.cx, r.bottom - r.top + 5 + spare.cy};
}

}  // namespace note_maker
