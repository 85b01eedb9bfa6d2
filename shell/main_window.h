// What the shell's own files share: the menus, the main window's commands and
// the one-instance guard.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "shell/scoped.h"

// Styles of the main window: it stays minimised and is never used as a window.
inline constexpr DWORD kMainWindowStyle = WS_MINIMIZE | WS_VISIBLE | WS_CLIPCHILDREN | WS_SYSMENU;
static_assert(kMainWindowStyle == 0x32080000);

// Size of a new note made from the system menu, centred on the screen.
inline constexpr int kNewNoteWidth = 128;
inline constexpr int kNewNoteHeight = 32;

// Builds hSysMenu from the window's system menu and creates hNoteMenu
// (menus.cpp).
void BuildMenus(HWND hWnd);

// The main window's system commands (main_window.cpp).
void MakeCentredNote();
void ToggleAutoSave(HWND hWnd);
// Kills the auto-save timer, saves every note and destroys the main window,
// which takes the notes with it.
void SaveAndEnd(HWND hWnd);
// This copy's note windows, topmost first, as the z-order has them.
std::vector<HWND> NotesInZOrder();

// The name of the mutex that one instance holds for the data file at
// `dataFilePath`, free of backslashes and short enough for an object name
// (single_instance.cpp): from the identity of the folder that holds it, the
// same by whatever name the folder is reached; where that cannot be had,
// InstanceMutexName.
std::string DataFileGuardName(const std::string& dataFilePath);
// The name from the path's spelling: the same for every spelling of one
// path that differs only in case.
std::string InstanceMutexName(const std::string& dataFilePath);

// The file next to the data file whose first byte an instance keeps locked.
inline constexpr char kGuardFileName[] = "Tavimel.Lck";

// Held while an instance works on the data file next to it.
class DataFileClaim {
public:
    DataFileClaim();
    ~DataFileClaim();
    DataFileClaim(const DataFileClaim&) = delete;
    DataFileClaim& operator=(const DataFileClaim&) = delete;
    // True when another running instance works on the same data file.
    bool heldElsewhere() const { return heldElsewhere_; }

private:
    void ClaimByMutex(const std::string& dataFile);
    void ClaimByLock();

    HANDLE mutex_ = nullptr;
    FileHandle lockFile_;
    bool heldElsewhere_ = false;
};
