// The font stepping of the auto-zoom fit (fit.cpp, font_steps.cpp).
#pragma once

#include <windows.h>

#include "text/text_layout.h"

// Grows lf.lfHeight one unit at a time while the text is narrower or lower
// than the area (up to a magnitude of 72), then shrinks it while the text is
// wider or higher (down to 1); gives the text's size in the final font. The
// context is given back the font it held.
SIZE StepFontToArea(HDC hdc, LOGFONTA& lf, TextSpan text, SIZE area);
