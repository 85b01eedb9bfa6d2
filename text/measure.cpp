// Measuring and drawing a text line by line, in whatever font, colours and
// background mode the caller has set.
#include <climits>

#include "text/text_layout.h"

namespace {

int LineCount(const TextLine& line) {
    return line.length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(line.length);
}

SIZE MeasureLine(HDC hdc, const TextLine& line) {
    SIZE size{0, 0};
    // An empty line is measured too: it takes up the font's height.
    GetTextExtentPoint32A(hdc, line.bytes, LineCount(line), &size);
    return size;
}

}  // namespace

SIZE MeasureTextBlock(HDC hdc, TextSpan text) {
    SIZE total{0, 0};
    TextLine line{};
    for (std::size_t pos = 0; NextTextLine(text, pos, line);) {
        const SIZE size = MeasureLine(hdc, line);
        if (size.cx > total.cx) total.cx = size.cx;
        total.cy += size.cy;
    }
    return total;
}

void DrawTextLines(HDC hdc, int x, int y, TextSpan text) {
    TextLine line{};
    for (std::size_t pos = 0; NextTextLine(text, pos, line);) {
        const SIZE size = MeasureLine(hdc, line);
        ExtTextOutA(hdc, x, y, ETO_OPAQUE, nullptr, line.bytes, static_cast<UINT>(LineCount(line)), nullptr);
        y += size.cy;
    }
}
