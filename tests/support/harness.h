// What the tests share: a temporary program folder per test, message pumping,
// finding and driving the dialogs of this thread, real input, pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "store/note_record.h"

namespace testing_support {

// A fresh folder under the prefix's temp folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

// A test's stand-in for the program's folder: a copy of the resource module
// (dialogs, cursor, icon) in a fresh TempDir, loaded and made hInst, so that
// PathNextToProgram points into the folder and resources load as in the
// program. Registers both window classes; on destruction destroys the main
// window and every note, unregisters the classes and removes the folder.
class ProgramFolder {
public:
    // registerClasses: RegisterWindowClasses(hInst) (the real shell's), or
    // the note class only with ChildWndProc when the shell is not wanted.
    explicit ProgramFolder(bool registerClasses = true);
    ~ProgramFolder();
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::string& path() const { return dir_.path(); }
    std::string file(const std::string& name) const { return dir_.file(name); }
    HINSTANCE module() const { return module_; }

private:
    TempDir dir_;
    HINSTANCE module_ = nullptr;
};

// Makes a note window as the program does (WS_POPUP | WS_VISIBLE, class
// ChildMemo, owned by hWndMain) and its record, with rcWindow filled in.
HWND MakeNote(int x, int y, int width, int height);

// A copy of a note's record (all zero when it has none).
NoteRecord RecordOf(HWND hWnd);
// Changes a note's record in place (nothing when it has none).
void EditRecord(HWND hWnd, const std::function<void(NoteRecord&)>& edit);

// Pumps this thread's messages for `ms` milliseconds.
void Pump(DWORD ms = 50);
// Pumps until `done` is true or `timeoutMs` passes; returns done().
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// Runs `action` on every tick of a thread timer (every `periodMs`) while the
// test's own code is blocked in a modal loop (dialog, menu, message box), as
// long as the object lives. The action gets the top-level dialog (#32770) of
// this thread that is enabled and visible, or null when none is open.
class ModalDriver {
public:
    explicit ModalDriver(std::function<void(HWND dialog)> action, UINT periodMs = 30);
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

private:
    UINT_PTR timer_;
};

// Steps of real input played one per tick of a thread timer (every
// `periodMs`), so that they reach the system's move and size loops and menus,
// which dispatch timer messages while they follow the mouse.
class InputScript {
public:
    explicit InputScript(std::vector<std::function<void()>> steps, UINT periodMs = 40)
        : steps_(std::move(steps)), driver_([this](HWND) { Tick(); }, periodMs) {}
    bool done() const { return next_ >= steps_.size(); }

private:
    void Tick() {
        if (next_ < steps_.size()) steps_[next_++]();
    }
    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
    ModalDriver driver_;
};

// The enabled, visible top-level window of class `cls` of this thread that
// was opened last, or null.
HWND FindThreadWindow(const char* cls);
// Every note window of this thread.
std::vector<HWND> ThreadNotes();
// A window's rectangle on the screen (empty when there is no window).
RECT WindowRectOf(HWND hWnd);
bool SameRect(const RECT& a, const RECT& b);
// "(left,top,right,bottom)", as the tests compare and report rectangles.
std::string RectText(const RECT& r);
bool IsTopmost(HWND hWnd);

// Counts the timer messages this thread takes from its queue, by window and
// id, in the tests' own pumping and inside modal loops alike, as long as the
// object lives (one at a time).
class TimerTicks {
public:
    TimerTicks();
    ~TimerTicks();
    TimerTicks(const TimerTicks&) = delete;
    TimerTicks& operator=(const TimerTicks&) = delete;
    int count(HWND hWnd, UINT_PTR id) const;

private:
    static LRESULT CALLBACK Seen(int code, WPARAM removed, LPARAM lParam);
    HHOOK hook_ = nullptr;
    std::map<std::pair<HWND, UINT_PTR>, int> ticks_;
};
// Texts of a window and of a dialog's control.
std::string WindowText(HWND hWnd);
std::string ItemText(HWND dialog, int id);
// Presses a dialog's button through the queue, so that whatever it opens
// runs its own modal loop outside the caller's tick.
void Press(HWND dialog, int id);

// Real input through SendInput, in screen coordinates (on any monitor).
void MouseMoveTo(int x, int y);
void MouseButton(bool left, bool down);
void KeyPress(WORD vk);

// Colour of a window's pixel in client coordinates (window DC).
COLORREF PixelAt(HWND hWnd, int x, int y);

// A device bitmap in the screen's format whose pixel (x, y) has colour(x, y).
HBITMAP MakeScreenBitmap(int width, int height, const std::function<COLORREF(int x, int y)>& colour);

// Size and pixels (0x00RRGGBB, top row first) of a device bitmap; all empty
// for a null or unreadable bitmap.
struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> data;
    bool operator==(const BitmapPixels&) const = default;
};
BitmapPixels ReadBitmapPixels(HANDLE hBitmap);

// Screen size of the test display.
SIZE ScreenSize();

// Bytes of a file ("" when it cannot be read) and writing a file.
std::string ReadFileBytes(const std::string& path);
bool WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// Under Wine, the Unix path of a Windows path ("" where there is none).
std::string UnixPath(const std::string& windowsPath);
// Runs a shell script (one or more lines) on the Unix side and waits
// (pumping) until it has finished, which it marks with a file in `dir`
// holding its exit status (Wine gives no process handle for a Unix program).
// True when it finished with status 0.
bool RunShell(const TempDir& dir, const std::string& script);

// The Windows path of a built program (Tavimel.exe, or another in build/bin).
std::string BuiltProgram(const char* fileName);
// The Windows path of the program this test suite checks (Tavimel.exe, the
// 16-bit profile or the 64-bit build, whichever the suite was built with).
std::string ProgramUnderTest();

// A running copy of a program, ended (killed if need be) on destruction.
class ChildProcess {
public:
    ChildProcess(const std::string& exe, const std::string& workingDir);
    // The same for paths of any letters.
    ChildProcess(const std::wstring& exe, const std::wstring& workingDir);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool started() const { return pi_.hProcess != nullptr; }
    DWORD id() const { return pi_.dwProcessId; }
    HANDLE handle() const { return pi_.hProcess; }
    // Waits for the process to end; returns its exit code, or STILL_ACTIVE.
    DWORD Wait(DWORD timeoutMs);
    // Top-level windows of the process (all threads), optionally of one class.
    std::vector<HWND> Windows(const char* cls = nullptr) const;

private:
    PROCESS_INFORMATION pi_{};
};

}  // namespace testing_support
