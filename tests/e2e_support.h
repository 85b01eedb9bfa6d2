// What the tests of the whole program share: Tavimel.exe copied into a folder
// of its own with fixture files beside it, waiting for it, and its windows.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/app.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/support/harness.h"

namespace e2e {

using testing_support::ChildProcess;
using testing_support::PumpUntil;
using testing_support::TempDir;

struct FixtureNote {
    RECT rc;
    std::string text;
    bool topmost;
    COLORREF back;
};

// Two notes with text and colours of their own, the second one topmost.
inline const std::vector<FixtureNote> kTwoNotes = {
    {{100, 120, 300, 180}, "Hello\r\nTavimel", false, RGB(255, 255, 128)},
    {{400, 300, 528, 332}, "常に上面", true, RGB(192, 224, 255)},
};

// One stored text note: its 84-byte header and its TextBlock, zero-filled to
// a multiple of 8 bytes.
inline std::string NoteBytes(const FixtureNote& note) {
    std::string content = note.text;
    content.resize((note.text.size() + 2 + 7) / 8 * 8, '\0');
    NoteFileHeader h{};
    h.nKind = NOTE_TEXT;
    const std::int16_t rect[4] = {static_cast<std::int16_t>(note.rc.left), static_cast<std::int16_t>(note.rc.top),
                                  static_cast<std::int16_t>(note.rc.right), static_cast<std::int16_t>(note.rc.bottom)};
    std::memcpy(h.rcWindow, rect, sizeof rect);
    std::memcpy(h.rcWindowCopy, rect, sizeof rect);
    h.lfHeight = -13;
    h.lfWeight = FW_NORMAL;
    h.crText = RGB(0, 0, 0);
    h.crBack = note.back;
    h.bTopmost = note.topmost ? 1 : 0;
    h.cbContent = static_cast<std::uint32_t>(content.size());
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + content;
}

inline std::string DataFile(const std::vector<FixtureNote>& notes) {
    std::string bytes;
    for (const FixtureNote& n : notes) bytes += NoteBytes(n);
    return bytes;
}

inline std::string ThisFolder() {
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    std::string path(buf, n);
    return path.substr(0, path.find_last_of('\\'));
}

inline std::string TempRoot() {
    char buf[MAX_PATH];
    GetTempPathA(sizeof buf, buf);
    return buf;
}

// A copy of the program in a fresh folder, with its two files beside it.
class ProgramCopy {
public:
    ProgramCopy(const std::string& data, const std::string& ini,
                const std::string& program = testing_support::ProgramUnderTest()) {
        EXPECT_TRUE(CopyFileA(program.c_str(), exe().c_str(), FALSE)) << program;
        if (!data.empty()) {
            EXPECT_TRUE(testing_support::WriteFileBytes(file(kDataFileName), data));
        }
        if (!ini.empty()) {
            EXPECT_TRUE(testing_support::WriteFileBytes(file(kIniFileName), ini));
        }
    }
    const std::string& path() const { return dir_.path(); }
    std::string exe() const { return dir_.file("Tavimel.exe"); }
    std::string file(const char* name) const { return dir_.file(name); }

private:
    TempDir dir_;
};

inline bool ClosedByEveryone(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
    CloseHandle(h);
    return true;
}

// The running program's main window once it shows `notes` notes and has
// finished loading its data file, which it closes once every stored note is
// in its place.
inline HWND WaitForProgram(const ChildProcess& program, std::size_t notes, const std::string& dataFile) {
    HWND main = nullptr;
    PumpUntil(
        [&] {
            const std::vector<HWND> mains = program.Windows(kMainClass);
            main = mains.size() == 1 ? mains[0] : nullptr;
            return main && program.Windows(kNoteClass).size() == notes && ClosedByEveryone(dataFile);
        },
        10000);
    return main;
}

using testing_support::SameRect;

inline HWND NoteAt(const ChildProcess& program, const RECT& rc) {
    for (HWND note : program.Windows(kNoteClass)) {
        RECT r;
        GetWindowRect(note, &r);
        if (SameRect(r, rc)) return note;
    }
    return nullptr;
}

struct OwnedNoteSearch {
    HWND main;
    HWND note;
};

inline BOOL CALLBACK FindOwnedNote(HWND hWnd, LPARAM lp) {
    auto* search = reinterpret_cast<OwnedNoteSearch*>(lp);
    char cls[32];
    GetClassNameA(hWnd, cls, sizeof cls);
    if (lstrcmpA(cls, kNoteClass) != 0 || GetWindow(hWnd, GW_OWNER) != search->main) return TRUE;
    search->note = hWnd;
    return FALSE;
}

// A note window of the program whose main window is `main`, or null.
inline HWND NoteOwnedBy(HWND main) {
    OwnedNoteSearch search{main, nullptr};
    EnumWindows(FindOwnedNote, reinterpret_cast<LPARAM>(&search));
    return search.note;
}

// The three ways the program ends, each through the window that receives
// it; false when the window's answer was not the one expected.
struct Ending {
    const char* name;
    bool (*end)(HWND main);
};

inline const Ending kEndings[] = {
    {"CloseFromTheSystemMenu",
     [](HWND main) { return PostMessageA(main, WM_SYSCOMMAND, SC_CLOSE, 0) != 0; }},
    {"EndOfTheSession",
     [](HWND main) {
         DWORD_PTR answer = 0;
         const LRESULT sent =
             SendMessageTimeoutA(main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer);
         // The session may end.
         return sent != 0 && answer == 1;
     }},
    // As NoteMenu sends it back to the note it was opened on.
    {"ExitCommand",
     [](HWND main) {
         HWND note = NoteOwnedBy(main);
         return note && PostMessageA(note, WM_COMMAND, IDM_EXIT, 0) != 0;
     }},
};

}  // namespace e2e
