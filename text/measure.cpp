// Measuring and drawing a text line by line, in whatever font, colours and
// background mode the caller has set.
#include <climits>

#include "text/text_layout.h"

namespace {

int LineCount(const TextLine& line) {
    return line.length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(line.length);
}

// Measures lines in the context's current font. A line of zero bytes takes
// up the font's height too; the platform's extent of no characters may come
// back with no height, so that height is read from the font's metrics.
class LineMeasure {
public:
    explicit LineMeasure(HDC hdc) : hdc_(hdc) {}
    SIZE operator()(const TextLine& line) {
        SIZE size{0, 0};
        if (line.length > 0) {
            GetTextExtentPoint32A(hdc_, line.bytes, LineCount(line), &size);
            return size;
        }
        if (emptyHeight_ < 0) {
            TEXTMETRICA tm{};
            emptyHeight_ = GetTextMetricsA(hdc_, &tm) ? tm.tmHeight : 0;
        }
        size.cy = emptyHeight_;
        return size;
    }

private:
    HDC hdc_;
    LONG emptyHeight_ = -1;
};

}  // namespace

SIZE MeasureTextBlock(HDC hdc, TextSpan text) {
    SIZE total{0, 0};
    LineMeasure measure(hdc);
    TextLine line{};
    for (std::size_t pos = 0; NextTextLine(text, pos, line);) {
        const SIZE size = measure(line);
        if (size.cx > total.cx) total.cx = size.cx;
        total.cy += size.cy;
    }
    return total;
}

void DrawTextLines(HDC hdc, int x, int y, TextSpan text) {
    LineMeasure measure(hdc);
    TextLine line{};
    for (std::size_t pos = 0; NextTextLine(text, pos, line);) {
        const SIZE size = measure(line);
        ExtTextOutA(hdc, x, y, ETO_OPAQUE, nullptr, line.bytes, static_cast<UINT>(LineCount(line)), nullptr);
        y += size.cy;
    }
}
