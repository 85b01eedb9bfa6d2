// Reading a BMP file (with or without its 14-byte file header, 40-byte info
// header only) into a PackedDib: header and colour table first, then the
// pixel rows straight into their place behind them.
#include "picture/bmp_reader.h"

#include <algorithm>
#include <cstring>

#include "picture/packed_dib.h"
#include "shell/scoped.h"
#include "shell/ui_text.h"
#include "store/chunked_io.h"

static_assert(sizeof(BITMAPFILEHEADER) == 14, "the BMP file header is 14 bytes");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the BMP info header is 40 bytes");
static_assert(sizeof(RGBQUAD) == 4, "a colour-table entry is 4 bytes");

namespace {

constexpr WORD kBmpFileType = 0x4D42;  // "BM"
constexpr DWORD kInfoHeaderSize = 40;
// Moves are made in steps below 16 KB so that the 16-bit platform's signed
// seek arguments never overflow; both programs keep the same step.
constexpr std::uint32_t kSeekStep = 0x3FFF;
constexpr std::uint64_t kLargest32 = 0xFFFFFFFFull;

bool ReadExactly(HANDLE hFile, void* buffer, DWORD count) {
    DWORD got = 0;
    return ReadFile(hFile, buffer, count, &got, nullptr) && got == count;
}

// Bytes that the rows of the header's picture take, each row padded to a
// multiple of 4 bytes. Worked out in 64 bits from the height's magnitude, so
// that a top-down picture (negative height) has its true size; a negative
// width gives a negative result, which no caller takes as a size.
std::int64_t RowBytes(const BITMAPINFOHEADER& bih) {
    const std::int64_t row = (static_cast<std::int64_t>(bih.biWidth) * bih.biBitCount + 31) / 32 * 4;
    const std::int64_t height = bih.biHeight < 0 ? -static_cast<std::int64_t>(bih.biHeight) : bih.biHeight;
    return row * height;
}

// Bytes from the file position to the end of the file: 0 when the position
// lies beyond the end, -1 when the file has no size (a pipe).
std::int64_t BytesLeft(HANDLE hFile) {
    LARGE_INTEGER size{}, here{}, none{};
    if (!GetFileSizeEx(hFile, &size) || !SetFilePointerEx(hFile, none, &here, FILE_CURRENT)) return -1;
    return size.QuadPart > here.QuadPart ? size.QuadPart - here.QuadPart : 0;
}

bool FitsIn32(std::int64_t size) { return size >= 0 && static_cast<std::uint64_t>(size) <= kLargest32; }

bool MoveTo(HANDLE hFile, std::int64_t distance, DWORD method, std::uint32_t expected) {
    LARGE_INTEGER move;
    move.QuadPart = distance;
    LARGE_INTEGER now{};
    return SetFilePointerEx(hFile, move, &now, method) && now.QuadPart == static_cast<LONGLONG>(expected);
}

bool MoveInSteps(HANDLE hFile, std::uint32_t offset) {
    if (offset < kSeekStep) return MoveTo(hFile, offset, FILE_BEGIN, offset);
    std::uint32_t position = kSeekStep;
    if (!MoveTo(hFile, kSeekStep, FILE_BEGIN, position)) return false;
    while (offset - position >= kSeekStep) {
        position += kSeekStep;
        if (!MoveTo(hFile, kSeekStep, FILE_CURRENT, position)) return false;
    }
    if (offset == position) return true;
    return MoveTo(hFile, offset - position, FILE_CURRENT, offset);
}

}  // namespace

void SeekInSteps(HANDLE hFile, std::uint32_t offset) {
    if (!MoveInSteps(hFile, offset)) ui::ShowMessage(ui::kFileDamaged);
}

HGLOBAL ReadBmpHeader(HANDLE hFile) {
    BITMAPFILEHEADER bfh;
    if (!ReadExactly(hFile, &bfh, sizeof bfh)) return nullptr;
    const bool hasFileHeader = bfh.bfType == kBmpFileType;
    if (!hasFileHeader) {
        // A bare device-independent bitmap: the bytes just read were the
        // start of its info header.
        bfh.bfOffBits = 0;
        LARGE_INTEGER start{};
        if (!SetFilePointerEx(hFile, start, nullptr, FILE_BEGIN)) return nullptr;
    }

    BITMAPINFOHEADER bih;
    if (!ReadExactly(hFile, &bih, sizeof bih)) return nullptr;
    const std::uint16_t entries = ColorTableEntries(bih);
    if (bih.biSize != kInfoHeaderSize) return nullptr;

    // A bare bitmap gives no file size, so its own pixel-data size stands;
    // one with a file header takes the size from where its pixels start to
    // the end of the file.
    if (bih.biSizeImage != 0 && hasFileHeader) bih.biSizeImage = bfh.bfSize - bfh.bfOffBits;
    if (bih.biSizeImage == 0) {
        const std::int64_t rows = RowBytes(bih);
        if (!FitsIn32(rows)) return nullptr;
        bih.biSizeImage = static_cast<DWORD>(rows);
    }
    if (bih.biClrUsed == 0) bih.biClrUsed = entries;

    // The colour masks of a 16- or 32-bit BI_BITFIELDS picture come first,
    // then the colour table, both straight from behind the info header.
    const DWORD tableBytes = ColorMaskBytes(bih) + 4u * entries;
    GlobalBlock block = GlobalBlock::Alloc(kInfoHeaderSize + tableBytes);
    if (!block) return nullptr;
    {
        GlobalLockGuard<BYTE> bytes(block.get());
        if (!bytes) return nullptr;
        std::memcpy(bytes.get(), &bih, sizeof bih);
        // A table cut short keeps its missing entries zero.
        if (tableBytes > 0) ReadChunked(hFile, bytes.get() + kInfoHeaderSize, tableBytes);
    }
    if (bfh.bfOffBits != 0) SeekInSteps(hFile, bfh.bfOffBits);
    return block.release();
}

HGLOBAL ReadBmpBits(HANDLE hFile, HGLOBAL hDib) {
    GlobalBlock block(hDib);
    BITMAPINFOHEADER bih;
    if (!GetPackedDibHeader(block.get(), bih)) return nullptr;
    const std::uint32_t announced = bih.biSizeImage;
    const std::int64_t pixelStart = static_cast<std::int64_t>(PackedDibPixelOffset(bih));

    // Room for at least the rows that the header describes, so that a file
    // that understates its pixel data gives zero rows at the end instead of a
    // bitmap made from bytes beyond the block; and for no more than those rows
    // or what the file still holds, whichever is more, so that a header that
    // announces gigabytes in a small file costs a small block.
    const std::int64_t rows = RowBytes(bih);
    const std::int64_t left = BytesLeft(hFile);
    std::int64_t pixelBytes = announced;
    if (left >= 0 && pixelBytes > left) pixelBytes = left;
    if (rows > pixelBytes) pixelBytes = rows;
    const std::int64_t total = pixelStart + pixelBytes;
    if (!FitsIn32(total) || !FitsIn32(pixelBytes)) return nullptr;

    HGLOBAL grown = GlobalReAlloc(block.get(), static_cast<SIZE_T>(total), GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!grown) return nullptr;
    block.release();
    block.reset(grown);
    {
        GlobalLockGuard<BYTE> bytes(block.get());
        if (!bytes) return nullptr;
        // The part added is zero (GMEM_ZEROINIT), so a file that ends early
        // leaves zero rows.
        BYTE* pixels = bytes.get() + pixelStart;
        if (static_cast<std::uint32_t>(pixelBytes) != announced) {
            BITMAPINFOHEADER* header = reinterpret_cast<BITMAPINFOHEADER*>(bytes.get());
            header->biSizeImage = static_cast<DWORD>(pixelBytes);
        }
        ReadChunked(hFile, pixels, static_cast<std::uint32_t>(std::min<std::int64_t>(announced, pixelBytes)));
    }
    return block.release();
}

HGLOBAL LoadBmpFile(const char* path) {
    FileHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    if (!file) {
        ui::ShowMessage(ui::kCannotOpenFile);
        return nullptr;
    }
    HGLOBAL hDib = ReadBmpHeader(file.get());
    if (!hDib) return nullptr;
    return ReadBmpBits(file.get(), hDib);
}
