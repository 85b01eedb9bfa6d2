// The menus and message boxes on a Japanese Windows, code page 932.
#include "tests/ui_text_checks.h"

extern const UINT kLaneCodePage = 932;
