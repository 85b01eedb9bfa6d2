// Not built yet: placeholder so that the library links.
#include "text/text_dialog.h"

TextDialogLayoutRecord TextDialogLayout{};
void EditNoteText(HWND) {}
INT_PTR CALLBACK TextInput(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
