// Paths of the files that lie next to the program's executable.
#include <new>

#include "shell/app.h"
#include "shell/build_config.h"
#include "store/data_file.h"
#include "store/file_ops.h"

namespace {

// The longest path the system hands out (the \\?\ form), with its zero.
constexpr DWORD kLongestPath = 32768;

// The program's own path in the program's form of a path (file_ops.h); empty
// when it does not fit.
std::string ProgramPath() {
    if constexpr (build::kWin16) {
        std::string module(kLongestPath, '\0');
        const DWORD length = GetModuleFileNameA(hInst, module.data(), kLongestPath);
        if (length == 0 || length >= kLongestPath) return {};
        module.resize(length);
        return module;
    } else {
        std::wstring module(kLongestPath, L'\0');
        const DWORD length = GetModuleFileNameW(hInst, module.data(), kLongestPath);
        if (length == 0 || length >= kLongestPath) return {};
        return NarrowPath(module.data(), static_cast<int>(length));
    }
}

}  // namespace

std::string PathNextToProgram(const char* name) {
    if (!name) return {};
    try {
        // A full buffer means the path was cut short, and a shortened path
        // would name some other file: then there is no path at all.
        const std::string module = ProgramPath();
        if (module.empty()) return {};
        // Drive and directory with its trailing separator; the file name goes.
        const std::size_t end = module.find_last_of("\\/:");
        std::string path = end == std::string::npos ? std::string() : module.substr(0, end + 1);
        path += name;
        if (path.size() >= kLongestPath) return {};
        return path;
    } catch (const std::bad_alloc&) {
        return {};
    }
}
