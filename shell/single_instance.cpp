// One instance per data file. A second instance would show the same notes
// and, when it ended, write its own over what the first had saved; so a
// start finds the mutex named for its data file and gives up when another
// instance holds it. Copies of the program in other folders have other data
// files and run side by side.
#include <cstdint>
#include <cstdio>
#include <string>

#include "shell/main_window.h"
#include "store/data_file.h"

namespace {

std::wstring Widen(const std::string& text) {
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

}  // namespace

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
    mutex_ = CreateMutexA(nullptr, FALSE, InstanceMutexName(dataFile).c_str());
    heldElsewhere_ = mutex_ && GetLastError() == ERROR_ALREADY_EXISTS;
}

DataFileClaim::~DataFileClaim() {
    if (mutex_) CloseHandle(mutex_);
}
