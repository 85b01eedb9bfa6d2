// Names that only the 32-bit program's branches of the shared sources use.
// They are declared so that those branches compile (a discarded branch is
// still checked), and defined nowhere: a call that reached the 16-bit
// program would fail to link.
#pragma once

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(-1)))
#define INVALID_FILE_ATTRIBUTES (static_cast<DWORD>(-1))
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000
#define FILE_READ_ATTRIBUTES 0x0080
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_WRITE_THROUGH 0x00000008
#define SYNCHRONIZE 0x00100000L
#define CP_ACP 0

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};

extern "C" {
HMONITOR MonitorFromRect(const RECT*, DWORD);
BOOL GetMonitorInfoA(HMONITOR, MONITORINFO*);
BOOL CreateHardLinkA(LPCSTR, LPCSTR, void*);
BOOL AppendMenuW(HMENU, UINT, UINT_PTR, LPCWSTR);
int MessageBoxW(HWND, LPCWSTR, LPCWSTR, UINT);
// Files, for the route's trial: their 16-bit forms are still to come.
HANDLE CreateFileA(LPCSTR, DWORD, DWORD, void*, DWORD, DWORD, HANDLE);
BOOL ReadFile(HANDLE, void*, DWORD, DWORD*, void*);
BOOL WriteFile(HANDLE, const void*, DWORD, DWORD*, void*);
BOOL CloseHandle(HANDLE);
BOOL FlushFileBuffers(HANDLE);
BOOL SetFilePointerEx(HANDLE, LARGE_INTEGER, LARGE_INTEGER*, DWORD);
BOOL GetFileSizeEx(HANDLE, LARGE_INTEGER*);
BOOL DeleteFileA(LPCSTR);
BOOL MoveFileExA(LPCSTR, LPCSTR, DWORD);
DWORD GetFileAttributesA(LPCSTR);
DWORD GetLastError(void);
void Sleep(DWORD);
struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    DWORD times[6];
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
BOOL GetFileInformationByHandle(HANDLE, BY_HANDLE_FILE_INFORMATION*);
int MultiByteToWideChar(UINT, DWORD, LPCSTR, int, LPWSTR, int);
DWORD GetLongPathNameW(LPCWSTR, LPWSTR, DWORD);
DWORD CharUpperBuffW(LPWSTR, DWORD);
HANDLE CreateMutexA(void*, BOOL, LPCSTR);
HANDLE OpenMutexA(DWORD, BOOL, LPCSTR);
}
