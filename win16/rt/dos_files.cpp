// The store's file calls on Windows 3.1: DOS's own functions (int 21h,
// through DOS3Call). A file handle is the DOS handle; the error of the last
// failed call is the DOS error code, which has the numbers of the Win32 codes
// the store tests (2 not found, 3 no path, 5 denied, 32 sharing, 33 lock).
// DOS renames only to a name that does not exist: a replace is a delete and
// a rename, with a moment between them in which the target is missing.
#include <windows.h>

#include "win16/rt/gate.h"

namespace {

constexpr std::uint16_t kCarry = 0x0001;
DWORD lastError = 0;

struct Dos : win16rt::DosRegisters {
    explicit Dos(std::uint16_t function) : DosRegisters{} { ax = function; }
    void Name(const char* path, bool second = false) {
        const std::uint32_t p = win16rt::SegPtr(path);
        if (second) {
            es = static_cast<std::uint16_t>(p >> 16);
            di = static_cast<std::uint16_t>(p);
        } else {
            ds = static_cast<std::uint16_t>(p >> 16);
            dx = static_cast<std::uint16_t>(p);
        }
    }
    void Buffer(const void* buffer) {
        const std::uint32_t p = win16rt::SegPtr(buffer);
        ds = static_cast<std::uint16_t>(p >> 16);
        dx = static_cast<std::uint16_t>(p);
    }
    // True when DOS did it; otherwise the error is kept for GetLastError.
    bool Call() {
        if (!ds) ds = win16rt::boot.dgroup;
        if (!es) es = win16rt::boot.dgroup;
        win16rt::win16_dos_call(this);
        if (flags & kCarry) {
            lastError = ax;
            return false;
        }
        return true;
    }
};

HANDLE AsHandle(std::uint16_t dosHandle) {
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(dosHandle));
}
std::uint16_t DosHandle(HANDLE h) { return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(h)); }

// The open mode byte: access in the low bits, sharing in bits 4-6.
std::uint8_t OpenMode(DWORD access, DWORD share) {
    const bool read = access & GENERIC_READ;
    const bool write = access & GENERIC_WRITE;
    const std::uint8_t how = write ? (read ? 2 : 1) : 0;
    const bool othersRead = share & FILE_SHARE_READ;
    const bool othersWrite = share & FILE_SHARE_WRITE;
    const std::uint8_t sharing = othersRead ? (othersWrite ? 0x40 : 0x20) : (othersWrite ? 0x30 : 0x10);
    return how | sharing;
}

bool Open(const char* path, std::uint8_t mode, std::uint16_t& handle) {
    Dos dos(0x3D00 | mode);
    dos.Name(path);
    if (!dos.Call()) return false;
    handle = dos.ax;
    return true;
}

// A new, empty file of that name (DOS opens it in compatibility mode, so it
// is closed and opened again with the sharing asked for).
bool CreateEmpty(const char* path) {
    Dos dos(0x3C00);
    dos.Name(path);
    if (!dos.Call()) return false;
    Dos close(0x3E00);
    close.bx = dos.ax;
    return close.Call();
}

bool Seek(HANDLE h, std::uint8_t origin, LONG distance, DWORD& position) {
    Dos dos(0x4200 | origin);
    dos.bx = DosHandle(h);
    dos.cx = static_cast<std::uint16_t>(static_cast<DWORD>(distance) >> 16);
    dos.dx = static_cast<std::uint16_t>(distance);
    if (!dos.Call()) return false;
    position = (static_cast<DWORD>(dos.dx) << 16) | dos.ax;
    return true;
}

}  // namespace

extern "C" {

HANDLE CreateFileA(LPCSTR path, DWORD access, DWORD share, void*, DWORD disposition, DWORD, HANDLE) {
    const std::uint8_t mode = OpenMode(access, share);
    std::uint16_t handle = 0;
    bool opened = false;
    switch (disposition) {
    case OPEN_EXISTING:
        opened = Open(path, mode, handle);
        break;
    case CREATE_ALWAYS:
        opened = CreateEmpty(path) && Open(path, mode, handle);
        break;
    case OPEN_ALWAYS:
        opened = Open(path, mode, handle) ||
                 (lastError == ERROR_FILE_NOT_FOUND && CreateEmpty(path) && Open(path, mode, handle));
        break;
    default:
        lastError = 87;  // invalid parameter
        break;
    }
    return opened ? AsHandle(handle) : INVALID_HANDLE_VALUE;
}

BOOL ReadFile(HANDLE h, void* buffer, DWORD count, DWORD* done, void*) {
    *done = 0;
    if (count > 0xFFFF) {
        lastError = 87;
        return FALSE;
    }
    if (count == 0) return TRUE;
    Dos dos(0x3F00);
    dos.bx = DosHandle(h);
    dos.cx = static_cast<std::uint16_t>(count);
    dos.Buffer(buffer);
    if (!dos.Call()) return FALSE;
    *done = dos.ax;
    return TRUE;
}

BOOL WriteFile(HANDLE h, const void* buffer, DWORD count, DWORD* done, void*) {
    *done = 0;
    if (count > 0xFFFF) {
        lastError = 87;
        return FALSE;
    }
    // A count of 0 would cut the file at this point.
    if (count == 0) return TRUE;
    Dos dos(0x4000);
    dos.bx = DosHandle(h);
    dos.cx = static_cast<std::uint16_t>(count);
    dos.Buffer(buffer);
    if (!dos.Call()) return FALSE;
    *done = dos.ax;
    return TRUE;
}

BOOL CloseHandle(HANDLE h) {
    Dos dos(0x3E00);
    dos.bx = DosHandle(h);
    return dos.Call();
}

BOOL FlushFileBuffers(HANDLE h) {
    Dos dos(0x6800);
    dos.bx = DosHandle(h);
    return dos.Call();
}

BOOL SetFilePointerEx(HANDLE h, LARGE_INTEGER distance, LARGE_INTEGER* now, DWORD method) {
    if (distance.QuadPart != static_cast<LONG>(distance.QuadPart) || method > 2) {
        lastError = 87;
        return FALSE;
    }
    DWORD position = 0;
    if (!Seek(h, static_cast<std::uint8_t>(method), static_cast<LONG>(distance.QuadPart), position)) return FALSE;
    if (now) now->QuadPart = position;
    return TRUE;
}

BOOL GetFileSizeEx(HANDLE h, LARGE_INTEGER* size) {
    DWORD here = 0, end = 0, back = 0;
    if (!Seek(h, 1, 0, here) || !Seek(h, 2, 0, end) || !Seek(h, 0, static_cast<LONG>(here), back)) return FALSE;
    size->QuadPart = end;
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
    Dos dos(0x4100);
    dos.Name(path);
    return dos.Call();
}

BOOL RemoveDirectoryA(LPCSTR path) {
    Dos dos(0x3A00);
    dos.Name(path);
    return dos.Call();
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
    Dos dos(0x5600);
    dos.Name(from);
    dos.Name(to, true);
    return dos.Call();
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
    if ((flags & MOVEFILE_REPLACE_EXISTING) && !DeleteFileA(to) && lastError != ERROR_FILE_NOT_FOUND) return FALSE;
    return MoveFileA(from, to);
}

DWORD GetFileAttributesA(LPCSTR path) {
    Dos dos(0x4300);
    dos.Name(path);
    if (!dos.Call()) return INVALID_FILE_ATTRIBUTES;
    return dos.cx;
}

DWORD GetLastError(void) { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

// No waiting in the system: other tasks run while this one yields.
void Sleep(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) Yield();
}

}  // extern "C"
