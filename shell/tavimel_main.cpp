// The program's course from start to end: classes, main window, stored
// notes, message loop.
#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/main_window.h"
#include "shell/running_copy.h"

int TavimelMain(HINSTANCE hInstance, HINSTANCE hPrevInstance) {
    try {
        // The data file lies next to the program; its path needs the instance.
        hInst = hInstance;
        const DataFileClaim claim;
        if constexpr (build::kWin16) {
            // The 16-bit program returns at once when its platform names a
            // previous instance. Win32 always passes null there, so on it
            // the previous instance is the one holding the data file.
            if (hPrevInstance || claim.heldElsewhere()) return 0;
        } else {
            // hPrevInstance is always null on Win32; a second instance is
            // refused for the data file's sake (single_instance.cpp), and
            // the running one shows its notes instead.
            if (claim.heldElsewhere()) {
                BringRunningCopyForward();
                return 0;
            }
        }

        if (!RegisterWindowClasses(hInstance)) return 0;
        MSG msg{};
        if (CreateMainWindow(hInstance)) {
            while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        if (hNoteMenu) DestroyMenu(hNoteMenu);
        hNoteMenu = nullptr;
        return static_cast<int>(msg.wParam);
    } catch (...) {
        return 0;
    }
}
