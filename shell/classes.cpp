// The two window classes: the notes' and the main window's.
#include "note/note_window.h"
#include "shell/app.h"

BOOL RegisterNoteClass(HINSTANCE hInstance) {
    WNDCLASSA note{};
    note.style = CS_BYTEALIGNWINDOW | CS_DBLCLKS;
    note.lpfnWndProc = ChildWndProc;
    note.hInstance = hInstance;
    note.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    note.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    note.lpszClassName = kNoteClass;
    return RegisterClassA(&note) != 0;
}

BOOL RegisterWindowClasses(HINSTANCE hInstance) {
    // Without the note class no note can be shown, but the program still
    // starts; only the main window's class decides that.
    RegisterNoteClass(hInstance);

    WNDCLASSA main{};
    main.lpfnWndProc = MainWndProc;
    main.hInstance = hInstance;
    main.hIcon = LoadIconA(hInstance, "TAVIMEL");
    main.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    main.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    main.lpszClassName = kMainClass;
    return RegisterClassA(&main) != 0;
}
