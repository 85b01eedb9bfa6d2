// What the benchmarks of the store share: the clock, the message pump, the
// notes torn down, the plain-file floor a load and a save are measured
// beside, and the scratch folder each benchmark runs in.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/scoped.h"
#include "store/chunked_io.h"
#include "store/data_file.h"
#include "store/note_record.h"

namespace bench {

// The command-line flag by which a copy knows it runs in its scratch folder.
inline constexpr char kScratchFlag[] = "--in-scratch-folder";

// Seconds, on the performance counter.
inline double Now() {
    static const LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// Every note's window destroyed, in the NoteList's order.
inline void DestroyNotes() {
    std::vector<HWND> windows;
    for (HGLOBAL h = hNoteFirst; h;) {
        GlobalLockGuard<NoteRecord> rec(h);
        windows.push_back(rec->hWnd);
        h = rec->hNext;
    }
    for (HWND w : windows) DestroyWindow(w);
    Pump();
}

// Where each record's header and content lie in a data file: the pieces a
// load reads and a save writes.
struct Piece {
    std::size_t offset;
    DWORD size;
};

inline std::vector<Piece> PiecesOf(const std::string& file) {
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at + sizeof(NoteFileHeader) <= file.size();) {
        NoteFileHeader h;
        std::memcpy(&h, file.data() + at, sizeof h);
        pieces.push_back({at, sizeof h});
        at += sizeof h;
        if (h.cbContent) pieces.push_back({at, h.cbContent});
        at += h.cbContent;
    }
    return pieces;
}

// The plain-file floor: the same bytes, in the same pieces, by the same calls.
inline void PlainWrite(const std::string& path, const std::string& bytes, const std::vector<Piece>& pieces,
                       bool flush) {
    FileHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    for (const Piece& p : pieces) WriteChunked(f.get(), bytes.data() + p.offset, p.size);
    if (flush) FlushFileBuffers(f.get());
}

// The floor of a save as it puts its file in place: the plain flushed write
// to a temporary name, renamed to the name of a whole save, the old file
// given a second name that is renamed to the backup's, and the whole save
// renamed over the old.
// `write` puts the file's bytes into the open temporary file.
template <typename Write>
void ReplaceFile(const std::string& path, const Write& write) {
    const std::string temp = path + ".tmp";
    const std::string whole = path + ".new";
    const std::string backupTemp = path + ".bkt";
    constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    {
        FileHandle f(CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        write(f.get());
        FlushFileBuffers(f.get());
    }
    MoveFileExA(temp.c_str(), whole.c_str(), kReplace);
    DeleteFileA(backupTemp.c_str());
    if (CreateHardLinkA(backupTemp.c_str(), path.c_str(), nullptr))
        MoveFileExA(backupTemp.c_str(), (path + ".bak").c_str(), kReplace);
    MoveFileExA(whole.c_str(), path.c_str(), kReplace);
}

inline void PlainReplace(const std::string& path, const std::string& bytes, const std::vector<Piece>& pieces) {
    ReplaceFile(path, [&](HANDLE f) {
        for (const Piece& p : pieces) WriteChunked(f, bytes.data() + p.offset, p.size);
    });
}

inline void PlainRead(const std::string& path, std::string& into, const std::vector<Piece>& pieces) {
    FileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    for (const Piece& p : pieces) ReadChunked(f.get(), into.data() + p.offset, p.size);
}

// Copies this program into a fresh scratch folder named after `name`, runs
// the copy there with kScratchFlag (and `argument`, when given), removes the
// folder with all that the run left in it, and gives the copy's exit code.
inline int RunInScratchFolder(const char* name, const char* argument = nullptr) {
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder =
        std::string(temp) + "tavimel-" + name + "-" + std::to_string(GetCurrentProcessId());
    const auto empty = [&folder] {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((folder + "\\" + found.cFileName).c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    };
    // A run that was cut short leaves its folder, which a later process of
    // the same number takes over, emptied of what that run left.
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
        if (GetLastError() != ERROR_ALREADY_EXISTS) return 2;
        empty();
    }
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    const std::string copy = folder + "\\" + name + ".exe";
    DWORD code = 2;
    if (CopyFileA(self, copy.c_str(), FALSE)) {
        std::string cmd = "\"" + copy + "\" " + kScratchFlag + (argument ? std::string(" ") + argument : "");
        STARTUPINFOA si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (CreateProcessA(copy.c_str(), cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(), &si, &pi)) {
            WaitForSingleObject(pi.hProcess, INFINITE);
            GetExitCodeProcess(pi.hProcess, &code);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
        }
    }
    empty();
    RemoveDirectoryA(folder.c_str());
    return static_cast<int>(code);
}

}  // namespace bench
