// The font stepping rule of the auto-zoom fit written out word for word, with
// the whole text measured at every step: what the fit tests and the fit
// benchmark hold the program's stepping against.
#pragma once

#include <windows.h>

#include <cstdlib>

#include "shell/scoped.h"
#include "text/text_layout.h"

namespace stepping_rule {

// Grows lfHeight one unit away from zero while the text is narrower or lower
// than the area and |lfHeight| <= 71, then shrinks it one unit towards zero
// while the text is wider or higher and |lfHeight| >= 2; gives the size of the
// last measurement.
inline SIZE StepLiterally(HDC hdc, LOGFONTA& lf, TextSpan text, SIZE area) {
    auto measure = [&] {
        ScopedFont font(CreateFontIndirectA(&lf));
        SelectGuard select(hdc, font.get());
        return MeasureTextBlock(hdc, text);
    };
    auto magnitude = [&] { return std::labs(lf.lfHeight); };
    SIZE size = measure();
    while ((size.cx < area.cx || size.cy < area.cy) && magnitude() <= 71) {
        lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight - 1 : lf.lfHeight + 1;
        size = measure();
    }
    while ((size.cx > area.cx || size.cy > area.cy) && magnitude() >= 2) {
        lf.lfHeight = lf.lfHeight < 0 ? lf.lfHeight + 1 : lf.lfHeight - 1;
        size = measure();
    }
    return size;
}

}  // namespace stepping_rule
