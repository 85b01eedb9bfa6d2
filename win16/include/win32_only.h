// Names of the Win32 platform that the shared sources use. Most are there
// only for the branches of the 32-bit program and of the 16-bit profile: they
// are declared so that those branches compile (a discarded branch is still
// checked), and defined nowhere, so that a call that reached the 16-bit
// program fails to link. The store's few file calls are the exception: the
// 16-bit program makes them DOS calls (win16/rt/dos_files.cpp).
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
// The store's file calls: on Windows 3.1 they are DOS's (win16/rt/dos_files.cpp).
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
void SetLastError(DWORD);
void Sleep(DWORD);
BOOL MoveFileA(LPCSTR, LPCSTR);
BOOL RemoveDirectoryA(LPCSTR);
#define OPEN_ALWAYS 4
#define FILE_ATTRIBUTE_DIRECTORY 0x10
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
// A second start's request to the running copy, and the profile's reading of
// its dialog templates (the 16-bit program's templates hold code page 932).
#define WM_COPYDATA 0x004A
#define SMTO_ABORTIFHUNG 0x0002
#define GW_HWNDNEXT 2
#define GW_CHILD 5
#define DS_SETFONT 0x40L
#define RT_DIALOG MAKEINTRESOURCE(5)
DECLARE_HANDLE(HRSRC);
struct COPYDATASTRUCT {
    ULONG_PTR dwData;
    DWORD cbData;
    void* lpData;
};
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
int GetClassNameA(HWND, LPSTR, int);
int lstrcmpA(LPCSTR, LPCSTR);
BOOL EnumWindows(WNDENUMPROC, LPARAM);
BOOL EnumThreadWindows(DWORD, WNDENUMPROC, LPARAM);
DWORD GetWindowThreadProcessId(HWND, DWORD*);
DWORD GetCurrentThreadId(void);
BOOL AllowSetForegroundWindow(DWORD);
BOOL SetForegroundWindow(HWND);
LRESULT SendMessageTimeoutA(HWND, UINT, WPARAM, LPARAM, UINT, UINT, DWORD_PTR*);
HRSRC FindResourceA(HINSTANCE, LPCSTR, LPCSTR);
HGLOBAL LoadResource(HINSTANCE, HRSRC);
void* LockResource(HGLOBAL);
DWORD SizeofResource(HINSTANCE, HRSRC);
HWND GetWindow(HWND, UINT);
INT_PTR DialogBoxParamW(HINSTANCE, LPCWSTR, HWND, DLGPROC, LPARAM);
#define OBJ_FONT 6
HGDIOBJ GetCurrentObject(HDC, UINT);
#define CF_NOVERTFONTS 0x01000000L
// The wide calls of the 32-bit program's paths and settings.
#define CP_UTF8 65001
int WideCharToMultiByte(UINT, DWORD, LPCWSTR, int, LPSTR, int, LPCSTR, BOOL*);
DWORD GetModuleFileNameW(HMODULE, LPWSTR, DWORD);
UINT GetPrivateProfileIntW(LPCWSTR, LPCWSTR, INT, LPCWSTR);
BOOL WritePrivateProfileStringW(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR);
HANDLE CreateFileW(LPCWSTR, DWORD, DWORD, void*, DWORD, DWORD, HANDLE);
DWORD GetFileAttributesW(LPCWSTR);
BOOL DeleteFileW(LPCWSTR);
BOOL RemoveDirectoryW(LPCWSTR);
BOOL MoveFileExW(LPCWSTR, LPCWSTR, DWORD);
BOOL CreateHardLinkW(LPCWSTR, LPCWSTR, void*);
HANDLE OpenMutexA(DWORD, BOOL, LPCSTR);
}
