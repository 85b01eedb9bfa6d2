// PackedDib <-> device bitmap, a note's picture, and bitmap copies.
#include "picture/packed_dib.h"

#include <climits>
#include <cstring>
#include <iterator>

#include "note/note_window.h"
#include "shell/build_config.h"
#include "shell/scoped.h"
#include "shell/ui_text.h"
#include "store/note_record.h"

namespace {

constexpr DWORD kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
static_assert(kInfoHeaderSize == 40, "a PackedDib starts with the 40-byte info header");
// Red, green and blue masks of a BI_BITFIELDS picture, one DWORD each, end here.
constexpr DWORD kMasksEnd = kInfoHeaderSize + 3 * sizeof(DWORD);

// The depth chosen for N = planes x bits per pixel, first match wins.
struct DepthRow {
    int minimumN;
    PackedDibDepth depth;
};
constexpr DepthRow kDepthTable[] = {
    {9, {24, 0}},
    {5, {8, 256}},
    {2, {4, 16}},
    {INT_MIN, {1, 2}},
};

// Bytes of one row, padded to a multiple of 4.
constexpr std::uint64_t RowBytes(std::uint64_t width, std::uint64_t bitCount) {
    return (width * bitCount + 31) / 32 * 4;
}

constexpr std::uint64_t Magnitude(LONG v) {
    return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(static_cast<std::int64_t>(v))
                 : static_cast<std::uint64_t>(v);
}

// Windows 3.1 describes a bitmap by 16-bit integers (its BITMAP record, the
// window that shows it): a picture wider or taller than that is one it
// cannot hold, and it would come back from the bitmap with another size.
constexpr std::uint64_t kLargestBitmapSide = build::kWin16 ? 0x7FFF : UINT64_MAX;

constexpr bool IsDibBitCount(WORD bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// What the system is given to make a bitmap from: a copy of the header and
// of as much of the colour table (or the bit-field masks) as it will read,
// so that nothing it reads lies outside the block.
struct SafeBitmapInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// Checks a locked PackedDib of `size` bytes and fills `info`. Gives its pixel
// rows, or null when the header asks for more than the block holds.
const BYTE* CheckedPixels(const BYTE* block, SIZE_T size, SafeBitmapInfo& info) {
    if (size < kInfoHeaderSize) return nullptr;
    std::memcpy(&info.header, block, kInfoHeaderSize);
    std::memset(info.colors, 0, sizeof info.colors);
    const BITMAPINFOHEADER& h = info.header;
    if (h.biSize < kInfoHeaderSize || h.biWidth <= 0 || h.biHeight == 0 || !IsDibBitCount(h.biBitCount))
        return nullptr;
    if (Magnitude(h.biWidth) > kLargestBitmapSide || Magnitude(h.biHeight) > kLargestBitmapSide) return nullptr;
    const DWORD headerSize = h.biSize;  // the system is told 40 below
    const std::uint64_t entries = ColorTableEntries(h);
    const std::uint64_t pixelsAt = PackedDibPixelOffset(h);
    if (pixelsAt > size) return nullptr;
    const std::uint64_t available = size - pixelsAt;
    if (h.biCompression == BI_RGB || h.biCompression == BI_BITFIELDS) {
        // The system takes the rows from the width and height alone.
        const std::uint64_t row = RowBytes(static_cast<std::uint64_t>(h.biWidth), h.biBitCount);
        if (row > available || Magnitude(h.biHeight) > available / row) return nullptr;
    } else if (h.biSizeImage == 0 || h.biSizeImage > available) {
        // Compressed rows are read up to biSizeImage.
        return nullptr;
    }
    info.header.biSize = kInfoHeaderSize;
    if (h.biCompression == BI_BITFIELDS) {
        // The masks lie in bytes 40 to 51, behind the header or inside a longer one.
        if (size < kMasksEnd) return nullptr;
        std::memcpy(info.colors, block + kInfoHeaderSize, kMasksEnd - kInfoHeaderSize);
        info.header.biClrUsed = 0;
    } else if (h.biBitCount <= 8) {
        const std::uint64_t usable = std::uint64_t{1} << h.biBitCount;
        const std::uint64_t copied = entries < usable ? entries : usable;
        std::memcpy(info.colors, block + headerSize, static_cast<std::size_t>(copied * 4));
        info.header.biClrUsed = static_cast<DWORD>(copied);
    } else {
        // A table beside more than 8 bits per pixel is only a hint.
        info.header.biClrUsed = 0;
    }
    return block + pixelsAt;
}

void ReleaseContent(NoteRecord& rec) {
    ReleaseNoteContent(rec.nKind, rec.hContent);
    rec.hContent = nullptr;
}

}  // namespace

PackedDibDepth PackedDibDepthFor(int planesTimesBits) {
    for (const DepthRow& row : kDepthTable)
        if (planesTimesBits >= row.minimumN) return row.depth;
    return kDepthTable[std::size(kDepthTable) - 1].depth;
}

std::uint16_t ColorTableEntries(const BITMAPINFOHEADER& bih) {
    if (bih.biBitCount == 24) return 0;
    if (bih.biClrUsed) return static_cast<std::uint16_t>(bih.biClrUsed & 0xFFFFu);
    switch (bih.biBitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

std::uint32_t ColorMaskBytes(const BITMAPINFOHEADER& bih) {
    const bool masked = bih.biCompression == BI_BITFIELDS && (bih.biBitCount == 16 || bih.biBitCount == 32);
    if (!masked || bih.biSize >= kMasksEnd) return 0;
    return kMasksEnd - (bih.biSize > kInfoHeaderSize ? bih.biSize : kInfoHeaderSize);
}

std::uint64_t PackedDibPixelOffset(const BITMAPINFOHEADER& bih) {
    return std::uint64_t{bih.biSize} + ColorMaskBytes(bih) + 4 * std::uint64_t{ColorTableEntries(bih)};
}

bool GetPackedDibHeader(HGLOBAL hDib, BITMAPINFOHEADER& bih) {
    if (!hDib || GlobalSize(hDib) < kInfoHeaderSize) return false;
    GlobalLockGuard<const BYTE> dib(hDib);
    if (!dib) return false;
    std::memcpy(&bih, dib.get(), kInfoHeaderSize);
    if (bih.biSizeImage == 0) {
        const std::int64_t row = (std::int64_t{bih.biBitCount} * bih.biWidth + 31) / 32 * 4;
        bih.biSizeImage = static_cast<DWORD>(row * static_cast<std::int64_t>(Magnitude(bih.biHeight)));
    }
    if (bih.biClrUsed == 0) bih.biClrUsed = ColorTableEntries(bih);
    return true;
}

HBITMAP PackedDibToBitmap(HGLOBAL hDib) {
    if (!hDib) return nullptr;
    const SIZE_T size = GlobalSize(hDib);
    GlobalLockGuard<const BYTE> dib(hDib);
    if (!dib) return nullptr;
    SafeBitmapInfo info;
    const BYTE* pixels = CheckedPixels(dib.get(), size, info);
    if (!pixels) return nullptr;
    WindowDC screen(nullptr);
    return CreateDIBitmap(screen.get(), &info.header, CBM_INIT, pixels, reinterpret_cast<const BITMAPINFO*>(&info),
                          DIB_RGB_COLORS);
}

SIZE PictureNoteSize(const BITMAP& bm) {
    return {HeldNoteExtent(bm.bmWidth + kNoteFrame), HeldNoteExtent(bm.bmHeight + kNoteFrame)};
}

void ShowGlobalMemoryMessage() { ui::ShowMessage(ui::kNoGlobalMemory); }

HGLOBAL BitmapToPackedDibQuietly(HBITMAP hBitmap, bool& noMemory) {
    if (!hBitmap) return nullptr;
    BITMAP bm{};
    if (!GetObjectA(hBitmap, sizeof bm, &bm)) return nullptr;
    const PackedDibDepth depth = PackedDibDepthFor(bm.bmPlanes * bm.bmBitsPixel);

    BITMAPINFOHEADER header{};
    header.biSize = kInfoHeaderSize;
    header.biWidth = bm.bmWidth;
    header.biHeight = bm.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = depth.biBitCount;
    header.biCompression = BI_RGB;
    header.biClrUsed = depth.biClrUsed;
    const std::uint64_t image = RowBytes(Magnitude(bm.bmWidth), depth.biBitCount) * Magnitude(bm.bmHeight);
    const std::uint64_t pixelsAt = kInfoHeaderSize + 4 * std::uint64_t{ColorTableEntries(header)};
    if (image > 0xFFFFFFFFu || pixelsAt + image > SIZE_MAX) {
        noMemory = true;
        return nullptr;
    }
    header.biSizeImage = static_cast<DWORD>(image);

    GlobalBlock block = GlobalBlock::Alloc(static_cast<SIZE_T>(pixelsAt + image));
    if (!block) {
        noMemory = true;
        return nullptr;
    }
    {
        GlobalLockGuard<BYTE> dib(block.get());
        if (!dib) {
            noMemory = true;
            return nullptr;
        }
        std::memcpy(dib.get(), &header, kInfoHeaderSize);
        MemoryDC dc(nullptr);
        GetDIBits(dc.get(), hBitmap, 0, static_cast<UINT>(bm.bmHeight), dib.get() + pixelsAt,
                  reinterpret_cast<BITMAPINFO*>(dib.get()), DIB_RGB_COLORS);
        // The system may rewrite header fields; the block keeps the ones chosen
        // here, which say where its pieces lie.
        std::memcpy(dib.get(), &header, kInfoHeaderSize);
    }
    return block.release();
}

HGLOBAL BitmapToPackedDib(HBITMAP hBitmap) {
    bool noMemory = false;
    HGLOBAL hDib = BitmapToPackedDibQuietly(hBitmap, noMemory);
    if (noMemory) ShowGlobalMemoryMessage();
    return hDib;
}

void SetRecordPicture(HGLOBAL hRecord, HGLOBAL hDib, bool fit) {
    GlobalBlock dib(hDib);
    BITMAPINFOHEADER header;
    if (!hRecord || !GetPackedDibHeader(dib.get(), header)) return;
    // The new picture first: if it cannot be made, the note keeps what it has.
    ScopedBitmap bitmap(PackedDibToBitmap(dib.get()));
    if (!bitmap) return;
    BITMAP bm{};
    GetObjectA(bitmap.get(), sizeof bm, &bm);
    const SIZE size = PictureNoteSize(bm);
    HWND hWnd;
    {
        GlobalLockGuard<NoteRecord> rec(hRecord);
        if (!rec) return;
        ReleaseContent(*rec);
        rec->hContent = bitmap.release();
        rec->nKind = NOTE_BITMAP;
        hWnd = rec->hWnd;
        if (!fit) return;
        rec->rcExtent.right = rec->rcExtent.left + size.cx;
        rec->rcExtent.bottom = rec->rcExtent.top + size.cy;
    }
    if (!hWnd) return;
    SetWindowPos(hWnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    StoreNoteSize(hWnd);
    InvalidateRect(hWnd, nullptr, FALSE);
}

void SetNotePicture(HWND hWnd, HGLOBAL hDib, bool fit) {
    // A null window has no note; only the load's own records may lack one.
    SetRecordPicture(hWnd ? FindNoteRecord(hWnd) : nullptr, hDib, fit);
}

HBITMAP DuplicateBitmap(HBITMAP hBitmap) {
    if (!hBitmap) return nullptr;
    BITMAP bm{};
    if (!GetObjectA(hBitmap, sizeof bm, &bm)) return nullptr;
    // A bitmap wider or taller than the 16-bit program holds (another
    // program's) has no copy there; Windows 3.1 gives its size in 16 bits,
    // as one of no pixels or fewer.
    if (bm.bmWidth <= 0 || bm.bmHeight <= 0 || Magnitude(bm.bmWidth) > kLargestBitmapSide ||
        Magnitude(bm.bmHeight) > kLargestBitmapSide)
        return nullptr;
    MemoryDC source(nullptr);
    MemoryDC target(nullptr);
    // Only a whole copy is a copy: a bitmap of the right size whose pixels
    // could not be copied would go to the clipboard as if it were the picture.
    if (!source || !target) return nullptr;
    ScopedBitmap copy(CreateBitmap(bm.bmWidth, bm.bmHeight, bm.bmPlanes, bm.bmBitsPixel, nullptr));
    if (!copy) return nullptr;
    {
        // A bitmap selected into another context cannot be selected here.
        SelectGuard from(source.get(), hBitmap);
        SelectGuard to(target.get(), copy.get());
        if (!from.previous() || !to.previous()) return nullptr;
        if (!BitBlt(target.get(), 0, 0, bm.bmWidth, bm.bmHeight, source.get(), 0, 0, SRCCOPY)) return nullptr;
    }
    return copy.release();
}
