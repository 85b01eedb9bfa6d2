// The store's file calls: wide on Win32, ANSI on the 16-bit platform.
#include "store/file_ops.h"

#include "shell/build_config.h"

namespace {

// A failed open comes back as INVALID_HANDLE_VALUE, which each opener below puts into its
// FileHandle unchecked. The WidePath temporary lives to the end of the full expression, so its
// pointer holds for the whole call.
HANDLE Create(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    if constexpr (build::kWin16)
        return CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
    else
        return CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

}  // namespace

std::wstring WidePath(const std::string& path) {
    // The first call only measures. As the length is passed explicitly, neither call counts a
    // closing zero: the 5 UTF-8 bytes of "C:\é" give n = 4. An empty path makes the call return 0,
    // and the result is an empty string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
    return wide;
}

// `length` counts wide characters without the closing zero; -1 would put that zero inside the
// returned string.
std::string NarrowPath(const wchar_t* path, int length) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, path, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(n > 0 ? n : 0, '\0');
    // For CP_UTF8 the last two arguments must be null, or the call fails.
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, path, length, narrow.data(), n, nullptr, nullptr);
    return narrow;
}

FileHandle CreateFileToWrite(const std::string& path) {
    return FileHandle(Create(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
}

// Writers are not shared with, so this fails while a handle from CreateFileToWrite is still open
// on the file.
FileHandle OpenFileToRead(const std::string& path) {
    return FileHandle(Create(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
}

FileHandle OpenFileShared(const std::string& path) {
    return FileHandle(Create(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL));
}

// CreateFile opens a folder only with FILE_FLAG_BACKUP_SEMANTICS.
FileHandle OpenFolderToQuery(const std::string& path) {
    return FileHandle(Create(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
}

DWORD FileAttributesAt(const std::string& path) {
    if constexpr (build::kWin16)
        return GetFileAttributesA(path.c_str());
    else
        return GetFileAttributesW(WidePath(path).c_str());
}

namespace {

// The second code means that a folder on the way is missing. Other errors, such as a denied
// access, do not prove the name free.
bool IsNotFound(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

bool IsAbsent(const std::string& path) {
    return FileAttributesAt(path) == INVALID_FILE_ATTRIBUTES && IsNotFound(GetLastError());
}

bool RemoveFileAt(const std::string& path) {
    const DWORD attributes = FileAttributesAt(path);
    // The one query says whether anything is there: a save asks this of
    // names that are mostly absent.
    if (attributes == INVALID_FILE_ATTRIBUTES) return IsNotFound(GetLastError());
    if constexpr (build::kWin16) {
        // A folder that still holds something is not removed, and the result is then false.
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryA(path.c_str()) != 0;
        return DeleteFileA(path.c_str()) != 0;
    } else {
        const std::wstring wide = WidePath(path);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(wide.c_str()) != 0;
        return DeleteFileW(wide.c_str()) != 0;
    }
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when `to` is taken, so no file is overwritten.
bool RenameToFreeName(const std::string& from, const std::string& to) {
    if constexpr (build::kWin16)
        return MoveFileA(from.c_str(), to.c_str()) != 0;
    else
        return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

// On the 16-bit side DeleteFileA also fails when there is nothing to delete; IsAbsent tells that
// case, which may go on, from a refusal, which may not.
bool ReplaceByRename(const std::string& from, const std::string& to) {
    if constexpr (build::kWin16) {
        // No rename over a file: the one there goes first, and `to` is
        // missing for the moment between the two steps.
        if (!DeleteFileA(to.c_str()) && !IsAbsent(to)) return false;
        return MoveFileA(from.c_str(), to.c_str()) != 0;
    } else {
        return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
}

namespace {

constexpr wchar_t kLongPrefix[] = L"\\\\?\\";
constexpr std::size_t kLongPrefixLength = 4;
// The longest path the system hands out, with its zero.
constexpr DWORD kLongestPath = 32768;

std::wstring WithoutLongPrefix(const std::wstring& path) {
    return path.compare(0, kLongPrefixLength, kLongPrefix) == 0 ? path.substr(kLongPrefixLength) : path;
}

}  // namespace

// Any failure gives back `path` unchanged, so the caller always has a name to use but cannot tell
// a failure from a path without links.
std::string FinalPathOf(const std::string& path) {
    if constexpr (build::kWin16) {
        return path;
    } else {
        const std::wstring wide = WidePath(path);
        // No access at all: a file another program holds is followed too.
        FileHandle file(CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!file) return path;
        // Mostly the path fits a short buffer; the call says when it needs
        // more (the length with its zero), and is asked once again then.
        std::wstring final(MAX_PATH, L'\0');
        DWORD n = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                            FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        // On success n leaves out the zero, on a short buffer it includes it. A path of 300
        // characters first returns 301; the second call, with 301 characters of room, returns 300
        // and passes the check below.
        if (n >= final.size() && n <= kLongestPath) {
            final.assign(n, L'\0');
            n = GetFinalPathNameByHandleW(file.get(), final.data(), static_cast<DWORD>(final.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        }
        if (n == 0 || n >= final.size() || final.compare(0, kLongPrefixLength + 4, L"\\\\?\\UNC") == 0) return path;
        // Cuts off the unused zeros, which would otherwise count in the comparison and the
        // conversion.
        final.resize(n);
        final = WithoutLongPrefix(final);
        // Both sides lose the prefix, so a caller's path already in the long form still compares
        // equal.
        const std::wstring own = WithoutLongPrefix(wide);
        // The same path, perhaps in other letters: no link on the way.
        if (CompareStringOrdinal(final.c_str(), static_cast<int>(final.size()), own.c_str(), static_cast<int>(own.size()),
                                 TRUE) == CSTR_EQUAL)
            return path;
        // MAX_PATH is 260, so from 248 characters on the prefix goes back, as plain paths near
        // that limit are refused by some calls; 247 stays plain.
        if (final.size() >= MAX_PATH - 12) final = kLongPrefix + final;
        return NarrowPath(final.c_str(), static_cast<int>(final.size()));
    }
}

std::string SiblingPath(const std::string& path, const char* name) {
    // The separator is kept: "C:\a\b.dat" with "x.tmp" gives "C:\a\x.tmp", and "C:b.dat" gives
    // "C:x.tmp". Without a separator the result is the bare name.
    const std::size_t slash = path.find_last_of("\\/:");
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + name;
}

// CreateHardLinkW takes the new name first, the reverse of this order. It fails when `link` exists
// or lies on another volume.
bool LinkSecondName(const std::string& existing, const std::string& link) {
    if constexpr (build::kHardLinks)
        return CreateHardLinkW(WidePath(link).c_str(), WidePath(existing).c_str(), nullptr) != 0;
    else
        return false;
}
