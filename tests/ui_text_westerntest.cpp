// The menus and message boxes on a Western Windows, code page 1252 (the
// "western" lane of scripts/test.sh).
#include "tests/ui_text_checks.h"

extern const UINT kLaneCodePage = 1252;
