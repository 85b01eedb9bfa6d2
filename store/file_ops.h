// The store's calls on the platform's files, all in this one place. A path
// is the program's own form of it: UTF-8 in the 32- and 64-bit programs,
// which hand it to the wide calls, so that a folder of any name is reached
// whatever the system's code page; the code page's bytes in the 16-bit
// program, whose platform has only the ANSI calls (and whose real form maps
// these few calls onto its DOS calls: open, create, delete, rename to a name
// that does not exist, commit).
#pragma once

#include <windows.h>

#include <string>

#include "shell/scoped.h"

// A new, empty file at `path` for writing alone, made whether or not one was
// there; no other program may open it meanwhile.
FileHandle CreateFileToWrite(const std::string& path);
// An existing file for reading, which other programs may read meanwhile.
FileHandle OpenFileToRead(const std::string& path);
// A file opened for reading and writing, made when it is not there, that
// every other program may open, write and delete meanwhile.
FileHandle OpenFileShared(const std::string& path);

// A folder opened for asking after its identity.
FileHandle OpenFolderToQuery(const std::string& path);

// The file's attributes; INVALID_FILE_ATTRIBUTES (with the error set) when
// there is none.
DWORD FileAttributesAt(const std::string& path);
// True when nothing at all has that name.
bool IsAbsent(const std::string& path);
// Removes the file (and an empty folder in its place); true when nothing of
// that name is left.
bool RemoveFileAt(const std::string& path);
// Gives the file `from` the name `to`, which must not exist.
bool RenameToFreeName(const std::string& from, const std::string& to);
// Gives the file `from` the name `to` in place of the file there, if any.
// Win32 does it in one step; the 16-bit platform deletes `to` first, and
// leaves `from` as it is when `to` cannot be deleted.
bool ReplaceByRename(const std::string& from, const std::string& to);
// A second name `link` for the file `existing`, where the platform has hard
// links (never on the 16-bit platform).
bool LinkSecondName(const std::string& existing, const std::string& link);

// The file's own path once every symbolic link on the way is followed; the
// path itself when it names no link (or nothing), and always on the 16-bit
// platform, which has no links.
std::string FinalPathOf(const std::string& path);
// The path of the file `name` in the folder of the file at `path`.
std::string SiblingPath(const std::string& path, const char* name);

// The path as the wide calls take it (Win32 only).
std::wstring WidePath(const std::string& path);
// A wide path in the program's own form (Win32 only).
std::string NarrowPath(const wchar_t* path, int length);
