// Paths of the files that lie next to the program's executable.
#include <new>

#include "shell/app.h"
#include "shell/build_config.h"
#include "store/data_file.h"
#include "store/file_ops.h"

namespace {

// The longest path the system hands out (the \\?\ form), with its zero;
// Windows 3.1 takes the buffer's size as a signed 16-bit count (its paths
// are DOS paths of at most 128 bytes).
constexpr DWORD kLongestPath = build::kWin16 ? 32767 : 32768;

// The module's path into a buffer of `size` characters; empty when it does
// not fit.
template <typename Char, typename Call>
std::basic_string<Char> ModulePath(DWORD size, Call getModuleFileName) {
    std::basic_string<Char> module(size, Char{});
    const DWORD length = getModuleFileName(hInst, module.data(), size);
    if (length == 0 || length >= size) return {};
    module.resize(length);
    return module;
}

// The program's own path in the program's form of a path (file_ops.h); empty
// when it does not fit. A short buffer first: that is where nearly every
// program lies, and each save asks for its files' paths.
std::string ProgramPath() {
    if constexpr (build::kWin16) {
        std::string module = ModulePath<char>(MAX_PATH, GetModuleFileNameA);
        return module.empty() ? ModulePath<char>(kLongestPath, GetModuleFileNameA) : module;
    } else {
        std::wstring module = ModulePath<wchar_t>(MAX_PATH, GetModuleFileNameW);
        if (module.empty()) module = ModulePath<wchar_t>(kLongestPath, GetModuleFileNameW);
        return module.empty() ? std::string() : NarrowPath(module.data(), static_cast<int>(module.size()));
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
