// One instance per data file. A second instance would show the same notes
// and, when it ended, write its own over what the first had saved; so a
// start finds the mutex named for its data file and gives up when another
// instance holds it. Copies of the program in other folders have other data
// files and run side by side.
//
// The name comes from the identity of the folder that holds the data file,
// not from how its path is spelt: the same folder is reached through other
// names too (a second drive letter, a symbolic link or junction, a subst
// drive, a mapped drive beside its UNC path).
//
// A mutex is known only to the system it was made in. Under Wine that is one
// prefix's server, and a folder's identity changes when a drive letter is
// mapped onto it while the program runs; so beside the mutex the instance
// holds a lock on the first byte of Tavimel.Lck in the folder, which Wine
// takes on the Unix file itself, for every prefix and every name of it.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "shell/build_config.h"
#include "shell/main_window.h"
#include "store/data_file.h"
#include "store/file_ops.h"

namespace {

// The program's form of a path in UTF-16 (file_ops.h).
std::wstring Widen(const std::string& text) {
    if constexpr (!build::kWin16) return WidePath(text);
    const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The folder in its long form, so that a start through a short (8.3) name
// meets the same mutex.
std::wstring LongForm(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos) return path;
    const std::wstring folder = path.substr(0, slash + 1);
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetLongPathNameW(folder.c_str(), buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return path;
    std::wstring full(buffer, n);
    if (full.back() != L'\\') full += L'\\';
    return full + path.substr(slash + 1);
}

// The volume's serial number and the folder's file index, which together
// name one folder of one volume; nothing when the folder cannot be opened
// or the file system gives no index.
std::optional<std::string> FolderIdentityName(const std::string& dataFilePath) {
    const std::size_t slash = dataFilePath.find_last_of("\\/");
    if (slash == std::string::npos) return std::nullopt;
    const FileHandle folder = OpenFolderToQuery(dataFilePath.substr(0, slash + 1));
    if (!folder) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const BOOL got = GetFileInformationByHandle(folder.get(), &info);
    if (!got || (info.nFileIndexHigh == 0 && info.nFileIndexLow == 0)) return std::nullopt;
    char name[64];
    std::snprintf(name, sizeof name, "Tavimel.Dat-%08lx-%08lx%08lx", static_cast<unsigned long>(info.dwVolumeSerialNumber),
                  static_cast<unsigned long>(info.nFileIndexHigh), static_cast<unsigned long>(info.nFileIndexLow));
    return std::string(name);
}

// True when an object of that name exists that this user may not open: it
// was made by an instance of another user.
bool HeldByAnotherUser(const std::string& name) {
    HANDLE h = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (h) {
        CloseHandle(h);
        return true;
    }
    return GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace

std::string DataFileGuardName(const std::string& dataFilePath) {
    if (std::optional<std::string> identity = FolderIdentityName(dataFilePath)) return *identity;
    // Without the folder's identity, its spelling: the same for every
    // spelling that differs only in case or in short names.
    return InstanceMutexName(dataFilePath);
}

std::string InstanceMutexName(const std::string& dataFilePath) {
    std::wstring path = LongForm(Widen(dataFilePath));
    // File names are compared without case, so the name is too.
    if (!path.empty()) CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    // FNV-1a over the UTF-16 units: a fixed-length name whatever the path's
    // length, and no backslash, which object names reserve for namespaces.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (wchar_t c : path) {
        hash ^= static_cast<std::uint16_t>(c);
        hash *= 0x100000001b3ull;
    }
    char name[48];
    std::snprintf(name, sizeof name, "Tavimel.Dat-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

DataFileClaim::DataFileClaim() {
    const std::string dataFile = PathNextToProgram(kDataFileName);
    // Without a path the program can use no data file, so there is nothing
    // to share.
    if (dataFile.empty()) return;
    ClaimByMutex(dataFile);
    if (!heldElsewhere_) ClaimByLock();
}

void DataFileClaim::ClaimByLock() {
    // A folder the program may not write to has no lock file; the mutex
    // alone guards it.
    lockFile_ = OpenFileShared(PathNextToProgram(kGuardFileName));
    if (!lockFile_) return;
    if (LockFile(lockFile_.get(), 0, 0, 1, 0)) return;
    heldElsewhere_ = GetLastError() == ERROR_LOCK_VIOLATION;
}

void DataFileClaim::ClaimByMutex(const std::string& dataFile) {
    const std::string name = DataFileGuardName(dataFile);
    // In the namespace of the whole machine, so that users logged on side by
    // side meet there too; where the platform has none, or refuses this
    // program a name in it, in the session's own.
    const std::string global = "Global\\" + name;
    mutex_ = CreateMutexA(nullptr, FALSE, global.c_str());
    if (mutex_) {
        heldElsewhere_ = GetLastError() == ERROR_ALREADY_EXISTS;
        return;
    }
    if (GetLastError() == ERROR_ACCESS_DENIED && HeldByAnotherUser(global)) {
        heldElsewhere_ = true;
        return;
    }
    mutex_ = CreateMutexA(nullptr, FALSE, name.c_str());
    heldElsewhere_ = mutex_ && GetLastError() == ERROR_ALREADY_EXISTS;
}

DataFileClaim::~DataFileClaim() {
    // The lock goes with its handle.
    if (mutex_) CloseHandle(mutex_);
}
