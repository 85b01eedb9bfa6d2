// Stepping a text note's font height until its text fits the text area.
//
// Each step asks only whether the text is too small or too large for the
// area. Every line of a text is one font height high (an extent's height is
// the font's cell height), so the height is known from the font's metrics at
// once, and the lines are measured only as far as the width comparison
// needs: a long note then costs one full measurement per fit rather than one
// per step. The final size is measured line by line; should its height not
// be the line count times the font height, the whole stepping is done again
// measuring every line at every step.
#include <climits>
#include <cstdlib>
#include <optional>

#include "shell/scoped.h"
#include "text/font_steps.h"

namespace {

// The font grows while |lfHeight| <= 71 (so to 72 at most) and shrinks while
// |lfHeight| >= 2 (so to 1 at least).
constexpr long long kGrowWhileAtMost = 71;
constexpr long long kShrinkWhileAtLeast = 2;

long long Magnitude(LONG height) { return std::llabs(static_cast<long long>(height)); }
void Grow(LOGFONTA& lf) { lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight - 1 : lf.lfHeight + 1; }
void Shrink(LOGFONTA& lf) { lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight + 1 : lf.lfHeight - 1; }

LONG CountLines(TextSpan text) {
    LONG count = 0;
    TextLine line{};
    for (std::size_t pos = 0; NextTextLine(text, pos, line);) ++count;
    return count;
}

// The text in the font of one step, selected into the context while the
// object lives. The made font is deleted once the context has its old one back.
class StepFont {
public:
    StepFont(HDC hdc, const LOGFONTA& lf, TextSpan text, LONG lineCount)
        : font_(CreateFontIndirectA(&lf)), select_(hdc, font_.get()), hdc_(hdc), text_(text) {
        TEXTMETRICA tm{};
        height_ = GetTextMetricsA(hdc, &tm) ? lineCount * tm.tmHeight : 0;
    }

    LONG height() const { return height_; }
    // Whether the widest line (0 when there is none) is at least, or more
    // than, `width`; measures lines only until that is settled.
    bool WidthAtLeast(LONG width) const {
        return 0 >= width || AnyLine([width](LONG w) { return w >= width; });
    }
    bool WidthAbove(LONG width) const {
        return 0 > width || AnyLine([width](LONG w) { return w > width; });
    }
    SIZE Measure() const { return MeasureTextBlock(hdc_, text_); }

private:
    template <typename Pred>
    bool AnyLine(Pred pred) const {
        TextLine line{};
        for (std::size_t pos = 0; NextTextLine(text_, pos, line);) {
            if (line.length == 0) continue;  // no width
            SIZE size{0, 0};
            GetTextExtentPoint32A(hdc_, line.bytes, static_cast<int>(line.length), &size);
            if (pred(size.cx)) return true;
        }
        return false;
    }

    ScopedFont font_;
    SelectGuard select_;
    HDC hdc_;
    TextSpan text_;
    LONG height_ = 0;
};

bool TooSmall(const StepFont& f, SIZE area) { return f.height() < area.cy || !f.WidthAtLeast(area.cx); }
bool TooLarge(const StepFont& f, SIZE area) { return f.height() > area.cy || f.WidthAbove(area.cx); }

}  // namespace

SIZE StepFontMeasuringEveryLine(HDC hdc, LOGFONTA& lf, TextSpan text, SIZE area) {
    auto measure = [&] {
        ScopedFont font(CreateFontIndirectA(&lf));
        SelectGuard select(hdc, font.get());
        return MeasureTextBlock(hdc, text);
    };
    SIZE size = measure();
    while ((size.cx < area.cx || size.cy < area.cy) && Magnitude(lf.lfHeight) <= kGrowWhileAtMost) {
        Grow(lf);
        size = measure();
    }
    while ((size.cx > area.cx || size.cy > area.cy) && Magnitude(lf.lfHeight) >= kShrinkWhileAtLeast) {
        Shrink(lf);
        size = measure();
    }
    return size;
}

SIZE StepFontToArea(HDC hdc, LOGFONTA& lf, TextSpan text, SIZE area) {
    if (text.size > static_cast<std::size_t>(INT_MAX)) return StepFontMeasuringEveryLine(hdc, lf, text, area);
    const LONG startHeight = lf.lfHeight;
    const LONG lines = CountLines(text);
    std::optional<StepFont> font;
    font.emplace(hdc, lf, text, lines);
    while (TooSmall(*font, area) && Magnitude(lf.lfHeight) <= kGrowWhileAtMost) {
        font.reset();
        Grow(lf);
        font.emplace(hdc, lf, text, lines);
    }
    while (TooLarge(*font, area) && Magnitude(lf.lfHeight) >= kShrinkWhileAtLeast) {
        font.reset();
        Shrink(lf);
        font.emplace(hdc, lf, text, lines);
    }
    const SIZE size = font->Measure();
    if (size.cy == font->height()) return size;
    font.reset();
    lf.lfHeight = startHeight;
    return StepFontMeasuringEveryLine(hdc, lf, text, area);
}
