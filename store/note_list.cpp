// The NoteList: records in their own movable blocks, linked by block handles
// in the order the notes were made.
#include "store/note_record.h"

#include "shell/scoped.h"

HGLOBAL hNoteFirst = nullptr;

void ReleaseNoteContent(int nKind, HANDLE hContent) {
    if (!hContent) return;
    if (nKind == NOTE_TEXT)
        GlobalFree(static_cast<HGLOBAL>(hContent));
    else if (nKind == NOTE_BITMAP)
        DeleteObject(static_cast<HBITMAP>(hContent));
}

HGLOBAL FindNoteRecord(HWND hWnd) {
    for (HGLOBAL h = hNoteFirst; h;) {
        GlobalLockGuard<NoteRecord> rec(h);
        if (!rec) return nullptr;
        if (rec->hWnd == hWnd) return h;
        h = rec->hNext;
    }
    return nullptr;
}

HGLOBAL CreateNoteRecord(HWND hWnd, HANDLE hContent, int nKind) {
    HGLOBAL hLast = nullptr;
    for (HGLOBAL h = hNoteFirst; h;) {
        GlobalLockGuard<NoteRecord> rec(h);
        if (!rec) return nullptr;
        hLast = h;
        h = rec->hNext;
    }
    GlobalBlock block = GlobalBlock::Alloc(sizeof(NoteRecord));
    if (!block) return nullptr;
    {
        GlobalLockGuard<NoteRecord> rec(block.get());
        if (!rec) return nullptr;
        rec->hNext = nullptr;
        rec->hPrev = hLast;
        rec->hWnd = hWnd;
        rec->hContent = hContent;
        rec->nKind = nKind;
        rec->crText = 0;
        rec->crBack = kDefaultBack;
        GetNoteClientRect(hWnd, rec->rcExtent);
    }
    HGLOBAL hNew = block.release();
    if (hLast) {
        GlobalLockGuard<NoteRecord> last(hLast);
        last->hNext = hNew;
    } else {
        hNoteFirst = hNew;
    }
    return hNew;
}

void RemoveNoteRecord(HWND hWnd) {
    for (HGLOBAL h = hNoteFirst; h;) {
        HGLOBAL hNext;
        HGLOBAL hPrev;
        {
            GlobalLockGuard<NoteRecord> rec(h);
            if (!rec) return;
            hNext = rec->hNext;
            if (rec->hWnd != hWnd) {
                h = hNext;
                continue;
            }
            hPrev = rec->hPrev;
            ReleaseNoteContent(rec->nKind, rec->hContent);
            rec->hContent = nullptr;
        }
        if (hPrev) {
            GlobalLockGuard<NoteRecord> prev(hPrev);
            prev->hNext = hNext;
        } else {
            hNoteFirst = hNext;
        }
        if (hNext) {
            GlobalLockGuard<NoteRecord> next(hNext);
            next->hPrev = hPrev;
        }
        GlobalFree(h);
        h = hNext;
    }
}
