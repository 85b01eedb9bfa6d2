// A long session: one run of the program with 50 notes through 10,000
// operations as a user does them (edit a text and OK, move, size from a
// corner, auto zoom on and off, colour, park and return, paste a text and a
// picture into a new note, copy, peel a note off, with auto save ticking every
// second), printing the program's private memory and its GDI and USER objects
// at the start, every 1,000 operations and at the end, each taken once the
// notes the session made are peeled off again, as at the start.
//
// The benchmark copies itself into a fresh folder as the program, with a data
// file of 50 notes and a settings file, and starts that copy, which runs the
// program itself (TavimelMain, its resources linked in) and drives it from a
// thread timer of the program's own thread: moves and sizes by real mouse
// input through the system's loops, commands as the note menu posts them (one
// in four auto-zoom changes through the real menu), dialogs filled in and
// closed while they are open. Arguments give another number of operations
// and the names of the only operations to do (a comma list, e.g.
// "paste text,peel off"), to find which one makes something grow.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/soak_counts.h"
#include "picture/packed_dib.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/menu_support.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

constexpr int kNotes = 50;
constexpr int kDefaultOperations = 10000;
constexpr int kSampleEvery = 1000;
constexpr int kNoiseSampleEvery = 100;  // within the first thousand, for the noise
constexpr int kMostAdded = 5;           // notes made by the session and not yet peeled
constexpr UINT kTickMs = 10;
constexpr DWORD kOperationTimeoutMs = 30000;
constexpr char kSessionFlag[] = "--session";

// Texts typed into notes and pasted, short and long, Japanese and not.
constexpr const char* kTexts[] = {
    "買い物: 牛乳、卵、パン",
    "call back at 3",
    "会議\r\n10:00 第二会議室\r\n資料を持参",
    "",
    "A longer note that goes on for a while, so that auto zoom has a few lines to fit into the note",
    "一\r\n二\r\n三\r\n四\r\n五\r\n六",
    "締め切りは金曜日",
    "x",
};

constexpr COLORREF kColours[] = {RGB(255, 255, 160), RGB(200, 230, 255), RGB(255, 200, 220),
                                 RGB(210, 255, 200), RGB(255, 255, 255), RGB(240, 220, 160)};

// --- the data file the session starts from -------------------------------

HBITMAP MakePicture(int width, int height, int seed) {
    return MakeScreenBitmap(width, height, [seed](int x, int y) {
        return ((x / 6 + y / 5 + seed) & 1) ? RGB(40 * seed % 256, 120, 200) : RGB(250, 180 - seed, 30);
    });
}

std::string NoteBytes(int kind, int autoZoom, RECT place, COLORREF back, const std::string& content) {
    NoteFileHeader h{};
    h.nKind = static_cast<std::int16_t>(kind);
    h.bAutoZoom = static_cast<std::int16_t>(autoZoom);
    const std::int16_t rc[4] = {static_cast<std::int16_t>(place.left), static_cast<std::int16_t>(place.top),
                                static_cast<std::int16_t>(place.right), static_cast<std::int16_t>(place.bottom)};
    std::memcpy(h.rcWindow, rc, sizeof rc);
    std::memcpy(h.rcWindowCopy, rc, sizeof rc);
    h.lfHeight = -13;
    h.lfWeight = FW_NORMAL;
    h.lfBytes[4] = SHIFTJIS_CHARSET;  // lfCharSet
    h.crText = RGB(0, 0, 0);
    h.crBack = back;
    h.cbContent = static_cast<std::uint32_t>(content.size());
    return std::string(reinterpret_cast<const char*>(&h), sizeof h) + content;
}

// 50 notes on a grid of 10 × 5 cells: 35 texts (one in three with auto
// zoom) and 15 pictures.
std::string FixtureDataFile() {
    std::string file;
    for (int i = 0; i < kNotes; ++i) {
        const int col = i % 10;
        const int row = i / 10;
        const RECT place = {col * 100 + 8, row * 145 + 20, col * 100 + 98, row * 145 + 90};
        const COLORREF back = kColours[i % std::size(kColours)];
        if (i % 10 < 7) {
            std::string text = std::string(kTexts[i % std::size(kTexts)]) + '\0';
            file += NoteBytes(NOTE_TEXT, i % 3 == 0, place, back, text);
        } else {
            HBITMAP picture = MakePicture(40 + i, 30 + i / 2, i);
            HGLOBAL dib = BitmapToPackedDib(picture);
            DeleteObject(picture);
            std::string bytes;
            if (dib) {
                GlobalLockGuard<const char> p(dib);
                bytes.assign(p.get(), GlobalSize(dib));
            }
            GlobalFree(dib);
            file += NoteBytes(NOTE_BITMAP, 0, place, back, bytes);
        }
    }
    return file;
}

// --- driving the program ---------------------------------------------------

int KindOf(HWND note) {
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(note));
    return rec ? rec->nKind : static_cast<int>(NOTE_EMPTY);
}

bool InMoveOrSize() {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetCurrentThreadId(), &info);
    return (info.flags & GUI_INMOVESIZE) != 0;
}

bool HasControl(HWND dialog, int id) { return dialog && GetDlgItem(dialog, id) != nullptr; }

void Raise(HWND note) { SetWindowPos(note, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }

POINT ScreenPoint(HWND note, int x, int y) {
    POINT p = {x, y};
    ClientToScreen(note, &p);
    return p;
}

// One step of an operation, tried on every tick until it says it is done;
// it is given the dialog of this thread that is open, or null. A step that
// acts ends the tick, so that the program answers before the next step; one
// that only waited lets the next run at once.
struct Step {
    std::function<bool(HWND dialog)> run;
    bool acts = true;
};

Step Do(std::function<void()> action) {
    return {[action = std::move(action)](HWND) {
        action();
        return true;
    }};
}
Step Until(std::function<bool()> condition) {
    return {[condition = std::move(condition)](HWND) { return condition(); }, false};
}
Step WaitFor(std::function<bool(HWND dialog)> condition) { return {std::move(condition), false}; }
// Acts once its moment has come (and says so).
Step Try(std::function<bool()> action) {
    return {[action = std::move(action)](HWND) { return action(); }};
}

class Session {
public:
    Session(int operations, std::string only) : operations_(operations), only_(std::move(only)) {}

    void Tick(HWND dialog);
    bool failed() const { return failed_; }

private:
    void Start();
    void Plan();
    bool SampleDue() const;
    void Sample();
    void Summarise();
    void Fail(const std::string& why, HWND dialog);

    HWND PickNote(const std::function<bool(HWND)>& fits);
    bool PlanEditText();
    bool PlanDrag(bool size);
    bool PlanMove() { return PlanDrag(false); }
    bool PlanSize() { return PlanDrag(true); }
    bool PlanAutoZoom();
    bool PlanColour();
    bool PlanPark();
    bool PlanPaste(bool picture);
    bool PlanPasteText() { return PlanPaste(false); }
    bool PlanPastePicture() { return PlanPaste(true); }
    bool PlanCopy();
    bool PlanPeel();
    void MenuChoice(HWND note, UINT command);
    POINT PressPoint(HWND note, POINT at, POINT otherwise);
    bool PutOnClipboard(UINT format, HANDLE data);
    double SystemBytesPerPictureFetch();

    const int operations_;
    const std::string only_;  // empty: all operations
    int done_ = 0;
    int sampled_ = 0;       // the operations done at the last sample
    bool tidying_ = false;  // peeling the session's notes off before a sample
    bool started_ = false;
    bool closing_ = false;
    bool failed_ = false;
    std::mt19937 random_{20261220};
    std::vector<HWND> grid_;   // the notes the program loaded
    std::vector<HWND> added_;  // notes the session made and has not peeled yet
    std::map<HWND, int> turns_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    const char* name_ = "";
    std::map<std::string, int> counts_;
    DWORD opStart_ = 0;
    DWORD sessionStart_ = 0;
    int texts_ = 0;
    int colours_ = 0;
    int zooms_ = 0;
    HWND lastPressed_ = nullptr;
    POINT lastPress_{};
    TimerTicks ticks_;
    std::vector<soak::Sample> noise_;
    soak::Sample atThousand_;
    int picturesAtThousand_ = 0;
    soak::Sample first_;
};

// A text of the program's (code page 932) as the console shows it (UTF-8).
std::string Printable(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int n = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                      static_cast<int>(wide.size()));
    std::string utf8(4 * text.size() + 4, '\0');
    const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, utf8.data(), static_cast<int>(utf8.size()),
                                      nullptr, nullptr);
    utf8.resize(m > 0 ? m : 0);
    return utf8;
}

void Session::Fail(const std::string& why, HWND dialog) {
    std::printf("soak: operation %d (%s, step %zu of %zu) %s", done_ + 1, name_, next_ + 1, steps_.size(),
                why.c_str());
    if (dialog)
        std::printf("; open: \"%s\" \"%s\"", Printable(WindowText(dialog)).c_str(),
                    Printable(ItemText(dialog, 0xFFFF)).c_str());
    std::printf("\n");
    std::fflush(stdout);
    failed_ = true;
    ExitProcess(2);
}

void Session::Start() {
    const std::vector<HWND> notes = ThreadNotes();
    if (static_cast<int>(notes.size()) < kNotes) return;  // the load has not finished
    for (HGLOBAL h = hNoteFirst; h;) {
        GlobalLockGuard<NoteRecord> rec(h);
        if (!rec) break;
        if (rec->hWnd) grid_.push_back(rec->hWnd);
        h = rec->hNext;
    }
    started_ = true;
    sessionStart_ = GetTickCount();
    std::printf("soak: %zu notes loaded, %d operations%s%s\n", grid_.size(), operations_,
                only_.empty() ? "" : ": only ", only_.c_str());
    // Each shape of the pointer is loaded the first time it shows (a border's
    // sizing arrows, the hourglass, the note's own pointer for moving) and
    // kept for the rest of the run; they are all loaded before the first
    // sample, so that a shape first met late in the session is not taken for
    // growth.
    for (LPCSTR shape : {IDC_ARROW, IDC_IBEAM, IDC_WAIT, IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW,
                         IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO, IDC_HAND, IDC_APPSTARTING, IDC_HELP})
        LoadCursorA(nullptr, shape);
    LoadCursorA(hInst, "DEF1");
    first_ = soak::TakeSample(0);
    noise_.push_back(first_);
    soak::PrintSample("start", first_);
}

bool Session::SampleDue() const {
    if (done_ == sampled_) return false;
    return done_ % kSampleEvery == 0 || (done_ <= kSampleEvery && done_ % kNoiseSampleEvery == 0) ||
           done_ >= operations_;
}

void Session::Sample() {
    if (done_ <= kSampleEvery && done_ % kNoiseSampleEvery == 0) {
        noise_.push_back(soak::TakeSample(done_));
        if (done_ == kSampleEvery) {
            atThousand_ = noise_.back();
            picturesAtThousand_ = counts_["paste picture"];
        }
    }
    if (done_ % kSampleEvery == 0 && done_ < operations_) {
        const soak::Sample s = done_ == kSampleEvery ? atThousand_ : soak::TakeSample(done_);
        soak::PrintSample("after", s);
        std::printf("       auto-save ticks %d, parking returns %d, %.1f s\n",
                    ticks_.count(hWndMain, IDT_AUTOSAVE), counts_["park and return"],
                    (GetTickCount() - sessionStart_) / 1000.0);
    }
}

void Session::Summarise() {
    const soak::Sample end = soak::TakeSample(done_);
    soak::PrintSample("end", end);
    const double seconds = (GetTickCount() - sessionStart_) / 1000.0;
    std::printf("soak: %d operations in %.0f s (%.1f ms each); auto-save ticks %d\n      ", done_, seconds,
                1000.0 * seconds / std::max(done_, 1), ticks_.count(hWndMain, IDT_AUTOSAVE));
    for (const auto& [name, count] : counts_) std::printf("%s %d, ", name.c_str(), count);
    std::printf("\n");
    if (done_ <= kSampleEvery) return;
    SIZE_T low = noise_.front().privateBytes;
    SIZE_T high = low;
    int gdiLow = noise_.front().gdi.total, gdiHigh = gdiLow, userLow = noise_.front().user.total, userHigh = userLow;
    for (const soak::Sample& s : noise_) {
        low = std::min(low, s.privateBytes);
        high = std::max(high, s.privateBytes);
        gdiLow = std::min(gdiLow, s.gdi.total);
        gdiHigh = std::max(gdiHigh, s.gdi.total);
        userLow = std::min(userLow, s.user.total);
        userHigh = std::max(userHigh, s.user.total);
    }
    const double noise = (high - low) / 1048576.0;
    const double growth =
        (static_cast<double>(end.privateBytes) - static_cast<double>(atThousand_.privateBytes)) / 1048576.0;
    // What the system's clipboard itself keeps of the picture pastes since
    // the thousandth operation is not the program's growth.
    const int pictures = counts_["paste picture"] - picturesAtThousand_;
    const double perFetch = SystemBytesPerPictureFetch();
    const double systems = pictures * perFetch / 1048576.0;
    std::printf("soak: the system's clipboard keeps %.0f bytes of every picture a paste takes from it (1,000 "
                "fetches measured after the session): %.2f MB of %d picture pastes since operation 1,000\n",
                perFetch, systems, pictures);
    const double own = growth - std::max(systems, 0.0);
    std::printf(
        "soak: from 1,000 to %d operations private memory %+.2f MB, %+.2f MB without the system's share (%+.3f MB "
        "per 1,000; first thousand: %.2f MB apart), GDI objects %+d (first thousand: %d to %d), USER objects %+d "
        "(first thousand: %d to %d): %s\n",
        done_, growth, own, own * kSampleEvery / (done_ - kSampleEvery), noise, end.gdi.total - atThousand_.gdi.total,
        gdiLow, gdiHigh, end.user.total - atThousand_.user.total, userLow, userHigh,
        own <= noise && end.gdi.total <= gdiHigh && end.user.total <= userHigh ? "no growth beyond the noise"
                                                                               : "GROWS beyond the noise");
    std::fflush(stdout);
}

void Session::Tick(HWND dialog) {
    if (closing_) return;
    if (!started_) {
        if (dialog) Fail("met a dialog before the notes were loaded", dialog);
        Start();
        return;
    }
    if (next_ >= steps_.size()) {
        if (!steps_.empty()) {
            if (!tidying_) ++done_;
            ++counts_[name_];
        }
        steps_.clear();
        next_ = 0;
        tidying_ = false;
        if (dialog) Fail("left a dialog open", dialog);
        if (SampleDue()) {
            if (!added_.empty()) {
                // Every sample is taken with none of the session's own notes
                // left, as at the start, so that each compares like with
                // like: the notes a sample would meet otherwise (none to
                // five, a picture or a text each) are a dozen objects apart.
                tidying_ = true;
                name_ = "peel off before a sample";
                PlanPeel();
            } else {
                Sample();
                sampled_ = done_;
            }
        }
        if (!tidying_) {
            if (done_ >= operations_) {
                Summarise();
                closing_ = true;
                PostMessageA(hWndMain, WM_CLOSE, 0, 0);
                return;
            }
            Plan();
        }
        opStart_ = GetTickCount();
    }
    if (GetTickCount() - opStart_ > kOperationTimeoutMs) Fail("did not finish", dialog);
    while (next_ < steps_.size() && steps_[next_].run(dialog)) {
        if (steps_[next_++].acts) break;
    }
}

// Where the next left press on the note goes: `at`, unless a press there
// would make a double click with the last one (same window, less than two
// pixels apart; its time is not looked at), then `otherwise`, in the same
// zone of the note.
POINT Session::PressPoint(HWND note, POINT at, POINT otherwise) {
    const bool close = note == lastPressed_ && std::abs(at.x - lastPress_.x) < 2 && std::abs(at.y - lastPress_.y) < 2;
    lastPressed_ = note;
    lastPress_ = close ? otherwise : at;
    return lastPress_;
}

HWND Session::PickNote(const std::function<bool(HWND)>& fits) {
    std::vector<HWND> candidates;
    for (HWND h : grid_)
        if (IsWindow(h) && fits(h)) candidates.push_back(h);
    if (candidates.empty()) return nullptr;
    return candidates[random_() % candidates.size()];
}

// The operations, with how often a user does each, out of 100.
void Session::Plan() {
    struct Kind {
        const char* name;
        int weight;
        bool (Session::*plan)();
    };
    static const Kind kinds[] = {
        {"edit text", 12, &Session::PlanEditText},
        {"move", 16, &Session::PlanMove},
        {"size", 12, &Session::PlanSize},
        {"auto zoom on and off", 8, &Session::PlanAutoZoom},
        {"colour", 6, &Session::PlanColour},
        {"park and return", 8, &Session::PlanPark},
        {"paste text", 7, &Session::PlanPasteText},
        {"paste picture", 7, &Session::PlanPastePicture},
        {"copy", 10, &Session::PlanCopy},
        {"peel off", 14, &Session::PlanPeel},
    };
    auto wanted = [this](const Kind& k) {
        return only_.empty() || ("," + only_ + ",").find("," + std::string(k.name) + ",") != std::string::npos;
    };
    int total = 0;
    for (const Kind& k : kinds)
        if (wanted(k)) total += k.weight;
    if (total == 0) Fail("has no operation named in \"" + only_ + "\"", nullptr);
    // An operation that has nothing to work on now (no note made to peel,
    // enough made already) gives way to another.
    for (int tries = 0; tries < 10000; ++tries) {
        int pick = static_cast<int>(random_() % total);
        const Kind* kind = kinds;
        while (!wanted(*kind) || pick >= kind->weight) {
            if (wanted(*kind)) pick -= kind->weight;
            ++kind;
        }
        name_ = kind->name;
        steps_.clear();
        next_ = 0;
        if ((this->*kind->plan)()) return;
    }
    Fail("found nothing to do", nullptr);
}

// Edits a text through the text dialog, opened by a double click (real
// input) or by the menu's command, and closes it with OK.
bool Session::PlanEditText() {
    HWND note = PickNote([](HWND h) { return KindOf(h) != NOTE_BITMAP; });
    if (!note) return false;
    const std::string text = kTexts[texts_++ % std::size(kTexts)];
    if (turns_[note]++ % 2 == 0) {
        const RECT r = WindowRectOf(note);
        const POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        const POINT at = PressPoint(note, middle, {middle.x + 4, middle.y + 4});
        steps_.push_back(Do([note, at] {
            Raise(note);
            MouseMoveTo(at.x, at.y);
        }));
        steps_.push_back(Do([] {
            MouseButton(true, true);
            MouseButton(true, false);
            MouseButton(true, true);
            MouseButton(true, false);
        }));
    } else {
        steps_.push_back(Do([note] { PostMessageA(note, WM_COMMAND, IDM_EDITTEXT, 0); }));
    }
    steps_.push_back({[text](HWND dialog) {
        if (!HasControl(dialog, IDC_TEXT)) return false;
        SetDlgItemTextA(dialog, IDC_TEXT, text.c_str());
        Press(dialog, IDOK);
        return true;
    }});
    steps_.push_back(WaitFor([](HWND dialog) { return dialog == nullptr && !InMoveOrSize(); }));
    return true;
}

// Moves a note by its middle, or sizes it from its bottom-right corner, with
// real input through the system's loop; each note goes one way and back.
bool Session::PlanDrag(bool size) {
    HWND note = PickNote([size](HWND h) {
        const RECT r = WindowRectOf(h);
        const int w = r.right - r.left;
        const int hgt = r.bottom - r.top;
        return r.left >= 30 && r.top >= 30 && r.right < 990 && r.bottom < 740 && w >= 24 && hgt >= 24 &&
               (!size || (w <= 240 && hgt <= 200));
    });
    if (!note) return false;
    const RECT r = WindowRectOf(note);
    const bool back = turns_[note]++ % 2 != 0;
    // The bottom-right corner zone is the last 7 pixels of each edge.
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const POINT press =
        size ? PressPoint(note, ScreenPoint(note, w - 3, h - 3), ScreenPoint(note, w - 6, h - 6))
             : PressPoint(note, ScreenPoint(note, w / 2, h / 2), ScreenPoint(note, w / 2 + 4, h / 2 + 4));
    const int dx = (back ? -1 : 1) * (size ? 20 : 25);
    const int dy = (back ? -1 : 1) * (size ? 14 : 18);
    steps_.push_back(Do([note, press] {
        Raise(note);
        MouseMoveTo(press.x, press.y);
    }));
    steps_.push_back(Do([] { MouseButton(true, true); }));
    steps_.push_back(Until(InMoveOrSize));
    steps_.push_back(Do([press, dx, dy] { MouseMoveTo(press.x + dx / 2, press.y + dy / 2); }));
    steps_.push_back(Do([press, dx, dy] { MouseMoveTo(press.x + dx, press.y + dy); }));
    steps_.push_back(Do([] { MouseButton(true, false); }));
    steps_.push_back(Until([] { return !InMoveOrSize(); }));
    return true;
}

// Right button on the note, then a click on the command's item (real input).
void Session::MenuChoice(HWND note, UINT command) {
    const RECT r = WindowRectOf(note);
    const POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    steps_.push_back(Do([note, at] {
        Raise(note);
        MouseMoveTo(at.x, at.y);
    }));
    steps_.push_back(Do([] { MouseButton(false, true); }));
    steps_.push_back(Try([] {
        HWND menu = FindThreadWindow("#32768");
        if (!menu) return false;
        RECT m{};
        GetWindowRect(menu, &m);
        // Off the menu before the button comes up, so that the release
        // chooses nothing.
        MouseMoveTo(std::min<LONG>(m.right + 40, 1000), std::min<LONG>(m.bottom + 40, 740));
        MouseButton(false, false);
        return true;
    }));
    steps_.push_back(Try([command] {
        if (!FindThreadWindow("#32768")) return false;
        RECT item{};
        GetMenuItemRect(nullptr, hNoteMenu, menu_tests::PositionOf(command), &item);
        MouseMoveTo((item.left + item.right) / 2, (item.top + item.bottom) / 2);
        MouseButton(true, true);
        MouseButton(true, false);
        return true;
    }));
    steps_.push_back(Until([] { return FindThreadWindow("#32768") == nullptr; }));
}

bool Session::PlanAutoZoom() {
    HWND note = PickNote([](HWND h) {
        const RECT r = WindowRectOf(h);
        return KindOf(h) != NOTE_EMPTY && r.left >= 30 && r.top >= 30 && r.right < 900 && r.bottom < 640;
    });
    if (!note) return false;
    const int was = RecordOf(note).bAutoZoom;
    if (zooms_++ % 4 == 0)
        MenuChoice(note, IDM_AUTOZOOM);
    else
        steps_.push_back(Do([note] { PostMessageA(note, WM_COMMAND, IDM_AUTOZOOM, 0); }));
    steps_.push_back(Until([note, was] { return RecordOf(note).bAutoZoom != was; }));
    steps_.push_back(Do([note] { PostMessageA(note, WM_COMMAND, IDM_AUTOZOOM, 0); }));
    steps_.push_back(Until([note, was] { return RecordOf(note).bAutoZoom == was; }));
    return true;
}

// The colour dialog, its red, green and blue edits filled in, and OK.
bool Session::PlanColour() {
    HWND note = PickNote([](HWND) { return true; });
    if (!note) return false;
    const COLORREF colour = kColours[colours_++ % std::size(kColours)];
    steps_.push_back(Do([note] { PostMessageA(note, WM_COMMAND, IDM_COLOR, 0); }));
    steps_.push_back({[colour](HWND dialog) {
        if (!HasControl(dialog, 706) || !HasControl(dialog, 708)) return false;
        SetDlgItemInt(dialog, 706, GetRValue(colour), FALSE);
        SetDlgItemInt(dialog, 707, GetGValue(colour), FALSE);
        SetDlgItemInt(dialog, 708, GetBValue(colour), FALSE);
        Press(dialog, IDOK);
        return true;
    }});
    steps_.push_back(WaitFor([](HWND dialog) { return dialog == nullptr; }));
    steps_.push_back(Until([note, colour] { return RecordOf(note).crBack == colour; }));
    return true;
}

bool Session::PlanPark() {
    HWND note = PickNote([](HWND) { return true; });
    if (!note) return false;
    const RECT home = WindowRectOf(note);
    const int before = ticks_.count(note, IDT_PARK);
    steps_.push_back(Do([note] { PostMessageA(note, WM_COMMAND, IDM_PARK, 0); }));
    // The parking time is 0 s: the note comes back with the timer's first tick.
    steps_.push_back(Until([this, note, home, before] {
        return ticks_.count(note, IDT_PARK) > before && SameRect(WindowRectOf(note), home);
    }));
    return true;
}

// Wine's GetClipboardData keeps about a kilobyte of memory for every
// CF_BITMAP it hands out, in any program (one that only puts a bitmap on
// the clipboard and fetches it again grows the same); CF_TEXT costs
// nothing. Measured in this process, once the session is done, as a paste
// fetches a picture.
double Session::SystemBytesPerPictureFetch() {
    constexpr int kFetches = 1000;
    HBITMAP bitmap = MakePicture(40, 30, 1);
    if (!PutOnClipboard(CF_BITMAP, bitmap)) {
        DeleteObject(bitmap);
        return 0;
    }
    const SIZE_T before = soak::PrivateBytes();
    for (int i = 0; i < kFetches; ++i) {
        if (!OpenClipboard(hWndMain)) continue;
        GetClipboardData(CF_BITMAP);
        CloseClipboard();
    }
    return (static_cast<double>(soak::PrivateBytes()) - static_cast<double>(before)) / kFetches;
}

bool Session::PutOnClipboard(UINT format, HANDLE data) {
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    SetClipboardData(format, data);
    CloseClipboard();
    return true;
}

// A new note from the main window's system menu, and a text or a picture
// pasted into it.
bool Session::PlanPaste(bool picture) {
    if (static_cast<int>(added_.size()) >= kMostAdded) return false;
    auto made = std::make_shared<HWND>(nullptr);
    auto before = std::make_shared<std::vector<HWND>>();
    steps_.push_back(Do([before] {
        *before = ThreadNotes();
        PostMessageA(hWndMain, WM_SYSCOMMAND, IDM_NEW, 0);
    }));
    steps_.push_back(Until([made, before] {
        for (HWND h : ThreadNotes())
            if (std::find(before->begin(), before->end(), h) == before->end()) *made = h;
        return *made != nullptr;
    }));
    const int n = texts_++;
    steps_.push_back(Try([this, picture, n] {
        if (picture) {
            HBITMAP bitmap = MakePicture(30 + n % 50, 20 + n % 30, n % 7);
            if (PutOnClipboard(CF_BITMAP, bitmap)) return true;
            DeleteObject(bitmap);
            return false;
        }
        const std::string text = kTexts[n % std::size(kTexts)];
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        {
            GlobalLockGuard<char> p(block);
            std::memcpy(p.get(), text.c_str(), text.size() + 1);
        }
        if (PutOnClipboard(CF_TEXT, block)) return true;
        GlobalFree(block);
        return false;
    }));
    steps_.push_back(Do([made] { PostMessageA(*made, WM_COMMAND, IDM_PASTE, 0); }));
    steps_.push_back(Until([this, made, picture] {
        if (KindOf(*made) != (picture ? NOTE_BITMAP : NOTE_TEXT)) return false;
        added_.push_back(*made);
        return true;
    }));
    return true;
}

bool Session::PlanCopy() {
    HWND note = PickNote([](HWND h) { return KindOf(h) != NOTE_EMPTY; });
    if (!note) return false;
    auto sequence = std::make_shared<DWORD>(0);
    steps_.push_back(Do([note, sequence] {
        *sequence = GetClipboardSequenceNumber();
        PostMessageA(note, WM_COMMAND, IDM_COPY, 0);
    }));
    steps_.push_back(Until([sequence] { return GetClipboardSequenceNumber() != *sequence; }));
    return true;
}

// Peels off a note the session made, answering the question with OK.
bool Session::PlanPeel() {
    if (added_.empty()) return false;
    HWND note = added_.front();
    added_.erase(added_.begin());
    steps_.push_back(Do([note] { PostMessageA(note, WM_COMMAND, IDM_PEEL, 0); }));
    steps_.push_back({[](HWND dialog) {
        if (!HasControl(dialog, 0xFFFF)) return false;
        Press(dialog, IDOK);
        return true;
    }});
    steps_.push_back(WaitFor([note](HWND dialog) { return dialog == nullptr && !IsWindow(note); }));
    return true;
}

// The copy of the benchmark in its folder: the program itself, driven.
int RunSession(int operations, const char* only) {
    Session session(operations, only);
    ModalDriver driver([&session](HWND dialog) { session.Tick(dialog); }, kTickMs);
    const int code = TavimelMain(GetModuleHandleA(nullptr), nullptr);
    return session.failed() ? 2 : code;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], kSessionFlag) == 0)
        return RunSession(std::atoi(argv[2]), argc >= 4 ? argv[3] : "");
    const int operations = argc >= 2 ? std::atoi(argv[1]) : kDefaultOperations;
    const std::string only = argc >= 3 ? argv[2] : "";

    TempDir dir;
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string program = dir.file("Tavimel.exe");
    if (!CopyFileA(self, program.c_str(), FALSE)) {
        std::printf("soak: cannot copy the program into %s\n", dir.path().c_str());
        return 1;
    }
    WriteFileBytes(dir.file(kIniFileName), "[Config]\r\nAutoSave=1\r\nSaveTime=1\r\nWaitTime=0\r\n");
    WriteFileBytes(dir.file(kDataFileName), FixtureDataFile());

    std::string line = "\"" + program + "\" " + kSessionFlag + " " + std::to_string(operations) + " \"" + only + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi{};
    std::fflush(stdout);
    if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, dir.path().c_str(), &si,
                        &pi)) {
        std::printf("soak: cannot start %s (error %lu)\n", program.c_str(), GetLastError());
        return 1;
    }
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (code != 0) std::printf("soak: the session ended with %lu\n", code);
    return static_cast<int>(code);
}
