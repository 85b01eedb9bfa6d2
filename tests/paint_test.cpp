// Painting of notes, on the real windows and into memory bitmaps: the frame
// pixel by pixel, pictures stretched and cut, text compared against what the
// platform itself draws for the same font and text; and the note window's
// own rows for erasing, destruction, position changes and the saved cursor.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "note/note_window.h"
#include "shell/app.h"
#include "tests/text_support.h"
#include "text/text_layout.h"

using namespace text_tests;
using testing_support::MakeNote;
using testing_support::ProgramFolder;

namespace {

// These three have equal red, green and blue, so the blue-first byte order of COLORREF makes no
// difference to them.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kDark = 0x404040;
constexpr COLORREF kGrey = 0xC0C0C0;

enum class Surface { Window, Memory };
constexpr Surface kSurfaces[] = {Surface::Window, Surface::Memory};
const char* SurfaceName(Surface s) { return s == Surface::Window ? "on the window" : "into a memory bitmap"; }

// The note's client area as painted on the screen, or painted by PaintNote
// straight into a memory bitmap.
void PaintInto(HWND note, Surface surface, Canvas& canvas) {
    // The window path goes through a real WM_PAINT, which UpdateWindow sends at once, and reads
    // the pixels back. The memory path calls PaintNote with no message at all. Running both shows
    // that the painting does not depend on the target being a window.
    if (surface == Surface::Window) {
        InvalidateRect(note, nullptr, FALSE);
        UpdateWindow(note);
        Canvas::CopyClient(note, canvas);
    } else {
        PaintNote(note, canvas.dc());
    }
}

// Top and left are tested first, so they own the shared corners. At 128 x 32, (127, 0) and (0, 31)
// are white and (127, 1) is dark.
COLORREF OuterFrame(int x, int y, int w, int h, COLORREF back) {
    if (x == 0 || y == 0) return kWhite;
    if (x == w - 1 || y == h - 1) return kDark;
    return back;
}

// Outer and inner frame of a picture note, then the picture where `picture`
// gives a colour, the background elsewhere.
using PictureAt = std::function<std::optional<COLORREF>(int x, int y)>;
// Works from the outside in. At 206 x 156 the outer frame is at 0, 205 and 155, then comes one
// ring of background, then the inner frame at 2, 203 and 153. That leaves x 3 to 202 and y 3 to
// 152 for the picture, which is 200 x 150.
COLORREF PictureNotePixel(int x, int y, int w, int h, COLORREF back, const PictureAt& picture) {
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return OuterFrame(x, y, w, h, back);
    // The inner frame has its colours the other way round: dark at top and left, white at bottom
    // and right. Dark is tested first and so takes (w - 3, 2) and (2, h - 3).
    if ((y == 2 && x >= 2 && x <= w - 3) || (x == 2 && y >= 2 && y <= h - 3)) return kDark;
    if ((y == h - 3 && x >= 3 && x <= w - 3) || (x == w - 3 && y >= 3 && y <= h - 3)) return kWhite;
    if (x >= 3 && y >= 3 && x <= w - 4 && y <= h - 4)
        if (const auto c = picture(x, y)) return *c;
    // Reached by the ring between the two frames and by the places in the picture area for which
    // `picture` gives nothing.
    return back;
}

// Goes row by row, so the pixel described in `first` is the topmost wrong one, and the leftmost in
// its row. The string stays untouched when all pixels match.
int CountWrongPixels(const Canvas& canvas, const std::function<COLORREF(int, int)>& expected,
                     std::string* first = nullptr) {
    int wrong = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.Pixel(x, y) != expected(x, y)) {
                if (!wrong && first) {
                    char buf[96];
                    // The actual colour comes first, then the expected one. Both print as COLORREF
                    // values, with blue in the leading two digits.
                    wsprintfA(buf, "first at (%d, %d): %06lX, not %06lX", x, y, canvas.Pixel(x, y), expected(x, y));
                    *first = buf;
                }
                ++wrong;
            }
    return wrong;
}

// A distinct colour for every pixel of a picture up to 512 x 512.
COLORREF Unique(int x, int y) { return RGB(x & 0xFF, y & 0xFF, 0x20 | ((x >> 8) << 6) | ((y >> 8) << 7)); }

}  // namespace

TEST(Paint, EmptyNoteFramePixelByPixel) {
    ProgramFolder folder;
    struct FrameCase {
        const char* name;
        bool record;
        // What the test expects to see. It is written into the record only where there is one; the
        // window without a record must come out light grey by itself.
        COLORREF back;
    };
    const FrameCase cases[] = {
        {"empty note in light grey", true, kGrey},
        {"empty note in its own colour", true, RGB(250, 230, 90)},
        {"window without a record", false, kGrey},
    };
    for (const FrameCase& c : cases) {
        for (Surface surface : kSurfaces) {
            SCOPED_TRACE(std::string(c.name) + " " + SurfaceName(surface));
            // A window created directly from the class gets no record here, which is the case
            // PaintNote must also handle. WS_POPUP has no border, so the client area is the full
            // 128 x 32 that the canvas covers.
            HWND note = c.record ? MakeNote(40, 40, 128, 32)
                                 : CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE, 40, 40, 128,
                                                   32, nullptr, nullptr, hInst, nullptr);
            ASSERT_TRUE(note);
            if (c.record) EditRecord(note, [&](NoteRecord& rec) { rec.crBack = c.back; });
            Canvas canvas(128, 32);
            PaintInto(note, surface, canvas);
            std::string first;
            EXPECT_EQ(CountWrongPixels(canvas, [&](int x, int y) { return OuterFrame(x, y, 128, 32, c.back); },
                                       &first),
                      0)
                << first;
            DestroyWindow(note);
        }
    }
}

TEST(Paint, PictureStretchedCutAndFramed) {
    ProgramFolder folder;
    const COLORREF back = RGB(200, 230, 255);
    struct PictureCase {
        const char* name;
        // Zero by zero goes with a null `colour`, and then no bitmap is made and the note holds a
        // null handle.
        SIZE bitmap;
        std::function<COLORREF(int, int)> colour;
        bool autoZoom;
        SIZE window;
        // Client coordinates start at 3 in the picture area, hence the subtraction in each case.
        // In the stretched case, every bitmap pixel covers 2 x 3 client pixels: client (5, 9)
        // shows bitmap pixel (1, 2).
        PictureAt expected;  // in client coordinates, inside the picture area
    };
    // Extent 206 x 156 throughout: a picture area of 200 x 150 at (3, 3).
    const PictureCase cases[] = {
        {"100 x 50 stretched to 200 x 150", {100, 50}, Unique, true, {206, 156},
         [](int x, int y) { return std::optional(Unique((x - 3) / 2, (y - 3) / 3)); }},
        // Two by two blocks of one colour, so that any choice of the rows and
        // columns that shrinking drops gives the same picture.
        {"400 x 300 shrunk to 200 x 150", {400, 300}, [](int x, int y) { return Unique(x / 2, y / 2); }, true,
         {206, 156}, [](int x, int y) { return std::optional(Unique(x - 3, y - 3)); }},
        {"400 x 300 cut, the window enlarged beyond the extent", {400, 300}, Unique, false, {260, 200},
         [](int x, int y) {
             // The extent limits the picture, not the window. The last column is 3 + 200 - 1 = 202
             // and the last row 3 + 150 - 1 = 152, although the 260 x 200 window has room for
             // more. The rest shows the background, and the frames still follow the window.
             return x <= 202 && y <= 152 ? std::optional(Unique(x - 3, y - 3)) : std::nullopt;
         }},
        {"100 x 50 unscaled in a larger area", {100, 50}, Unique, false, {206, 156},
         [](int x, int y) { return x <= 102 && y <= 52 ? std::optional(Unique(x - 3, y - 3)) : std::nullopt; }},
        {"no bitmap", {0, 0}, nullptr, true, {206, 156}, [](int, int) { return std::nullopt; }},
    };
    for (const PictureCase& c : cases) {
        for (Surface surface : kSurfaces) {
            SCOPED_TRACE(std::string(c.name) + " " + SurfaceName(surface));
            // A new bitmap for every round, because destroying the note at the end of the round
            // deletes its picture too.
            HBITMAP bm = c.colour ? MakeScreenBitmap(c.bitmap.cx, c.bitmap.cy, c.colour) : nullptr;
            HWND note = MakePictureNote(30, 30, c.window.cx, c.window.cy, bm, c.autoZoom);
            EditRecord(note, [&](NoteRecord& rec) {
                rec.crBack = back;
                rec.rcExtent = {500, 400, 706, 556};  // screen coordinates: only the size counts
            });
            Canvas canvas(c.window.cx, c.window.cy);
            PaintInto(note, surface, canvas);
            std::string first;
            EXPECT_EQ(CountWrongPixels(canvas,
                                       [&](int x, int y) {
                                           // Takes the window's size, not the extent's, so in the
                                           // enlarged case the inner frame is expected at 257 and
                                           // 197.
                                           return PictureNotePixel(x, y, c.window.cx, c.window.cy, back, c.expected);
                                       },
                                       &first),
                      0)
                << first;
            // The bitmap stays the note's, selectable again.
            if (bm) {
                // A bitmap can be selected into only one device context at a time, so success here
                // shows that painting has let go of it. The block ends before DestroyWindow so
                // that this context no longer holds the bitmap when the note deletes it.
                MemoryDC memory(nullptr);
                EXPECT_TRUE(SelectObject(memory.get(), bm) != nullptr);
            }
            DestroyWindow(note);
        }
    }
}

namespace {

struct TextPaint {
    std::string text;
    LOGFONTA font;
    COLORREF colour;
    COLORREF back;
};

// What DrawText itself draws for the text in the text rectangle.
void ReferenceWrapped(Canvas& canvas, const TextPaint& t, UINT format, bool selectFont = true) {
    // Draws no frame, so a painted note may be compared with this canvas only within Inside. The
    // background is filled first because the text is drawn transparently over it.
    canvas.Fill(t.back);
    // Declared before the guard and therefore destroyed after it, since a font must not be deleted
    // while it is selected. Without selectFont the handle is null and the context keeps its
    // default font.
    ScopedFont font(selectFont ? CreateFontIndirectA(&t.font) : nullptr);
    SelectGuard select(canvas.dc(), font.get());
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), t.colour);
    // Two pixels in at the top and left, three at the right and bottom: a 170 x 70 canvas gives 2,
    // 2, 167, 67. Both the wrapping width and the clipping depend on it.
    RECT area{2, 2, canvas.width() - 3, canvas.height() - 3};
    DrawTextA(canvas.dc(), t.text.data(), static_cast<int>(t.text.size()), &area, format);
}

// What TextOut draws for each line, one font height below the other.
void ReferenceLines(Canvas& canvas, const TextPaint& t, const std::vector<std::string>& lines) {
    canvas.Fill(t.back);
    ScopedFont font(CreateFontIndirectA(&t.font));
    SelectGuard select(canvas.dc(), font.get());
    SetBkMode(canvas.dc(), TRANSPARENT);
    SetTextColor(canvas.dc(), t.colour);
    TEXTMETRICA tm{};
    // Must come after the font is selected, as the metrics are those of the font now in the
    // context. tmHeight leaves out external leading, which the wrapped drawing asks for with
    // DT_EXTERNALLEADING.
    GetTextMetricsA(canvas.dc(), &tm);
    int y = 2;
    for (const std::string& line : lines) {
        // TextOutA expands no tabs and wraps nothing. An empty line draws nothing but still takes
        // its height.
        TextOutA(canvas.dc(), 2, y, line.data(), static_cast<int>(line.size()));
        y += tm.tmHeight;
    }
}

// The colours are set after the note is made, so a test needs a fresh paint, as PaintInto causes,
// before it reads any pixels.
HWND MakePaintedTextNote(const TextPaint& t, SIZE size, bool autoZoom) {
    HWND note = MakeTextNote(30, 30, size.cx, size.cy, t.text, t.font, autoZoom);
    EditRecord(note, [&](NoteRecord& rec) {
        rec.crText = t.colour;
        rec.crBack = t.back;
    });
    return note;
}

// Inside the outer frame: where the text may go, and the background strip
// around the text rectangle that clipping must leave alone.
RECT Inside(SIZE size) { return {1, 1, size.cx - 1, size.cy - 1}; }

}  // namespace

TEST(Paint, WrappedTextAsThePlatformDrawsIt) {
    ProgramFolder folder;
    const TextPaint t{"Tab\there & there: a line long enough to wrap in the note\r\nsecond line\r\nthird line\r\n"
                      "fourth line, below the bottom",
                      Font(kFace, -13), RGB(0, 0, 160), RGB(255, 255, 200)};
    const SIZE size{170, 70};
    Canvas reference(size.cx, size.cy);
    ReferenceWrapped(reference, t, DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX);
    // The fixture shows each option: without it the platform draws otherwise.
    for (UINT without : {DT_WORDBREAK, DT_EXPANDTABS, DT_NOPREFIX}) {
        // Takes one option away at a time. If the result were the same, the comparison further
        // down could not tell whether the note uses that option.
        Canvas other(size.cx, size.cy);
        ReferenceWrapped(other, t, (DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX) & ~without);
        EXPECT_GT(reference.CountDifferences(other, Inside(size)), 0) << "option " << without;
    }
    HWND note = MakePaintedTextNote(t, size, false);
    for (Surface surface : kSurfaces) {
        SCOPED_TRACE(SurfaceName(surface));
        Canvas painted(size.cx, size.cy);
        PaintInto(note, surface, painted);
        EXPECT_EQ(painted.CountDifferences(reference, Inside(size)), 0);
        // Checks the frame alone. Inside it the painted pixel is expected to equal itself, as the
        // text there has already been compared with the reference. This works because the
        // background differs from both frame colours; with a white or dark one, frame pixels would
        // be skipped as well.
        EXPECT_EQ(CountWrongPixels(painted,
                                   [&](int x, int y) {
                                       const COLORREF frame = OuterFrame(x, y, size.cx, size.cy, t.back);
                                       return frame == t.back ? painted.Pixel(x, y) : frame;
                                   }),
                  0);
    }
}

TEST(Paint, AutoZoomTextLineByLine) {
    ProgramFolder folder;
    const TextPaint t{"First line\r\n\r\nThird\tline & more", Font(kFace, -15), RGB(120, 0, 0), RGB(220, 255, 220)};
    const SIZE size{260, 90};
    Canvas reference(size.cx, size.cy);
    // The lines as the note must split its text: at each CR LF, with the empty line kept and the
    // tab left inside the third line.
    ReferenceLines(reference, t, {"First line", "", "Third\tline & more"});
    Canvas wrapped(size.cx, size.cy);
    ReferenceWrapped(wrapped, t, DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX);
    EXPECT_GT(reference.CountDifferences(wrapped, Inside(size)), 0) << "the fixture shows the unexpanded tab";

    // Same text block and font as any text note. Auto zoom alone makes the note draw line by line
    // instead of wrapped, and the check above ensures that the two look different.
    HWND note = MakePaintedTextNote(t, size, true);
    for (Surface surface : kSurfaces) {
        SCOPED_TRACE(SurfaceName(surface));
        Canvas painted(size.cx, size.cy);
        PaintInto(note, surface, painted);
        EXPECT_EQ(painted.CountDifferences(reference, Inside(size)), 0);
    }
}

TEST(Paint, TextWithoutFaceOrWithoutBlock) {
    ProgramFolder folder;
    const SIZE size{220, 60};
    {
        SCOPED_TRACE("no face name: the context's default font, whatever lfHeight holds");
        // The height of -40 is there to be ignored. An empty face name must keep the note from
        // creating a font at all.
        const TextPaint t{"Default font\r\nsecond line", Font("", -40), RGB(0, 0, 0), RGB(255, 240, 240)};
        Canvas reference(size.cx, size.cy);
        ReferenceWrapped(reference, t, DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX, false);
        Canvas stepped(size.cx, size.cy);
        // Selects a font made from the same LOGFONT, to prove that it would look different.
        // Otherwise a note that did use the height would pass too.
        ReferenceWrapped(stepped, t, DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX, true);
        EXPECT_GT(reference.CountDifferences(stepped, Inside(size)), 0);
        HWND note = MakePaintedTextNote(t, size, false);
        Canvas painted(size.cx, size.cy);
        PaintInto(note, Surface::Memory, painted);
        EXPECT_EQ(painted.CountDifferences(reference, Inside(size)), 0);
        DestroyWindow(note);
    }
    {
        SCOPED_TRACE("no TextBlock: background and frame only");
        const COLORREF back = RGB(240, 240, 255);
        HWND note = MakeNote(30, 30, size.cx, size.cy);
        // Turns an empty note into a text note and gives it no content, so painting meets the text
        // kind with nothing to draw.
        EditRecord(note, [&](NoteRecord& rec) {
            rec.nKind = NOTE_TEXT;
            rec.crBack = back;
            rec.lfFont = FromLogFont(Font(kFace, -12));
        });
        Canvas painted(size.cx, size.cy);
        PaintInto(note, Surface::Window, painted);
        EXPECT_EQ(CountWrongPixels(painted, [&](int x, int y) { return OuterFrame(x, y, size.cx, size.cy, back); }),
                  0);
        DestroyWindow(note);
    }
}

TEST(Paint, EraseBackgroundLeavesTheScreenAsItWas) {
    ProgramFolder folder;
    HWND note = MakeNote(50, 50, 128, 32);
    EditRecord(note, [](NoteRecord& rec) { rec.crBack = RGB(255, 0, 0); });
    Canvas before(128, 32);
    PaintInto(note, Surface::Window, before);
    // Makes sure that the red background is really on the screen, as the comparison below would
    // say nothing about an unpainted window.
    ASSERT_EQ(before.Pixel(10, 10), RGB(255, 0, 0));
    WindowDC dc(note);
    // The result 1 tells the system that the background is taken care of, so it does not erase
    // either.
    EXPECT_EQ(SendMessageA(note, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc.get()), 0), 1);
    Canvas after(128, 32);
    // Copied without invalidating the note first, since a repaint would cover up anything that
    // erasing had drawn.
    Canvas::CopyClient(note, after);
    EXPECT_EQ(after.CountDifferences(before, {0, 0, 128, 32}), 0);
}

TEST(Paint, WindowPosChangingRecordsOnlyAPureMove) {
    ProgramFolder folder;
    HWND note = MakeNote(100, 100, 128, 32);
    // A rectangle that the note's window never has, so that a record left alone can be told from
    // one that was written.
    const RECT marker{1, 2, 3, 4};
    // Puts the marker back before each message, so that the cases do not depend on each other. The
    // message is sent by hand and moves nothing: the window stays where it is, and what gets
    // recorded is its present rectangle, not the 300, 200 in the structure.
    auto send = [&](UINT flags) {
        EditRecord(note, [&](NoteRecord& rec) { rec.rcWindow = FromRect(marker); });
        WINDOWPOS pos{note, nullptr, 300, 200, 0, 0, flags};
        return SendMessageA(note, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    };
    EXPECT_EQ(send(SWP_NOSIZE), 0);
    EXPECT_TRUE(SameRect(ToRect(RecordOf(note).rcWindow), WindowRectOf(note))) << "SWP_NOSIZE alone records the rectangle";
    // The flags must be exactly SWP_NOSIZE. One more flag, or none, leaves the record as it was.
    EXPECT_EQ(send(SWP_NOSIZE | SWP_NOZORDER), 0);
    EXPECT_TRUE(SameRect(ToRect(RecordOf(note).rcWindow), marker));
    EXPECT_EQ(send(0), 0);
    EXPECT_TRUE(SameRect(ToRect(RecordOf(note).rcWindow), marker));

    // Through a real move the rectangle recorded is the one before it.
    const RECT old = WindowRectOf(note);
    EditRecord(note, [&](NoteRecord& rec) { rec.rcWindow = FromRect(marker); });
    // WM_WINDOWPOSCHANGING comes before the window moves. The record therefore keeps the old
    // place, with left at 100, while the window is already at 300.
    SetWindowPos(note, nullptr, 300, 200, 0, 0, SWP_NOSIZE);
    EXPECT_EQ(WindowRectOf(note).left, 300);
    EXPECT_TRUE(SameRect(ToRect(RecordOf(note).rcWindow), old));
}

TEST(Paint, SavedCursorComesBackAfterThePaintOfAnyNote) {
    ProgramFolder folder;
    HWND other = MakeNote(40, 120, 128, 32);
    HCURSOR cross = LoadCursor(nullptr, IDC_CROSS);
    // Sets a different cursor first, so that the cross found after the paint can only have come
    // from hSavedCursor.
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // Set directly, without a press on any note: the paint of a note that had no part in saving
    // the cursor must still restore it.
    hSavedCursor = cross;
    InvalidateRect(other, nullptr, FALSE);
    UpdateWindow(other);
    EXPECT_EQ(GetCursor(), cross);
    EXPECT_EQ(hSavedCursor, nullptr);
}

TEST(Paint, DestroyRemovesTheRecordAndItsPicture) {
    ProgramFolder folder;
    HBITMAP bm = MakeScreenBitmap(20, 20, Unique);
    HWND note = MakePictureNote(40, 40, 60, 60, bm, false);
    // Shows that there was a record to remove, without which the null after DestroyWindow would
    // prove nothing.
    ASSERT_NE(FindNoteRecord(note), nullptr);
    DestroyWindow(note);
    EXPECT_EQ(FindNoteRecord(note), nullptr);
    // GetObjectType returns 0 for a handle that is no longer a GDI object. The test itself must
    // not delete the bitmap, as it belongs to the note.
    EXPECT_EQ(GetObjectType(bm), 0u) << "the picture went with its note";
}
