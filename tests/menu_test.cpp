// NoteMenu on a note: the states it opens with, where it opens, and the
// commands chosen from it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/build_config.h"
#include "store/data_file.h"
#include "tests/menu_support.h"

using namespace menu_tests;

namespace {

bool Checked(UINT state) { return (state & MF_CHECKED) != 0; }
bool Grayed(UINT state) { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }

enum class Content { Empty, Text, Picture };

struct StateCase {
    const char* name;
    Content content;
    bool autoZoom;
    bool topmost;
    // expected
    bool pasteGrayed;     // and read BMP file
    bool editTextGrayed;
};

// In an order in which every state flips from one row to the next, so that
// a state left over from the last opening shows.
constexpr StateCase kStateCases[] = {
    {"text, zoom, topmost", Content::Text, true, true, true, false},
    {"empty", Content::Empty, false, false, false, false},
    {"picture, zoom", Content::Picture, true, false, true, true},
    {"empty, zoom, topmost", Content::Empty, true, true, false, false},
    {"text", Content::Text, false, false, true, false},
    {"picture, topmost", Content::Picture, false, true, true, true},
};

TEST(NoteMenu, OpensAtThePressWithTheStatesOfTheNote) {
    MenuProgram program;
    for (const StateCase& c : kStateCases) {
        SCOPED_TRACE(c.name);
        HWND note = MakeNote(300, 200, 128, 32);
        if (c.content == Content::Text) SetNoteText(note, "memo");
        if (c.content == Content::Picture) SetNoteBitmap(note, 40, 20);
        EditRecord(note, [&](NoteRecord& r) { r.bAutoZoom = c.autoZoom ? 1 : 0; });
        if (c.topmost) SetWindowPos(note, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        Pump(30);

        MenuRun run = ChooseFromNoteMenu(note, {10, 20}, 0);
        ASSERT_TRUE(run.opened);
        EXPECT_TRUE(run.closed);
        EXPECT_EQ(Checked(run.states.topmost), c.topmost);
        EXPECT_EQ(Checked(run.states.autoZoom), c.autoZoom);
        EXPECT_EQ(Grayed(run.states.paste), c.pasteGrayed);
        EXPECT_EQ(Grayed(run.states.loadBmp), c.pasteGrayed);
        EXPECT_EQ(Grayed(run.states.editText), c.editTextGrayed);
        EXPECT_FALSE(Checked(run.states.paste) || Checked(run.states.editText));
        // Client (10, 20) of a note at (300, 200); the menu hangs from that
        // point, centred on it.
        EXPECT_EQ(run.menuAt, (POINT{310, 220}));
        EXPECT_EQ(run.menuWindow.top, 220);
        EXPECT_LE(std::abs((run.menuWindow.left + run.menuWindow.right) / 2 - 310), 1);
        // Escape chose nothing.
        EXPECT_TRUE(IsWindow(note));
        EXPECT_EQ(IsTopmost(note), c.topmost);
        DestroyWindow(note);
    }
}

}  // namespace
