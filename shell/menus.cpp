// The system menu of the main window and NoteMenu, built once when the main
// window is created.
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/ui_text.h"

namespace {

// Sizing the main window makes no sense: it always stays minimised.
constexpr UINT kRemovedSystemCommands[] = {SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE, SC_SIZE};

}  // namespace

void BuildMenus(HWND hWnd) {
    hSysMenu = GetSystemMenu(hWnd, FALSE);
    for (UINT command : kRemovedSystemCommands) DeleteMenu(hSysMenu, command, MF_BYCOMMAND);
    ui::AppendMenuItems(hSysMenu, ui::kSystemMenuItems);

    hNoteMenu = CreatePopupMenu();
    ui::AppendMenuItems(hNoteMenu, ui::kNoteMenuItems);
}
