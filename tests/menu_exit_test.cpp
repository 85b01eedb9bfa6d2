// Exit chosen from a note's menu in the running program: every note is
// saved before any window goes, and the program ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/app.h"
#include "store/data_file.h"
#include "tests/note_menu_choice.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

std::string StoredTextNote(RECT place, COLORREF back, bool topmost, const std::string& content) {
    NoteFileHeader h{};
    h.nKind = 0;
    h.bAutoZoom = 0;
    const std::int16_t rect[4] = {static_cast<std::int16_t>(place.left), static_cast<std::int16_t>(place.top),
                                  static_cast<std::int16_t>(place.right), static_cast<std::int16_t>(place.bottom)};
    std::memcpy(h.rcWindow, rect, sizeof rect);
    std::memcpy(h.rcWindowCopy, rect, sizeof rect);
    h.lfHeight = -13;
    h.lfWeight = 400;
    h.lfBytes[4] = 128;  // lfCharSet: SHIFTJIS_CHARSET
    std::strcpy(h.lfFaceName, "IPAGothic");
    h.crText = 0x0000FF;
    h.crBack = back;
    h.bTopmost = topmost ? 1 : 0;
    h.cbContent = static_cast<std::uint32_t>(content.size());
    std::string bytes(reinterpret_cast<const char*>(&h), sizeof h);
    return bytes + content;
}

HWND NoteAt(const ChildProcess& program, LONG x, LONG y) {
    for (HWND h : program.Windows("ChildMemo")) {
        RECT r{};
        GetWindowRect(h, &r);
        if (r.left == x && r.top == y && IsWindowVisible(h)) return h;
    }
    return nullptr;
}

TEST(NoteMenuExit, SavesEveryNoteAndEndsTheProgram) {
    TempDir dir;
    const std::string exe = dir.file("Tavimel.exe");
    ASSERT_TRUE(CopyFileA(ProgramUnderTest().c_str(), exe.c_str(), FALSE));
    const std::string stored = StoredTextNote({100, 200, 228, 232}, 0x80FFFF, false, std::string("Hello\r\nmemo\0", 12)) +
                               StoredTextNote({400, 300, 528, 340}, 0xFFC080, true, std::string("second\0\0", 8));
    ASSERT_TRUE(WriteFileBytes(dir.file("Tavimel.Dat"), stored));
    ASSERT_TRUE(WriteFileBytes(dir.file("TAVIMEL.INI"), "[Config]\r\nAutoSave=0\r\nSaveTime=300\r\nWaitTime=30\r\n"));

    ChildProcess program(exe, dir.path());
    ASSERT_TRUE(program.started());
    HWND note = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (note = NoteAt(program, 100, 200)) && NoteAt(program, 400, 300); }, 10000));

    // A real right-button press at client (10, 20) of the first note.
    ASSERT_TRUE(note_menu::Choose(program, {110, 220}, IDM_EXIT));
    EXPECT_EQ(program.Wait(10000), 0u);
    // Both notes were written from their records before the windows went,
    // so the file holds them exactly as they were loaded.
    const std::string saved = ReadFileBytes(dir.file("Tavimel.Dat"));
    EXPECT_EQ(saved.size(), stored.size());
    EXPECT_TRUE(saved == stored);
    EXPECT_NE(ReadFileBytes(dir.file("TAVIMEL.INI")).find("AutoSave=0"), std::string::npos);
}

}  // namespace
