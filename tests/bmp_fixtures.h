// BMP files made byte by byte for the picture tests, and the catching of the
// message boxes that the reader and the load command show.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace bmp_fixtures {

// What a fixture file holds. The colour table and the pixels are patterns
// that the tests can tell apart from zero and from each other.
struct BmpShape {
    bool fileHeader = true;
    std::int32_t width = 4;
    std::int32_t height = 2;
    std::uint16_t bits = 24;
    std::uint32_t compression = BI_RGB;
    std::uint32_t clrUsed = 0;
    std::uint32_t sizeImage = 0;    // as the info header gives it
    std::uint32_t headerSize = 40;  // biSize: 12, 40, 108 or 124
    std::vector<std::uint32_t> masks; // colour masks written right behind the header
    std::uint32_t tableEntries = 0; // entries written behind the header (and the masks)
    std::uint32_t gap = 0;          // bytes between the table and the pixels
    std::uint32_t pixelBytes = 0;   // pixel bytes written
    std::int64_t bfSize = -1;       // -1: the file's length
    std::int64_t bfOffBits = -1;    // -1: where the pixels start
    std::int64_t cutAt = -1;        // -1: not cut; else the file's length
};

// The shape of a plain file: everything else as BmpShape starts it.
inline BmpShape Shape(bool fileHeader, std::int32_t w, std::int32_t h, std::uint16_t bits, std::uint32_t table,
                      std::uint32_t pixels) {
    BmpShape s;
    s.fileHeader = fileHeader;
    s.width = w;
    s.height = h;
    s.bits = bits;
    s.tableEntries = table;
    s.pixelBytes = pixels;
    return s;
}

// The info header of a w x h picture of `bits` bits with nothing else set:
// no compression, no sizes and no colour table of its own.
inline BITMAPINFOHEADER BitmapInfoHeader(LONG width, LONG height, WORD bits) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    return h;
}

inline std::uint8_t TableByte(std::size_t i) { return static_cast<std::uint8_t>(i * 7 + 3); }
// Never zero, so that a zero byte always means "not read".
inline std::uint8_t PixelByte(std::size_t i) { return static_cast<std::uint8_t>(i % 251 + 1); }

inline void Put16(std::string& s, std::uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
inline void Put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void Set32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline std::string InfoHeader(const BmpShape& b) {
    std::string h;
    if (b.headerSize == 12) {  // BITMAPCOREHEADER
        Put32(h, 12);
        Put16(h, static_cast<std::uint16_t>(b.width));
        Put16(h, static_cast<std::uint16_t>(b.height));
        Put16(h, 1);
        Put16(h, b.bits);
        return h;
    }
    Put32(h, b.headerSize);
    Put32(h, static_cast<std::uint32_t>(b.width));
    Put32(h, static_cast<std::uint32_t>(b.height));
    Put16(h, 1);
    Put16(h, b.bits);
    Put32(h, b.compression);
    Put32(h, b.sizeImage);
    Put32(h, 2835);  // 72 dpi
    Put32(h, 2835);
    Put32(h, b.clrUsed);
    Put32(h, 0);
    h.resize(b.headerSize < 40 ? 40 : b.headerSize, '\0');
    return h;
}

// What a fixture file holds between its info header and the gap: the masks,
// then the colour table.
inline std::string BehindHeader(const BmpShape& b) {
    std::string bytes;
    for (std::uint32_t mask : b.masks) Put32(bytes, mask);
    for (std::size_t i = 0; i < 4 * b.tableEntries; ++i) bytes.push_back(static_cast<char>(TableByte(i)));
    return bytes;
}

inline std::string BmpFile(const BmpShape& b) {
    std::string body = InfoHeader(b) + BehindHeader(b);
    body.append(b.gap, '\xEE');
    const std::size_t pixelStart = (b.fileHeader ? 14 : 0) + body.size();
    for (std::size_t i = 0; i < b.pixelBytes; ++i) body.push_back(static_cast<char>(PixelByte(i)));
    std::string file;
    if (b.fileHeader) {
        const std::size_t length = 14 + body.size();
        file = "BM";
        Put32(file, static_cast<std::uint32_t>(b.bfSize >= 0 ? b.bfSize : static_cast<std::int64_t>(length)));
        Put32(file, 0);
        Put32(file, static_cast<std::uint32_t>(b.bfOffBits >= 0 ? b.bfOffBits : static_cast<std::int64_t>(pixelStart)));
    }
    file += body;
    if (b.cutAt >= 0 && static_cast<std::size_t>(b.cutAt) < file.size()) file.resize(static_cast<std::size_t>(b.cutAt));
    return file;
}

// The fixture file of `b` (written without pixels of its own) followed by
// these rows, with bfSize, unless the shape sets it, the file's length.
inline std::string WithRows(const BmpShape& b, const std::string& rows) {
    std::string file = BmpFile(b) + rows;
    if (b.fileHeader && b.bfSize < 0) Set32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

// A bottom-up 16- or 32-bit BI_BITFIELDS picture of w x h, with or without a
// file header: the red, green and blue masks right behind the 40-byte info
// header, then the rows. Pixel (x, y), y counted from the top, holds the value
// given, in its 2 or 4 bytes.
inline std::string BitfieldsBmp(bool fileHeader, int w, int h, std::uint16_t bits,
                                const std::array<std::uint32_t, 3>& masks,
                                const std::function<std::uint32_t(int, int)>& value) {
    BmpShape shape = Shape(fileHeader, w, h, bits, 0, 0);
    shape.compression = BI_BITFIELDS;
    shape.masks.assign(masks.begin(), masks.end());
    const int bytes = bits / 8;
    const int row = (w * bytes + 3) / 4 * 4;
    std::string rows(static_cast<std::size_t>(row) * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::size_t at = static_cast<std::size_t>(h - 1 - y) * row + static_cast<std::size_t>(x) * bytes;
            for (int i = 0; i < bytes; ++i) rows[at + i] = static_cast<char>((value(x, y) >> (8 * i)) & 0xFF);
        }
    return WithRows(shape, rows);
}

// A bottom-up 24-bit picture of w x h with a file header, whose pixel (x, y) (y
// counted from the top) has the colour given.
inline std::string Bmp24(int w, int h, const std::function<COLORREF(int, int)>& colour) {
    const int row = (w * 3 + 3) / 4 * 4;
    BmpShape shape;
    shape.width = w;
    shape.height = h;
    std::string file = BmpFile(shape);
    std::string pixels(static_cast<std::size_t>(row) * h, '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colour(x, y);
            const std::size_t at = static_cast<std::size_t>(h - 1 - y) * row + 3 * x;  // bottom-up rows
            pixels[at] = static_cast<char>(GetBValue(c));
            pixels[at + 1] = static_cast<char>(GetGValue(c));
            pixels[at + 2] = static_cast<char>(GetRValue(c));
        }
    file += pixels;
    Set32(file, 2, static_cast<std::uint32_t>(file.size()));
    return file;
}

// A message box seen while an action ran.
struct CaughtBox {
    std::string text;
    std::string caption;
    bool owned = false;        // it had an owner window
    int buttons = 0;           // visible buttons
    bool hasOk = false;
    HCURSOR cursor = nullptr;  // the cursor current while it was open
};

inline BOOL CALLBACK CountButton(HWND hWnd, LPARAM lp) {
    char cls[32];
    GetClassNameA(hWnd, cls, sizeof cls);
    if (lstrcmpiA(cls, "Button") == 0 && IsWindowVisible(hWnd)) ++*reinterpret_cast<int*>(lp);
    return TRUE;
}

// Runs the action and closes every box (any dialog of this thread that
// `isBox` accepts) that it opens with OK, recording what the box showed.
inline std::vector<CaughtBox> CatchBoxes(const std::function<void()>& action,
                                         const std::function<bool(HWND)>& isBox = nullptr) {
    std::vector<CaughtBox> boxes;
    testing_support::ModalDriver driver([&](HWND box) {
        if (!box || (isBox && !isBox(box))) return;
        CaughtBox b;
        b.text = testing_support::ItemText(box, 0xFFFF);
        b.caption = testing_support::WindowText(box);
        b.owned = GetWindow(box, GW_OWNER) != nullptr;
        EnumChildWindows(box, CountButton, reinterpret_cast<LPARAM>(&b.buttons));
        b.hasOk = GetDlgItem(box, IDOK) != nullptr;
        b.cursor = GetCursor();
        boxes.push_back(b);
        SendMessageA(box, WM_COMMAND, IDOK, 0);
    });
    action();
    return boxes;
}

}  // namespace bmp_fixtures
