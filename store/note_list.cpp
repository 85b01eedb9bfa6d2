// The NoteList: records in their own movable blocks, linked by block handles
// in the order the notes were made. Beside the list, the record of every
// window is kept by its handle, and the last record is known, so that
// neither finding a note's record nor appending one walks the list: a load
// of many notes, and their end, would otherwise grow with the square of
// their number.
#include "store/note_record.h"

#include <unordered_map>

#include "shell/scoped.h"

HGLOBAL hNoteFirst = nullptr;

namespace {

HGLOBAL hNoteLast = nullptr;
// The record of every window that has one. A record made without a window
// (one that could not be made while loading) is in the list only, and is
// found by a walk.
std::unordered_map<HWND, HGLOBAL> recordOfWindow;

HGLOBAL WalkForRecord(HWND hWnd) {
    for (HGLOBAL h = hNoteFirst; h;) {
        GlobalLockGuard<NoteRecord> rec(h);
        if (!rec) return nullptr;
        if (rec->hWnd == hWnd) return h;
        h = rec->hNext;
    }
    return nullptr;
}

// Releases the record's content, takes it out of the list and frees it.
// False when the record cannot be locked; it then stays as it is.
bool Unlink(HGLOBAL h) {
    HGLOBAL hPrev;
    HGLOBAL hNext;
    {
        GlobalLockGuard<NoteRecord> rec(h);
        if (!rec) return false;
        hPrev = rec->hPrev;
        hNext = rec->hNext;
        ReleaseNoteContent(rec->nKind, rec->hContent);
        rec->hContent = nullptr;
    }
    if (hPrev) {
        GlobalLockGuard<NoteRecord> prev(hPrev);
        if (prev) prev->hNext = hNext;
    } else {
        hNoteFirst = hNext;
    }
    if (hNext) {
        GlobalLockGuard<NoteRecord> next(hNext);
        if (next) next->hPrev = hPrev;
    } else {
        hNoteLast = hPrev;
    }
    GlobalFree(h);
    return true;
}

}  // namespace

void ReleaseNoteContent(int nKind, HANDLE hContent) {
    if (!hContent) return;
    if (nKind == NOTE_TEXT)
        GlobalFree(static_cast<HGLOBAL>(hContent));
    else if (nKind == NOTE_BITMAP)
        DeleteObject(static_cast<HBITMAP>(hContent));
}

HGLOBAL FindNoteRecord(HWND hWnd) {
    if (!hWnd) return WalkForRecord(hWnd);
    const auto found = recordOfWindow.find(hWnd);
    return found == recordOfWindow.end() ? nullptr : found->second;
}

HGLOBAL CreateNoteRecord(HWND hWnd, HANDLE hContent, int nKind) {
    GlobalBlock block = GlobalBlock::Alloc(sizeof(NoteRecord));
    if (!block) return nullptr;
    {
        GlobalLockGuard<NoteRecord> rec(block.get());
        if (!rec) return nullptr;
        rec->hNext = nullptr;
        rec->hPrev = hNoteLast;
        rec->hWnd = hWnd;
        rec->hContent = hContent;
        rec->nKind = nKind;
        rec->crText = 0;
        rec->crBack = kDefaultBack;
        GetNoteClientRect(hWnd, rec->rcExtent);
    }
    // A window has one record: a second one made for it would not be found.
    bool indexed = false;
    if (hWnd) {
        try {
            indexed = recordOfWindow.emplace(hWnd, block.get()).second;
        } catch (...) {
            return nullptr;
        }
    }
    if (hNoteLast) {
        GlobalLockGuard<NoteRecord> last(hNoteLast);
        if (!last) {
            if (indexed) recordOfWindow.erase(hWnd);
            return nullptr;
        }
        last->hNext = block.get();
    } else {
        hNoteFirst = block.get();
    }
    hNoteLast = block.release();
    return hNoteLast;
}

void RemoveNoteRecord(HWND hWnd) {
    if (!hWnd) {
        // Every record without a window.
        for (HGLOBAL h = WalkForRecord(nullptr); h && Unlink(h); h = WalkForRecord(nullptr)) {
        }
        return;
    }
    const auto found = recordOfWindow.find(hWnd);
    if (found == recordOfWindow.end()) return;
    if (Unlink(found->second)) recordOfWindow.erase(found);
}
