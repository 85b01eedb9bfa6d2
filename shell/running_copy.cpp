// A second start on a folder whose notes another copy already shows: the
// running copy brings its notes to the front, as the user who started the
// program again wants to see them, and the second start ends. The data file
// stays the running copy's alone.
//
// The second start asks every main window of this desktop, through
// WM_COPYDATA, with the guard name of its data file; only the copy whose
// own data file has that name answers.
#include "shell/running_copy.h"

#include <algorithm>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/main_window.h"
#include "store/data_file.h"
#include "store/note_record.h"

namespace {

// Marks the request among the WM_COPYDATA messages a window may get.
constexpr ULONG_PTR kShowNotesRequest = 0x54564E31;  // "TVN1"

std::string OwnGuardName() {
    const std::string dataFile = PathNextToProgram(kDataFileName);
    return dataFile.empty() ? std::string() : DataFileGuardName(dataFile);
}

struct Request {
    std::string name;
    bool answered = false;
};

BOOL CALLBACK AskMainWindow(HWND hWnd, LPARAM lParam) {
    auto* request = reinterpret_cast<Request*>(lParam);
    char cls[32] = {};
    GetClassNameA(hWnd, cls, sizeof cls);
    if (lstrcmpA(cls, kMainClass) != 0) return TRUE;
    DWORD process = 0;
    GetWindowThreadProcessId(hWnd, &process);
    // Only a copy that is brought forward may take the foreground from the
    // start the user just made.
    AllowSetForegroundWindow(process);
    COPYDATASTRUCT data{kShowNotesRequest, static_cast<DWORD>(request->name.size() + 1),
                        const_cast<char*>(request->name.c_str())};
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutA(hWnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 5000, &answer) &&
        answer == TRUE)
        request->answered = true;
    return request->answered ? FALSE : TRUE;
}

// This copy's note windows, topmost first, as the z-order has them.
BOOL CALLBACK CollectNote(HWND hWnd, LPARAM lParam) {
    if (FindNoteRecord(hWnd)) reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

}  // namespace

bool BringRunningCopyForward() {
    Request request{OwnGuardName()};
    if (request.name.empty()) return false;
    EnumWindows(AskMainWindow, reinterpret_cast<LPARAM>(&request));
    return request.answered;
}

bool OnShowNotesRequest(const COPYDATASTRUCT* data) {
    if (!data || data->dwData != kShowNotesRequest || !data->lpData || data->cbData == 0) return false;
    const char* sent = static_cast<const char*>(data->lpData);
    const std::string name(sent, strnlen(sent, data->cbData));
    if (name.empty() || name != OwnGuardName()) return false;

    std::vector<HWND> notes;
    try {
        EnumThreadWindows(GetCurrentThreadId(), CollectNote, reinterpret_cast<LPARAM>(&notes));
    } catch (...) {
        return true;
    }
    // From the lowest up, each to the top of its band: the notes keep their
    // order among themselves, and topmost notes stay topmost.
    for (auto note = notes.rbegin(); note != notes.rend(); ++note)
        SetWindowPos(*note, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    if (!notes.empty()) SetForegroundWindow(notes.front());
    return true;
}
