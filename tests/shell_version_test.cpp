// The version resource of the built program, read back as Explorer's
// Properties read it: GetFileVersionInfo and VerQueryValue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/build_config.h"
#include "tests/support/harness.h"
#include "tavimel_version.h"

using namespace testing_support;

namespace {

std::wstring Wide(const std::string& text, UINT codePage = CP_ACP) {
    const int n = MultiByteToWideChar(codePage, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.c_str(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

class VersionInfo {
public:
    explicit VersionInfo(const std::string& program) {
        const std::wstring path = Wide(program);
        DWORD handle = 0;
        const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
        if (size == 0) return;
        data_.resize(size);
        if (!GetFileVersionInfoW(path.c_str(), 0, size, data_.data())) data_.clear();
    }
    bool found() const { return !data_.empty(); }

    // The block at `path`, with its length (in characters for a text).
    const void* Query(const std::wstring& path, UINT* length = nullptr) const {
        void* value = nullptr;
        UINT n = 0;
        if (!VerQueryValueW(data_.data(), path.c_str(), &value, &n)) return nullptr;
        if (length) *length = n;
        return value;
    }
    // A text of the string table, or "(none)" when it has no such entry.
    std::wstring Text(const std::wstring& table, const std::wstring& name) const {
        UINT n = 0;
        const auto* value = static_cast<const wchar_t*>(Query(L"\\StringFileInfo\\" + table + L"\\" + name, &n));
        if (!value) return L"(none)";
        std::wstring text(value, n);
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        return text;
    }

private:
    std::vector<BYTE> data_;
};

}  // namespace

TEST(VersionResource, CarriesTheVersionInItsNumbersAndTexts) {
    const VersionInfo info(ProgramUnderTest());
    ASSERT_TRUE(info.found()) << ProgramUnderTest();
    UINT length = 0;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(info.Query(L"\\", &length));
    ASSERT_NE(fixed, nullptr);
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD versionMS = MAKELONG(TAVIMEL_VERSION_MINOR, TAVIMEL_VERSION_MAJOR);
    EXPECT_EQ(fixed->dwFileVersionMS, versionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, versionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "neither a debug nor a pre-release build";
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // The texts are the program's: Japanese, code page 932; one table only.
    const auto* translation = static_cast<const WORD*>(info.Query(L"\\VarFileInfo\\Translation", &length));
    ASSERT_NE(translation, nullptr);
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0411);
    EXPECT_EQ(translation[1], 932);

    const std::wstring version = Wide(TAVIMEL_VERSION_TEXT);
    EXPECT_EQ(version, L"1.41") << "the version of this release";
    EXPECT_EQ(version, std::to_wstring(TAVIMEL_VERSION_MAJOR) + L"." + std::to_wstring(TAVIMEL_VERSION_MINOR));
    struct Entry {
        const wchar_t* name;
        std::wstring text;
    };
    const Entry entries[] = {
        {L"ProductName", L"Tavimel"},
        {L"FileDescription", L"Tavimel デスクトップの付箋"},
        {L"FileVersion", version},
        {L"ProductVersion", version},
        {L"InternalName", L"Tavimel"},
        // Each build names its own file: Tavimel.exe, Tavimel64.exe, ...
        {L"OriginalFilename", Wide(TAVIMEL_PROGRAM_FILE)},
    };
    for (const Entry& e : entries) EXPECT_EQ(info.Text(L"041103A4", e.name), e.text) << e.name;

    // The main window's caption is made from the same version.
    // and names the build: Tavimel64.exe is the 64-bit one.
    const char* caption = build::kWin16 ? "Tavimel V1.41" : sizeof(void*) == 8 ? "Tavimel V1.41(64)" : "Tavimel V1.41(32)";
    EXPECT_STREQ(build::kMainCaption, caption);
    EXPECT_EQ(std::string(TAVIMEL_PROGRAM_FILE) == "Tavimel64.exe", sizeof(void*) == 8);
}

// The Windows 3.1 program carries the same version, and says it is made for
// 16-bit Windows on MS-DOS: that is what its Properties show.
TEST(VersionResource, OfThe16BitProgramNamesItsSystem) {
    const std::string program = BuiltProgram("Tavimel16.exe");
    if (!FileExists(program)) GTEST_SKIP() << "Tavimel16.exe is not built (CONFIGS)";
    const VersionInfo info(program);
    ASSERT_TRUE(info.found()) << program;
    UINT length = 0;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(info.Query(L"\\", &length));
    ASSERT_NE(fixed, nullptr);
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(TAVIMEL_VERSION_MINOR, TAVIMEL_VERSION_MAJOR)));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_DOS_WINDOWS16));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}
