// The README's picture of Tavimel at work, made by scripts/screenshot.sh:
//
//   showcase notes          writes Tavimel.Dat next to itself: a few text
//                           notes and a picture note, made as the program
//                           makes them and saved by its own SaveNotes;
//   showcase capture FILE   once Tavimel shows those notes, opens the menu of
//                           one of them with a real right click and, when the
//                           screen has settled, writes the part of it that
//                           holds the notes and the menu as a 24-bit BMP file;
//   showcase tray FILE      on a desktop with a system tray: once Tavimel
//                           shows those notes and its icon, opens the icon's
//                           menu with a real click and writes the screen's
//                           bottom-right corner that holds the menu, the
//                           icon and the taskbar.
//
// The exit code is 0 when the file was written.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "picture/packed_dib.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tools/note_maker.h"

namespace {

struct TextNote {
    const char* text;
    int x, y;
    int points;
    int weight;
    COLORREF back;
};

// The menu opens below and right of the first note's corner, so the other
// notes keep clear of that corner.
constexpr TextNote kTextNotes[] = {
    {"買い物 Shopping\r\n・牛乳 milk\r\n・パン bread\r\n・たまご eggs", 150, 140, 12, FW_NORMAL, RGB(255, 255, 160)},
    {"15:00 打ち合わせ\r\nMeeting, room 3", 420, 120, 14, FW_BOLD, RGB(255, 200, 220)},
    {"金曜 10時 歯医者\r\nDentist, Friday 10:00", 130, 470, 12, FW_NORMAL, RGB(200, 230, 255)},
    {"ゴミの日 火・金\r\nBins out: Tue, Fri", 460, 410, 11, FW_NORMAL, RGB(210, 245, 200)},
};
constexpr POINT kPictureAt{420, 230};
constexpr SIZE kPictureSize{200, 130};
// The note whose menu is shown, and how far from its bottom-right corner
// the click goes.
constexpr int kMenuNote = 0;
constexpr POINT kMenuClick{12, 5};
constexpr int kMargin = 24;
// The pixels more than the text's own size that keep the word wrap away.
constexpr SIZE kSpare{10, 6};

LOGFONTA NoteFont(HDC screen, int points, int weight) {
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(points, GetDeviceCaps(screen, LOGPIXELSY), 72);
    lf.lfWeight = weight;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(lf.lfFaceName, "IPAPGothic");
    return lf;
}

bool AddTextNote(HDC screen, const TextNote& note) {
    const LOGFONTA lf = NoteFont(screen, note.points, note.weight);
    const SIZE size = note_maker::UnwrappedSize(screen, lf, note.text, kSpare);
    HGLOBAL hRecord = note_maker::NewNote(note.x, note.y, size, note.back);
    return hRecord && note_maker::SetText(hRecord, note.text, lf);
}

// A small landscape: sky, sun, two hills and a house.
HBITMAP DrawPicture(HDC screen) {
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kPictureSize.cx, kPictureSize.cy);
    MemoryDC dc(screen);
    if (!bitmap || !dc) return bitmap;
    SelectGuard select(dc.get(), bitmap);
    const int w = kPictureSize.cx, h = kPictureSize.cy;
    for (int y = 0; y < h; ++y) {
        ScopedBrush band(CreateSolidBrush(RGB(90 + y * 100 / h, 150 + y * 80 / h, 230)));
        RECT row{0, y, w, y + 1};
        FillRect(dc.get(), &row, band.get());
    }
    auto ellipse = [&](COLORREF colour, int l, int t, int r, int b) {
        ScopedBrush brush(CreateSolidBrush(colour));
        ScopedPen pen(CreatePen(PS_SOLID, 1, colour));
        SelectGuard b1(dc.get(), brush.get());
        SelectGuard p1(dc.get(), pen.get());
        Ellipse(dc.get(), l, t, r, b);
    };
    ellipse(RGB(255, 220, 60), w - 58, 12, w - 22, 48);
    ellipse(RGB(70, 160, 70), -60, h - 60, w / 2 + 70, h + 80);
    ellipse(RGB(100, 185, 80), w / 3, h - 45, w + 80, h + 90);
    const RECT wall{46, h - 58, 86, h - 28};
    ScopedBrush white(CreateSolidBrush(RGB(250, 245, 235)));
    FillRect(dc.get(), &wall, white.get());
    ScopedBrush red(CreateSolidBrush(RGB(200, 60, 50)));
    ScopedPen redPen(CreatePen(PS_SOLID, 1, RGB(200, 60, 50)));
    {
        SelectGuard b1(dc.get(), red.get());
        SelectGuard p1(dc.get(), redPen.get());
        const POINT roof[] = {{40, h - 58}, {66, h - 78}, {92, h - 58}};
        Polygon(dc.get(), roof, 3);
    }
    const RECT door{60, h - 46, 72, h - 28};
    ScopedBrush brown(CreateSolidBrush(RGB(120, 80, 40)));
    FillRect(dc.get(), &door, brown.get());
    return bitmap;
}

bool AddPictureNote(HDC screen) {
    HGLOBAL hRecord = note_maker::NewNote(kPictureAt.x, kPictureAt.y, {kPictureSize.cx + 6, kPictureSize.cy + 6},
                                          RGB(255, 255, 255));
    if (!hRecord) return false;
    ScopedBitmap bitmap(DrawPicture(screen));
    HGLOBAL dib = BitmapToPackedDib(bitmap.get());
    if (!dib) return false;
    SetRecordPicture(hRecord, dib, true);
    GlobalLockGuard<NoteRecord> record(hRecord);
    if (!record || record->nKind != NOTE_BITMAP) return false;
    GetNoteWindowRect(record->hWnd, record->rcWindow);
    return true;
}

int MakeNotes() {
    RegisterWindowClasses(hInst);
    WindowDC screen(nullptr);
    for (const TextNote& note : kTextNotes)
        if (!AddTextNote(screen.get(), note)) return 1;
    if (!AddPictureNote(screen.get())) return 1;
    SaveNotes();
    return GetFileAttributesA(PathNextToProgram(kDataFileName).c_str()) != INVALID_FILE_ATTRIBUTES ? 0 : 1;
}

// ---- capture

struct Found {
    std::vector<HWND> notes;
    HWND menu = nullptr;
};

BOOL CALLBACK Collect(HWND hWnd, LPARAM lParam) {
    auto& found = *reinterpret_cast<Found*>(lParam);
    if (!IsWindowVisible(hWnd)) return TRUE;
    char cls[32];
    if (!GetClassNameA(hWnd, cls, sizeof cls)) return TRUE;
    if (std::strcmp(cls, kNoteClass) == 0) found.notes.push_back(hWnd);
    if (std::strcmp(cls, "#32768") == 0) found.menu = hWnd;
    return TRUE;
}

Found Windows() {
    Found found;
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Waits (up to timeoutMs) until `ready` holds, looking every 50 ms.
template <typename Ready>
bool WaitFor(Ready ready, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!ready()) {
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(50);
    }
    return true;
}

void Click(int x, int y, DWORD down, DWORD up) {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3]{};
    for (INPUT& in : input) {
        in.type = INPUT_MOUSE;
        in.mi.dx = x * 65535 / (cx - 1);
        in.mi.dy = y * 65535 / (cy - 1);
        in.mi.dwFlags = MOUSEEVENTF_ABSOLUTE;
    }
    input[0].mi.dwFlags |= MOUSEEVENTF_MOVE;
    input[1].mi.dwFlags |= down;
    input[2].mi.dwFlags |= up;
    SendInput(3, input, sizeof(INPUT));
}

// The screen's pixels inside `area`, as the rows of a bottom-up 24-bit DIB.
std::string Pixels(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    WindowDC screen(nullptr);
    ScopedBitmap section(CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    MemoryDC dc(screen.get());
    if (!section || !dc || !bits) return {};
    {
        SelectGuard select(dc.get(), section.get());
        BitBlt(dc.get(), 0, 0, w, h, screen.get(), area.left, area.top, SRCCOPY);
    }
    GdiFlush();
    return std::string(static_cast<const char*>(bits), static_cast<std::size_t>((w * 3 + 3) & ~3) * h);
}

bool WriteBmp(const char* path, const RECT& area, const std::string& pixels) {
    BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), area.right - area.left, area.bottom - area.top, 1, 24,
                            BI_RGB, static_cast<DWORD>(pixels.size()), 3780, 3780, 0, 0};
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&header), sizeof header);
    bytes += pixels;
    FileHandle out(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return out && WriteFile(out.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

int Capture(const char* path) {
    const std::size_t expected = std::size(kTextNotes) + 1;
    Found found;
    if (!WaitFor([&] { return (found = Windows()).notes.size() >= expected; }, 60000)) return 2;
    // The notes in the order they were made are the data file's order; pick
    // the one to click by its place.
    HWND target = nullptr;
    RECT area{};
    for (HWND note : found.notes) {
        RECT r;
        GetWindowRect(note, &r);
        if (r.left == kTextNotes[kMenuNote].x && r.top == kTextNotes[kMenuNote].y) target = note;
        UnionRect(&area, &area, &r);
    }
    if (!target) return 3;
    RECT t;
    GetWindowRect(target, &t);
    Click(t.right - kMenuClick.x, t.bottom - kMenuClick.y, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
    if (!WaitFor([&] { return (found = Windows()).menu != nullptr; }, 10000)) return 4;
    RECT menu;
    GetWindowRect(found.menu, &menu);
    UnionRect(&area, &area, &menu);
    InflateRect(&area, kMargin, kMargin);
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&area, &area, &screen);
    // Settled: two looks in a row see the same pixels.
    std::string before = Pixels(area), pixels;
    const auto settled = [&] {
        pixels = Pixels(area);
        const bool same = !pixels.empty() && pixels == before;
        before = pixels;
        return same;
    };
    if (!WaitFor(settled, 10000)) return 5;
    const bool written = WriteBmp(path, area, pixels);
    Click(screen.right - 1, screen.bottom - 1, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    return written ? 0 : 6;
}

BOOL CALLBACK FindTrayIcon(HWND hWnd, LPARAM lParam) {
    char cls[64];
    if (!IsWindowVisible(hWnd) || !GetClassNameA(hWnd, cls, sizeof cls) || std::strcmp(cls, "__winex11_tray_icon") != 0)
        return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}

int CaptureTray(const char* path) {
    const std::size_t expected = std::size(kTextNotes) + 1;
    Found found;
    HWND icon = nullptr;
    if (!WaitFor([&] { return (found = Windows()).notes.size() >= expected; }, 60000)) return 2;
    // Wine docks the icon into the desktop's tray as a window of its own.
    const auto docked = [&] {
        icon = nullptr;
        EnumChildWindows(GetDesktopWindow(), FindTrayIcon, reinterpret_cast<LPARAM>(&icon));
        return icon != nullptr;
    };
    if (!WaitFor(docked, 30000)) return 3;
    RECT r;
    GetWindowRect(icon, &r);
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    if (!WaitFor([&] { return (found = Windows()).menu != nullptr; }, 10000)) return 4;
    RECT menu;
    GetWindowRect(found.menu, &menu);
    // The pointer rests on "新規", the third item of four of the same height
    // above the separator, so that it shows as chosen (and the icon's tip
    // goes away).
    SetCursorPos((menu.left + menu.right) / 2, menu.top + (menu.bottom - menu.top) * 6 / 11);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const RECT area{std::max(0L, menu.left - 600), std::max(0L, menu.top - 280), screen.right, screen.bottom};
    std::string before = Pixels(area), pixels;
    const auto settled = [&] {
        pixels = Pixels(area);
        const bool same = !pixels.empty() && pixels == before;
        before = pixels;
        return same;
    };
    if (!WaitFor(settled, 10000)) return 5;
    const bool written = WriteBmp(path, area, pixels);
    // Closed as a user closes it: a click on the desktop beside it.
    Click(menu.left - 20, menu.top, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
    return written ? 0 : 6;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    hInst = hInstance;
    if (__argc == 2 && std::strcmp(__argv[1], "notes") == 0) return MakeNotes();
    if (__argc == 3 && std::strcmp(__argv[1], "capture") == 0) return Capture(__argv[2]);
    if (__argc == 3 && std::strcmp(__argv[1], "tray") == 0) return CaptureTray(__argv[2]);
    return 2;
}
