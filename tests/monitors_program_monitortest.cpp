// The whole program on two monitors: notes stored on the second monitor come
// back exactly there; when that monitor goes while the program runs, they come
// onto the one that is left and are saved there; started on one monitor, the
// program brings them onto it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/app.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/e2e_support.h"
#include "tests/monitor_support.h"
#include "tests/store_support.h"

using namespace monitor_tests;
using e2e::WaitForProgram;
using testing_support::ChildProcess;
using testing_support::ProgramUnderTest;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace {

// Ties one stored top-left corner to the places where the note must show up. `withOne` is a single
// POINT because both programs agree once only the primary is left: in each case it equals the
// `win16` place of `withBoth`.
struct StoredCase {
    const char* name;
    POINT saved;
    Place withBoth;   // started on two monitors
    POINT withOne;    // after the second has gone, and started on one monitor
};

// A note that must come back to the primary keeps 8 pixels of its width there: from x 1300 it
// rests at 1024 - 8 = 1016, from x -500 at 8 - 128 = -120, with its right edge at 8. The boundary
// cases stay put even on one monitor, since they already reach further in: 24 pixels at x 1000, 28
// at x -100. Within a layout the expected places all differ, so one window cannot satisfy two
// cases.
std::vector<StoredCase> Cases() {
    if (SecondSide() == Side::Left)
        return {
            {"well inside the second monitor", {-500, 200}, {{-500, 200}, {8 - kW, 200}}, {8 - kW, 200}},
            {"in the second monitor's bottom left corner", {-790, 560}, {{-790, 560}, {8 - kW, 560}}, {8 - kW, 560}},
            {"over the boundary, mostly on the second", {-100, 100}, {{-100, 100}, {-100, 100}}, {-100, 100}},
            {"on the primary", {300, 300}, {{300, 300}, {300, 300}}, {300, 300}},
        };
    return {
        {"well inside the second monitor", {1300, 200}, {{1300, 200}, {1016, 200}}, {1016, 200}},
        {"in the second monitor's bottom right corner", {1690, 560}, {{1690, 560}, {1016, 560}}, {1016, 560}},
        {"over the boundary, mostly on the second", {1000, 100}, {{1000, 100}, {1000, 100}}, {1000, 100}},
        {"on the primary", {300, 300}, {{300, 300}, {300, 300}}, {300, 300}},
    };
}

// Records follow the order of `cases`; ExpectSavedAt relies on that when it compares by index.
// Each note's text is its case name with an explicit terminating NUL.
std::string DataFileOf(const std::vector<StoredCase>& cases) {
    std::string bytes;
    for (const StoredCase& c : cases) bytes += store_test::StoredAt(c.saved, kW, kH, std::string(c.name) + '\0');
    return bytes;
}

// The stored rectangle of each record of a data file, in order.
std::vector<RECT> SavedPlaces(const std::string& data) {
    std::vector<RECT> places;
    for (const NoteFileHeader& h : store_test::HeadersOf(data))
        places.push_back({h.rcWindow[0], h.rcWindow[1], h.rcWindow[2], h.rcWindow[3]});
    return places;
}

// A note window of the program at each of `places`, one for each stored note.
void ExpectNotesAt(const ChildProcess& program, const std::vector<StoredCase>& cases,
                   const std::vector<POINT>& places) {
    // The rectangles are gathered once and then searched for each case, so the order in which the
    // windows are listed does not matter.
    std::vector<RECT> windows;
    for (HWND note : program.Windows(kNoteClass)) {
        RECT r{};
        GetWindowRect(note, &r);
        windows.push_back(r);
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const RECT wanted{places[i].x, places[i].y, places[i].x + kW, places[i].y + kH};
        bool found = false;
        for (const RECT& r : windows) found = found || EqualRect(&r, &wanted);
        std::string seen;
        for (const RECT& r : windows) seen += " " + RectText(r);
        EXPECT_TRUE(found) << "no note at " << RectText(wanted) << "; notes at" << seen;
    }
}

void ExpectSavedAt(const std::string& data, const std::vector<StoredCase>& cases, const std::vector<POINT>& places) {
    const std::vector<RECT> saved = SavedPlaces(data);
    // A wrong count must end the check here, because the loop below indexes `saved` by case.
    ASSERT_EQ(saved.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const RECT wanted{places[i].x, places[i].y, places[i].x + kW, places[i].y + kH};
        EXPECT_TRUE(EqualRect(&saved[i], &wanted)) << "saved " << RectText(saved[i]) << ", wanted " << RectText(wanted);
    }
}

// The message is only posted, so the wait for the process to exit is what lets the caller read the
// data file afterwards.
void CloseProgram(ChildProcess& program, HWND main) {
    PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.Wait(10000), 0u);
}

}  // namespace

TEST(TwoMonitorsProgram, NotesOnTheSecondMonitorStayAndComeBackWhenItGoes) {
    ASSERT_TRUE(TwoMonitorsShown());
    // Declared before both program runs so that it is destroyed after them: the output stays off
    // for the second run and returns even when an ASSERT leaves the test early.
    SecondOutputBack outputBack;
    const std::vector<StoredCase> cases = Cases();
    std::vector<POINT> withBoth, withOne;
    for (const StoredCase& c : cases) {
        withBoth.push_back(c.withBoth.expected());
        withOne.push_back(c.withOne);
    }
    TempDir dir;
    const std::string exe = dir.file("Tavimel.exe");
    const std::string dataFile = dir.file(kDataFileName);
    // The program runs as a copy in the temporary folder, beside the data file written for it.
    ASSERT_TRUE(CopyFileA(ProgramUnderTest().c_str(), exe.c_str(), FALSE)) << ProgramUnderTest();
    const std::string stored = DataFileOf(cases);
    ASSERT_TRUE(WriteFileBytes(dataFile, stored));

    {
        SCOPED_TRACE("started on two monitors, and the second one goes");
        ChildProcess program(exe, dir.path());
        HWND main = WaitForProgram(program, cases.size(), dataFile);
        ASSERT_NE(main, nullptr);
        ExpectNotesAt(program, cases, withBoth);

        ASSERT_TRUE(SwitchSecondOutput(false));
        // Each send waits for the window to answer, at most 5 seconds, so the notes have had their
        // chance to move before they are checked.
        SendDisplayChange(program.Windows());
        ExpectNotesAt(program, cases, withOne);
        CloseProgram(program, main);
        ExpectSavedAt(ReadFileBytes(dataFile), cases, withOne);
    }
    {
        SCOPED_TRACE("started on one monitor");
        // The first run saved the moved places. Without the original bytes the notes would start
        // on the primary already, and this run would not show that loading brings them there.
        ASSERT_TRUE(WriteFileBytes(dataFile, stored));
        ChildProcess program(exe, dir.path());
        HWND main = WaitForProgram(program, cases.size(), dataFile);
        ASSERT_NE(main, nullptr);
        ExpectNotesAt(program, cases, withOne);
        CloseProgram(program, main);
        ExpectSavedAt(ReadFileBytes(dataFile), cases, withOne);
    }
}
