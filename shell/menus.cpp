// The system menu of the main window and NoteMenu, built once when the main
// window is created.
#include "shell/app.h"
#include "shell/main_window.h"

#include <iterator>

namespace {

struct MenuEntry {
    UINT id;
    const char* text;  // null: a separator
};

// Sizing the main window makes no sense: it always stays minimised.
constexpr UINT kRemovedSystemCommands[] = {SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE, SC_SIZE};

constexpr MenuEntry kSystemMenuItems[] = {
    {IDM_AUTOSAVE, "オートセーブ"},
    {IDM_SETTINGS, "設定"},
    {IDM_NEW, "新規"},
};

constexpr MenuEntry kNoteMenuItems[] = {
    {IDM_TOPMOST, "常に上面"},
    {IDM_COLOR, "色指定"},
    {0, nullptr},
    {IDM_NEW, "新規"},
    {IDM_EXIT, "終了"},
    {IDM_PEEL, "はがす"},
    {IDM_PARK, "一時待避"},
    {0, nullptr},
    {IDM_PASTE, "貼付"},
    {IDM_COPY, "複写"},
    {0, nullptr},
    {IDM_LOADBMP, "BMPﾌｧｲﾙ読込"},
    {IDM_AUTOZOOM, "オートズーム"},
    {0, nullptr},
    {IDM_EDITTEXT, "テキスト編集"},
};
static_assert(std::size(kNoteMenuItems) == 15);

void AppendEntries(HMENU hMenu, const MenuEntry* first, const MenuEntry* last) {
    for (const MenuEntry* e = first; e != last; ++e)
        AppendMenuA(hMenu, e->text ? MF_STRING : MF_SEPARATOR, e->id, e->text);
}

}  // namespace

void BuildMenus(HWND hWnd) {
    hSysMenu = GetSystemMenu(hWnd, FALSE);
    for (UINT command : kRemovedSystemCommands) DeleteMenu(hSysMenu, command, MF_BYCOMMAND);
    AppendEntries(hSysMenu, std::begin(kSystemMenuItems), std::end(kSystemMenuItems));

    hNoteMenu = CreatePopupMenu();
    AppendEntries(hNoteMenu, std::begin(kNoteMenuItems), std::end(kNoteMenuItems));
}
