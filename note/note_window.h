// The note window: its procedure and the handlers it hands messages to.
#pragma once

#include <windows.h>

extern HCURSOR hSavedCursor;
extern POINT ptMenu;

extern "C" LRESULT CALLBACK ChildWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Painting (paint.cpp): paints the whole note into hdc, which may be a
// window's paint context or a memory bitmap's.
void PaintNote(HWND hWnd, HDC hdc);

// Mouse (mouse.cpp).
void OnNoteLButtonDown(HWND hWnd, LPARAM lParam);
void OnNoteLButtonDblClk(HWND hWnd, LPARAM lParam);
void StoreWindowRect(HWND hWnd);  // rcWindow from the window's current rectangle
// The corner code (0, 4, 5, 7, 8) for a press at (x, y) in a client area of W × H.
int HitCornerCode(LPARAM lParam, int clientWidth, int clientHeight);

// Menu and commands (menu_commands.cpp).
void OnNoteRButtonDown(HWND hWnd, LPARAM lParam);
void OnNoteCommand(HWND hWnd, WPARAM wParam);

// Parking and always-on-top (parking.cpp).
void ParkNote(HWND hWnd);
void ToggleTopmost(HWND hWnd);
// Whether the note is in the topmost band (its one always-on-top state).
bool IsNoteTopmost(HWND hWnd);
// Puts the note into or out of the topmost band without activating it.
void KeepTopmostState(HWND hWnd, bool topmost);
void OnNoteTimer(HWND hWnd, WPARAM wParam);
// True from parking until the note comes back; a note that goes is forgotten.
bool IsNoteParked(HWND hWnd);
void ForgetParkedNote(HWND hWnd);
// The program changed the note's size (a picture put in, an auto-zoom fit):
// rcWindow takes the size the window has now, so that the note is saved at
// that size. A parked note keeps its place to return to, with the new size.
void StoreNoteSize(HWND hWnd);
