// The auto-zoom fit on real note windows: the picture aspect rule, the font
// fitting with its nested growth and bounds, and the notes whose size auto
// zoom leaves alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "shell/build_config.h"
#include "tests/stepping_rule.h"
#include "tests/text_support.h"
#include "text/font_steps.h"
#include "text/text_layout.h"

using namespace text_tests;
using testing_support::MakeNote;
using testing_support::ProgramFolder;

namespace {

COLORREF Grey(int, int) { return RGB(90, 90, 90); }

// Runs `use` on the window's own context, the font its record names at
// `height`, and its text, locked while `use` runs.
template <typename Use>
auto WithNoteText(HWND hWnd, LONG height, Use use) {
    const NoteRecord rec = RecordOf(hWnd);
    LOGFONTA lf = ToLogFont(rec.lfFont);
    lf.lfHeight = height;
    GlobalLockGuard<char> block(static_cast<HGLOBAL>(rec.hContent));
    const TextSpan text = TextOfBlock(block.get(), block ? GlobalSize(block.handle()) : 0);
    WindowDC dc(hWnd);
    return use(dc.get(), lf, text);
}

// The text of a note measured in the font its record now names, as the
// window's own context measures it.
SIZE TextSizeOf(HWND hWnd, LONG height) {
    return WithNoteText(hWnd, height, [](HDC dc, LOGFONTA& lf, TextSpan text) {
        ScopedFont font(lf.lfFaceName[0] ? CreateFontIndirectA(&lf) : nullptr);
        SelectGuard select(dc, font.get());
        return MeasureTextBlock(dc, text);
    });
}

LONG NextHeight(LONG h) { return h < 0 ? h - 1 : h + 1; }

// A fitted text note: the window is the text + 6, the extent is the window,
// and one more font step would not fit the area that this leaves (the text
// + 1), unless the font stands at its growth bound.
void ExpectFittedToText(HWND hWnd) {
    const NoteRecord rec = RecordOf(hWnd);
    const RECT window = WindowRectOf(hWnd);
    const SIZE text = TextSizeOf(hWnd, rec.lfFont.lfHeight);
    EXPECT_EQ(window.right - window.left, text.cx + 6);
    EXPECT_EQ(window.bottom - window.top, text.cy + 6);
    EXPECT_TRUE(SameRect(ToRect(rec.rcExtent), window));
    const LONG magnitude = std::labs(rec.lfFont.lfHeight);
    EXPECT_GE(magnitude, 1);
    EXPECT_LE(magnitude, 72);
    if (magnitude < 72) {
        const SIZE next = TextSizeOf(hWnd, NextHeight(rec.lfFont.lfHeight));
        EXPECT_TRUE(next.cx > text.cx + 1 || next.cy > text.cy + 1)
            << "at " << rec.lfFont.lfHeight << " the text is " << text.cx << " x " << text.cy << ", one step more "
            << next.cx << " x " << next.cy << " would still fit";
    }
}

// What the stepping rule makes of a note of `window` whose font starts at
// `height`: its answer for the window's text area, and then, for as long as
// the window is cut to a new size, its answer for the area of that window, as
// the nested fits of the size messages ask it.
struct RuleAnswer {
    LONG height;
    SIZE window;
    SIZE firstText;  // the text after the first fit
};
RuleAnswer AskTheRule(HWND hWnd, SIZE window, LONG height) {
    return WithNoteText(hWnd, height, [&](HDC dc, LOGFONTA& lf, TextSpan text) {
        RuleAnswer answer{};
        for (int fit = 0; fit < 100; ++fit) {
            const SIZE size = stepping_rule::StepLiterally(dc, lf, text, {window.cx - 5, window.cy - 5});
            if (fit == 0) answer.firstText = size;
            const SIZE fitted{size.cx + 6, size.cy + 6};
            if (fitted.cx == window.cx && fitted.cy == window.cy) break;
            window = fitted;
        }
        answer.height = lf.lfHeight;
        answer.window = window;
        return answer;
    });
}

}  // namespace

TEST(TextFit, PictureKeepsItsProportions) {
    ProgramFolder folder;
    struct PictureCase {
        const char* name;
        SIZE bitmap;
        SIZE window;
        SIZE fitted;
        SIZE fittedWin16;
    };
    const PictureCase cases[] = {
        {"too tall: the width follows", {100, 50}, {206, 156}, {306, 156}, {306, 156}},
        {"too wide: the height follows", {100, 50}, {306, 106}, {306, 156}, {306, 156}},
        {"in proportion", {100, 50}, {206, 106}, {206, 106}, {206, 106}},
        // The ratio 1/3 held as a float is a little more than 1/3, so 100/300
        // counts as relatively wider; the 16-bit program compares with the
        // exact ratio and takes the width from the float.
        {"ratio rounded up to a float", {30, 10}, {306, 106}, {306, 106}, {305, 106}},
        // 0.7 as a float is a little less than 0.7: 100 x 0.7f is cut to 69.
        {"ratio rounded down to a float", {10, 7}, {106, 56}, {106, 75}, {106, 75}},
    };
    for (const PictureCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND note = MakePictureNote(40, 30, c.window.cx, c.window.cy, MakeScreenBitmap(c.bitmap.cx, c.bitmap.cy, Grey),
                                    true);
        const SIZE expected = build::kWin16 ? c.fittedWin16 : c.fitted;
        const bool changes = expected.cx != c.window.cx || expected.cy != c.window.cy;
        PositionChanges moves(note);
        FitNoteWindow(note, FIT_ZOOM);
        const RECT window = WindowRectOf(note);
        EXPECT_EQ(window.left, 40);
        EXPECT_EQ(window.top, 30);
        EXPECT_EQ(window.right - window.left, expected.cx);
        EXPECT_EQ(window.bottom - window.top, expected.cy);
        // The extent is the fitted window rectangle, in screen coordinates.
        EXPECT_TRUE(SameRect(ToRect(RecordOf(note).rcExtent), window));
        if (changes) {
            EXPECT_GE(moves.count(), 1);
        } else {
            EXPECT_EQ(moves.count(), 0) << "a window already in proportion is not moved";
        }
        DestroyWindow(note);
    }
}

TEST(TextFit, ExtremePicturesStayWithinStorableEdges) {
    ProgramFolder folder;
    struct ExtremeCase {
        const char* name;
        SIZE bitmap;
    };
    const ExtremeCase cases[] = {{"a thread of a picture, 1 x 4000", {1, 4000}}, {"a line, 4000 x 1", {4000, 1}}};
    for (const ExtremeCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND note = MakePictureNote(40, 30, 206, 156, MakeScreenBitmap(c.bitmap.cx, c.bitmap.cy, Grey), true);
        FitNoteWindow(note, FIT_ZOOM);
        const RECT extent = ToRect(RecordOf(note).rcExtent);
        // 200 x 4000 (or 150 / (1/4000)) runs far beyond 32767: the edge is held there.
        EXPECT_EQ(c.bitmap.cx == 1 ? extent.bottom : extent.right, 32767);
        EXPECT_EQ(extent.left, 40);
        EXPECT_EQ(extent.top, 30);
        EXPECT_EQ(c.bitmap.cx == 1 ? extent.right : extent.bottom, c.bitmap.cx == 1 ? 246 : 186);
        DestroyWindow(note);
    }
}

TEST(TextFit, NotesWhoseSizeAutoZoomLeavesAlone) {
    ProgramFolder folder;
    struct KeepCase {
        const char* name;
        int kind;
        bool autoZoom;
    };
    const KeepCase cases[] = {
        {"empty note, auto zoom on", NOTE_EMPTY, true},
        {"picture note without a picture, auto zoom on", NOTE_BITMAP, true},
        {"text note, auto zoom off", NOTE_TEXT, false},
        {"picture note, auto zoom off", NOTE_BITMAP, false},
    };
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND note = MakeNote(50, 40, 150, 90);
        const RECT extent{1, 2, 3, 4};
        EditRecord(note, [&](NoteRecord& rec) {
            rec.nKind = c.kind;
            rec.bAutoZoom = c.autoZoom;
            rec.rcExtent = FromRect(extent);
            rec.lfFont = FromLogFont(Font(kFace, -12));
            if (c.kind == NOTE_TEXT) rec.hContent = MakeTextBlock("Some text\r\nof two lines");
            if (c.kind == NOTE_BITMAP && !c.autoZoom) rec.hContent = MakeScreenBitmap(20, 80, Grey);
        });
        PositionChanges moves(note);
        FitNoteWindow(note, FIT_ZOOM);
        const NoteRecord rec = RecordOf(note);
        EXPECT_EQ(moves.count(), 0);
        EXPECT_EQ(WindowSize(note).cx, 150);
        EXPECT_EQ(WindowSize(note).cy, 90);
        EXPECT_TRUE(SameRect(ToRect(rec.rcExtent), extent));
        EXPECT_EQ(rec.lfFont.lfHeight, -12);
        DestroyWindow(note);
    }
}

TEST(TextFit, TextNoteEndsFittedAfterItsNestedGrowth) {
    ProgramFolder folder;
    struct TextCase {
        const char* name;
        SIZE window;
        std::string text;
        const char* face;
        LONG height;
    };
    const TextCase cases[] = {
        {"grows", {420, 260}, "Tavimel\r\nnote", kFace, -12},
        {"shrinks", {90, 40}, "A longer line of text\r\nand a second one\r\n\r\nafter an empty line", kFace, -40},
        {"grows through cell heights", {300, 120}, "cell\r\nheights", kFace, 0},
        {"Japanese text", {300, 120}, "日本語の\r\nメモ", "IPAGothic", -16},
        {"shrinks to the bound", {30, 20}, std::string(400, 'W'), kFace, -12},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND note = MakeTextNote(20, 20, c.window.cx, c.window.cy, c.text, Font(c.face, c.height), true);
        FitNoteWindow(note, FIT_ZOOM);
        ExpectFittedToText(note);
        const LONG h = RecordOf(note).lfFont.lfHeight;
        if (c.height < 0) {
            EXPECT_LT(h, 0) << "the height keeps its sign";
        } else {
            EXPECT_GE(h, 1);
        }
        DestroyWindow(note);
    }
}

// One line in a note higher than the line: the width alone decides, so an
// area taken a pixel too narrow or too wide shows at every width where the
// rule's answer changes. A short line changes its width by a few pixels per
// font step, so 40 widths in a row hold several of those places.
TEST(TextFit, WhereOnlyTheWidthLimitsTheTextTheFitIsTheRulesAnswer) {
    ProgramFolder folder;
    const std::string line = "Width decides this fit";
    constexpr LONG kTall = 64;
    constexpr LONG kStart = -20;
    int answersSeen = 0;
    LONG lastAnswer = 0;
    for (LONG width = 260; width < 300; ++width) {
        SCOPED_TRACE("client width " + std::to_string(width));
        HWND note = MakeTextNote(20, 20, width, kTall, line, Font(kFace, kStart), true);
        const RuleAnswer rule = AskTheRule(note, {width, kTall}, kStart);
        // Neither the height nor the font's bounds held the text back.
        ASSERT_LT(rule.firstText.cy, kTall - 5);
        ASSERT_LT(std::labs(rule.height), 72);
        ASSERT_GT(std::labs(rule.height), 1);
        FitNoteWindow(note, FIT_ZOOM);
        EXPECT_EQ(RecordOf(note).lfFont.lfHeight, rule.height);
        EXPECT_EQ(WindowSize(note).cx, rule.window.cx);
        EXPECT_EQ(WindowSize(note).cy, rule.window.cy);
        if (rule.height != lastAnswer) ++answersSeen;
        lastAnswer = rule.height;
        DestroyWindow(note);
    }
    EXPECT_GE(answersSeen, 3) << "the widths do not cross the places where the answer changes";
}

TEST(TextFit, ResizingAnAutoZoomTextNoteRefitsIt) {
    ProgramFolder folder;
    HWND note = MakeTextNote(20, 20, 120, 60, "Resized\r\nby the user", Font(kFace, -14), true);
    // As the size loop does: every WM_SIZE runs the zoom fit.
    SetWindowPos(note, nullptr, 0, 0, 380, 200, SWP_NOMOVE | SWP_NOZORDER);
    ExpectFittedToText(note);
    EXPECT_LT(RecordOf(note).lfFont.lfHeight, -14);
    const RECT window = WindowRectOf(note);
    EXPECT_EQ(window.left, 20);
    EXPECT_EQ(window.top, 20);
}

TEST(TextFit, FontBoundsAndTextsWithNothingToMeasure) {
    ProgramFolder folder;
    {
        SCOPED_TRACE("72 points at 96 dpi is never grown");
        HWND note = MakeTextNote(20, 20, 400, 300, "A", Font(kFace, -96), true);
        FitNoteWindow(note, FIT_ZOOM);
        EXPECT_EQ(RecordOf(note).lfFont.lfHeight, -96);
        const SIZE text = TextSizeOf(note, -96);
        EXPECT_EQ(WindowSize(note).cx, text.cx + 6);
        EXPECT_EQ(WindowSize(note).cy, text.cy + 6);
        DestroyWindow(note);
    }
    {
        SCOPED_TRACE("72 points at 96 dpi is shrunk when it does not fit");
        HWND note = MakeTextNote(20, 20, 60, 40, "A", Font(kFace, -96), true);
        FitNoteWindow(note, FIT_ZOOM);
        EXPECT_GT(RecordOf(note).lfFont.lfHeight, -96);
        ExpectFittedToText(note);
        DestroyWindow(note);
    }
    struct EmptyCase {
        const char* name;
        bool nullBlock;
    };
    for (const EmptyCase& c : {EmptyCase{"the empty text", false}, EmptyCase{"no TextBlock at all", true}}) {
        SCOPED_TRACE(c.name);
        HWND note = MakeTextNote(20, 20, 200, 100, "", Font(kFace, -12), true);
        if (c.nullBlock)
            EditRecord(note, [](NoteRecord& rec) {
                GlobalFree(static_cast<HGLOBAL>(rec.hContent));
                rec.hContent = nullptr;
            });
        FitNoteWindow(note, FIT_ZOOM);
        // 0 x 0 at every height: the font grows to its bound and the window
        // is the frame alone.
        EXPECT_EQ(RecordOf(note).lfFont.lfHeight, -72);
        EXPECT_EQ(WindowSize(note).cx, 6);
        EXPECT_EQ(WindowSize(note).cy, 6);
        DestroyWindow(note);
    }
}

TEST(TextFit, NoFaceNameFitsToTheDefaultFontWithoutStepping) {
    ProgramFolder folder;
    HWND note = MakeTextNote(20, 20, 400, 200, "Default\r\nfont", Font("", -30), true);
    FitNoteWindow(note, FIT_ZOOM);
    EXPECT_EQ(RecordOf(note).lfFont.lfHeight, -30);
    const SIZE text = TextSizeOf(note, -30);  // no face: the context's own font
    EXPECT_EQ(WindowSize(note).cx, text.cx + 6);
    EXPECT_EQ(WindowSize(note).cy, text.cy + 6);
}

TEST(TextFit, FontSteppingGivesWhatTheRuleGivesMeasuringEveryLineAtEveryStep) {
    std::string longText;
    for (int i = 1; i <= 300; ++i) longText += "Line " + std::to_string(i) + (i % 7 ? " of the note\r\n" : "\r\n\r\n");
    struct StepCase {
        const char* name;
        std::string text;
        const char* face;
        SIZE area;
        LONG height;
    };
    const StepCase cases[] = {
        {"two lines, growing", "Tavimel\r\nnote", kFace, {400, 200}, -12},
        {"two lines, shrinking", "Tavimel\r\nnote", kFace, {40, 20}, -50},
        {"wide and low area: grows, then shrinks", "a\r\nb\r\nc\r\nd", kFace, {900, 30}, -8},
        {"narrow and high area", std::string(60, 'W'), kFace, {50, 600}, 10},
        {"cell heights from zero", "x\r\n\r\ny", kFace, {120, 120}, 0},
        {"beyond the growth bound already", "A", kFace, {500, 500}, -96},
        {"the empty text", "", kFace, {100, 100}, -12},
        {"an area of nothing", "A", kFace, {0, -3}, -12},
        {"Japanese", "日本語の\r\nメモ", "IPAGothic", {200, 90}, -16},
        {"Japanese in a Latin face", "Latin と日本語\r\nmixed", kFace, {260, 80}, -14},
        {"tabs and a line of spaces", "a\tb\r\n    \r\nc", kFace, {150, 150}, -12},
        {"300 lines with empty ones", longText, kFace, {500, 700}, -12},
        {"300 lines, growing from 1", longText, kFace, {500, 9000}, -1},
    };
    Canvas canvas(4, 4);
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const TextSpan text{c.text.data(), c.text.size()};
        LOGFONTA quick = Font(c.face, c.height);
        LOGFONTA every = quick;
        const SIZE a = StepFontToArea(canvas.dc(), quick, text, c.area);
        const SIZE b = stepping_rule::StepLiterally(canvas.dc(), every, text, c.area);
        EXPECT_EQ(quick.lfHeight, every.lfHeight);
        EXPECT_EQ(a.cx, b.cx);
        EXPECT_EQ(a.cy, b.cy);
        // The context is given its own font back.
        EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_FONT), GetStockObject(SYSTEM_FONT));
    }
}

TEST(TextFit, FittedWindowIsNeverWiderOrTallerThanAnyWindowCanBe) {
    ProgramFolder folder;
    struct FarCase {
        const char* name;
        POINT at;
        SIZE bitmap;
    };
    // From far left or far up, the fitted edge held at 32767 is more than
    // 32767 pixels away.
    const FarCase cases[] = {{"a line from far left", {-30000, 30}, {4000, 1}},
                             {"a thread from far up", {40, -30000}, {1, 4000}}};
    for (const FarCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND note = MakePictureNote(c.at.x, c.at.y, 206, 156, MakeScreenBitmap(c.bitmap.cx, c.bitmap.cy, Grey), true);
        FitNoteWindow(note, FIT_ZOOM);
        const SIZE size = WindowSize(note);
        EXPECT_EQ(c.bitmap.cx == 1 ? size.cy : size.cx, kLargestNoteExtent);
        // The other side keeps its size.
        EXPECT_EQ(c.bitmap.cx == 1 ? size.cx : size.cy, c.bitmap.cx == 1 ? 206 : 156);
        EXPECT_TRUE(SameRect(ToRect(RecordOf(note).rcExtent), WindowRectOf(note)));
        DestroyWindow(note);
    }
}
