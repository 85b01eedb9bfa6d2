// The program's course from start to end: classes, main window, stored
// notes, message loop.
#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/main_window.h"

int TavimelMain(HINSTANCE hInstance, [[maybe_unused]] HINSTANCE hPrevInstance) {
    if constexpr (build::kWin16) {
        if (hPrevInstance) return 0;
    }
    try {
        // The data file lies next to the program; its path needs the instance.
        hInst = hInstance;
        const DataFileClaim claim;
        if (claim.heldElsewhere()) return 0;

        if (!RegisterWindowClasses(hInstance)) return 0;
        if (!CreateMainWindow(hInstance)) return 0;

        MSG msg{};
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (hNoteMenu) DestroyMenu(hNoteMenu);
        hNoteMenu = nullptr;
        return static_cast<int>(msg.wParam);
    } catch (...) {
        return 0;
    }
}
