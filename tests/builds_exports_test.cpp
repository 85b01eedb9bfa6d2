// The built program exports its window and dialog procedures under their
// names: mixed case in the 32-bit and 64-bit programs, upper case in the
// 16-bit profile, and never the other build's names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/build_config.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

constexpr const char* kMixedCase[] = {"MainWndProc", "ChildWndProc", "TextInput", "ConfigDialog"};
constexpr const char* kUpperCase[] = {"MAINWNDPROC", "CHILDWNDPROC", "TEXTINPUT", "CONFIGDIALOG"};

// The program file mapped as an image, without running or resolving anything.
class ProgramImage {
public:
    explicit ProgramImage(const std::string& path)
        : module_(LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES)) {}
    ~ProgramImage() {
        if (module_) FreeLibrary(module_);
    }
    ProgramImage(const ProgramImage&) = delete;
    ProgramImage& operator=(const ProgramImage&) = delete;
    HMODULE get() const { return module_; }
    // The image's extent in memory, from its optional header.
    bool Holds(const void* address) const {
        const auto* base = reinterpret_cast<const BYTE*>(module_);
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const auto* at = static_cast<const BYTE*>(address);
        return at >= base && at < base + nt->OptionalHeader.SizeOfImage;
    }

private:
    HMODULE module_;
};

}  // namespace

TEST(ProgramExports, NameTheProceduresAsTheBuildDoes) {
    const std::string path = ProgramUnderTest();
    ProgramImage image(path);
    ASSERT_NE(image.get(), nullptr) << path << " error " << GetLastError();
    const auto& own = build::kWin16 ? kUpperCase : kMixedCase;
    const auto& other = build::kWin16 ? kMixedCase : kUpperCase;
    std::set<FARPROC> addresses;
    for (const char* name : own) {
        SCOPED_TRACE(name);
        const FARPROC proc = GetProcAddress(image.get(), name);
        ASSERT_NE(proc, nullptr);
        EXPECT_TRUE(image.Holds(reinterpret_cast<const void*>(proc)));
        addresses.insert(proc);
    }
    EXPECT_EQ(addresses.size(), 4u) << "four procedures, one address each";
    for (const char* name : other) EXPECT_EQ(GetProcAddress(image.get(), name), nullptr) << name;
    // On i686 the symbols carry the stdcall suffix; that form is not exported.
    EXPECT_EQ(GetProcAddress(image.get(), "ChildWndProc@16"), nullptr);
    EXPECT_EQ(GetProcAddress(image.get(), "_ChildWndProc@16"), nullptr);
}
