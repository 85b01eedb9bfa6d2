// The hourglass while a file is worked on.
#include "shell/wait_cursor.h"

#include <windows.h>

namespace {

HCURSOR hCursorBeforeWait = nullptr;

}  // namespace

void ShowWaitCursor(bool on) {
    if (on)
        hCursorBeforeWait = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    else
        SetCursor(hCursorBeforeWait);
}
