// The files beside the data file that hold earlier contents of it:
// Tavimel.Bak, the file the last save replaced; and Tavimel.001, Tavimel.002
// ..., each a data file as a start-up found it when it could not be read
// whole, which no save ever touches.
#pragma once

#include <windows.h>

#include <string>

inline constexpr const char kBackupFileName[] = "Tavimel.Bak";
// The kept files found damaged: this name with the extension 001 to 999.
inline constexpr const char kFoundFilePrefix[] = "Tavimel.";
inline constexpr int kFoundFileLimit = 999;

// Forgets what an earlier load found: every save keeps the file it replaces.
void ForgetFoundDataFile();

// For a load that could not read the file at `foundPath` whole: copies the
// file, through the handle it was read with, under the first free name of
// Tavimel.001 to Tavimel.999, and gives that name (without the folder).
// Empty when it could not be kept: the copy is then owed and tried again at
// each save, and until it is made no save replaces or removes that file.
// Either way Tavimel.Bak stays as it is for the rest of the run: the whole
// save before the damaged one.
std::string KeepFoundDataFile(HANDLE hFound, const std::string& foundPath);

// True when a save may replace or remove the file at `path`: it is not the
// file found damaged while its copy is still owed. An owed copy is tried
// again first.
bool MayReplace(const std::string& path);

// Called by a save before its new file replaces the data file at
// `dataPath`: keeps the file about to be replaced as Tavimel.Bak, except in
// a run that found a damaged file. False when a backup was due and could not
// be made; the notes are safe all the same.
bool BackUpDataFile(const std::string& dataPath);
