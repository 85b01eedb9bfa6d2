// Tavimel.Bak and the kept files found damaged. Each is made under a working
// name first and then renamed, so that under its own name it is always a
// whole file, whatever moment the program is killed at.
#include "store/backup.h"

#include <cstdio>

#include "shell/build_config.h"
#include "shell/scoped.h"
#include "store/chunked_io.h"
#include "store/file_ops.h"

namespace {

// Working names, 8.3 as the 16-bit platform needs.
constexpr const char* kBackupTempNames[] = {"Tavimel.Bkt", "Tavimel.Bk2"};
constexpr char kFoundTempName[] = "Tavimel.Kpt";
constexpr DWORD kCopyPiece = 32768;

// What the load found of the data file.
enum class Found {
    kEveryBackup,  // read whole: every save keeps the file it replaces
    kOwed,         // damaged, and its copy is still to be made
    kKept,         // damaged, and copied under a name of its own
};

struct FoundDataFile {
    std::string path;  // the file that was loaded
    Found state = Found::kEveryBackup;
};
FoundDataFile found;

// The whole file behind `hFrom`, from its start, into a new file at `to`,
// flushed. False when any of it cannot be read or written.
bool CopyThrough(HANDLE hFrom, const std::string& to) {
    LARGE_INTEGER size{};
    const LARGE_INTEGER start{};
    if (!GetFileSizeEx(hFrom, &size) || !SetFilePointerEx(hFrom, start, nullptr, FILE_BEGIN)) return false;
    GlobalBlock buffer = GlobalBlock::Alloc(kCopyPiece);
    GlobalLockGuard<BYTE> bytes(buffer.get());
    if (!bytes) return false;
    FileHandle out = CreateFileToWrite(to);
    if (!out) return false;
    for (LONGLONG left = size.QuadPart; left > 0;) {
        const DWORD n = left < kCopyPiece ? static_cast<DWORD>(left) : kCopyPiece;
        if (ReadChunked(hFrom, bytes.get(), n) != n || WriteChunked(out.get(), bytes.get(), n) != n) return false;
        left -= n;
    }
    return FlushFileBuffers(out.get()) != 0;
}

// The copy of the file at `from` (through `hFrom` when given) under the
// working name `temp`, then renamed to `to`. Where the platform has hard
// links and `mayLink` allows, the copy is a second name of the file (a save
// only ever replaces the data file's name, never its bytes); a file another
// program holds cannot be renamed by any of its names under Wine, and is
// copied then.
bool CopyAs(const std::string& from, HANDLE hFrom, const std::string& temp, const std::string& to,
            bool (*rename)(const std::string&, const std::string&), bool mayLink) {
    if (!RemoveFileAt(temp)) return false;  // left by a run that was cut short
    if (hFrom) return CopyThrough(hFrom, temp) && rename(temp, to);
    if (mayLink && LinkSecondName(from, temp)) {
        if (rename(temp, to)) return true;
        // A name of a held file may not go either: it stays in the way.
        if (!RemoveFileAt(temp)) return false;
    }
    FileHandle file = OpenFileToRead(from);
    return file && CopyThrough(file.get(), temp) && rename(temp, to);
}

// Tavimel.Bak from the data file. A working name that cannot be cleared (a
// folder with files in it, or a second name of a held data file that a
// save before this one left) is stepped around; after the second kind, the
// backup is a copy.
bool CopyToBackup(const std::string& dataPath) {
    const std::string backup = SiblingPath(dataPath, kBackupFileName);
    // A folder in the backup's place, if empty, is cleared; one with files
    // in it makes the backup fail.
    const DWORD attributes = FileAttributesAt(backup);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) && !RemoveFileAt(backup))
        return false;
    bool mayLink = true;
    for (const char* name : kBackupTempNames) {
        const std::string temp = SiblingPath(dataPath, name);
        if (CopyAs(dataPath, nullptr, temp, backup, ReplaceByRename, mayLink)) return true;
        RemoveFileAt(temp);
        mayLink = false;
    }
    return false;
}

// The first free kept name beside the file found, without the folder; empty
// when all are taken.
std::string FreeFoundName() {
    for (int n = 1; n <= kFoundFileLimit; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%03d", kFoundFilePrefix, n);
        if (IsAbsent(SiblingPath(found.path, name))) return name;
    }
    return {};
}

// The file as found under a free kept name; gives the name, or empty.
std::string CopyFoundFile(HANDLE hFrom) {
    const std::string temp = SiblingPath(found.path, kFoundTempName);
    const std::string name = FreeFoundName();
    if (name.empty()) return {};
    if (CopyAs(found.path, hFrom, temp, SiblingPath(found.path, name.c_str()), RenameToFreeName, false)) return name;
    RemoveFileAt(temp);
    return {};
}

}  // namespace

void ForgetFoundDataFile() { found = {}; }

std::string KeepFoundDataFile(HANDLE hFound, const std::string& foundPath) {
    ForgetFoundDataFile();
    found.path = foundPath;
    const std::string name = CopyFoundFile(hFound);
    found.state = name.empty() ? Found::kOwed : Found::kKept;
    return name;
}

bool MayReplace(const std::string& path) {
    if (found.state != Found::kOwed || found.path != path) return true;
    // A file found damaged that has gone since cannot be kept any more.
    if (IsAbsent(path)) {
        found.state = Found::kKept;
        return true;
    }
    // Read again by name: the handle of the load is closed.
    FileHandle file = OpenFileToRead(path);
    if (!file || CopyFoundFile(file.get()).empty()) return false;
    found.state = Found::kKept;
    return true;
}

bool BackUpDataFile(const std::string& dataPath) {
    // The run that found a damaged file leaves Tavimel.Bak the save before it.
    if (found.state != Found::kEveryBackup) return true;
    // Nothing is replaced.
    if (IsAbsent(dataPath)) return true;
    return CopyToBackup(dataPath);
}
