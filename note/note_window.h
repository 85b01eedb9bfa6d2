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
void OnNoteTimer(HWND hWnd, WPARAM wParam);
