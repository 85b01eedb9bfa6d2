// Painting of a note: background, raised outer frame, and for a picture note
// a sunken inner frame and the picture, for a text note its text. Everything
// made here is deleted before the paint ends; nothing is cached.
#include <algorithm>
#include <climits>

#include "note/note_window.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "text/text_layout.h"

namespace {

constexpr COLORREF kDarkFrame = 0x404040;
constexpr COLORREF kLightFrame = 0xFFFFFF;
constexpr int kPictureOrigin = 3;
constexpr LONG kFrame = 6;
constexpr UINT kWrappedText = DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX;
static_assert(kWrappedText == 0xA50);

void FillBackground(HDC hdc, const RECT& client, COLORREF back) {
    ScopedBrush brush(CreateSolidBrush(back));
    FillRect(hdc, &client, brush.get());
}

// Lines include their start and exclude their end: the top row and the left
// column come out white, the bottom row and the right column dark.
void DrawOuterFrame(HDC hdc, const RECT& rc) {
    ScopedPen dark(CreatePen(PS_SOLID, 0, kDarkFrame));
    ScopedPen light(CreatePen(PS_SOLID, 0, kLightFrame));
    SelectGuard keep(hdc, dark.get());
    MoveToEx(hdc, rc.left, rc.bottom - 1, nullptr);
    LineTo(hdc, rc.right - 1, rc.bottom - 1);
    LineTo(hdc, rc.right - 1, rc.top);
    SelectObject(hdc, light.get());
    LineTo(hdc, rc.left, rc.top);
    LineTo(hdc, rc.left, rc.bottom);
}

// Sunken: dark along x = 2 and y = 2, white along x = W - 3 and y = H - 3.
void DrawInnerFrame(HDC hdc, const RECT& rc) {
    ScopedPen dark(CreatePen(PS_SOLID, 0, kDarkFrame));
    ScopedPen light(CreatePen(PS_SOLID, 0, kLightFrame));
    SelectGuard keep(hdc, dark.get());
    MoveToEx(hdc, rc.right - 3, rc.top + 2, nullptr);
    LineTo(hdc, rc.left + 2, rc.top + 2);
    LineTo(hdc, rc.left + 2, rc.bottom - 2);
    SelectObject(hdc, light.get());
    MoveToEx(hdc, rc.left + 3, rc.bottom - 3, nullptr);
    LineTo(hdc, rc.right - 3, rc.bottom - 3);
    LineTo(hdc, rc.right - 3, rc.top + 2);
}

// The picture area is the extent less the frame, at (3, 3). With auto zoom
// the whole picture is stretched into it; without, the picture is copied
// unscaled from its top-left corner, and where the area reaches beyond the
// picture the background stays.
void DrawPicture(HDC hdc, const NoteRecord& rec) {
    if (!rec.hContent) return;
    BITMAP bm{};
    if (GetObjectA(rec.hContent, sizeof bm, &bm) != static_cast<int>(sizeof bm)) return;
    const LONG areaWidth = (rec.rcExtent.right - rec.rcExtent.left) - kFrame;
    const LONG areaHeight = (rec.rcExtent.bottom - rec.rcExtent.top) - kFrame;
    if (areaWidth <= 0 || areaHeight <= 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) return;

    MemoryDC memory(hdc);
    if (!memory) return;
    SelectGuard select(memory.get(), rec.hContent);
    SetStretchBltMode(hdc, COLORONCOLOR);
    if (rec.bAutoZoom) {
        StretchBlt(hdc, kPictureOrigin, kPictureOrigin, areaWidth, areaHeight, memory.get(), 0, 0, bm.bmWidth,
                   bm.bmHeight, SRCCOPY);
    } else {
        const LONG width = std::min<LONG>(areaWidth, bm.bmWidth);
        const LONG height = std::min<LONG>(areaHeight, bm.bmHeight);
        StretchBlt(hdc, kPictureOrigin, kPictureOrigin, width, height, memory.get(), 0, 0, width, height, SRCCOPY);
    }
}

// Word-wrapped into the text rectangle with auto zoom off, line by line from
// its top-left with auto zoom on. Without a face name the context's default
// font is used, whatever lfHeight holds.
void DrawNoteText(HDC hdc, const NoteRecord& rec, const RECT& client, COLORREF back) {
    GlobalLockGuard<char> block(static_cast<HGLOBAL>(rec.hContent));
    if (!block) return;
    const TextSpan text = TextOfBlock(block.get(), GlobalSize(block.handle()));

    ScopedFont font;
    if (rec.lfFont.lfFaceName[0] != '\0') {
        const LOGFONTA lf = ToLogFont(rec.lfFont);
        font.reset(CreateFontIndirectA(&lf));
    }
    SelectGuard select(hdc, font.get());

    RECT area{client.left + 2, client.top + 2, client.right - 3, client.bottom - 3};
    SetTextColor(hdc, rec.crText);
    SetBkColor(hdc, back);
    if (rec.bAutoZoom) {
        DrawTextLines(hdc, area.left, area.top, text);
    } else {
        const int count = text.size > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(text.size);
        DrawTextA(hdc, text.bytes, count, &area, kWrappedText);
    }
}

}  // namespace

void PaintNote(HWND hWnd, HDC hdc) {
    // Painting calls nothing that moves or sizes a window, so the record may
    // stay locked throughout.
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
    const COLORREF back = rec ? rec->crBack : kDefaultBack;
    SetBkMode(hdc, TRANSPARENT);
    RECT client{};
    GetClientRect(hWnd, &client);
    FillBackground(hdc, client, back);
    DrawOuterFrame(hdc, client);
    if (!rec) return;
    if (rec->nKind == NOTE_BITMAP) {
        DrawInnerFrame(hdc, client);
        DrawPicture(hdc, *rec);
    } else if (rec->nKind == NOTE_TEXT) {
        DrawNoteText(hdc, *rec, client, back);
    }
}
