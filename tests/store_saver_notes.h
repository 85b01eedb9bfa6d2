// The notes that the saver program (store_saver.cpp) saves over and over, and
// that the test which kills it checks a data file against: every generation
// of them is different, and each is known to both sides.
#pragma once

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace store_saver {

// The saver's environment: the event it sets after its first save, and the
// generation it starts from.
inline constexpr char kEventVariable[] = "TAVIMEL_SAVER_EVENT";
inline constexpr char kFirstGenerationVariable[] = "TAVIMEL_SAVER_FROM";

// Text notes of sizes that take one, two and three pieces to write, and two
// pictures.
inline constexpr std::size_t kTextSizes[] = {12, 700, 32768, 40000, 70000, 5};
inline constexpr int kPictureSizes[][2] = {{300, 200}, {120, 333}};
inline constexpr std::size_t kTextNotes = std::size(kTextSizes);
inline constexpr std::size_t kNotes = kTextNotes + std::size(kPictureSizes);

// The text of note `i` in generation `gen`, with its zero byte.
inline std::string SaverText(unsigned gen, std::size_t i) {
    char head[48];
    const int n = std::snprintf(head, sizeof head, "gen=%u note=%zu;", gen, i);
    std::string s(head, n);
    s.resize(kTextSizes[i] - 1, '\0');
    for (std::size_t k = n; k < s.size(); ++k) s[k] = static_cast<char>('a' + (k * 31 + gen * 7 + i) % 26);
    return s + '\0';
}

// Every note of a generation lies this far from the left edge.
inline int SaverLeft(unsigned gen) { return static_cast<int>(gen % 30000); }

inline HBITMAP SaverPicture(std::size_t picture) {
    const int w = kPictureSizes[picture][0];
    const int h = kPictureSizes[picture][1];
    HDC screen = GetDC(nullptr);
    HBITMAP hbm = CreateCompatibleBitmap(screen, w, h);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] =
                static_cast<std::uint32_t>(((x + picture * 40) & 0xFF) | ((y & 0xFF) << 8) | (((x ^ y) & 0xFF) << 16));
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    SetDIBits(screen, hbm, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return hbm;
}

}  // namespace store_saver
