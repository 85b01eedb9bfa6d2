// Paths of the files that lie next to the program's executable.
#include <new>

#include "shell/app.h"
#include "shell/build_config.h"
#include "store/data_file.h"

namespace {

// The longest path the system hands out (the \\?\ form), with its zero;
// Windows 3.1 takes the buffer's size as a signed 16-bit count (its paths
// are DOS paths of at most 128 bytes).
constexpr DWORD kLongestPath = build::kWin16 ? 32767 : 32768;

}  // namespace

std::string PathNextToProgram(const char* name) {
    if (!name) return {};
    try {
        std::string module(kLongestPath, '\0');
        const DWORD length = GetModuleFileNameA(hInst, module.data(), kLongestPath);
        // A full buffer means the path was cut short, and a shortened path
        // would name some other file: give no path at all.
        if (length == 0 || length >= kLongestPath) return {};
        module.resize(length);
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
