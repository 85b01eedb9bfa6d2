// The program's resources as the built module carries them: the dialog
// templates CONFIG and TEXTINPUT control by control, the icon, the cursor and
// the manifest of the program itself.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/scoped.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

// Reads resources out of a loaded module and compares them with literal expectations. For dialogs,
// ReadDialog walks the template with one moving pointer, which Narrow and NameOrOrdinal advance
// past each text, and fills a Dialog whose Control entries ExpectControls then compares by
// position. Icon and cursor are drawn by Rendering onto a coloured bitmap, so that single pixels
// can be tested, transparent ones included. The manifest is searched as plain text in the program
// file, loaded separately as data.
struct Control {
    std::string cls;
    int id;
    std::string text;
    short x, y, cx, cy;
    DWORD style;
};

// The defaults matter: ReadDialog leaves pointSize and font untouched when the template has no
// font, and it appends to controls, so it needs a fresh object for each template.
struct Dialog {
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    int pointSize = -1;  // -1: the template names no font
    std::string font;
    std::vector<Control> controls;
};

// Reads the texts of a template as the program reads them: code page 932.
std::string Narrow(const WORD*& p) {
    std::wstring wide;
    while (*p) wide += static_cast<wchar_t>(*p++);
    // Steps over the terminator, also for an empty text, so that p stands on the next field when
    // the function returns.
    ++p;
    // WideCharToMultiByte treats a length of 0 as an error, so an empty text is answered before
    // the call.
    if (wide.empty()) return {};
    char buf[512];
    // The explicit length keeps a terminator out of the result. A text needing more than 512 bytes
    // makes the call return 0, which gives an empty string.
    const int n = WideCharToMultiByte(932, 0, wide.c_str(), static_cast<int>(wide.size()), buf, sizeof buf, nullptr,
                                      nullptr);
    return std::string(buf, n > 0 ? n : 0);
}

// A name or an ordinal (0xFFFF followed by the number); class names are
// given in lower case, as they are compared without case.
std::string NameOrOrdinal(const WORD*& p, bool className = false) {
    // An ordinal takes exactly two words and has no terminator: 0xFFFF, 0x0081 gives "edit" and
    // moves p by 2. An absent menu or class is a single zero word, which goes through Narrow as an
    // empty text.
    if (*p == 0xFFFF) {
        const WORD ordinal = p[1];
        p += 2;
        switch (ordinal) {
        case 0x80: return "button";
        case 0x81: return "edit";
        case 0x82: return "static";
        default: return "#" + std::to_string(ordinal);
        }
    }
    std::string name = Narrow(p);
    if (className)
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Returns false, with out unchanged, if the resource is not found or gives no data.
bool ReadDialog(HMODULE module, const char* name, Dialog& out) {
    HRSRC res = FindResourceA(module, name, MAKEINTRESOURCEA(5));
    if (!res) return false;
    const auto* t = static_cast<const BYTE*>(LockResource(LoadResource(module, res)));
    if (!t) return false;
    // The DIALOG form (not DIALOGEX): 18 bytes of header.
    const auto* header = reinterpret_cast<const DLGTEMPLATE*>(t);
    out.style = header->style;
    out.x = header->x;
    out.y = header->y;
    out.cx = header->cx;
    out.cy = header->cy;
    // The fixed part is two DWORDs and five WORDs, 2 * 4 + 5 * 2 = 18 bytes; the fields after it
    // vary in length and must be read in order.
    const WORD* p = reinterpret_cast<const WORD*>(t + 18);
    // The results are dropped, but the calls are needed to move p on to the caption.
    NameOrOrdinal(p);  // menu
    NameOrOrdinal(p);  // class
    out.caption = Narrow(p);
    // The size and font words exist only with this style bit. Reading them without it would eat
    // into the first control.
    if (out.style & DS_SETFONT) {
        out.pointSize = *p++;
        out.font = Narrow(p);
    }
    for (int i = 0; i < header->cdit; ++i) {
        // Each item starts on a DWORD boundary, so p is rounded up: an address ending in 0x1A
        // becomes 0x1C, and one ending in 0x1C stays.
        p = reinterpret_cast<const WORD*>((reinterpret_cast<UINT_PTR>(p) + 3) & ~UINT_PTR(3));
        const auto* item = reinterpret_cast<const DLGITEMTEMPLATE*>(p);
        Control c;
        c.style = item->style;
        c.x = item->x;
        c.y = item->y;
        c.cx = item->cx;
        c.cy = item->cy;
        // The stored id is an unsigned WORD; through short, 0xFFFF becomes the -1 that the
        // expected labels carry.
        c.id = static_cast<short>(item->id);
        p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p) + 18);
        c.cls = NameOrOrdinal(p, true);
        c.text = NameOrOrdinal(p);
        const WORD extra = *p++;
        p = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(p) + extra);
        out.controls.push_back(c);
    }
    return true;
}

void ExpectControls(const Dialog& dialog, const std::vector<Control>& expected) {
    // A different count ends the comparison here, which keeps the index into dialog.controls in
    // range below. As the match is by position, the same controls in another order fail too.
    ASSERT_EQ(dialog.controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("control " + std::to_string(i));
        const Control& got = dialog.controls[i];
        const Control& want = expected[i];
        EXPECT_EQ(got.cls, want.cls);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
        EXPECT_EQ(got.style, want.style) << std::hex << got.style << " " << want.style;
    }
}

// Together these are 0x50000000, the leading digits of the numeric control styles expected for
// TEXTINPUT.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

}  // namespace

TEST(DialogTemplates, ConfigHasEveryControlInTabOrder) {
    ProgramFolder folder;
    Dialog d;
    ASSERT_TRUE(ReadDialog(hInst, "CONFIG", d));
    EXPECT_EQ(d.style, static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.cx, 209);
    EXPECT_EQ(d.cy, 43);
    // Narrow returns code page 932 bytes and the comparison is bytewise, so the Japanese literals
    // must be compiled to that code page as well.
    EXPECT_EQ(d.caption, "設定");
    EXPECT_EQ(d.pointSize, 10);
    EXPECT_EQ(d.font, "system");
    const DWORD label = kChild | WS_GROUP | SS_LEFT;
    const DWORD field = kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    ExpectControls(d, {
                          {"button", IDOK, "OK", 147, 19, 50, 14, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON},
                          {"static", -1, "オートセーブ間隔", 9, 8, 65, 8, label},
                          {"static", -1, "一時待避時間", 9, 24, 49, 8, label},
                          {"edit", IDC_SAVETIME, "", 83, 5, 36, 14, field},
                          {"static", -1, "秒", 124, 8, 9, 8, label},
                          {"static", -1, "秒", 124, 24, 9, 8, label},
                          {"edit", IDC_WAITTIME, "", 83, 21, 36, 14, field},
                      });
}

TEST(DialogTemplates, TextInputHasEveryControlInTabOrder) {
    ProgramFolder folder;
    Dialog d;
    ASSERT_TRUE(ReadDialog(hInst, "TEXTINPUT", d));
    EXPECT_EQ(d.style, 0x80C40080u);
    EXPECT_EQ(d.x, 17);
    EXPECT_EQ(d.y, -21);
    EXPECT_EQ(d.cx, 185);
    EXPECT_EQ(d.cy, 62);
    EXPECT_EQ(d.caption, "テキスト入力");
    // The style above lacks the DS_SETFONT bit (0x40), so ReadDialog skips the font fields and the
    // default of -1 remains.
    EXPECT_EQ(d.pointSize, -1);
    ExpectControls(d, {
                          {"edit", IDC_TEXT, "", 1, 3, 146, 57, 0x50B100C4},
                          // Half-width katakana: single bytes in code page 932.
                          {"button", IDC_FONT, "\xcc\xab\xdd\xc4", 150, 11, 33, 14, 0x50010000},
                          {"button", IDOK, "OK", 150, 29, 33, 14, 0x50030001},
                          {"button", IDCANCEL, "ｷｬﾝｾﾙ", 150, 46, 33, 14, 0x50030000},
                      });
}

namespace {

// Draws an icon or cursor on a known colour and reads pixels back.
class Rendering {
public:
    explicit Rendering(HICON icon) : screen_(nullptr), dc_(screen_.get()) {
        drawn_ = false;
        // Made from the screen DC on purpose: a new memory DC holds a monochrome bitmap, and one
        // compatible with it would lose the colours.
        bitmap_ = CreateCompatibleBitmap(screen_.get(), 32, 32);
        old_ = SelectObject(dc_.get(), bitmap_);
        HBRUSH brush = CreateSolidBrush(kBackground);
        RECT all{0, 0, 32, 32};
        // The fill must come before the drawing, since transparent pixels are recognised by still
        // showing this colour.
        FillRect(dc_.get(), &all, brush);
        DeleteObject(brush);
        drawn_ = DrawIconEx(dc_.get(), 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL) != 0;
    }
    bool drawn() const { return drawn_; }
    ~Rendering() {
        // A bitmap cannot be deleted while selected, so the old one goes back first. The DC still
        // exists here, as members are destroyed after this body.
        SelectObject(dc_.get(), old_);
        DeleteObject(bitmap_);
    }
    COLORREF at(int x, int y) const { return GetPixel(dc_.get(), x, y); }
    // Differs from the black, white, red and blue that the tests look for, so a transparent pixel
    // cannot pass for a drawn one.
    static constexpr COLORREF kBackground = RGB(0, 128, 128);

private:
    // Must stay declared before dc_, whose initialiser uses it: members are built in declaration
    // order.
    WindowDC screen_;
    MemoryDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    bool drawn_;
};

}  // namespace

TEST(Icon, IsThirtyTwoPixelsInSixteenColoursWithARedAndABlueTab) {
    ProgramFolder folder;
    HRSRC group = FindResourceA(hInst, "TAVIMEL", MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(hInst, group)));
    ASSERT_NE(dir, nullptr);
    // GRPICONDIR: reserved, type, count; then one 14-byte entry.
    EXPECT_EQ(*reinterpret_cast<const WORD*>(dir + 4), 1);
    // The entry starts at offset 6, after the three header words; its bit depth lies 6 bytes
    // further on, at 12, and 4 bits agree with the 16 colours.
    EXPECT_EQ(dir[6], 32);   // width
    EXPECT_EQ(dir[7], 32);   // height
    EXPECT_EQ(dir[8], 16);   // colours
    EXPECT_EQ(*reinterpret_cast<const WORD*>(dir + 12), 4);  // bits per pixel

    // LoadIconA returns a shared icon, so it is not destroyed here.
    HICON icon = LoadIconA(hInst, "TAVIMEL");
    ASSERT_NE(icon, nullptr);
    const Rendering r(icon);
    ASSERT_TRUE(r.drawn());
    EXPECT_EQ(r.at(0, 0), Rendering::kBackground) << "the corners are transparent";
    EXPECT_EQ(r.at(31, 31), Rendering::kBackground);
    // The front slips: white inside a black outline, the tab at the right end.
    EXPECT_EQ(r.at(15, 9), RGB(255, 255, 255));
    EXPECT_EQ(r.at(15, 5), RGB(0, 0, 0));
    EXPECT_EQ(r.at(27, 9), RGB(255, 0, 0)) << "the upper slip's tab is red";
    EXPECT_EQ(r.at(27, 25), RGB(0, 0, 255)) << "the lower slip's tab is blue";
    EXPECT_EQ(r.at(15, 25), RGB(255, 255, 255));
    // The outline of a slip behind shows above the front one.
    EXPECT_EQ(r.at(10, 1), RGB(0, 0, 0));
}

TEST(Cursor, IsAMonochromeHandWithItsHotSpotAtTheTopLeft) {
    ProgramFolder folder;
    HCURSOR cursor = LoadCursorA(hInst, "DEF1");
    ASSERT_NE(cursor, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 0u);
    EXPECT_EQ(info.yHotspot, 0u);
    BITMAP mask{};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    if (info.hbmColor) {
        BITMAP colour{};
        GetObjectA(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(colour.bmHeight, 32);
    } else {
        // Monochrome: the AND and XOR masks one above the other.
        EXPECT_EQ(mask.bmHeight, 64);
    }
    // GetIconInfo hands its caller new bitmaps to delete; the colour one is null for a monochrome
    // cursor.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    // HCURSOR and HICON are the same handle type, so the cursor can be drawn like the icon.
    const Rendering r(cursor);
    ASSERT_TRUE(r.drawn());
    // The index finger runs up the left edge to the hot spot.
    EXPECT_EQ(r.at(0, 4), RGB(0, 0, 0));
    EXPECT_EQ(r.at(2, 4), RGB(255, 255, 255));
    EXPECT_EQ(r.at(10, 3), Rendering::kBackground) << "beside the finger is transparent";
    // The hand below it.
    EXPECT_EQ(r.at(9, 18), RGB(255, 255, 255));
    EXPECT_EQ(r.at(30, 30), Rendering::kBackground);
}

TEST(Manifest, TheProgramAsksForSystemDpiAndNamesTheWindowsVersions) {
    // Loaded as data, the program's resources can be read without running its code.
    HMODULE program = LoadLibraryExA(ProgramUnderTest().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    HRSRC res = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_NE(res, nullptr);
    const auto* text = static_cast<const char*>(LockResource(LoadResource(program, res)));
    // Copied with its size, because the resource need not end in a zero, and before FreeLibrary,
    // which unmaps the memory that text points to.
    const std::string manifest(text, SizeofResource(program, res));
    FreeLibrary(program);
    // The search is for the exact text, so other quotes, spacing or attribute order in the
    // manifest would fail too.
    EXPECT_NE(manifest.find("<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true</dpiAware>"),
              std::string::npos);
    // Windows 7 and Windows 10/11.
    EXPECT_NE(manifest.find("{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"), std::string::npos);
    EXPECT_NE(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos);
}
