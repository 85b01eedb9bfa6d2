// Notes come back from the data file where they were saved, unless they
// would lie off this screen: then the keep-on-screen rule brings them back
// within reach. Runs on the 640 x 480 display, smaller than the one the
// fixture's notes were placed for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/data_file.h"
#include "tests/store_support.h"
#include "tests/text_support.h"

using testing_support::ProgramFolder;
using testing_support::ScreenSize;
using testing_support::WriteFileBytes;
using text_tests::SameRect;
using text_tests::WindowRectOf;

TEST(TextLoad, NotesOffThisScreenAreBroughtWithinReach) {
    ProgramFolder folder;
    const SIZE screen = ScreenSize();
    const std::int16_t sw = static_cast<std::int16_t>(screen.cx), sh = static_cast<std::int16_t>(screen.cy);
    constexpr std::int16_t w = 128, h = 32;
    // Smaller than the 8 pixels the rule keeps on the screen.
    constexpr std::int16_t tiny = 6;
    struct LoadCase {
        const char* name;
        POINT saved;
        POINT expected;
        SIZE size = {w, h};
    };
    const LoadCase cases[] = {
        {"far off, up and to the left", {-3000, -3000}, {8 - w, 8 - h}},
        {"right edge exactly at 8", {8 - w, 100}, {8 - w, 100}},
        {"bottom edge at 7", {100, 7 - h}, {100, 8 - h}},
        {"left and top edges exactly at Sw - 8 and Sh - 8", {sw - 8, sh - 8}, {sw - 8, sh - 8}},
        {"left edge at Sw - 7", {sw - 7, 50}, {sw - 8, 50}},
        // Saved on a 1024 x 768 screen, near its bottom right corner.
        {"saved on a larger screen", {900, 700}, {900 > sw - 8 ? sw - 8 : 900, 700 > sh - 8 ? sh - 8 : 700}},
        {"at the top left corner of the screen", {0, 0}, {0, 0}},
        {"wholly on the screen, at its bottom right", {sw - w, sh - h}, {sw - w, sh - h}},
        // Wholly on the screen too, but with less than 8 pixels of it there
        // beside the edge.
        {"a tiny note at the left edge", {0, 100}, {8 - tiny, 100}, {tiny, tiny}},
        {"a tiny note in the bottom right corner", {sw - tiny, sh - tiny}, {sw - 8, sh - 8}, {tiny, tiny}},
    };
    std::string file;
    for (const LoadCase& c : cases)
        file += store_test::StoredAt(c.saved, c.size.cx, c.size.cy, std::string("note") + '\0');
    ASSERT_TRUE(WriteFileBytes(folder.file(kDataFileName), file));

    LoadNotes(hWndMain);
    const std::vector<HGLOBAL> records = store_test::Records();
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const LoadCase& c = cases[i];
        SCOPED_TRACE(c.name);
        const NoteRecord rec = store_test::RecordAt(records[i]);
        const RECT window = WindowRectOf(rec.hWnd);
        EXPECT_EQ(window.left, c.expected.x);
        EXPECT_EQ(window.top, c.expected.y);
        EXPECT_EQ(window.right - window.left, c.size.cx);
        EXPECT_EQ(window.bottom - window.top, c.size.cy);
        // Where it now is, is where it will be saved.
        EXPECT_TRUE(SameRect(ToRect(rec.rcWindow), window));
        // The extent stays the stored rectangle; the rule moves windows only.
        const RECT saved{c.saved.x, c.saved.y, c.saved.x + c.size.cx, c.saved.y + c.size.cy};
        EXPECT_TRUE(SameRect(ToRect(rec.rcExtent), saved));
    }
}
