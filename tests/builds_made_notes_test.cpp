// Notes made with the program's own commands by two builds, each read back
// by the other: a new note given a text and a colour and parked, and a
// picture from a file. Both builds make the same notes, paint them alike and
// save the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/app.h"
#include "tests/bmp_fixtures.h"
#include "tests/program_commands_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace program_commands;
using namespace std::string_literals;

namespace {

// Far from the picture note, so that the note made at it never covers the
// picture.
constexpr RECT kMakerPlace = {700, 500, 780, 540};
constexpr int kPictureWidth = 150;
constexpr int kPictureHeight = 80;
const char kLongParking[] = "[Config]\r\nAutoSave=0\r\nSaveTime=300\r\nWaitTime=600\r\n";
const std::string kTypedText = "編集した付箋\r\nedited note";

bool Topmost(HWND window) { return (GetWindowLongA(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// The top-level windows from the top down past `note` to the first one
// not in the topmost band: class, owner and state of each, to show what
// put the note there.
std::string WindowsAbove(HWND note) {
    std::string out;
    bool passed = false;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char name[64] = "";
        GetClassNameA(h, name, sizeof name);
        char line[160];
        wsprintfA(line, " %p %s%s%s owner %p;", static_cast<void*>(h), name, Topmost(h) ? " topmost" : "",
                  IsWindowVisible(h) ? "" : " hidden", static_cast<void*>(GetWindow(h, GW_OWNER)));
        out += line;
        passed = passed || h == note;
        if (passed && !Topmost(h)) break;
    }
    return out;
}

// None of the commands the test chooses puts the note always on top.
void ExpectNotTopmost(HWND note, const char* after) {
    EXPECT_FALSE(Topmost(note)) << "the note is always on top after " << after << ":" << WindowsAbove(note);
}

struct Made {
    std::string saved;
    BitmapPixels picture;
    BitmapPixels text;
};

// Notes made in `program`: the picture loaded into a stored empty note, and
// a new note made at another one, given a text and a colour and parked.
Made MakeNotes(const std::string& program) {
    Made made;
    RunningProgram maker(StoredNote(NOTE_EMPTY, kNotePlace, "") + StoredNote(NOTE_EMPTY, kMakerPlace, ""),
                         kLongParking, program);
    const std::string bmp = maker.file("picture.bmp");
    EXPECT_TRUE(WriteFileBytes(bmp, bmp_fixtures::Bmp24(kPictureWidth, kPictureHeight, Bands)));
    HWND picture = maker.NoteAt(kNotePlace);
    HWND other = maker.NoteAt(kMakerPlace);
    if (!picture || !other) {
        ADD_FAILURE() << "the stored notes are not shown";
        return made;
    }
    EXPECT_TRUE(maker.LoadBmp(picture, bmp));
    EXPECT_TRUE(PumpUntil([&] { return HasSize(picture, kPictureWidth + 6, kPictureHeight + 6); }, 10000));
    ExpectPaintedPicture(picture, kPictureWidth, kPictureHeight, Bands);
    made.picture = PaintedPixels(picture);

    EXPECT_TRUE(maker.Command(other, IDM_NEW));
    HWND note = nullptr;
    EXPECT_TRUE(PumpUntil(
        [&] {
            for (HWND h : maker.Notes())
                if (h != picture && h != other && IsWindowVisible(h)) note = h;
            return note != nullptr;
        },
        10000))
        << "no new note";
    if (!note) return made;
    ExpectNotTopmost(note, "it was made");

    EXPECT_TRUE(maker.Command(note, IDM_EDITTEXT));
    if (HWND dlg = maker.WaitForDialog(IDC_TEXT)) {
        // The note leaves the topmost band while its text dialog is open.
        ExpectNotTopmost(note, "its text dialog opened");
        SendMessageA(GetDlgItem(dlg, IDC_TEXT), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kTypedText.c_str()));
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }, 10000));
    } else {
        ADD_FAILURE() << "no text dialog";
    }
    WaitUntilIdle(note);
    ExpectNotTopmost(note, "its text was edited");

    EXPECT_TRUE(maker.Command(note, IDM_COLOR));
    if (HWND dlg = maker.WaitForDialog(706)) {
        SetDlgItemTextA(dlg, 706, "10");
        SetDlgItemTextA(dlg, 707, "200");
        SetDlgItemTextA(dlg, 708, "30");
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dlg); }, 10000));
    } else {
        ADD_FAILURE() << "no colour dialog";
    }
    RECT client{};
    GetClientRect(note, &client);
    // The new background, inside the frame and below the text's lines.
    EXPECT_TRUE(PumpUntil([&] { return PixelAt(note, client.right - 5, client.bottom - 5) == RGB(10, 200, 30); }))
        << "the note was not painted in its new colour";
    made.text = PaintedPixels(note);
    ExpectNotTopmost(note, "its colour was chosen");

    const RECT home = WindowRectOf(note);
    EXPECT_TRUE(maker.Command(note, IDM_PARK));
    EXPECT_TRUE(PumpUntil([&] { return WindowRectOf(note).left < 0; }, 10000)) << "the note was not parked";
    ExpectNotTopmost(note, "it was parked");

    const std::vector<SavedNote> saved = maker.End();
    made.saved = ReadFileBytes(maker.file(kDataFileName));
    // The empty note the new one was made at is not kept.
    EXPECT_EQ(saved.size(), 2u);
    for (const SavedNote& n : saved) {
        if (n.header.nKind == NOTE_BITMAP) {
            EXPECT_TRUE(n.content == Dib24(kPictureWidth, kPictureHeight, Bands));
        } else {
            EXPECT_EQ(n.header.nKind, NOTE_TEXT);
            EXPECT_EQ(n.content.c_str(), kTypedText);
            EXPECT_EQ(n.header.crBack, RGB(10, 200, 30));
            // A parked note is kept where it was before it was parked.
            EXPECT_EQ(n.header.rcWindow[0], home.left);
            EXPECT_EQ(n.header.rcWindow[1], home.top);
        }
    }
    return made;
}

struct Read {
    std::string saved;
    BitmapPixels picture;
    BitmapPixels text;
};

Read ReadNotes(const std::string& program, const std::string& data) {
    Read read;
    RunningProgram reader(data, kNoAutoSave, program);
    const std::vector<SavedNote> stored = SavedNotes(data);
    for (const SavedNote& n : stored) {
        const RECT rc = {n.header.rcWindow[0], n.header.rcWindow[1], n.header.rcWindow[2], n.header.rcWindow[3]};
        HWND note = nullptr;
        // A picture note takes its picture's size; a text note its stored one.
        EXPECT_TRUE(PumpUntil([&] {
            for (HWND h : reader.Notes())
                if (WindowRectOf(h).left == rc.left && WindowRectOf(h).top == rc.top) note = h;
            return note != nullptr;
        })) << "no note at " << rc.left << "," << rc.top;
        if (!note) continue;
        if (n.header.nKind == NOTE_BITMAP) {
            ExpectPaintedPicture(note, kPictureWidth, kPictureHeight, Bands);
            read.picture = PaintedPixels(note);
        } else {
            RECT client{};
            GetClientRect(note, &client);
            EXPECT_TRUE(PumpUntil([&] { return PixelAt(note, client.right - 5, client.bottom - 5) == RGB(10, 200, 30); }));
            read.text = PaintedPixels(note);
        }
    }
    reader.End();
    read.saved = ReadFileBytes(reader.file(kDataFileName));
    return read;
}

// Where two data files part, note by note: each note's place in the files,
// kind, window and stored bytes, and the first byte that differs.
std::string Differ(const std::string& a, const std::string& b) {
    std::string out;
    for (const std::string* file : {&a, &b}) {
        out += "[";
        for (const SavedNote& n : SavedNotes(*file))
            out += " " + std::to_string(n.header.nKind) + "@" + std::to_string(n.header.rcWindow[0]) + "," +
                   std::to_string(n.header.rcWindow[1]) + "-" + std::to_string(n.header.rcWindow[2]) + "," +
                   std::to_string(n.header.rcWindow[3]) + "/" + std::to_string(n.header.cbContent);
        out += " ] ";
    }
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    return out + "first difference at byte " + std::to_string(at);
}

// Tavimel.exe beside the program under test (in the lane of the 16-bit
// program, Tavimel16.exe).
TEST(MadeNotesAcrossBuilds, AreMadeShownAndSavedAlike) {
    const Made made = MakeNotes("");
    const Made made32 = MakeNotes("Tavimel.exe");
    ASSERT_FALSE(made.saved.empty());
    ASSERT_GT(made.picture.width, 0);
    ASSERT_GT(made.text.width, 0);
    EXPECT_TRUE(made.saved == made32.saved) << "the same commands made other notes: " << Differ(made.saved, made32.saved);
    EXPECT_EQ(made.picture, made32.picture) << "the picture was painted otherwise";
    EXPECT_EQ(made.text, made32.text) << "the text note was painted otherwise";

    const Read read32 = ReadNotes("Tavimel.exe", made.saved);
    const Read read = ReadNotes("", made32.saved);
    EXPECT_TRUE(read32.saved == made.saved) << "Tavimel.exe saved " << read32.saved.size() << " bytes of "
                                            << made.saved.size();
    EXPECT_TRUE(read.saved == made32.saved) << "the program saved " << read.saved.size() << " bytes of "
                                            << made32.saved.size();
    EXPECT_EQ(read.picture, read32.picture) << "the picture was shown otherwise";
    EXPECT_EQ(read.text, read32.text) << "the text note was shown otherwise";
    EXPECT_EQ(read.text, made.text) << "the text note was shown otherwise than it was made";
}

}  // namespace
