// Auto-zoom fit of text notes: how long one FitNoteWindow takes, how many
// font steps it runs through (nested fits included), and the time per step.
// An ordinary note and a long one (2,000 lines) that shrinks or grows.
//
// The font steps are counted at CreateFontIndirectA: every measurement of a
// fit makes one font, one at the start of each (nested) fit call and one per
// step.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "note/note_window.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "store/note_record.h"
#include "tests/stepping_rule.h"
#include "text/font_steps.h"
#include "text/text_layout.h"

namespace {

// Grows with each call that reaches CountingCreateFont, whoever makes it. FitOnce zeroes it just
// before the timed call, so fonts made while the window was being created don't count.
unsigned long fontsMade = 0;
unsigned long sizeMessages = 0;
// The note whose WM_SIZE messages count. FitOnce sets it before installing the hook, and sizes of
// other windows on the thread are passed over.
HWND measured = nullptr;

// Each WM_SIZE of the note runs one more (nested) fit.
LRESULT CALLBACK CountSizes(int code, WPARAM wParam, LPARAM lParam) {
    // A WH_CALLWNDPROC hook gets a CWPSTRUCT in lParam and sees a sent message before the window
    // procedure does. Every call is handed on, counted or not.
    const auto* msg = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && msg->hwnd == measured && msg->message == WM_SIZE) ++sizeMessages;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
decltype(&CreateFontIndirectA) realCreateFont = nullptr;

// Callers arrive through the patched import slot, so signature and calling convention must match
// CreateFontIndirectA exactly. The call goes on through realCreateFont, because calling the
// function by name could go through the same slot and come back here without end.
HFONT WINAPI CountingCreateFont(const LOGFONTA* lf) {
    ++fontsMade;
    return realCreateFont(lf);
}

// Points this program's import of CreateFontIndirectA at the counter.
bool CountFonts() {
    // The module handle is the address the image is loaded at; the offsets in its headers are
    // added to it.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    realCreateFont = &CreateFontIndirectA;
    // By now the loader has filled the FirstThunk slots with resolved addresses, so the slot is
    // found by comparing addresses, not names.
    const auto target = reinterpret_cast<ULONG_PTR>(GetProcAddress(GetModuleHandleA("gdi32.dll"), "CreateFontIndirectA"));
    for (auto* imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
        for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk); thunk->u1.Function; ++thunk) {
            if (thunk->u1.Function != target) continue;
            // Set before the slot is switched, so the counter has the real function from its first
            // call.
            realCreateFont = reinterpret_cast<decltype(&CreateFontIndirectA)>(target);
            DWORD old = 0;
            // Import slots may lie in read-only memory: the slot is made writable for this one
            // store, then gets its old protection back.
            VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, PAGE_READWRITE, &old);
            thunk->u1.Function = reinterpret_cast<ULONG_PTR>(&CountingCreateFont);
            VirtualProtect(&thunk->u1.Function, sizeof thunk->u1.Function, old, &old);
            return true;
        }
    }
    // Nothing was patched, so fontsMade stays 0; main then reports 0 steps and 0.00 ms per step,
    // while the fit times still hold.
    return false;
}

// Joins the lines with CR LF but puts none after the last, so a count of 12 gives 12 lines and no
// empty thirteenth.
std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "Line %d of the note, with a few words on it%s", i, i < count ? "\r\n" : "");
        text += line;
    }
    return text;
}

// One starting point for a fit. The height is a LOGFONT height, where a negative value is the
// character height: -40 starts larger than -12.
struct Case {
    const char* name;
    int lines;
    SIZE window;
    LONG height;
};

// What one run gave. The fonts include the one each fit call makes before stepping, so they are
// more than the steps.
struct Result {
    double ms;
    unsigned long fonts;
    unsigned long calls;
    LONG finalHeight;
    SIZE finalWindow;
};

// Builds a new note for each run, because a fit can change both the font height and the window; a
// reused note would start where the last run ended.
Result FitOnce(const Case& c, const std::string& text) {
    HWND hWnd = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE, 0, 0, c.window.cx, c.window.cy,
                                nullptr, nullptr, hInst, nullptr);
    HGLOBAL hRec = CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
    {
        GlobalLockGuard<NoteRecord> rec(hRec);
        // The copy below brings no terminator; the two extra bytes, zeroed by GMEM_ZEROINIT, end
        // the text.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 2);
        {
            GlobalLockGuard<char> p(block);
            std::memcpy(p.get(), text.data(), text.size());
        }
        rec->nKind = NOTE_TEXT;
        rec->hContent = block;
        rec->bAutoZoom = 1;
        rec->lfFont.lfHeight = c.height;
        rec->lfFont.lfCharSet = DEFAULT_CHARSET;
        lstrcpyA(rec->lfFont.lfFaceName, "DejaVu Sans");
    }
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    fontsMade = 0;
    sizeMessages = 0;
    measured = hWnd;
    // Installed after the window exists, so sizes sent during creation aren't counted, and before
    // the clock starts. The hook's own small cost per sent message does fall within the measured
    // time.
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, CountSizes, nullptr, GetCurrentThreadId());
    QueryPerformanceCounter(&t0);
    FitNoteWindow(hWnd, FIT_ZOOM);
    QueryPerformanceCounter(&t1);
    UnhookWindowsHookEx(hook);
    Result r{};
    r.ms = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart);
    r.fonts = fontsMade;
    // The 1 is the direct call below the hook; two WM_SIZE messages, for example, make 3 calls.
    r.calls = 1 + sizeMessages;
    {
        GlobalLockGuard<NoteRecord> rec(hRec);
        r.finalHeight = rec->lfFont.lfHeight;
    }
    RECT wr;
    GetWindowRect(hWnd, &wr);
    r.finalWindow = {wr.right - wr.left, wr.bottom - wr.top};
    DestroyWindow(hWnd);
    return r;
}

double Milliseconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b) {
    LARGE_INTEGER freq;
    QueryPerformanceFrequency(&freq);
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(freq.QuadPart);
}

// One stepping from the case's start, as the first fit call does it, by the
// stepping the program uses and by the rule written out literally, which
// measures every line at every step.
void CompareStepping(const Case& c, const std::string& text) {
    WindowDC screen(nullptr);
    const TextSpan span{text.data(), text.size()};
    const SIZE area{c.window.cx - 5, c.window.cy - 5};
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(lf.lfFaceName, "DejaVu Sans");
    // Each stepping works on its own copy, so the second starts from the case's height and not
    // from where the first ended.
    LOGFONTA quick = lf, every = lf;
    quick.lfHeight = every.lfHeight = c.height;
    LARGE_INTEGER t0, t1, t2;
    QueryPerformanceCounter(&t0);
    const SIZE a = StepFontToArea(screen.get(), quick, span, area);
    QueryPerformanceCounter(&t1);
    const SIZE b = stepping_rule::StepLiterally(screen.get(), every, span, area);
    QueryPerformanceCounter(&t2);
    // The two agree only if they end at the same font height and also return the same measured
    // size.
    const bool same = quick.lfHeight == every.lfHeight && a.cx == b.cx && a.cy == b.cy;
    std::printf("%-44s %10.1f %12.1f %10s\n", c.name, Milliseconds(t0, t1), Milliseconds(t1, t2),
                same ? "same" : "DIFFERENT");
}

}  // namespace

int main() {
    hInst = GetModuleHandleA(nullptr);
    RegisterNoteClass(hInst);
    // Has to come before the first fit. Failure is not fatal, since only the counts depend on it.
    if (!CountFonts()) std::printf("(font steps cannot be counted: no import of CreateFontIndirectA found)\n");

    const Case cases[] = {
        {"ordinary note, 12 lines, grows from -12", 12, {520, 320}, -12},
        {"ordinary note, 12 lines, shrinks from -40", 12, {300, 160}, -40},
        {"long note, 2000 lines, shrinks from -12", 2000, {600, 700}, -12},
        {"long note, 2000 lines, grows from -1", 2000, {900, 30000}, -1},
    };
    // An odd number, so that the sorted times have a true middle: index 5 / 2 = 2, the third of
    // five.
    constexpr int kRuns = 5;
    std::printf("%-44s %8s %8s %6s %6s %9s %7s %14s\n", "case", "fit ms", "median", "fits", "steps", "ms/step",
                "height", "window");
    for (const Case& c : cases) {
        const std::string text = Lines(c.lines);
        std::vector<Result> runs;
        for (int i = 0; i < kRuns; ++i) runs.push_back(FitOnce(c, text));
        std::vector<double> times;
        for (const Result& r : runs) times.push_back(r.ms);
        std::sort(times.begin(), times.end());
        // Counts, height and window are printed from the last run alone; the times come from all
        // the runs.
        const Result& last = runs.back();
        // Every fit call measures once before it steps, then once per step.
        const unsigned long steps = last.fonts > last.calls ? last.fonts - last.calls : 0;
        // Spreads the whole fit over its steps, first measurements and window sizing included: a
        // median of 54 ms with 30 fonts in 3 calls is 54 / 27 = 2.00 ms.
        const double perStep = steps ? times[kRuns / 2] / static_cast<double>(steps) : 0.0;
        std::printf("%-44s %8.1f %8.1f %6lu %6lu %9.2f %7ld %6ld x %-6ld\n", c.name, times.front(), times[kRuns / 2],
                    last.calls, steps, perStep, static_cast<long>(last.finalHeight),
                    static_cast<long>(last.finalWindow.cx), static_cast<long>(last.finalWindow.cy));
    }
    std::printf("fit ms: fastest of %d runs, median: their median; fits: FitNoteWindow calls, nested ones included; "
                "steps: font steps of all of them; ms/step: median / steps\n\n",
                kRuns);

    std::printf("%-44s %10s %12s %10s\n", "first stepping alone", "used ms", "every line", "result");
    for (const Case& c : cases) CompareStepping(c, Lines(c.lines));
    return 0;
}
