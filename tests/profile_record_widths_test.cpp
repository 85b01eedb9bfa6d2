// The note record's integers are the platform's: 16 bits in the 16-bit
// profile, 32 in the 32-bit and 64-bit programs. A value from the platform
// that does not fit 16 bits keeps only its low 16 bits in the profile's
// record, as in the 16-bit program, and the data file holds the same 16-bit
// image from every build.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "note/note_window.h"
#include "shell/build_config.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/store_support.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace store_test;

namespace {

// What the record keeps of a platform value: all of it, or its low 16 bits.
constexpr LONG Kept(LONG value) { return build::kWin16 ? static_cast<std::int16_t>(value) : value; }

struct WidthCase {
    LONG value;
    LONG low16;  // the value as a signed 16-bit number
};

constexpr WidthCase kWidthCases[] = {
    {0, 0},           {-1, -1},          {32767, 32767},   {-32768, -32768},
    {32768, -32768},  {-32769, 32767},   {40100, -25436},  {70000, 4464},
    {-70000, -4464},  {65536, 0},        {0x7FFFFFFF, -1}, {-0x7FFFFFFF - 1, 0},
};

}  // namespace

TEST(RecordWidths, PlatformValuesKeepTheirLow16BitsOnlyInThe16BitRecord) {
    for (const WidthCase& c : kWidthCases) {
        SCOPED_TRACE(c.value);
        ASSERT_EQ(static_cast<std::int16_t>(c.value), c.low16) << "the table itself";
        const LONG kept = build::kWin16 ? c.low16 : c.value;

        const RECT rect = ToRect(FromRect(RECT{c.value, -c.value / 2, c.value / 3, c.value}));
        EXPECT_EQ(rect.left, kept);
        EXPECT_EQ(rect.top, Kept(-c.value / 2));
        EXPECT_EQ(rect.right, Kept(c.value / 3));
        EXPECT_EQ(rect.bottom, kept);

        LOGFONTA lf{};
        lf.lfHeight = c.value;
        lf.lfWidth = c.value / 2;
        lf.lfEscapement = -c.value;
        lf.lfOrientation = c.value;
        lf.lfWeight = c.value / 5;
        lf.lfItalic = 1;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lf.lfPitchAndFamily = 0x31;
        std::strcpy(lf.lfFaceName, "IPAGothic");
        const LOGFONTA back = ToLogFont(FromLogFont(lf));
        EXPECT_EQ(back.lfHeight, kept);
        EXPECT_EQ(back.lfWidth, Kept(c.value / 2));
        EXPECT_EQ(back.lfEscapement, Kept(-c.value));
        EXPECT_EQ(back.lfOrientation, kept);
        EXPECT_EQ(back.lfWeight, Kept(c.value / 5));
        // The single bytes and the face name pass unchanged.
        EXPECT_EQ(std::memcmp(&back.lfItalic, &lf.lfItalic, sizeof lf - offsetof(LOGFONTA, lfItalic)), 0);
    }
}

TEST(RecordWidths, AWindowEdgeBeyond16BitsIsSavedAsTheSame16BitImageByEveryBuild) {
    ProgramFolder folder;
    const std::string text("memo\0", 5);
    HWND note = MakeTextNote(100, 100, 128, 32, text);
    ASSERT_NE(note, nullptr);
    // The widest window the system makes: its right edge, 100 + 32767, is
    // past what 16 bits hold.
    SetWindowPos(note, nullptr, 0, 0, 32767, 32, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(WindowRectOf(note).right, 32867) << "the system keeps the width the test asked for";
    StoreWindowRect(note);
    const RECT stored = ToRect(RecordOf(note).rcWindow);
    EXPECT_EQ(stored.left, 100);
    EXPECT_EQ(stored.right, build::kWin16 ? 32867 - 65536 : 32867);

    // A font height and weight as large as a 32-bit record may hold.
    EditRecord(note, [](NoteRecord& rec) {
        LOGFONTA lf{};
        lf.lfHeight = 70000;
        lf.lfWeight = -40000;
        std::strcpy(lf.lfFaceName, "IPAGothic");
        rec.lfFont = FromLogFont(lf);
    });
    EXPECT_EQ(RecordOf(note).lfFont.lfHeight, build::kWin16 ? 4464 : 70000);

    SaveNotes();
    StoredNote expected;
    expected.kind = NOTE_TEXT;
    expected.rect[0] = 100;
    expected.rect[1] = 100;
    expected.rect[2] = 32867 - 65536;
    expected.rect[3] = 132;
    expected.font[0] = 4464;
    expected.font[4] = 25536;
    expected.faceName = "IPAGothic";
    expected.content = text;
    EXPECT_EQ(ReadFileBytes(folder.file(kDataFileName)), Stored(expected));
}
