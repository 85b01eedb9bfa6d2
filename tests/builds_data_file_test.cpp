// One data file, three programs: what each build writes, every other build
// reads back into the same notes and writes again byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/app.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

// The programs that pair. The lane of the 16-bit program tests the NE file
// in a 32-bit prefix, which cannot run the 64-bit program: there the NE file
// takes its place (the other lanes pair the 64-bit program with the rest).
std::vector<std::string> Programs() {
    std::vector<std::string> programs = {"Tavimel.exe", "Tavimel16-profile.exe", "Tavimel64.exe"};
    const std::string underTest = ProgramUnderTestFile();
    if (std::find(programs.begin(), programs.end(), underTest) == programs.end()) programs.back() = underTest;
    return programs;
}

NoteFileHeader Header(int kind, RECT rc, std::uint32_t cbContent) {
    NoteFileHeader h{};
    h.nKind = static_cast<std::int16_t>(kind);
    const std::int16_t r[4] = {static_cast<std::int16_t>(rc.left), static_cast<std::int16_t>(rc.top),
                               static_cast<std::int16_t>(rc.right), static_cast<std::int16_t>(rc.bottom)};
    std::memcpy(h.rcWindow, r, sizeof r);
    std::memcpy(h.rcWindowCopy, r, sizeof r);
    h.cbContent = cbContent;
    return h;
}

std::string Bytes(const NoteFileHeader& h) { return std::string(reinterpret_cast<const char*>(&h), sizeof h); }

// A text note in a face of its own, a topmost auto-zoomed picture, and a
// text note partly off the top-left of the screen.
std::string Fixture() {
    std::string text = "共有のメモ\r\nshared note";
    text.resize(text.size() + 2, '\0');
    NoteFileHeader t = Header(NOTE_TEXT, {120, 140, 320, 220}, static_cast<std::uint32_t>(text.size()));
    t.lfHeight = -21;
    t.lfWeight = FW_BOLD;
    t.lfBytes[0] = 1;             // italic
    t.lfBytes[3] = SHIFTJIS_CHARSET;
    std::strcpy(t.lfFaceName, "IPAGothic");
    t.crText = RGB(0, 0, 160);
    t.crBack = RGB(255, 255, 160);

    // 8 x 4 pixels at 24 bits: rows of 24 bytes.
    std::string dib(40 + 24 * 4, '\0');
    BITMAPINFOHEADER bih{};
    bih.biSize = 40;
    bih.biWidth = 8;
    bih.biHeight = 4;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    bih.biSizeImage = 24 * 4;
    std::memcpy(dib.data(), &bih, sizeof bih);
    for (int i = 0; i < 24 * 4; ++i) dib[40 + i] = static_cast<char>((i * 37) & 0xFF);
    NoteFileHeader p = Header(NOTE_BITMAP, {500, 300, 514, 310}, static_cast<std::uint32_t>(dib.size()));
    p.bAutoZoom = 1;
    p.bTopmost = 1;
    p.crBack = RGB(200, 230, 255);

    std::string edge = "端";
    edge.resize(edge.size() + 2, '\0');
    NoteFileHeader e = Header(NOTE_TEXT, {-60, -10, 68, 22}, static_cast<std::uint32_t>(edge.size()));
    e.lfHeight = -13;
    e.crBack = kDefaultBack;

    return Bytes(t) + text + Bytes(p) + dib + Bytes(e) + edge;
}

struct RunResult {
    std::string saved;
    std::vector<RECT> noteRects;
    std::vector<bool> topmost;
};

// Runs one program on `data` in a folder of its own, reads its notes'
// places, closes it (which saves) and returns what it left.
RunResult RunProgram(const std::string& program, const std::string& data) {
    RunResult result;
    TempDir dir;
    const std::string exe = dir.file("Tavimel.exe");
    EXPECT_TRUE(CopyFileA(BuiltProgram(program.c_str()).c_str(), exe.c_str(), FALSE)) << program;
    EXPECT_TRUE(WriteFileBytes(dir.file(kDataFileName), data));
    ChildProcess child(exe, dir.path());
    EXPECT_TRUE(child.started()) << program;
    if (!child.started()) return result;
    EXPECT_TRUE(PumpUntil([&] { return child.Windows(kNoteClass).size() == 3 && !child.Windows(kMainClass).empty(); },
                          10000))
        << program << " did not show its notes";
    Pump(200);
    for (HWND note : child.Windows(kNoteClass)) {
        RECT rc;
        GetWindowRect(note, &rc);
        result.noteRects.push_back(rc);
        result.topmost.push_back((GetWindowLongA(note, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0);
    }
    const auto mains = child.Windows(kMainClass);
    if (!mains.empty()) PostMessageA(mains.front(), WM_CLOSE, 0, 0);
    EXPECT_EQ(child.Wait(10000), 0u) << program << " did not end";
    result.saved = ReadFileBytes(dir.file(kDataFileName));
    return result;
}

}  // namespace

TEST(DataFileAcrossBuilds, EveryBuildReadsWhatEveryOtherWrote) {
    const std::vector<std::string> programs = Programs();
    for (const std::string& program : programs)
        if (!FileExists(BuiltProgram(program.c_str()))) GTEST_SKIP() << program << " is not built (CONFIGS)";

    const std::string fixture = Fixture();
    const RECT expected[] = {{120, 140, 320, 220}, {500, 300, 514, 310}, {-60, -10, 68, 22}};
    for (const std::string& writer : programs) {
        const RunResult written = RunProgram(writer, fixture);
        EXPECT_EQ(written.saved, fixture) << writer << " changed the notes it read";
        for (const std::string& reader : programs) {
            SCOPED_TRACE(writer + " -> " + reader);
            const RunResult read = RunProgram(reader, written.saved);
            EXPECT_EQ(read.saved, written.saved);
            ASSERT_EQ(read.noteRects.size(), 3u);
            int topmostCount = 0;
            for (size_t i = 0; i < read.noteRects.size(); ++i) {
                bool known = false;
                for (const RECT& rc : expected) known = known || SameRect(rc, read.noteRects[i]);
                EXPECT_TRUE(known) << "note at " << read.noteRects[i].left << "," << read.noteRects[i].top;
                if (read.topmost[i]) {
                    ++topmostCount;
                    EXPECT_TRUE(SameRect(read.noteRects[i], expected[1]));
                }
            }
            EXPECT_EQ(topmostCount, 1);
        }
    }
}
