// Copy and paste between a note and the clipboard, as CF_TEXT and CF_BITMAP
// only. Whatever crosses over is a fresh copy: what the clipboard gets is
// the clipboard's, what it holds stays its own.
#include "picture/clipboard.h"

#include <cstring>

#include "note/note_window.h"
#include "picture/packed_dib.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "text/text_layout.h"

namespace {

constexpr int kDefaultPointSize = 10;

// A copy of a TextBlock for the clipboard: all of its bytes, and one zero
// byte more when the block holds none (a text read from a damaged data file),
// because whoever takes CF_TEXT reads up to its zero.
HGLOBAL CopyTextBlock(HGLOBAL hText) {
    const SIZE_T size = hText ? GlobalSize(hText) : 0;
    GlobalLockGuard<const char> text(size ? hText : nullptr);
    const SIZE_T length = text ? size : 0;
    const bool terminated = length && std::memchr(text.get(), '\0', length) != nullptr;
    GlobalBlock copy = GlobalBlock::Alloc(terminated ? length : length + 1);
    if (!copy) return nullptr;
    GlobalLockGuard<char> bytes(copy.get());
    if (!bytes) return nullptr;
    if (length) std::memcpy(bytes.get(), text.get(), length);
    bytes.unlock();
    return copy.release();
}

void CopyText(const NoteRecord& rec) {
    GlobalBlock copy(CopyTextBlock(static_cast<HGLOBAL>(rec.hContent)));
    if (!copy) return;  // the clipboard keeps what it held
    EmptyClipboard();
    if (SetClipboardData(CF_TEXT, copy.get())) copy.release();
}

void CopyBitmap(const NoteRecord& rec) {
    ScopedBitmap copy(DuplicateBitmap(static_cast<HBITMAP>(rec.hContent)));
    EmptyClipboard();
    if (copy && SetClipboardData(CF_BITMAP, copy.get())) copy.release();
}

void PasteBitmap(HWND hWndNote) {
    HBITMAP hClip = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    if (!hClip) return;
    BITMAP bm{};
    SIZE size{};
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWndNote));
        if (!rec) return;
        if (!GetObjectA(hClip, sizeof bm, &bm)) return;
        size = PictureNoteSize(bm);
        HBITMAP copy = DuplicateBitmap(hClip);
        if (!copy) return;
        ReleaseNoteContent(rec->nKind, rec->hContent);
        rec->hContent = copy;
        rec->nKind = NOTE_BITMAP;
        rec->rcExtent.right = rec->rcExtent.left + size.cx;
        rec->rcExtent.bottom = rec->rcExtent.top + size.cy;
    }
    SetWindowPos(hWndNote, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    StoreNoteSize(hWndNote);
    InvalidateRect(hWndNote, nullptr, FALSE);
}

// The note's own TextBlock from the clipboard's text: one byte longer than
// the clipboard's block and always ending in zero, since another program's
// text may come without its zero byte, or empty.
HGLOBAL TextBlockFromClipboard(HGLOBAL hClip) {
    const SIZE_T size = GlobalSize(hClip);
    GlobalBlock block = GlobalBlock::Alloc(size + 1);
    if (!block) return nullptr;
    GlobalLockGuard<char> bytes(block.get());
    if (!bytes) return nullptr;
    GlobalLockGuard<const char> text(size ? hClip : nullptr);
    if (text) std::memcpy(bytes.get(), text.get(), size);
    bytes.unlock();
    return block.release();
}

void PasteText(HWND hWndNote) {
    HGLOBAL hClip = GetClipboardData(CF_TEXT);
    if (!hClip) return;
    bool autoZoom = false;
    {
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWndNote));
        if (!rec) return;
        HGLOBAL text = TextBlockFromClipboard(hClip);
        if (!text) return;
        ReleaseNoteContent(rec->nKind, rec->hContent);
        rec->hContent = text;
        rec->nKind = NOTE_TEXT;
        if (rec->lfFont.lfHeight == 0) {
            WindowDC dc(hWndNote);
            if (dc) rec->lfFont.lfHeight = MulDiv(-kDefaultPointSize, GetDeviceCaps(dc.get(), LOGPIXELSY), 72);
        }
        autoZoom = rec->bAutoZoom != 0;
    }
    // The same fit as after a change of size; it may resize the window.
    if (autoZoom) FitNoteWindow(hWndNote, FIT_ZOOM);
    InvalidateRect(hWndNote, nullptr, FALSE);
}

}  // namespace

void CopyNoteToClipboard(HWND hWndNote) {
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWndNote));
    if (!rec) return;
    ClipboardScope clipboard(hWndNote);
    if (!clipboard) return;
    if (rec->nKind == NOTE_TEXT)
        CopyText(*rec);
    else if (rec->nKind == NOTE_BITMAP)
        CopyBitmap(*rec);
    // An empty note leaves the clipboard as it was.
}

void PasteClipboardIntoNote(HWND hWndNote) {
    ClipboardScope clipboard(hWndMain);
    if (!clipboard) return;
    // A picture wins over text when the clipboard holds both.
    if (IsClipboardFormatAvailable(CF_BITMAP))
        PasteBitmap(hWndNote);
    else if (IsClipboardFormatAvailable(CF_TEXT))
        PasteText(hWndNote);
}
