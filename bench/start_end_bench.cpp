// The start and the end of the program with many notes, each beside its floor
// measured in the same run and in the same rounds:
// - the load of 200 and of 1,000 stored notes (LoadNotes, owned by the real
//   main window) beside the same file read by plain reads and the same
//   windows made and shown by the same calls for a class that does nothing;
// - the end of 1,000 notes (WM_CLOSE to the main window until the message
//   loop has its quit message) beside the floor of its save and the same
//   windows (the notes' class, with their records, owned by a main window
//   of the program's own) destroyed one by one, none made active, and their
//   owner; and beside the plain file's floor with windows of a class that
//   does nothing;
// - the save of those 1,000 notes beside what every save must do (the
//   settings write, the data file's name followed, each note's blocks and
//   topmost style) and a plain write and flush of the same bytes with the
//   same renames and link, in pairs taken one right after the other, and
//   what the save spends besides its file;
// - finding a note's record and appending one, with 5 and with 5,000 notes.
// Each also as one line "NAME / floor RATIO" (the median of the rounds'
// ratios), which a script can read.
//
// The program copies itself into a scratch folder and runs from there, so
// that its data file lies next to it and nowhere else.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "shell/app.h"
#include "shell/main_window.h"
#include "shell/scoped.h"
#include "store/chunked_io.h"
#include "store/data_file.h"
#include "store/file_ops.h"
#include "store/note_record.h"

namespace {

using namespace bench;

constexpr int kRounds = 7;
constexpr char kPlainClass[] = "PlainPopup";

double Timed(const std::function<void()>& run) {
    const double start = Now();
    run();
    return Now() - start;
}

// Dispatches until the quit message comes.
void RunUntilQuit() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// A note as it is stored: where it is, whether it is on top, its text.
struct Stored {
    RECT rc;
    bool topmost;
    std::string text;
};

// Notes as a user has them: short texts, of a few sizes, spread over the
// screen, one in ten always on top.
std::vector<Stored> Notes(int count) {
    constexpr const char* kTexts[] = {"買い物: 牛乳、卵、パン", "call back at 3", "会議\r\n10:00 第二会議室\r\n資料を持参",
                                      "締め切りは金曜日", "x"};
    constexpr SIZE kSizes[] = {{128, 32}, {160, 80}, {200, 60}, {140, 100}};
    const int cx = GetSystemMetrics(SM_CXSCREEN) - 220;
    const int cy = GetSystemMetrics(SM_CYSCREEN) - 120;
    std::vector<Stored> notes;
    for (int i = 0; i < count; ++i) {
        const SIZE s = kSizes[i % 4];
        const int x = (i * 37) % cx;
        const int y = (i * 53) % cy;
        notes.push_back({{x, y, x + s.cx, y + s.cy}, i % 10 == 9, kTexts[i % 5]});
    }
    return notes;
}

std::string FileOf(const std::vector<Stored>& notes) {
    std::string file;
    for (const Stored& n : notes) {
        NoteFileHeader h{};
        h.nKind = NOTE_TEXT;
        const std::int16_t rc[4] = {static_cast<std::int16_t>(n.rc.left), static_cast<std::int16_t>(n.rc.top),
                                    static_cast<std::int16_t>(n.rc.right), static_cast<std::int16_t>(n.rc.bottom)};
        std::memcpy(h.rcWindow, rc, sizeof rc);
        std::memcpy(h.rcWindowCopy, rc, sizeof rc);
        h.crBack = 0xA0FFFF;
        h.bTopmost = n.topmost ? 1 : 0;
        h.cbContent = static_cast<std::uint32_t>(n.text.size() + 1);
        file.append(reinterpret_cast<const char*>(&h), sizeof h);
        file.append(n.text.c_str(), n.text.size() + 1);
    }
    return file;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    FileHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return f && WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// The floor's windows: the notes' places, sizes, styles and owner, made and
// shown by the calls a load makes, for a class that leaves every message to
// the system.
std::vector<HWND> MakePlainWindows(const std::vector<Stored>& notes, HWND owner) {
    std::vector<HWND> windows;
    windows.reserve(notes.size());
    for (const Stored& n : notes) {
        HWND hWnd = CreateWindowExA(n.topmost ? WS_EX_TOPMOST : 0, kPlainClass, kNoteCaption, WS_POPUP | WS_VISIBLE,
                                    n.rc.left, n.rc.top, n.rc.right - n.rc.left, n.rc.bottom - n.rc.top, owner,
                                    nullptr, hInst, nullptr);
        ShowWindow(hWnd, SW_SHOW);
        windows.push_back(hWnd);
    }
    return windows;
}

HWND MakePlainOwner() {
    return CreateWindowExA(0, kPlainClass, "owner", kMainWindowStyle, 0, 0, 100, 100, nullptr, nullptr, hInst,
                           nullptr);
}

// The end's floor destroys the windows that the end must destroy: windows of
// the notes' class, each with its record (which its WM_DESTROY removes),
// owned by a main window of the program's own, minimised and shown as at a
// start; made by the calls a load makes, painted, and destroyed alone, none
// made active on its way out, then their owner.
std::vector<HWND> MakeFloorNotes(const std::vector<Stored>& notes) {
    WriteWholeFile(PathNextToProgram(kDataFileName), "");
    if (!CreateMainWindow(hInst)) return {};
    std::vector<HWND> windows;
    windows.reserve(notes.size());
    for (const Stored& n : notes) {
        HWND hWnd = CreateWindowExA(n.topmost ? WS_EX_TOPMOST : 0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE,
                                    n.rc.left, n.rc.top, n.rc.right - n.rc.left, n.rc.bottom - n.rc.top, hWndMain,
                                    nullptr, hInst, nullptr);
        CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
        ShowWindow(hWnd, SW_SHOW);
        windows.push_back(hWnd);
    }
    Pump();
    return windows;
}

// What every save must do besides writing its file, in the plainest form:
// the settings file's AutoSave written first; the data file's name followed
// to the file it points to, which this Wine tells only of an open handle;
// and, for each note, its record and its content taken from movable blocks,
// the content's size asked of its block, and the window's topmost style read
// for the header. The floor's own blocks hold the file's pieces, and its
// own settings file takes the write.
struct SaveFloorNotes {
    std::vector<HWND> windows;
    std::vector<GlobalBlock> headers;
    std::vector<GlobalBlock> contents;
};

SaveFloorNotes SaveFloorNotesOf(const std::string& file, const std::vector<HWND>& windows) {
    SaveFloorNotes notes;
    notes.windows = windows;
    const auto pieces = PiecesOf(file);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].size != sizeof(NoteFileHeader)) continue;
        NoteFileHeader h;
        std::memcpy(&h, file.data() + pieces[i].offset, sizeof h);
        GlobalBlock header = GlobalBlock::Alloc(sizeof h);
        std::memcpy(GlobalLockGuard<NoteFileHeader>(header.get()).get(), &h, sizeof h);
        GlobalBlock content;
        if (h.cbContent) {
            content = GlobalBlock::Alloc(h.cbContent);
            std::memcpy(GlobalLockGuard<char>(content.get()).get(), file.data() + pieces[i + 1].offset, h.cbContent);
        }
        notes.headers.push_back(std::move(header));
        notes.contents.push_back(std::move(content));
    }
    return notes;
}

// The save's floor: the steps above, then the plain flushed write of the
// same pieces with the same renames and link.
void SaveFloor(const std::string& path, const SaveFloorNotes& notes) {
    WritePrivateProfileStringW(L"Config", L"AutoSave", L"0", WidePath(path + ".ini").c_str());
    {
        FileHandle data(CreateFileW(WidePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        wchar_t final[MAX_PATH];
        GetFinalPathNameByHandleW(data.get(), final, MAX_PATH, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    ReplaceFile(path, [&](HANDLE f) {
        for (std::size_t i = 0; i < notes.headers.size(); ++i) {
            GlobalLockGuard<NoteFileHeader> header(notes.headers[i].get());
            header->bTopmost = (GetWindowLongA(notes.windows[i % notes.windows.size()], GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0;
            const HGLOBAL hContent = notes.contents[i].get();
            const DWORD size = hContent ? static_cast<DWORD>(GlobalSize(hContent)) : 0;
            GlobalLockGuard<const char> content(hContent);
            WriteChunked(f, header.get(), sizeof(NoteFileHeader));
            if (size) WriteChunked(f, content.get(), header->cbContent);
        }
    });
}

struct Spread {
    double best = 1e30;
    std::vector<double> all;
    void add(double t) {
        best = std::min(best, t);
        all.push_back(t);
    }
};

void PrintPair(const char* name, const Spread& real, const char* floorName, const Spread& floor) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < real.all.size() && i < floor.all.size(); ++i) ratios.push_back(real.all[i] / floor.all[i]);
    std::sort(ratios.begin(), ratios.end());
    std::printf("  %-6s best %8.1f ms | %-44s best %8.1f ms | ratio of the rounds %.2f-%.2f, median %.2f\n", name,
                real.best * 1e3, floorName, floor.best * 1e3, ratios.front(), ratios.back(), ratios[ratios.size() / 2]);
}

std::vector<std::string> summary;

// The median of the rounds' ratios: each round measures the two side by
// side, so a machine that others keep busy moves both alike.
double MedianRatio(const Spread& real, const Spread& floor) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < real.all.size() && i < floor.all.size(); ++i) ratios.push_back(real.all[i] / floor.all[i]);
    std::sort(ratios.begin(), ratios.end());
    return ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

void Summarise(const std::string& name, const Spread& real, const Spread& floor) {
    char line[160];
    std::snprintf(line, sizeof line, "%s / floor %.2f", name.c_str(), MedianRatio(real, floor));
    summary.push_back(line);
}

// The messages the notes' window procedure is sent and given while one load
// runs: what the system and the program make of every note beyond its
// creation. Some depend on the session (the mouse pointer over a new window
// brings hit tests and cursor messages), so they show what a load met.
std::map<UINT, int> messagesSeen;

LRESULT CALLBACK CountSent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) ++messagesSeen[reinterpret_cast<const CWPSTRUCT*>(lParam)->message];
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK CountPosted(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) ++messagesSeen[reinterpret_cast<const MSG*>(lParam)->message];
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

const char* MessageName(UINT msg) {
    constexpr std::pair<UINT, const char*> kNames[] = {
        {WM_CREATE, "CREATE"}, {WM_DESTROY, "DESTROY"}, {WM_MOVE, "MOVE"}, {WM_SIZE, "SIZE"},
        {WM_ACTIVATE, "ACTIVATE"}, {WM_SETFOCUS, "SETFOCUS"}, {WM_KILLFOCUS, "KILLFOCUS"}, {WM_PAINT, "PAINT"},
        {WM_ERASEBKGND, "ERASEBKGND"}, {WM_SHOWWINDOW, "SHOWWINDOW"}, {WM_ACTIVATEAPP, "ACTIVATEAPP"},
        {WM_SETCURSOR, "SETCURSOR"}, {WM_MOUSEACTIVATE, "MOUSEACTIVATE"}, {WM_GETMINMAXINFO, "GETMINMAXINFO"},
        {WM_WINDOWPOSCHANGING, "WINDOWPOSCHANGING"}, {WM_WINDOWPOSCHANGED, "WINDOWPOSCHANGED"},
        {WM_NCCREATE, "NCCREATE"}, {WM_NCDESTROY, "NCDESTROY"}, {WM_NCCALCSIZE, "NCCALCSIZE"},
        {WM_NCHITTEST, "NCHITTEST"}, {WM_NCPAINT, "NCPAINT"}, {WM_NCACTIVATE, "NCACTIVATE"},
        {WM_MOUSEMOVE, "MOUSEMOVE"}, {WM_NCMOUSEMOVE, "NCMOUSEMOVE"}, {WM_GETICON, "GETICON"},
        {WM_TIMER, "TIMER"}, {WM_SYNCPAINT, "SYNCPAINT"}, {WM_IME_SETCONTEXT, "IME_SETCONTEXT"},
        {WM_IME_NOTIFY, "IME_NOTIFY"}, {WM_CHILDACTIVATE, "CHILDACTIVATE"}, {WM_GETTEXT, "GETTEXT"},
        {WM_STYLECHANGING, "STYLECHANGING"}, {WM_STYLECHANGED, "STYLECHANGED"}, {WM_MOUSELEAVE, "MOUSELEAVE"},
    };
    for (const auto& [id, name] : kNames)
        if (id == msg) return name;
    return nullptr;
}

// Counts the messages of `run` and prints them per note, the most first.
void PrintMessagesOf(const char* what, int count, const std::function<void()>& run) {
    messagesSeen.clear();
    HHOOK sent = SetWindowsHookExA(WH_CALLWNDPROC, CountSent, nullptr, GetCurrentThreadId());
    HHOOK posted = SetWindowsHookExA(WH_GETMESSAGE, CountPosted, nullptr, GetCurrentThreadId());
    run();
    UnhookWindowsHookEx(posted);
    UnhookWindowsHookEx(sent);
    std::vector<std::pair<int, UINT>> byCount;
    int all = 0;
    for (const auto& [msg, n] : messagesSeen) {
        byCount.push_back({n, msg});
        all += n;
    }
    std::sort(byCount.rbegin(), byCount.rend());
    std::printf("  messages of %s, per note: %.2f;", what, static_cast<double>(all) / count);
    for (const auto& [n, msg] : byCount) {
        const char* name = MessageName(msg);
        if (name)
            std::printf(" %s %.2f", name, static_cast<double>(n) / count);
        else
            std::printf(" 0x%04X %.2f", msg, static_cast<double>(n) / count);
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    std::printf("\n  (the mouse pointer at %ld, %ld)\n", cursor.x, cursor.y);
}

void MeasureLoad(int count) {
    const std::vector<Stored> notes = Notes(count);
    const std::string file = FileOf(notes);
    const std::string dataPath = PathNextToProgram(kDataFileName);
    WriteWholeFile(dataPath, file);
    const auto pieces = PiecesOf(file);
    std::string into(file.size(), '\0');
    Spread load, windows, read, floor;
    for (int round = 0; round < kRounds; ++round) {
        // Every other round measures the floor first, so that neither gains
        // from what the other leaves.
        const auto real = [&] {
            load.add(Timed([] { LoadNotes(hWndMain); }));
            DestroyNotes();
        };
        if (round % 2 == 0) real();
        const double r = Timed([&] { PlainRead(dataPath, into, pieces); });
        std::vector<HWND> made;
        const double w = Timed([&] { made = MakePlainWindows(notes, hWndMain); });
        for (HWND h : made) DestroyWindow(h);
        Pump();
        read.add(r);
        windows.add(w);
        floor.add(r + w);
        if (round % 2 == 1) real();
    }
    std::printf("load of %d notes (%zu bytes), best of %d rounds:\n", count, file.size(), kRounds);
    PrintPair("load", load, "floor: plain reads + the same plain windows", floor);
    std::printf("  %-18s %8s      | of the floor, the windows %8.1f ms, the reads %.1f ms\n", "", "", windows.best * 1e3,
                read.best * 1e3);
    PrintMessagesOf("the load and the paints after it", count, [] {
        LoadNotes(hWndMain);
        Pump();
    });
    DestroyNotes();
    Summarise("load " + std::to_string(count) + " notes", load, floor);
}

// The program's main window with `count` stored notes loaded, as at a start.
bool StartWithNotes(const std::string& file) {
    WriteWholeFile(PathNextToProgram(kDataFileName), file);
    if (!CreateMainWindow(hInst)) return false;
    Pump();
    return true;
}

// The end of the message loop after WM_CLOSE, and what the shell leaves.
void EndProgram() {
    SendMessageA(hWndMain, WM_CLOSE, 0, 0);
    RunUntilQuit();
    if (hNoteMenu) DestroyMenu(hNoteMenu);
    hNoteMenu = nullptr;
    hWndMain = nullptr;
}

void MeasureEnd(int count) {
    const std::vector<Stored> notes = Notes(count);
    const std::string file = FileOf(notes);
    const std::string plainPath = PathNextToProgram("plain.bin");
    const auto pieces = PiecesOf(file);
    SaveFloorNotes floorNotes = SaveFloorNotesOf(file, {});
    // Beside it, the plain file's floor and windows of a class that does
    // nothing, with an owner of that class: what the notes' own windows and
    // the steps of every save add to the floor.
    Spread end, endFloor, destroyFloor, plainFloor;
    for (int round = 0; round < kRounds; ++round) {
        // The program's own end: its main window closed with its notes loaded.
        const auto real = [&] {
            if (StartWithNotes(file)) end.add(Timed(EndProgram));
        };
        if (round % 2 == 0) real();
        const std::vector<HWND> made = MakeFloorNotes(notes);
        if (made.empty()) return;
        floorNotes.windows = made;
        const double s = Timed([&] { SaveFloor(plainPath, floorNotes); });
        const double d = Timed([&] {
            for (HWND h : made) DestroyWindow(h);
            // Its WM_DESTROY posts the quit message.
            DestroyWindow(hWndMain);
            RunUntilQuit();
        });
        if (hNoteMenu) DestroyMenu(hNoteMenu);
        hNoteMenu = nullptr;
        hWndMain = nullptr;
        destroyFloor.add(d);
        endFloor.add(s + d);
        HWND owner = MakePlainOwner();
        const std::vector<HWND> plain = MakePlainWindows(notes, owner);
        Pump();
        plainFloor.add(Timed([&] {
            PlainReplace(plainPath, file, pieces);
            for (HWND h : plain) DestroyWindow(h);
            DestroyWindow(owner);
            PostQuitMessage(0);
            RunUntilQuit();
        }));
        if (round % 2 == 1) real();
    }
    std::printf("end of %d notes (%zu bytes), best of %d rounds:\n", count, file.size(), kRounds);
    PrintPair("end", end, "floor: the save's floor + the same windows", endFloor);
    std::printf("  %-18s %8s      | of the floor, destroying the windows %.1f ms\n", "", "", destroyFloor.best * 1e3);
    PrintPair("end", end, "plain file + windows of a class doing nothing", plainFloor);
    if (StartWithNotes(file)) PrintMessagesOf("the end", count, EndProgram);
    Summarise("end " + std::to_string(count) + " notes", end, endFloor);
    for (const char* name : {"", ".bak", ".tmp", ".new", ".bkt", ".ini"}) DeleteFileA((plainPath + name).c_str());
}

// Best of `runs` calls of `run`, per call.
double BestPerCall(int runs, const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) best = std::min(best, Timed(run));
    return best;
}

// The save of `count` loaded notes beside its floor, in pairs taken right
// after each other (the order turning each pair), so that what the disk's
// flush costs at one moment falls on both; and what the save does besides
// writing its file, each part alone.
void MeasureSave(int count) {
    constexpr int kPairs = 15;
    const std::vector<Stored> notes = Notes(count);
    const std::string file = FileOf(notes);
    const std::string plainPath = PathNextToProgram("plain.bin");
    const auto pieces = PiecesOf(file);
    if (!StartWithNotes(file)) return;
    std::vector<HWND> windows;
    for (HGLOBAL h = hNoteFirst; h;) {
        GlobalLockGuard<NoteRecord> rec(h);
        windows.push_back(rec->hWnd);
        h = rec->hNext;
    }
    const SaveFloorNotes floorNotes = SaveFloorNotesOf(file, windows);
    // Each pair is taken in a turning order of three: the save, its floor,
    // and the plain file's floor alone (a write and flush with the same
    // renames and link, without the steps every save adds to it).
    Spread save, floor, plainFloor;
    for (int pair = 0; pair < kPairs; ++pair) {
        const auto real = [&] { save.add(Timed([] { SaveNotes(); })); };
        if (pair % 2 == 0) real();
        floor.add(Timed([&] { SaveFloor(plainPath, floorNotes); }));
        plainFloor.add(Timed([&] { PlainReplace(plainPath, file, pieces); }));
        if (pair % 2 == 1) real();
    }
    constexpr int kCalls = 50;
    const double setting = BestPerCall(kCalls, [] { WriteAutoSaveSetting(); });
    const double paths = BestPerCall(kCalls, [] {
        FinalPathOf(PathNextToProgram(kDataFileName));
        PathNextToProgram(kIniFileName);
    });
    const double styles = BestPerCall(kCalls, [] {
        for (HGLOBAL h = hNoteFirst; h;) {
            GlobalLockGuard<NoteRecord> rec(h);
            h = rec->hNext;
            GetWindowLongA(rec->hWnd, GWL_EXSTYLE);
        }
    });
    std::printf("save of %d notes (%zu bytes), best of %d pairs:\n", count, file.size(), kPairs);
    PrintPair("save", save, "floor: what every save does, write, renames", floor);
    PrintPair("save", save, "the plain file's floor alone", plainFloor);
    const std::string absent = PathNextToProgram("absent.tmp");
    const double check = BestPerCall(kCalls, [&] { FileAttributesAt(absent); });
    std::printf("  %-18s %8s      | of the save: the settings file's AutoSave %.3f ms, the paths %.3f ms, the notes'"
                " topmost styles %.3f ms, one existence check %.3f ms\n",
                "", "", setting * 1e3, paths * 1e3, styles * 1e3, check * 1e3);
    EndProgram();
    Summarise("save " + std::to_string(count) + " notes", save, floor);
    for (const char* name : {"", ".bak", ".tmp", ".new", ".bkt", ".ini"}) DeleteFileA((plainPath + name).c_str());
}

// Finding a record and appending one, per call, with `count` records in the
// list (their windows' handles stand in: no window is needed for either).
void MeasureRecords() {
    constexpr int kCalls = 2000;
    double perFind[2], perAppend[2];
    const int counts[2] = {5, 5000};
    for (int k = 0; k < 2; ++k) {
        auto fake = [](int i) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x40000 + 4 * i)); };
        for (int i = 0; i < counts[k]; ++i) CreateNoteRecord(fake(i), nullptr, NOTE_EMPTY);
        double bestFind = 1e30, bestAppend = 1e30;
        for (int round = 0; round < kRounds; ++round) {
            // The last record is the one a walk from the start reaches last.
            const HWND last = fake(counts[k] - 1);
            bestFind = std::min(bestFind, Timed([&] {
                for (int i = 0; i < kCalls; ++i) FindNoteRecord(last);
            }));
            bestAppend = std::min(bestAppend, Timed([&] {
                for (int i = 0; i < kCalls; ++i) CreateNoteRecord(fake(counts[k] + i), nullptr, NOTE_EMPTY);
            }));
            for (int i = 0; i < kCalls; ++i) RemoveNoteRecord(fake(counts[k] + i));
        }
        for (int i = 0; i < counts[k]; ++i) RemoveNoteRecord(fake(i));
        perFind[k] = bestFind / kCalls;
        perAppend[k] = bestAppend / kCalls;
    }
    std::printf("records, per call: find %.1f ns with 5 notes, %.1f ns with 5000; append %.1f ns with 5, %.1f ns with "
                "5000\n",
                perFind[0] * 1e9, perFind[1] * 1e9, perAppend[0] * 1e9, perAppend[1] * 1e9);
    char line[160];
    std::snprintf(line, sizeof line, "find record 5000 notes / 5 notes %.2f", perFind[1] / perFind[0]);
    summary.push_back(line);
    std::snprintf(line, sizeof line, "append record 5000 notes / 5 notes %.2f", perAppend[1] / perAppend[0]);
    summary.push_back(line);
}

BOOL CALLBACK CountWindow(HWND hWnd, LPARAM counts) {
    ++reinterpret_cast<int*>(counts)[0];
    if (IsWindowVisible(hWnd)) ++reinterpret_cast<int*>(counts)[1];
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    // An argument names the only part to measure: load, end, save or records.
    if (argc < 2 || std::strcmp(argv[1], kScratchFlag) != 0)
        return RunInScratchFolder("start_end_bench", argc > 1 ? argv[1] : nullptr);
    const char* only = argc > 2 ? argv[2] : nullptr;
    const auto wanted = [only](const char* part) { return !only || std::strcmp(only, part) == 0; };
    hInst = GetModuleHandleA(nullptr);
    if (!RegisterWindowClasses(hInst)) return 1;
    WNDCLASSA plain{};
    plain.style = CS_BYTEALIGNWINDOW | CS_DBLCLKS;
    plain.lpfnWndProc = DefWindowProcA;
    plain.hInstance = hInst;
    plain.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    plain.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    plain.lpszClassName = kPlainClass;
    if (!RegisterClassA(&plain)) return 1;

    // What the session holds before this program makes a window: the
    // top-level windows of other programs, which stay stacked beside the notes.
    int counts[2] = {0, 0};
    EnumWindows(CountWindow, reinterpret_cast<LPARAM>(counts));
    std::printf("the session holds %d top-level windows of other programs, %d of them shown\n", counts[0], counts[1]);
    // The main window the loads give their notes to, as at a start.
    WriteWholeFile(PathNextToProgram(kDataFileName), "");
    if (!CreateMainWindow(hInst)) return 1;
    Pump();
    for (int count : {200, 1000}) {
        if (!wanted("load")) break;
        MeasureLoad(count);
        std::fflush(stdout);
    }
    SendMessageA(hWndMain, WM_CLOSE, 0, 0);
    RunUntilQuit();
    if (hNoteMenu) DestroyMenu(hNoteMenu);
    hNoteMenu = nullptr;

    if (wanted("end")) MeasureEnd(1000);
    std::fflush(stdout);
    if (wanted("save")) MeasureSave(1000);
    std::fflush(stdout);
    if (wanted("records")) MeasureRecords();
    for (const std::string& line : summary) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    return 0;
}
