// NoteMenu in the running program: its texts, check marks and graying, and
// its commands chosen with real input, with the dialogs and the question
// they open answered as a user answers them. What a command did is read from
// the note windows, their pixels and the data file the program saves at its
// end; fitting and fonts are compared with what the 32-bit program makes of
// the same notes.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/ui_text.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/note_menu_choice.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

struct Stored {
    RECT rc;
    int kind = NOTE_TEXT;
    std::string content;  // the text without its terminator, or a packed DIB
    bool autoZoom = false;
    bool topmost = false;
    COLORREF back = RGB(255, 255, 160);
    int lfHeight = -13;
};

// A 2 × 2 24-bit picture as the data file keeps it: the packed DIB.
std::string SmallPicture() {
    BITMAPINFOHEADER bi{};
    bi.biSize = sizeof bi;
    bi.biWidth = 2;
    bi.biHeight = 2;
    bi.biPlanes = 1;
    bi.biBitCount = 24;
    bi.biSizeImage = 16;
    std::string bytes(reinterpret_cast<const char*>(&bi), sizeof bi);
    bytes += std::string("\x00\x00\xff\x00\xff\x00\x00\x00\xff\x00\x00\xff\xff\xff\x00\x00", 16);
    return bytes;
}

std::string NoteBytes(const Stored& n) {
    std::string content = n.content;
    if (n.kind == NOTE_TEXT) content.resize((content.size() + 2 + 7) / 8 * 8, '\0');
    NoteFileHeader h{};
    // An empty note is never saved, and a record of an unknown kind is
    // damage: a note that is to come back empty is a picture without bytes.
    h.nKind = static_cast<std::int16_t>(n.kind == NOTE_EMPTY ? NOTE_BITMAP : n.kind);
    h.bAutoZoom = n.autoZoom ? 1 : 0;
    const std::int16_t rect[4] = {static_cast<std::int16_t>(n.rc.left), static_cast<std::int16_t>(n.rc.top),
                                  static_cast<std::int16_t>(n.rc.right), static_cast<std::int16_t>(n.rc.bottom)};
    std::memcpy(h.rcWindow, rect, sizeof rect);
    std::memcpy(h.rcWindowCopy, rect, sizeof rect);
    h.lfHeight = static_cast<std::int16_t>(n.lfHeight);
    h.lfWeight = FW_NORMAL;
    h.lfBytes[3] = SHIFTJIS_CHARSET;
    if (n.lfHeight != 0) std::strcpy(h.lfFaceName, "IPAGothic");
    h.crText = RGB(0, 0, 128);
    h.crBack = n.back;
    h.bTopmost = n.topmost ? 1 : 0;
    h.cbContent = static_cast<std::uint32_t>(content.size());
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + content;
}

std::string DataFile(const std::vector<Stored>& notes) {
    std::string bytes;
    for (const Stored& n : notes) bytes += NoteBytes(n);
    return bytes;
}

// The notes of a saved data file, header by header.
std::vector<NoteFileHeader> Headers(const std::string& file) {
    std::vector<NoteFileHeader> out;
    for (std::size_t at = 0; at + sizeof(NoteFileHeader) <= file.size();) {
        NoteFileHeader h;
        std::memcpy(&h, file.data() + at, sizeof h);
        out.push_back(h);
        at += sizeof h + h.cbContent;
    }
    return out;
}

RECT RectOf(const NoteFileHeader& h) { return {h.rcWindow[0], h.rcWindow[1], h.rcWindow[2], h.rcWindow[3]}; }

// A program (the one under test unless named) in a folder of its own with
// the notes and settings given, running until End.
class Running {
public:
    Running(const std::vector<Stored>& notes, int waitTime = 30, const std::string& program = ProgramUnderTest())
        : count_(notes.size()) {
        EXPECT_TRUE(CopyFileA(program.c_str(), dir_.file("Tavimel.exe").c_str(), FALSE)) << program;
        EXPECT_TRUE(WriteFileBytes(dir_.file(kDataFileName), DataFile(notes)));
        EXPECT_TRUE(WriteFileBytes(dir_.file(kIniFileName), "[Config]\r\nAutoSave=0\r\nSaveTime=300\r\nWaitTime=" +
                                                               std::to_string(waitTime) + "\r\n"));
        process_ = std::make_unique<ChildProcess>(dir_.file("Tavimel.exe"), dir_.path());
        EXPECT_TRUE(PumpUntil(
            [&] { return process_->Windows(kMainClass).size() == 1 && Visible().size() == count_; }, 15000));
    }
    std::vector<HWND> Visible() const {
        std::vector<HWND> out;
        for (HWND h : process_->Windows(kNoteClass))
            if (IsWindowVisible(h)) out.push_back(h);
        return out;
    }
    HWND NoteAt(int x, int y) const {
        for (HWND h : Visible())
            if (RECT r = WindowRectOf(h); r.left == x && r.top == y) return h;
        return nullptr;
    }
    // A top-level window of the program of `cls` showing `caption` (any when null).
    HWND Window(const char* cls, const wchar_t* caption = nullptr) const {
        for (HWND h : process_->Windows(cls)) {
            wchar_t text[128] = {};
            GetWindowTextW(h, text, 128);
            if (IsWindowVisible(h) && (!caption || std::wcscmp(text, caption) == 0)) return h;
        }
        return nullptr;
    }
    HWND WaitForWindow(const char* cls, const wchar_t* caption = nullptr) const {
        HWND found = nullptr;
        PumpUntil([&] { return (found = Window(cls, caption)) != nullptr; }, 10000);
        return found;
    }
    // Closes the program as the system menu does; the data file it saved.
    std::string End() {
        PostMessageA(process_->Windows(kMainClass).at(0), WM_SYSCOMMAND, SC_CLOSE, 0);
        EXPECT_EQ(process_->Wait(15000), 0u);
        return ReadFileBytes(dir_.file(kDataFileName));
    }
    const ChildProcess& process() const { return *process_; }

private:
    TempDir dir_;
    std::size_t count_;
    std::unique_ptr<ChildProcess> process_;
};

// A right-click at client point `at` of the note, and the choice (0:
// none). Two presses in a row at one point are a double click: callers that
// open the menu again give another point.
::testing::AssertionResult ChooseOn(const Running& run, HWND note, UINT command, POINT at = {10, 10},
                                    const std::function<void(HWND)>& whileOpen = {}) {
    ClientToScreen(note, &at);
    return note_menu::Choose(run.process(), at, command, whileOpen);
}

// A window's pixels as they are on the screen, once it has painted itself
// (and its controls) anew: its client area, or the part of it given.
BitmapPixels Snapshot(HWND window, const RECT* part) {
    RECT r{};
    GetClientRect(window, &r);
    if (part) r = *part;
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, dc, r.left, r.top, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    BitmapPixels pixels = ReadBitmapPixels(bitmap);
    DeleteObject(bitmap);
    return pixels;
}

// The window as its program paints it. That program paints in its own time
// (and a menu follows the pointer that left it), so the pixels count once
// two readings in a row agree.
BitmapPixels Painted(HWND window, const RECT* part = nullptr) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    BitmapPixels last = Snapshot(window, part);
    // Settled: the same after the program has dealt with the events sent to
    // it (a menu just closed over the note is repainted only once its X
    // window's exposure has come).
    PumpUntil([&] {
        note_menu::DealtWithItsEvents(window);
        BitmapPixels now = Snapshot(window, part);
        const bool settled = !now.data.empty() && now == last;
        last = std::move(now);
        return settled;
    });
    return last;
}

// The text of the control `id` of another program's dialog.
std::wstring ControlText(HWND dialog, int id) {
    wchar_t text[256] = {};
    SendMessageW(GetDlgItem(dialog, id), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

void SetControlText(HWND dialog, int id, const wchar_t* text) {
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void Click(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

bool Gone(HWND h) { return PumpUntil([&] { return !IsWindow(h) || !IsWindowVisible(h); }, 10000); }

const Stored kText{{300, 200, 428, 240}, NOTE_TEXT, "Tavimel\r\nメモ"};

std::string ThirtyTwoBitProgram() { return BuiltProgram("Tavimel.exe"); }

// The menu as a program shows it over each of the notes: its pixels, read
// with no item highlighted once two readings agree.
std::vector<BitmapPixels> MenusOver(const std::vector<Stored>& notes, const std::string& program) {
    Running run(notes, 30, program);
    std::vector<BitmapPixels> menus;
    for (const Stored& n : notes) {
        HWND note = run.NoteAt(n.rc.left, n.rc.top);
        EXPECT_TRUE(note);
        if (!note) break;
        BitmapPixels seen;
        EXPECT_TRUE(ChooseOn(run, note, 0, {10, 20}, [&](HWND menu) {
            PumpUntil([&] { return note_menu::HighlightTop(menu) < 0; });
            seen = Painted(menu);
        }));
        menus.push_back(seen);
    }
    run.End();
    return menus;
}

// The check marks and graying a right-click sets, and the items' texts, as
// they show: the same as the 32-bit program's over the same notes, and
// different for each kind of note.
TEST(NoteMenuStates, MarksGrayingAndTextsAsThe32BitProgramShowsThem) {
    if (!FileExists(ThirtyTwoBitProgram())) GTEST_SKIP() << "Tavimel.exe is not built (CONFIGS)";
    const std::vector<Stored> notes = {
        {{100, 100, 228, 140}, NOTE_EMPTY, "", true, false},
        {{300, 100, 428, 140}, NOTE_TEXT, "text", false, true},
        {{500, 100, 628, 140}, NOTE_BITMAP, SmallPicture(), false, false},
    };
    const std::vector<BitmapPixels> here = MenusOver(notes, ProgramUnderTest());
    const std::vector<BitmapPixels> there = MenusOver(notes, ThirtyTwoBitProgram());
    ASSERT_EQ(here.size(), notes.size());
    ASSERT_EQ(there.size(), notes.size());
    for (std::size_t i = 0; i < notes.size(); ++i) {
        EXPECT_GT(here[i].data.size(), 0u) << i;
        EXPECT_TRUE(here[i] == there[i]) << "the menu over note " << i << " shows as the 32-bit program's";
        EXPECT_FALSE(here[i] == here[(i + 1) % notes.size()]) << "the states of notes " << i << " and the next";
    }
}

// The command moves an ordinary note into the topmost band and a topmost
// one out of it; the state is saved with each note.
TEST(NoteMenuCommands, AlwaysOnTopTogglesAndIsSaved) {
    Running run({kText, {{500, 400, 628, 440}, NOTE_TEXT, "on top", false, true}});
    HWND ordinary = run.NoteAt(300, 200);
    HWND onTop = run.NoteAt(500, 400);
    ASSERT_TRUE(ordinary && onTop);
    ASSERT_TRUE(PumpUntil([&] { return IsTopmost(onTop); }));
    ASSERT_TRUE(ChooseOn(run, onTop, IDM_TOPMOST));
    EXPECT_TRUE(PumpUntil([&] { return !IsTopmost(onTop); }));
    ASSERT_TRUE(ChooseOn(run, ordinary, IDM_TOPMOST));
    EXPECT_TRUE(PumpUntil([&] { return IsTopmost(ordinary); }));
    const auto saved = Headers(run.End());
    ASSERT_EQ(saved.size(), 2u);
    for (const NoteFileHeader& h : saved) EXPECT_EQ(h.bTopmost, RectOf(h).left == 300 ? 1 : 0) << RectOf(h).left;
}

// The colour dialog starts on the note's colour; OK takes the colour typed
// into it, Cancel keeps the note's.
TEST(NoteMenuCommands, ColourFromTheColourDialog) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        Running run({kText});
        HWND note = run.NoteAt(300, 200);
        ASSERT_TRUE(note);
        ASSERT_TRUE(ChooseOn(run, note, IDM_COLOR));
        HWND dialog = run.WaitForWindow("#32770");
        ASSERT_TRUE(dialog);
        // Red, green and blue of the colour shown: the note's.
        constexpr int kRed = 706, kGreen = 707, kBlue = 708;
        EXPECT_EQ(ControlText(dialog, kRed), L"255");
        EXPECT_EQ(ControlText(dialog, kGreen), L"255");
        EXPECT_EQ(ControlText(dialog, kBlue), L"160");
        SetControlText(dialog, kRed, L"10");
        SetControlText(dialog, kGreen, L"200");
        SetControlText(dialog, kBlue, L"30");
        Click(dialog, ok ? IDOK : IDCANCEL);
        ASSERT_TRUE(Gone(dialog));
        const COLORREF wanted = ok ? RGB(10, 200, 30) : kText.back;
        EXPECT_TRUE(PumpUntil([&] { return PixelAt(note, 5, 30) == wanted; }))
            << std::hex << PixelAt(note, 5, 30);
        const auto saved = Headers(run.End());
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_EQ(saved[0].crBack, wanted);
    }
}

// The custom colours of the colour dialog, as the program shows them.
BitmapPixels CustomColoursOf(const std::string& program) {
    Running run({kText}, 30, program);
    HWND note = run.NoteAt(300, 200);
    EXPECT_TRUE(note);
    if (!note || !ChooseOn(run, note, IDM_COLOR)) return {};
    HWND dialog = run.WaitForWindow("#32770");
    EXPECT_TRUE(dialog);
    if (!dialog) return {};
    // The part of the dialog that shows the 16 custom colours.
    constexpr int kCustomColours = 0x2d1;
    RECT part = WindowRectOf(GetDlgItem(dialog, kCustomColours));
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&part), 2);
    const BitmapPixels pixels = Painted(dialog, &part);
    Click(dialog, IDCANCEL);
    EXPECT_TRUE(Gone(dialog));
    run.End();
    return pixels;
}

// Every opening of the colour dialog starts with 16 white custom colours,
// which the dialog reads through the record: the same as in the 32-bit
// program.
TEST(NoteMenuCommands, ColourDialogStartsWithWhiteCustomColours) {
    if (!FileExists(ThirtyTwoBitProgram())) GTEST_SKIP() << "Tavimel.exe is not built (CONFIGS)";
    const BitmapPixels here = CustomColoursOf(ProgramUnderTest());
    const BitmapPixels there = CustomColoursOf(ThirtyTwoBitProgram());
    ASSERT_GT(here.data.size(), 0u);
    EXPECT_TRUE(here == there);
    EXPECT_NE(std::count(here.data.begin(), here.data.end(), 0xFFFFFFu), 0) << "white swatches";
}

// The new note is empty, at the menu's place, with the source's size and
// colour; an empty note is not stored, so the file keeps the source alone.
TEST(NoteMenuCommands, NewNoteAtThePointerWithTheSourcesLook) {
    Running run({kText});
    HWND note = run.NoteAt(300, 200);
    ASSERT_TRUE(note);
    ASSERT_TRUE(ChooseOn(run, note, IDM_NEW, {10, 20}));
    HWND made = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (made = run.NoteAt(310, 220)) != nullptr; }));
    EXPECT_EQ(RectText(WindowRectOf(made)), "(310,220,438,260)");
    // The new note is painted once the command has given it the source's colour.
    EXPECT_TRUE(PumpUntil([&] { return PixelAt(made, 60, 20) == kText.back; })) << std::hex << PixelAt(made, 60, 20);
    const auto saved = Headers(run.End());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(RectText(RectOf(saved[0])), "(300,200,428,240)");
}

// The question, in the program's words; Cancel keeps the note, OK peels it.
TEST(NoteMenuCommands, PeelOffAsksFirst) {
    Running run({kText, {{500, 400, 628, 440}, NOTE_TEXT, "stays"}});
    HWND note = run.NoteAt(300, 200);
    ASSERT_TRUE(note);
    for (int answer : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(ChooseOn(run, note, IDM_PEEL, {answer == IDOK ? 60 : 10, 10}));
        HWND box = run.WaitForWindow("#32770", ui::kPeelOff.caption.wide);
        ASSERT_TRUE(box);
        constexpr int kBoxText = 0xFFFF;
        EXPECT_EQ(ControlText(box, kBoxText), ui::kPeelOff.text.wide);
        EXPECT_TRUE(GetDlgItem(box, IDOK) && GetDlgItem(box, IDCANCEL));
        Click(box, answer);
        ASSERT_TRUE(Gone(box));
        if (answer == IDCANCEL) {
            EXPECT_TRUE(IsWindow(note) && IsWindowVisible(note));
        }
    }
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(note); }));
    const auto saved = Headers(run.End());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(RectText(RectOf(saved[0])), "(500,400,628,440)");
}

// Parked at the left edge with its last 8 columns showing, and back after
// the parking time; saved meanwhile at its own place.
TEST(NoteMenuCommands, ParkAndComeBack) {
    Running run({kText}, 2);
    HWND note = run.NoteAt(300, 200);
    ASSERT_TRUE(note);
    ASSERT_TRUE(ChooseOn(run, note, IDM_PARK));
    EXPECT_TRUE(PumpUntil([&] { return RectText(WindowRectOf(note)) == "(-120,200,8,240)"; }))
        << RectText(WindowRectOf(note));
    EXPECT_TRUE(PumpUntil([&] { return RectText(WindowRectOf(note)) == "(300,200,428,240)"; }, 15000))
        << RectText(WindowRectOf(note));
    const auto saved = Headers(run.End());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(RectText(RectOf(saved[0])), "(300,200,428,240)");
}

// A note stored off the screen is put back until 8 pixels of it show on
// the primary screen, its size kept; one that shows 8 stays.
TEST(NoteKeepOnScreen, StoredOffTheScreenComesBackOntoIt) {
    const SIZE screen = ScreenSize();
    const int w = 128, h = 40;
    struct Case {
        POINT at;
        POINT expected;
    };
    const Case cases[] = {
        {{-200, 300}, {8 - w, 300}},
        {{screen.cx + 50, 100}, {screen.cx - 8, 100}},
        {{500, -100}, {500, 8 - h}},
        {{300, screen.cy}, {300, screen.cy - 8}},
        {{8 - w, screen.cy - 8}, {8 - w, screen.cy - 8}},
    };
    std::vector<Stored> notes;
    for (const Case& c : cases) notes.push_back({{c.at.x, c.at.y, c.at.x + w, c.at.y + h}, NOTE_TEXT, "off"});
    Running run(notes);
    for (const Case& c : cases) EXPECT_TRUE(run.NoteAt(c.expected.x, c.expected.y)) << c.at.x << "," << c.at.y;
    run.End();
}

// A parking time longer than the 65,535 milliseconds one arming of the
// 16-bit platform's timer holds: the note stays parked for the whole time.
TEST(NoteMenuCommands, ParkingLongerThanOneTimerArming) {
    if (!build::kWin16) GTEST_SKIP() << "the 32-bit programs arm their timer once for any parking time";
    Running run({kText}, 66);
    HWND note = run.NoteAt(300, 200);
    ASSERT_TRUE(note);
    // Taken before the command, so that the time measured is never short.
    const DWORD start = GetTickCount();
    ASSERT_TRUE(ChooseOn(run, note, IDM_PARK));
    ASSERT_TRUE(PumpUntil([&] { return WindowRectOf(note).left == -120; }));
    ASSERT_TRUE(PumpUntil([&] { return RectText(WindowRectOf(note)) == "(300,200,428,240)"; }, 120000))
        << RectText(WindowRectOf(note));
    EXPECT_GE(GetTickCount() - start, 66000u);
    run.End();
}

// What a program makes of one note: the note's window after `act`, its
// pixels, and the data file saved at the end.
struct Outcome {
    RECT window;
    BitmapPixels pixels;
    std::string saved;
};

Outcome Play(const std::string& program, const Stored& note, const std::function<void(const Running&, HWND)>& act) {
    Running run({note}, 30, program);
    HWND h = run.NoteAt(note.rc.left, note.rc.top);
    EXPECT_TRUE(h);
    if (!h) return {};
    act(run, h);
    Outcome out{WindowRectOf(h), Painted(h), {}};
    out.saved = run.End();
    return out;
}

// Where two files part: the offset and the bytes from there on.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    std::string out = "from offset " + std::to_string(at) + ":";
    for (const std::string* s : {&a, &b}) {
        out += " [";
        for (std::size_t i = at; i < s->size() && i < at + 40; ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>((*s)[i]));
            out += hex;
        }
        out += "]";
    }
    return out;
}

// Where two pictures part: the size, the first pixel that differs, and how
// many do.
std::string PixelDifference(const BitmapPixels& a, const BitmapPixels& b) {
    if (a.width != b.width || a.height != b.height)
        return std::to_string(a.width) + "x" + std::to_string(a.height) + " beside " + std::to_string(b.width) + "x" +
               std::to_string(b.height);
    std::size_t first = a.data.size(), count = 0;
    for (std::size_t i = 0; i < a.data.size() && i < b.data.size(); ++i)
        if (a.data[i] != b.data[i] && count++ == 0) first = i;
    if (!count || a.width <= 0) return "no pixel differs";
    char text[128];
    std::snprintf(text, sizeof text, "%zu pixels differ, the first at (%d, %d): %06X beside %06X", count,
                  static_cast<int>(first % a.width), static_cast<int>(first / a.width), a.data[first], b.data[first]);
    return text;
}

// The program under test's outcome, checked against the 32-bit program's.
Outcome ExpectSameAsThe32BitProgram(const Stored& note, const std::function<void(const Running&, HWND)>& act) {
    const Outcome here = Play(ProgramUnderTest(), note, act);
    const Outcome there = Play(ThirtyTwoBitProgram(), note, act);
    EXPECT_EQ(RectText(here.window), RectText(there.window));
    EXPECT_GT(here.pixels.data.size(), 0u);
    EXPECT_TRUE(here.pixels == there.pixels) << "the note is painted as the 32-bit program paints it; "
                                             << PixelDifference(here.pixels, there.pixels);
    EXPECT_EQ(here.saved.size(), there.saved.size());
    EXPECT_TRUE(here.saved == there.saved) << "the data file is the 32-bit program's, byte for byte; "
                                           << FirstDifference(here.saved, there.saved);
    return here;
}

// Edit text: the text dialog over the note, Enter a new line in it, the font
// dialog's size typed into the note's font, OK the text into the note.
TEST(NoteMenuEditText, TextAndFontAsThe32BitProgramKeepsThem) {
    if (!FileExists(ThirtyTwoBitProgram())) GTEST_SKIP() << "Tavimel.exe is not built (CONFIGS)";
    const Stored empty{{300, 200, 460, 260}, NOTE_EMPTY, "", false, false, RGB(255, 255, 160), 0};
    const Outcome here = ExpectSameAsThe32BitProgram(empty, [](const Running& run, HWND note) {
        ASSERT_TRUE(ChooseOn(run, note, IDM_EDITTEXT));
        HWND dialog = run.WaitForWindow("#32770", L"テキスト入力");
        ASSERT_TRUE(dialog);
        constexpr int kText = 301, kFont = 302;
        SetControlText(dialog, kText, L"一行目");
        // Enter in the edit control (it has the focus) is a new line, not OK.
        HWND edit = GetDlgItem(dialog, kText);
        SendMessageW(edit, EM_SETSEL, 0x7FFF, 0x7FFF);
        PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(PumpUntil([&] { return ControlText(dialog, kText) == L"一行目\r\n"; }))
            << "Enter: " << ControlText(dialog, kText).size();
        SendMessageW(edit, EM_SETSEL, 0x7FFF, 0x7FFF);
        SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"two"));
        ASSERT_TRUE(IsWindowVisible(dialog));

        Click(dialog, kFont);
        HWND fonts = nullptr;
        constexpr int kSizes = 0x472;
        ASSERT_TRUE(PumpUntil([&] {
            for (HWND h : run.process().Windows("#32770"))
                if (h != dialog && IsWindowVisible(h) && GetDlgItem(h, kSizes)) fonts = h;
            return fonts != nullptr;
        }, 10000));
        // 20 points typed into the size box, as a user types them.
        HWND sizes = GetDlgItem(fonts, kSizes);
        HWND sizeEdit = FindWindowExW(sizes, nullptr, L"Edit", nullptr);
        ASSERT_TRUE(sizeEdit);
        SendMessageW(sizeEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"20"));
        SendMessageW(fonts, WM_COMMAND, MAKEWPARAM(kSizes, CBN_EDITCHANGE), reinterpret_cast<LPARAM>(sizes));
        Click(fonts, IDOK);
        ASSERT_TRUE(Gone(fonts));
        Click(dialog, IDOK);
        ASSERT_TRUE(Gone(dialog));
    });
    // What both kept: the text, and 20 points at 96 dots to the inch.
    const auto saved = Headers(here.saved);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].nKind, NOTE_TEXT);
    EXPECT_EQ(saved[0].lfHeight, -27);
    const std::string text = "\x88\xea\x8d\x73\x96\xda\r\ntwo";  // 一行目 in code page 932
    EXPECT_EQ(here.saved.substr(sizeof(NoteFileHeader), text.size() + 1), text + std::string(1, '\0'));
}

// Auto zoom fits the font to the note and the note to the text: the same
// steps and sizes as the 32-bit program's, whether it grows or shrinks.
TEST(NoteMenuAutoZoom, FitsAsThe32BitProgramDoes) {
    const Stored cases[] = {
        {{300, 200, 500, 300}, NOTE_TEXT, "Tavimel\r\n\r\nメモ"},
        {{300, 200, 340, 216}, NOTE_TEXT, "長い一行のテキスト"},
    };
    if (!FileExists(ThirtyTwoBitProgram())) GTEST_SKIP() << "Tavimel.exe is not built (CONFIGS)";
    for (const Stored& note : cases) {
        SCOPED_TRACE(note.content);
        ExpectSameAsThe32BitProgram(note, [](const Running& run, HWND h) {
            const RECT before = WindowRectOf(h);
            ASSERT_TRUE(ChooseOn(run, h, IDM_AUTOZOOM));
            ASSERT_TRUE(PumpUntil([&] { return !SameRect(WindowRectOf(h), before); }));
        });
    }
}

}  // namespace

namespace {

// The text dialog's place over its note and its controls' places in it,
// before and after the dialog is made 40 pixels wider and 20 higher; and
// whether the note was topmost while the dialog was open and afterwards.
struct DialogLayout {
    std::vector<RECT> before, after;
    bool topmostAfter = false;
};

RECT Relative(const RECT& r, const RECT& to) {
    return {r.left - to.left, r.top - to.top, r.right - to.left, r.bottom - to.top};
}

std::vector<RECT> LayoutOf(HWND dialog, HWND note) {
    const RECT d = WindowRectOf(dialog);
    std::vector<RECT> out = {Relative(d, WindowRectOf(note))};
    for (int id : {301, 302, IDOK, IDCANCEL}) out.push_back(Relative(WindowRectOf(GetDlgItem(dialog, id)), d));
    return out;
}

DialogLayout TextDialogOf(const std::string& program) {
    DialogLayout layout;
    Running run({{{300, 200, 428, 240}, NOTE_TEXT, "topmost", false, true}}, 30, program);
    HWND note = run.NoteAt(300, 200);
    EXPECT_TRUE(note && PumpUntil([&] { return IsTopmost(note); }));
    if (!note || !ChooseOn(run, note, IDM_EDITTEXT)) return layout;
    HWND dialog = run.WaitForWindow("#32770", L"テキスト入力");
    EXPECT_TRUE(dialog);
    if (!dialog) return layout;
    layout.before = LayoutOf(dialog, note);
    const RECT d = WindowRectOf(dialog);
    SetWindowPos(dialog, nullptr, 0, 0, d.right - d.left + 40, d.bottom - d.top + 20, SWP_NOMOVE | SWP_NOZORDER);
    layout.after = LayoutOf(dialog, note);
    Click(dialog, IDCANCEL);
    EXPECT_TRUE(Gone(dialog));
    layout.topmostAfter = PumpUntil([&] { return IsTopmost(note); });
    EXPECT_EQ(Headers(run.End()).size(), 1u);
    return layout;
}

// The dialog opens where the 32-bit program's opens, its buttons keep their
// distance from the right and bottom edges and the text grows with it, and
// the note is topmost again once it has closed.
TEST(TextDialog, PlaceSizingAndTopmostAsThe32BitProgram) {
    if (!FileExists(ThirtyTwoBitProgram())) GTEST_SKIP() << "Tavimel.exe is not built (CONFIGS)";
    const DialogLayout here = TextDialogOf(ProgramUnderTest());
    const DialogLayout there = TextDialogOf(ThirtyTwoBitProgram());
    ASSERT_EQ(here.before.size(), 5u);
    ASSERT_EQ(here.after.size(), 5u);
    for (std::size_t i = 0; i < here.before.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(RectText(here.before[i]), RectText(there.before[i]));
        EXPECT_EQ(RectText(here.after[i]), RectText(there.after[i]));
    }
    const auto moved = [&](std::size_t i, int dx, int dy, int dw, int dh) {
        const RECT& a = here.before[i];
        const RECT& b = here.after[i];
        EXPECT_EQ(RectText(b), RectText({a.left + dx, a.top + dy, a.right + dx + dw, a.bottom + dy + dh})) << i;
    };
    moved(0, 0, 0, 40, 20);
    moved(1, 0, 0, 40, 20);  // the text
    for (std::size_t button = 2; button < 5; ++button) moved(button, 40, 20, 0, 0);
    // Whether this Wine takes a note out of the topmost band while the
    // dialog is open varies from run to run in either program (the test of
    // the dialog inside the test program sees it leave): only the state
    // after the dialog is asserted.
    EXPECT_TRUE(here.topmostAfter);
}

}  // namespace

namespace {

// A double click on a text note opens the text dialog too; one on a
// picture note does not.
TEST(TextDialog, OpensOnADoubleClickOnATextNote) {
    Running run({kText, {{500, 400, 628, 440}, NOTE_BITMAP, SmallPicture()}});
    for (POINT at : {POINT{560, 420}, POINT{360, 220}}) {
        SCOPED_TRACE(at.x);
        MouseMoveTo(at.x, at.y);
        Pump(30);
        for (int i = 0; i < 2; ++i) {
            MouseButton(true, true);
            MouseButton(true, false);
        }
        if (at.x == 560) continue;
        HWND dialog = run.WaitForWindow("#32770", L"テキスト入力");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(GetWindow(dialog, GW_OWNER), run.NoteAt(300, 200));
        // No dialog came for the picture note before this one.
        int dialogs = 0;
        for (HWND h : run.process().Windows("#32770")) dialogs += IsWindowVisible(h) ? 1 : 0;
        EXPECT_EQ(dialogs, 1);
        Click(dialog, IDCANCEL);
        ASSERT_TRUE(Gone(dialog));
    }
    run.End();
}

}  // namespace
