// The store's file calls: wide on Win32, ANSI on the 16-bit platform.
#include "store/file_ops.h"

#include "shell/build_config.h"

namespace {

HANDLE Create(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags) {
    if constexpr (build::kWin16)
        return CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr);
    else
        return CreateFileW(WidePath(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
}

}  // namespace

std::wstring WidePath(const std::string& path) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), n);
    return wide;
}

std::string NarrowPath(const wchar_t* path, int length) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, path, length, nullptr, 0, nullptr, nullptr);
    std::string narrow(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, path, length, narrow.data(), n, nullptr, nullptr);
    return narrow;
}

FileHandle CreateFileToWrite(const std::string& path) {
    return FileHandle(Create(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
}

FileHandle OpenFileToRead(const std::string& path) {
    return FileHandle(Create(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN));
}

FileHandle OpenFileShared(const std::string& path) {
    return FileHandle(Create(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL));
}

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

bool IsAbsent(const std::string& path) {
    if (FileAttributesAt(path) != INVALID_FILE_ATTRIBUTES) return false;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

bool RemoveFileAt(const std::string& path) {
    const DWORD attributes = FileAttributesAt(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return IsAbsent(path);
    if constexpr (build::kWin16) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryA(path.c_str()) != 0;
        return DeleteFileA(path.c_str()) != 0;
    } else {
        const std::wstring wide = WidePath(path);
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(wide.c_str()) != 0;
        return DeleteFileW(wide.c_str()) != 0;
    }
}

bool RenameToFreeName(const std::string& from, const std::string& to) {
    if constexpr (build::kWin16)
        return MoveFileA(from.c_str(), to.c_str()) != 0;
    else
        return MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0;
}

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

bool LinkSecondName(const std::string& existing, const std::string& link) {
    if constexpr (build::kHardLinks)
        return CreateHardLinkW(WidePath(link).c_str(), WidePath(existing).c_str(), nullptr) != 0;
    else
        return false;
}
