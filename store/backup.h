// Tavimel.Bak, next to the data file: the file the last save replaced, or,
// in a run that could not read the data file whole, that file as it was
// found at start-up.
#pragma once

#include <windows.h>

#include <string>

inline constexpr const char kBackupFileName[] = "Tavimel.Bak";

// Forgets what an earlier load found: every save keeps the file it replaces.
void ForgetFoundDataFile();

// For a load that could not read the data file at `dataPath` whole: copies
// the file, through the handle it was read with, to Tavimel.Bak. Where that
// fails, the copy is owed and made before the first save replaces the file.
// Either way Tavimel.Bak is not written again in this run.
void KeepFoundDataFile(HANDLE hFound, const std::string& dataPath);

// Called by a save, once its new file is written and before it replaces the
// data file at `dataPath`: keeps the file about to be replaced as
// Tavimel.Bak. That is done where it can be; false only when the file as
// found at start-up is still owed and cannot be kept, and the save must then
// leave the data file as it is.
bool BackUpDataFile(const std::string& dataPath);
