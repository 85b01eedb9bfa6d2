/*
 * Gives the tests a throwaway program folder, notes to work on, a message pump, simulated input,
 * and readers for pixels, files and child processes. ProgramFolder sets program globals such as
 * hInst and clears them again at its end, and MakeNote needs the instance and note class it sets
 * up. Waiting goes through Pump, so that this thread's windows and timers keep working meanwhile.
 * Modal dialogs are driven from timer callbacks, which run inside the dialog's own message loop.
 */
#include "tests/support/harness.h"

#include <cstdio>
#include <map>

#include "note/note_window.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "store/data_file.h"
#include "store/note_record.h"

namespace testing_support {

namespace {

// A null module handle names the running executable; its path is cut before the last backslash.
std::string ExeFolder() {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    std::string p(buf, n);
    return p.substr(0, p.find_last_of('\\'));
}

// Empties the folder depth first, because RemoveDirectoryA removes only an empty one. Failures are
// passed over, so a file still in use leaves its folder behind.
void RemoveTree(const std::string& dir) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            // Without this the recursion would enter the folder itself and its parent. In a do
            // loop, continue still runs the condition, which fetches the next entry.
            if (name == "." || name == "..") continue;
            std::string full = dir + "\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(full);
            } else {
                // DeleteFileA refuses a read-only file, so the attribute is cleared first.
                SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(full.c_str());
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

// Wine maps drive Z: to the Unix root by default: "/tmp/a" becomes "Z:\tmp\a".
std::string UnixToWine(const std::string& unixPath) {
    std::string p = "Z:" + unixPath;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// The actions of the living ModalDrivers by timer id. A timer callback gets no pointer of its own,
// so DriverTick finds its action here.
std::map<UINT_PTR, std::function<void(HWND)>>& Drivers() {
    static std::map<UINT_PTR, std::function<void(HWND)>> drivers;
    return drivers;
}

void CALLBACK DriverTick(HWND, UINT, UINT_PTR id, DWORD) {
    // An action may pump messages and so let further ticks in. They are dropped while it runs,
    // whichever driver they belong to.
    static bool busy = false;
    if (busy) return;
    auto it = Drivers().find(id);
    // A tick can still be in the queue when its timer is killed; its entry is gone by then.
    if (it == Drivers().end()) return;
    busy = true;
    auto action = it->second;  // the action may end its own driver
    // The action gets null as long as no dialog is up, and has to allow for that.
    action(FindThreadWindow("#32770"));
    busy = false;
}

struct FindData {
    const char* cls;
    HWND found;
};

// Stops at the first match. A window disabled by a modal box above it is passed over, so the
// dialog that takes input now is the one found.
BOOL CALLBACK FindThreadWindowProc(HWND hWnd, LPARAM lp) {
    auto* d = reinterpret_cast<FindData*>(lp);
    char name[64];
    GetClassNameA(hWnd, name, sizeof name);
    if (lstrcmpiA(name, d->cls) == 0 && IsWindowVisible(hWnd) && IsWindowEnabled(hWnd)) {
        d->found = hWnd;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectNote(HWND hWnd, LPARAM lp) {
    char name[64];
    GetClassNameA(hWnd, name, sizeof name);
    if (lstrcmpA(name, kNoteClass) == 0) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hWnd);
    return TRUE;
}

struct ProcessWindows {
    DWORD pid;
    const char* cls;
    std::vector<HWND> found;
};

// Collects the windows of one process; a null class name takes them whatever their class.
BOOL CALLBACK CollectProcessWindow(HWND hWnd, LPARAM lp) {
    auto* d = reinterpret_cast<ProcessWindows*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hWnd, &pid);
    if (pid != d->pid) return TRUE;
    if (d->cls) {
        char name[64];
        GetClassNameA(hWnd, name, sizeof name);
        if (lstrcmpA(name, d->cls) != 0) return TRUE;
    }
    d->found.push_back(hWnd);
    return TRUE;
}

// The handles are collected before the first window goes. Destroying one window also destroys
// those it owns, hence the check on each handle.
void DestroyThreadNotes() {
    for (HWND h : ThreadNotes())
        if (IsWindow(h)) DestroyWindow(h);
}

}  // namespace

// The name joins the process id, a counter and the tick count. The counter rises with each try, so
// a name already taken is followed by a new one.
TempDir::TempDir() {
    static unsigned counter = 0;
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    for (;;) {
        char name[MAX_PATH];
        std::snprintf(name, sizeof name, "%stavimel-test-%lu-%u-%lu", base, GetCurrentProcessId(), ++counter,
                      GetTickCount());
        if (CreateDirectoryA(name, nullptr)) {
            path_ = name;
            break;
        }
        // Only a taken name is worth another try. With any other error, such as a missing parent
        // folder, the loop would not end.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            std::fprintf(stderr, "cannot make a temporary folder %s\n", name);
            std::abort();
        }
    }
}

TempDir::~TempDir() { RemoveTree(path_); }

// Loads a copy of the resource module from the temporary folder as hInst, so that the program's
// files are looked for there and not next to the test. The settings are put back to their
// defaults, or values from an earlier test would carry over.
ProgramFolder::ProgramFolder(bool registerClasses) {
    const std::string copy = dir_.file("tavimel_res.dll");
    if (!CopyFileA((ExeFolder() + "\\tavimel_res.dll").c_str(), copy.c_str(), FALSE)) {
        std::fprintf(stderr, "cannot copy the resource module next to the test\n");
        std::abort();
    }
    module_ = LoadLibraryA(copy.c_str());
    if (!module_) {
        std::fprintf(stderr, "cannot load the resource module\n");
        std::abort();
    }
    hInst = module_;
    hWndMain = nullptr;
    bAutoSave = 0;
    nSaveTime = 300;
    nWaitTime = 30;
    hSavedCursor = nullptr;
    if (registerClasses)
        RegisterWindowClasses(module_);
    else
        RegisterNoteClass(module_);
}

// The order matters: timers and windows go first, then leftover records, then the window classes,
// which cannot be unregistered while a window of theirs exists, and the module last.
ProgramFolder::~ProgramFolder() {
    for (UINT_PTR id = 0; id < 2; ++id)
        if (hWndMain) KillTimer(hWndMain, id);
    if (hWndMain && IsWindow(hWndMain)) DestroyWindow(hWndMain);
    DestroyThreadNotes();
    // Records whose window never existed, or that a test made for a window
    // of its own, go here too: through the list's own removal, which keeps
    // the list's index in step.
    while (hNoteFirst) {
        const HGLOBAL h = hNoteFirst;
        HWND hWnd = nullptr;
        {
            // The lock ends with this block, before RemoveNoteRecord takes the record out of the
            // list.
            GlobalLockGuard<NoteRecord> rec(h);
            if (rec) hWnd = rec->hWnd;
        }
        RemoveNoteRecord(hWnd);
        // If the same record still heads the list, the removal had no effect and the loop would
        // run forever.
        if (hNoteFirst == h) break;
    }
    // Hands out messages still queued while the classes and the module are there.
    Pump(0);
    hWndMain = nullptr;
    if (hNoteMenu) DestroyMenu(hNoteMenu);
    hNoteMenu = nullptr;
    hSysMenu = nullptr;
    hSavedCursor = nullptr;
    UnregisterClassA(kNoteClass, module_);
    UnregisterClassA(kMainClass, module_);
    hInst = nullptr;
    // The file of a loaded module cannot be deleted, so the module is released before the members,
    // and with them the folder, are destroyed.
    FreeLibrary(module_);
}

// Makes a visible note owned by hWndMain, which may be null, and gives it an empty record. Null
// means that the window could not be made.
HWND MakeNote(int x, int y, int width, int height) {
    HWND hWnd = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE, x, y, width, height, hWndMain,
                                nullptr, hInst, nullptr);
    if (!hWnd) return nullptr;
    HGLOBAL h = CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
    GlobalLockGuard<NoteRecord> rec(h);
    // The rectangle is read back from the window, not taken from the arguments, so the record
    // matches what the window really got.
    if (rec) GetNoteWindowRect(hWnd, rec->rcWindow);
    return hWnd;
}

// Returns a copy, so changing it leaves the note alone; EditRecord is the way to change one.
// Without a record the result is a default one.
NoteRecord RecordOf(HWND hWnd) {
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
    return rec ? *rec : NoteRecord{};
}

// Runs the edit on the record itself while it is locked. Without a record the edit is not called.
void EditRecord(HWND hWnd, const std::function<void(NoteRecord&)>& edit) {
    GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
    if (rec) edit(*rec);
}

// Hands out this thread's messages for at least the given time. The body runs once even for 0,
// which empties the queue and returns.
void Pump(DWORD ms) {
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Sleeps until a message comes or 5 ms pass, so that the wait does not keep the processor
        // busy.
        if (ms) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

// The condition is asked once more when time is up, so a change made by the last Pump still
// counts.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs) return done();
        Pump(10);
    }
    return true;
}

// With no window, the system picks the timer id and delivers ticks through any message loop on
// this thread, a modal dialog's included. That lets a test act while its own call is blocked in
// the dialog. No tick can come before the action is stored, since ticks need a message loop to
// run.
ModalDriver::ModalDriver(std::function<void(HWND)> action, UINT periodMs) {
    timer_ = SetTimer(nullptr, 0, periodMs, DriverTick);
    Drivers()[timer_] = std::move(action);
}

ModalDriver::~ModalDriver() {
    KillTimer(nullptr, timer_);
    Drivers().erase(timer_);
}

HWND FindThreadWindow(const char* cls) {
    FindData d{cls, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindThreadWindowProc, reinterpret_cast<LPARAM>(&d));
    return d.found;
}

namespace {

// The TimerTicks that the hook reports to. The hook procedure has no pointer to an object, so only
// one can count at a time.
TimerTicks*& CurrentTimerTicks() {
    static TimerTicks* current = nullptr;
    return current;
}

}  // namespace

std::vector<HWND> ThreadNotes() {
    std::vector<HWND> notes;
    EnumThreadWindows(GetCurrentThreadId(), CollectNote, reinterpret_cast<LPARAM>(&notes));
    return notes;
}

RECT WindowRectOf(HWND hWnd) {
    RECT r{};
    GetWindowRect(hWnd, &r);
    return r;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string RectText(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

bool IsTopmost(HWND hWnd) { return (GetWindowLongA(hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

TimerTicks::TimerTicks() {
    CurrentTimerTicks() = this;
    hook_ = SetWindowsHookExA(WH_GETMESSAGE, Seen, nullptr, GetCurrentThreadId());
}

TimerTicks::~TimerTicks() {
    UnhookWindowsHookEx(hook_);
    CurrentTimerTicks() = nullptr;
}

// Looks the pair up without adding it; a timer that has not ticked gives 0.
int TimerTicks::count(HWND hWnd, UINT_PTR id) const {
    auto it = ticks_.find({hWnd, id});
    return it == ticks_.end() ? 0 : it->second;
}

LRESULT CALLBACK TimerTicks::Seen(int code, WPARAM removed, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    TimerTicks* self = CurrentTimerTicks();
    // A message looked at with PM_NOREMOVE comes by again when it is taken out. Counting only the
    // removal counts each tick once.
    if (code == HC_ACTION && removed == PM_REMOVE && msg->message == WM_TIMER && self)
        ++self->ticks_[{msg->hwnd, msg->wParam}];
    return CallNextHookEx(nullptr, code, removed, lParam);
}

// Text beyond 4095 bytes is cut; a window without text, or a failed call, gives "".
std::string WindowText(HWND hWnd) {
    char buf[4096];
    int n = GetWindowTextA(hWnd, buf, sizeof buf);
    return std::string(buf, n > 0 ? n : 0);
}

std::string ItemText(HWND dialog, int id) { return WindowText(GetDlgItem(dialog, id)); }

// Posted, not sent, so the call returns before the dialog reacts, even if the button opens another
// modal box. The message has the form of a real click.
void Press(HWND dialog, int id) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

void MouseMoveTo(int x, int y) {
    // Over the whole desktop, every monitor; with one monitor, the screen.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute positions run from 0 to 65535 across the whole desktop, whose left edge is negative
    // with a monitor left of the main one. With left 0 and width 1024, x = 512 gives 32799 and x =
    // 1023 gives 65535. The product is 64 bits wide so that it cannot overflow.
    in.mi.dx = static_cast<LONG>(((x - left) * 65535LL) / (width - 1));
    in.mi.dy = static_cast<LONG>(((y - top) * 65535LL) / (height - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    SendInput(1, &in, sizeof in);
}

// The button acts wherever the pointer is, so MouseMoveTo comes first.
void MouseButton(bool left, bool down) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = left ? (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP)
                         : (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP);
    SendInput(1, &in, sizeof in);
}

// Both events go in with one call, so no other input can fall between press and release.
void KeyPress(WORD vk) {
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
}

COLORREF PixelAt(HWND hWnd, int x, int y) {
    WindowDC dc(hWnd);
    return GetPixel(dc.get(), x, y);
}

// The pixels are asked for row by row from the top left. The caller owns the bitmap and has to
// delete it.
HBITMAP MakeScreenBitmap(int width, int height, const std::function<COLORREF(int, int)>& colour) {
    WindowDC screen(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), width, height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = colour(x, y);
            // A COLORREF has red in its lowest byte, a 32-bit DIB pixel has blue there: RGB(1, 2,
            // 3) is 0x030201 and is stored as 0x010203.
            pixels[static_cast<std::size_t>(y) * width + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height makes the first row of the buffer the top one.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    SetDIBits(screen.get(), bitmap, 0, height, pixels.data(), &bi, DIB_RGB_COLORS);
    return bitmap;
}

// A null handle, or one that is no bitmap, gives a result without pixels. Whatever the bitmap's
// own depth, the pixels come back as 32 bits each, top row first.
BitmapPixels ReadBitmapPixels(HANDLE hBitmap) {
    BitmapPixels p;
    BITMAP bm{};
    if (!hBitmap || !GetObjectA(hBitmap, sizeof bm, &bm)) return p;
    p.width = bm.bmWidth;
    p.height = bm.bmHeight;
    p.data.resize(static_cast<std::size_t>(p.width) * p.height);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.width;
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    WindowDC screen(nullptr);
    GetDIBits(screen.get(), static_cast<HBITMAP>(hBitmap), 0, p.height, p.data.data(), &bi, DIB_RGB_COLORS);
    // The top byte carries no colour; cleared, it cannot make equal pixels compare as different.
    for (auto& px : p.data) px &= 0xFFFFFF;
    return p;
}

SIZE ScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// Reads until an error or the end, so a file that cannot be opened and an empty one both give "".
std::string ReadFileBytes(const std::string& path) {
    // Sharing everything lets a test read a file that another handle has open for writing or
    // deleting.
    FileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr));
    if (!f) return {};
    std::string out;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(f.get(), buf, sizeof buf, &n, nullptr) && n) out.append(buf, n);
    return out;
}

// Replaces what the file held. True only if every byte was written.
bool WriteFileBytes(const std::string& path, const std::string& bytes) {
    FileHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    if (!f) return false;
    DWORD n = 0;
    return WriteFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
}

// True for a folder as well.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Uses a function that only Wine's kernel32 exports; elsewhere the result is "".
std::string UnixPath(const std::string& windowsPath) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32"), "wine_get_unix_file_name")));
    if (!toUnix) return {};
    wchar_t wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide, MAX_PATH);
    char* unix = toUnix(wide);
    if (!unix) return {};
    std::string result = unix;
    // The name was allocated on the process heap for the caller, who frees it once it is copied.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Runs a script under the Unix shell and returns true only if it ends with status 0 within 60
// seconds. The outcome comes through a marker file and not through the process handle, which may
// be missing.
bool RunShell(const TempDir& dir, const std::string& script) {
    static int counter = 0;
    // Each script gets its own number, so the marker of an earlier one cannot be taken for its
    // own.
    const std::string name = "shell" + std::to_string(++counter);
    const std::string marker = dir.file(name + ".status");
    // The status is written under another name first, so that the marker
    // appears whole.
    const std::string body = "(\n" + script + "\n)\necho $? > '" + UnixPath(marker) + ".new'\nmv '" +
                             UnixPath(marker) + ".new' '" + UnixPath(marker) + "'\n";
    if (!WriteFileBytes(dir.file(name + ".sh"), body)) return false;
    std::string line = "/bin/sh \"" + UnixPath(dir.file(name + ".sh")) + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (!PumpUntil([&] { return FileExists(marker); }, 60000)) return false;
    // The search is tied to the start of the text: "0" and a line end pass, "10" does not.
    return ReadFileBytes(marker).rfind("0\n", 0) == 0;
}

std::string BuiltProgram(const char* fileName) { return UnixToWine(TAVIMEL_BIN_DIR_UNIX) + "\\" + fileName; }

std::string ProgramUnderTest() { return BuiltProgram(TAVIMEL_PROGRAM_FILE); }

// A start that fails leaves pi_ all zero, which the destructor takes as nothing to clean up.
ChildProcess::ChildProcess(const std::string& exe, const std::string& workingDir) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::string cmd = "\"" + exe + "\"";
    // ERROR_INTERNAL_ERROR: Wine lost the new process before its start-up
    // was done (it ended without an exit code). Seen once in some 4,500
    // starts of a full run side by side with other runs, right after a kill;
    // the start is made again at once, and any other failure is reported.
    for (int start = 0; start < 3; ++start) {
        if (CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, workingDir.c_str(), &si,
                           &pi_))
            return;
        pi_ = {};
        // Read before the message is printed, because printing may change the last error.
        const DWORD error = GetLastError();
        std::fprintf(stderr, "start of %s failed (error %lu)\n", exe.c_str(), error);
        if (error != ERROR_INTERNAL_ERROR) return;
    }
}

ChildProcess::ChildProcess(const std::wstring& exe, const std::wstring& workingDir) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    // CreateProcessW may write into its command line, so it gets a string of its own. The quotes
    // keep a path with spaces in one piece.
    std::wstring cmd = L"\"" + exe + L"\"";
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, workingDir.c_str(), &si, &pi_)) {
        pi_ = {};
        std::fprintf(stderr, "start of %ls failed (error %lu)\n", exe.c_str(), GetLastError());
    }
}

// Ends a child that is still running. TerminateProcess does not wait, so up to 5 seconds are given
// for the process to be gone and its files closed before a test removes its folder.
ChildProcess::~ChildProcess() {
    if (!pi_.hProcess) return;
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(pi_.hProcess, 1);
        WaitForSingleObject(pi_.hProcess, 5000);
    }
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
}

// Gives the exit code, or STILL_ACTIVE when time runs out. With no process the wait fails at once,
// and the result is STILL_ACTIVE too.
DWORD ChildProcess::Wait(DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    // Keep this thread's windows answering while the child ends (it may send
    // broadcast messages).
    while (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
        if (GetTickCount() - start >= timeoutMs) return STILL_ACTIVE;
        Pump(10);
    }
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(pi_.hProcess, &code);
    return code;
}

// Looks at top-level windows only, hidden ones included; a null class name takes them all.
std::vector<HWND> ChildProcess::Windows(const char* cls) const {
    ProcessWindows d{pi_.dwProcessId, cls, {}};
    EnumWindows(CollectProcessWindow, reinterpret_cast<LPARAM>(&d));
    return d.found;
}

}  // namespace testing_support
