// Stepping a text note's font height until its text fits the text area.
//
// The loop below is the stepping rule as it stands: grow while the text is
// narrower or lower than the area, then shrink while it is wider or higher.
// What makes it quick on a long note is how each step answers those
// questions. The height of every measured line is the font's cell height
// (GDI gives an extent the cell height whatever the characters, and an empty
// line is measured as that height), so the text's height is the line count
// times the cell height, known from the font's metrics at once. The lines are
// measured for their width only as far as the question needs: "narrower"
// ends at the first line that is as wide as the area, "wider" at the first
// line that is wider. A fit then costs one full measurement, at the end,
// rather than one per step.
#include <climits>
#include <cstdint>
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

std::int64_t CountLines(TextSpan text) {
    std::int64_t count = 0;
    TextLine line{};
    for (std::size_t pos = 0; NextTextLine(text, pos, line);) ++count;
    return count;
}

// The text in the font of one step, selected into the context while the
// object lives; it answers the rule's four comparisons with the area. The
// made font is deleted once the context has its old one back.
class TextInFont {
public:
    TextInFont(HDC hdc, const LOGFONTA& lf, TextSpan text, std::int64_t lineCount)
        : font_(CreateFontIndirectA(&lf)), select_(hdc, font_.get()), hdc_(hdc), text_(text) {
        TEXTMETRICA tm{};
        height_ = GetTextMetricsA(hdc, &tm) ? lineCount * tm.tmHeight : 0;
    }

    // The widest line is 0 wide when there is no line.
    bool NarrowerThan(LONG width) const { return 0 < width && !AnyLine([width](LONG w) { return w >= width; }); }
    bool WiderThan(LONG width) const { return 0 > width || AnyLine([width](LONG w) { return w > width; }); }
    bool LowerThan(LONG height) const { return height_ < height; }
    bool HigherThan(LONG height) const { return height_ > height; }
    // What painting will measure in this font.
    SIZE Size() const { return MeasureTextBlock(hdc_, text_); }

private:
    template <typename Pred>
    bool AnyLine(Pred pred) const {
        TextLine line{};
        for (std::size_t pos = 0; NextTextLine(text_, pos, line);) {
            if (line.length == 0) continue;  // no width
            const int count = line.length > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(line.length);
            SIZE size{0, 0};
            GetTextExtentPoint32A(hdc_, line.bytes, count, &size);
            if (pred(size.cx)) return true;
        }
        return false;
    }

    ScopedFont font_;
    SelectGuard select_;
    HDC hdc_;
    TextSpan text_;
    std::int64_t height_ = 0;
};

}  // namespace

SIZE StepFontToArea(HDC hdc, LOGFONTA& lf, TextSpan text, SIZE area) {
    const std::int64_t lines = CountLines(text);
    std::optional<TextInFont> t;
    // The font of the step before goes (the context gets its own back) before
    // the next one is made.
    auto measure = [&] {
        t.reset();
        t.emplace(hdc, lf, text, lines);
    };
    measure();
    // Each condition asks about the height first: that costs no measuring.
    while ((t->LowerThan(area.cy) || t->NarrowerThan(area.cx)) && Magnitude(lf.lfHeight) <= kGrowWhileAtMost) {
        Grow(lf);
        measure();
    }
    while ((t->HigherThan(area.cy) || t->WiderThan(area.cx)) && Magnitude(lf.lfHeight) >= kShrinkWhileAtLeast) {
        Shrink(lf);
        measure();
    }
    return t->Size();
}
