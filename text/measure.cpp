// Not built yet: placeholder so that the library links.
#include "text/text_layout.h"

SIZE MeasureTextBlock(HDC, TextSpan) { return {0, 0}; }
void DrawTextLines(HDC, int, int, TextSpan) {}
