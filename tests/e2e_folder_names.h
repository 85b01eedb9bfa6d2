// The whole program in folders whose names hold letters outside the
// system's code page (é, Ł, メモ): it finds its notes there, shows them, and
// saves them and its settings there. Included by the test of each lane whose
// code page lacks some of them (main: 932; western: 1252).
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/app.h"
#include "shell/build_config.h"
#include "store/data_file.h"
#include "tests/e2e_support.h"
#include "tests/support/harness.h"

namespace e2e_folder_names {

using namespace testing_support;
using namespace e2e;

inline std::wstring TempRootW() {
    wchar_t buf[MAX_PATH];
    GetTempPathW(MAX_PATH, buf);
    return buf;
}

inline bool WriteWide(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    const BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    return ok && done == bytes.size();
}

inline std::string ReadWide(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "(missing)";
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD done = 0;
    if (!bytes.empty()) ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    CloseHandle(h);
    bytes.resize(done);
    return bytes;
}

// A folder of that name under the temporary folder, gone with the object.
class WideFolder {
public:
    explicit WideFolder(const std::wstring& name)
        : path_(TempRootW() + name + L"-" + std::to_wstring(GetCurrentProcessId())) {
        made_ = CreateDirectoryW(path_.c_str(), nullptr) != 0;
    }
    ~WideFolder() {
        WIN32_FIND_DATAW found;
        HANDLE find = FindFirstFileW((path_ + L"\\*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW(file(found.cFileName).c_str());
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(path_.c_str());
    }
    WideFolder(const WideFolder&) = delete;
    WideFolder& operator=(const WideFolder&) = delete;
    bool made() const { return made_; }
    std::wstring file(const std::wstring& name) const { return path_ + L"\\" + name; }

private:
    std::wstring path_;
    bool made_ = false;
};

// True when the system's code page has every letter of the name.
inline bool InCodePage(const wchar_t* name) {
    BOOL defaulted = FALSE;
    char buf[64];
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name, -1, buf, sizeof buf, nullptr, &defaulted);
    return !defaulted;
}

inline void RunInFoldersOfAnyName() {
    const std::string data = DataFile(kTwoNotes);
    int tried = 0;
    for (const wchar_t* name : {L"notes-\u00e9", L"notes-\u0141", L"\u30e1\u30e2"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        // The 16-bit program has the ANSI calls alone: its folder's name
        // must be one of the code page.
        if (build::kWin16 && !InCodePage(name)) continue;
        ++tried;
        WideFolder folder(name);
        ASSERT_TRUE(folder.made());
        const std::string built = ProgramUnderTest();
        ASSERT_TRUE(CopyFileW(std::wstring(built.begin(), built.end()).c_str(), folder.file(L"Tavimel.exe").c_str(),
                              FALSE));
        ASSERT_TRUE(WriteWide(folder.file(L"Tavimel.Dat"), data));

        ChildProcess program(folder.file(L"Tavimel.exe"), TempRootW());
        ASSERT_TRUE(program.started());
        HWND main = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                const std::vector<HWND> mains = program.Windows(kMainClass);
                main = mains.size() == 1 ? mains[0] : nullptr;
                if (!main || program.Windows(kNoteClass).size() != kTwoNotes.size()) return false;
                // The load is over once the program has closed the file.
                HANDLE h = CreateFileW(folder.file(L"Tavimel.Dat").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                       0, nullptr);
                if (h == INVALID_HANDLE_VALUE) return false;
                CloseHandle(h);
                return true;
            },
            10000))
            << "the stored notes did not show: " << program.Windows(kNoteClass).size() << " notes, "
            << program.Windows("#32770").size() << " boxes, exit " << program.Wait(0);
        for (const FixtureNote& n : kTwoNotes) EXPECT_NE(NoteAt(program, n.rc), nullptr);
        EXPECT_TRUE(program.Windows("#32770").empty()) << "a message at start";
        // Spoilt, so that only a save into this folder makes it whole again.
        ASSERT_TRUE(WriteWide(folder.file(L"Tavimel.Dat"), "spoilt"));
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.Wait(10000), 0u);
        EXPECT_EQ(ReadWide(folder.file(L"Tavimel.Dat")), data);
        EXPECT_EQ(ReadWide(folder.file(L"Tavimel.Bak")), "spoilt");
        EXPECT_EQ(GetPrivateProfileIntW(L"Config", L"AutoSave", -1, folder.file(L"TAVIMEL.INI").c_str()), 0u);
    }
    EXPECT_GT(tried, 0) << "no folder name was tried";
}

}  // namespace e2e_folder_names
