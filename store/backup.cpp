// Tavimel.Bak: before a save puts its new file in place of the data file,
// the file about to be replaced gets the name Tavimel.Bak; a run that found
// the data file damaged keeps that file there instead, untouched by its saves.
#include "store/backup.h"

#include "shell/build_config.h"
#include "shell/scoped.h"
#include "store/data_file.h"

namespace {

// Tavimel.Bak is made under this name first and then renamed, so that it is
// always a whole file, whatever moment the program is killed at. An 8.3
// name, as the 16-bit platform needs.
constexpr char kBackupTempName[] = "Tavimel.Bkt";
constexpr DWORD kCopyPiece = 32768;

enum class Found {
    kEveryBackup,  // every save keeps the file it replaces
    kOwed,         // the file as found must be kept before it is replaced
    kKept,         // Tavimel.Bak holds the file as found; it stays so
};

// What the load found of the data file at `path`.
struct FoundDataFile {
    std::string path;
    Found state = Found::kEveryBackup;
};
FoundDataFile found;

bool IsAbsent(const std::string& path) {
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The whole file behind `hFrom`, from its start, into a new file at `to`,
// flushed. False when any of it cannot be read or written.
bool CopyThrough(HANDLE hFrom, const std::string& to) {
    LARGE_INTEGER size{};
    const LARGE_INTEGER start{};
    if (!GetFileSizeEx(hFrom, &size) || !SetFilePointerEx(hFrom, start, nullptr, FILE_BEGIN)) return false;
    GlobalBlock buffer = GlobalBlock::Alloc(kCopyPiece);
    GlobalLockGuard<BYTE> bytes(buffer.get());
    if (!bytes) return false;
    FileHandle out(CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) return false;
    for (LONGLONG left = size.QuadPart; left > 0;) {
        const DWORD n = left < kCopyPiece ? static_cast<DWORD>(left) : kCopyPiece;
        if (ReadChunked(hFrom, bytes.get(), n) != n || WriteChunked(out.get(), bytes.get(), n) != n) return false;
        left -= n;
    }
    return FlushFileBuffers(out.get()) != 0;
}

// Puts the data file in place of Tavimel.Bak: the file read through `hFrom`
// when one is given, else the file at `dataPath`, given a second name where
// the platform has hard links (a save only ever replaces the data file's
// name, never its bytes) and copied where it has not.
bool CopyAside(const std::string& dataPath, HANDLE hFrom) {
    const std::string temp = PathNextToProgram(kBackupTempName);
    const std::string backup = PathNextToProgram(kBackupFileName);
    if (temp.empty() || backup.empty()) return false;
    DeleteFileA(temp.c_str());  // left by a run that was cut short
    bool made = false;
    if (hFrom) {
        made = CopyThrough(hFrom, temp);
    } else if (build::kHardLinks && CreateHardLinkA(temp.c_str(), dataPath.c_str(), nullptr)) {
        made = true;
    } else {
        FileHandle from(CreateFileA(dataPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
        made = from && CopyThrough(from.get(), temp);
    }
    if (made && MoveFileExA(temp.c_str(), backup.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(temp.c_str());
    return false;
}

}  // namespace

void ForgetFoundDataFile() { found = {}; }

void KeepFoundDataFile(HANDLE hFound, const std::string& dataPath) {
    found.path = dataPath;
    found.state = CopyAside(dataPath, hFound) ? Found::kKept : Found::kOwed;
}

bool BackUpDataFile(const std::string& dataPath) {
    const bool foundHere = found.path == dataPath;
    if (foundHere && found.state == Found::kKept) return true;
    if (IsAbsent(dataPath)) {
        // Nothing is replaced. A file found at start-up that has gone since
        // cannot be kept any more, and Tavimel.Bak stays as it is.
        if (foundHere) found.state = Found::kKept;
        return true;
    }
    const bool kept = CopyAside(dataPath, nullptr);
    // Without the backup of an ordinary save the notes are still better on
    // the disk; the file as found, though, is replaced only once it is kept.
    if (!foundHere || found.state != Found::kOwed) return true;
    if (kept) found.state = Found::kKept;
    return kept;
}
