// Not built yet: placeholder so that the library links.
#include "text/text_layout.h"

TextSpan TextOfBlock(const void* b, SIZE_T n) { return {static_cast<const char*>(b), n}; }
bool NextTextLine(TextSpan, std::size_t&, TextLine&) { return false; }
