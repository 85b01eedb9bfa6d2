// What the tests of 16-bit (NE) programs share: a program started under
// Wine's 16-bit support with the exit code it gives DOS.
//
// Wine runs an NE program as a task in winevdm.exe, and ends that process
// with code 0 when its last task ends, whatever the task's own exit code. So
// the program is started as a debuggee: its DOS exit (int 21h with AH=4Ch)
// traps like every interrupt in protected mode, and the debug event shows
// the code in AL before Wine ends the process.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ne {

// The folder of the test program, where the build puts the tiny NE programs.
inline std::string TestFolder() {
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    std::string path(buf, n);
    return path.substr(0, path.find_last_of('\\'));
}

class Win16Program {
public:
    Win16Program(const std::string& exe, const std::string& workingDir) : ended_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
        HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // Debug events go to the thread that started the process.
        debugger_ = std::thread([this, exe, workingDir, started] {
            Debug(exe, workingDir, started);
            SetEvent(ended_);
        });
        WaitForSingleObject(started, INFINITE);
        CloseHandle(started);
    }
    ~Win16Program() {
        if (WaitForSingleObject(ended_, 0) == WAIT_TIMEOUT && process_) TerminateProcess(process_, 1);
        debugger_.join();
        if (process_) CloseHandle(process_);
        CloseHandle(ended_);
    }
    Win16Program(const Win16Program&) = delete;
    Win16Program& operator=(const Win16Program&) = delete;

    bool started() const { return id_ != 0; }
    bool ended() const { return WaitForSingleObject(ended_, 0) == WAIT_OBJECT_0; }
    DWORD id() const { return id_; }
    // Waits for the process to end (pumping this thread's messages); the
    // code the program gave DOS, or nothing when it ended another way or
    // did not end in time.
    std::optional<int> Wait(DWORD timeoutMs) {
        const DWORD end = GetTickCount() + timeoutMs;
        while (WaitForSingleObject(ended_, 0) == WAIT_TIMEOUT) {
            const DWORD now = GetTickCount();
            if (static_cast<int>(end - now) <= 0) return std::nullopt;
            MsgWaitForMultipleObjects(1, &ended_, FALSE, end - now, QS_ALLINPUT);
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        }
        const int code = exitCode_.load();
        if (code < 0) return std::nullopt;
        return code;
    }
    // Top-level windows of the program, optionally of one class.
    std::vector<HWND> Windows(const char* cls = nullptr) const {
        Search s{id_, cls, {}};
        EnumWindows(Collect, reinterpret_cast<LPARAM>(&s));
        return s.found;
    }

private:
    struct Search {
        DWORD pid;
        const char* cls;
        std::vector<HWND> found;
    };
    static BOOL CALLBACK Collect(HWND w, LPARAM p) {
        auto* s = reinterpret_cast<Search*>(p);
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        char name[64] = "";
        GetClassNameA(w, name, sizeof name);
        if (pid == s->pid && (!s->cls || lstrcmpiA(name, s->cls) == 0)) s->found.push_back(w);
        return TRUE;
    }

    void Debug(const std::string& exe, const std::string& workingDir, HANDLE started) {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::string cmd = "\"" + exe + "\"";
        if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                            workingDir.c_str(), &si, &pi)) {
            std::fprintf(stderr, "start of %s failed (error %lu)\n", exe.c_str(), GetLastError());
            SetEvent(started);
            return;
        }
        CloseHandle(pi.hThread);
        process_ = pi.hProcess;
        id_ = pi.dwProcessId;
        SetEvent(started);
        for (;;) {
            DEBUG_EVENT ev{};
            if (!WaitForDebugEvent(&ev, INFINITE)) return;
            DWORD how = DBG_CONTINUE;
            switch (ev.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                if (ev.u.CreateProcessInfo.hFile) CloseHandle(ev.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (ev.u.LoadDll.hFile) CloseHandle(ev.u.LoadDll.hFile);
                break;
            case EXCEPTION_DEBUG_EVENT:
                // Wine handles its own traps (the 16-bit interrupts among them).
                how = DBG_EXCEPTION_NOT_HANDLED;
                if (ev.u.Exception.dwFirstChance) NoteDosExit(ev.dwThreadId);
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, how);
                return;
            default:
                break;
            }
            ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, how);
        }
    }

    // A trap at `int 21h` with AH = 4Ch in a 16-bit code segment is the DOS exit.
    void NoteDosExit(DWORD threadId) {
        HANDLE thread = OpenThread(THREAD_GET_CONTEXT | THREAD_QUERY_INFORMATION, FALSE, threadId);
        if (!thread) return;
        CONTEXT c{};
        c.ContextFlags = CONTEXT_CONTROL | CONTEXT_INTEGER | CONTEXT_SEGMENTS;
        LDT_ENTRY cs{};
        if (GetThreadContext(thread, &c) && (c.Eax & 0xFF00) == 0x4C00 &&
            GetThreadSelectorEntry(thread, c.SegCs, &cs) && !cs.HighWord.Bits.Default_Big) {
            const DWORD base = cs.BaseLow | (cs.HighWord.Bytes.BaseMid << 16) | (cs.HighWord.Bytes.BaseHi << 24);
            unsigned char code[2] = {};
            SIZE_T n = 0;
            if (ReadProcessMemory(process_, reinterpret_cast<LPCVOID>(static_cast<UINT_PTR>(base + (c.Eip & 0xFFFF))),
                                  code, sizeof code, &n) &&
                n == 2 && code[0] == 0xCD && code[1] == 0x21)
                exitCode_ = static_cast<int>(c.Eax & 0xFF);
        }
        CloseHandle(thread);
    }

    HANDLE ended_;
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
    std::atomic<int> exitCode_{-1};
    std::thread debugger_;
};

}  // namespace ne
