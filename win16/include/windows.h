// The platform header of the 16-bit program: the Windows 3.1 API as the
// program's 32-bit code sees it. The functions are declared in api16.h, made
// from win16/api.table together with the glue that calls them; this file
// holds the types, the records in their 16-bit layouts and the constants.
//
// Widths are those of Windows 3.1: UINT, WPARAM, BOOL and the handles are 16
// bits; LONG, LPARAM, DWORD and COLORREF 32. A handle is carried in the
// program as a distinct pointer type (as a STRICT Win32 header has it) whose
// value is the 16-bit handle, so that the sources compare it with nullptr and
// cast it as they do on Win32; inside a record shared with Windows it is a
// 16-bit field. The program's own int stays 32 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINUSERAPI
#define CONST const

#ifndef NULL
// <cstddef> normally defines NULL already, so this plain 0 serves only where it did not.
#define NULL 0
#endif
#define FALSE 0
#define TRUE 1

typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::int16_t SHORT;
typedef std::uint16_t USHORT;
// Arithmetic on a UINT runs in 32-bit int and is cut only when stored back: 65535 + 1 is 65536 in
// an expression, but 0 in a UINT.
typedef std::uint16_t UINT;
// A wider value loses its upper half on the way in: style & WS_VISIBLE is 0x10000000, which
// becomes FALSE here. Compare such a mask with 0 first.
typedef std::int16_t BOOL;
typedef std::int16_t INT16;
typedef int INT;
typedef char CHAR;
typedef std::uint16_t ATOM;
typedef std::uint16_t WPARAM;
typedef std::int32_t LPARAM;
typedef std::int32_t LRESULT;
// Despite their names, INT_PTR and UINT_PTR cannot hold a pointer of the 32-bit code; LONG_PTR,
// ULONG_PTR and LPARAM can.
typedef std::int16_t INT_PTR;
typedef std::uint16_t UINT_PTR;
typedef std::int32_t LONG_PTR;
typedef std::uint32_t ULONG_PTR;
typedef std::uint32_t DWORD_PTR;
typedef std::uint32_t SIZE_T;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;
typedef DWORD COLORREF;
typedef int HFILE;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef BYTE* LPBYTE;
typedef BOOL* LPBOOL;
typedef wchar_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
// An integer and not a pointer, so that 32-bit code cannot dereference it by mistake. In
// 0x12340010 the segment is 0x1234 and the offset 0x0010.
typedef std::uint32_t SEGPTR;  // a 16:16 segment:offset value

typedef void* HANDLE;
// Each name gets a struct of its own, so passing an HDC for an HWND does not compile. The
// pointer's value is a handle and not an address: never dereference it. Any of these types
// converts to HANDLE by itself; the way back takes a cast.
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HMONITOR);
typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;
typedef HANDLE HGDIOBJ;

// A handle as a record shared with Windows holds it: 16 bits.
template <typename H>
struct Handle16 {
    std::uint16_t value;
    // Defaulted so that the records stay cheap to declare: "MSG m;" leaves the field unset, while
    // "MSG m{};" makes it 0.
    Handle16() = default;
    // Implicit, so that a handle can be assigned straight to a record's field. Only the low 16
    // bits are kept, which loses nothing for a 16-bit handle.
    Handle16(H h) : value(static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(h))) {}
    // Takes nullptr by exact match. A literal 0 fits this constructor and the one above equally
    // well and is ambiguous, so write nullptr.
    Handle16(decltype(nullptr)) : value(0) {}
    // Widens with zeros: a stored 0xFFFF comes back as 0x0000FFFF, which compares equal to
    // HWND_TOPMOST below.
    operator H() const { return reinterpret_cast<H>(static_cast<std::uintptr_t>(value)); }
};

// Both halves come out unsigned. An lParam of 0x00C8FFFB gives a HIWORD of 200 and a LOWORD of
// 65531; cast to SHORT where a coordinate may be negative, and the latter is -5.
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD>(l) >> 16) & 0xFFFF))
#define LOBYTE(w) (static_cast<BYTE>((w) & 0xFF))
// The casts to WORD keep a negative low half from spilling into the high one: MAKELONG(-1, 2) is
// 0x0002FFFF.
#define MAKELONG(a, b) (static_cast<LONG>((static_cast<WORD>(a)) | (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKELPARAM(l, h) static_cast<LPARAM>(MAKELONG(l, h))
// Red is the lowest byte: RGB(192, 128, 64) is 0x004080C0. RGBQUAD below has blue first, so the
// one cannot be copied over the other.
#define RGB(r, g, b) \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
#define GetRValue(rgb) LOBYTE(rgb)
#define GetGValue(rgb) LOBYTE(static_cast<WORD>(rgb) >> 8)
#define GetBValue(rgb) LOBYTE((rgb) >> 16)
// The number itself becomes the pointer's value, with the upper 16 bits zero. It marks a resource
// by number and must not be read as a string.
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA

#pragma pack(push, 1)

// Coordinates run from -32768 to 32767; an int of 40000 stored here turns into -25536. Work in int
// and check the range before storing.
struct POINT {
    SHORT x;
    SHORT y;
};
typedef POINT* LPPOINT;
static_assert(sizeof(POINT) == 4);

struct RECT {
    SHORT left;
    SHORT top;
    SHORT right;
    SHORT bottom;
};
typedef RECT* LPRECT;
static_assert(sizeof(RECT) == 8);

struct SIZE {
    SHORT cx;
    SHORT cy;
};
typedef SIZE* LPSIZE;
static_assert(sizeof(SIZE) == 4);

// A window procedure returns 32 bits, a dialog procedure only the 16 of INT_PTR.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

// The procedure and the two names are 32-bit pointers here, in the places
// and of the size of their far pointers; RegisterClassA passes Windows a copy
// with their 16-bit forms.
struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    SHORT cbClsExtra;
    SHORT cbWndExtra;
    Handle16<HINSTANCE> hInstance;
    Handle16<HICON> hIcon;
    Handle16<HCURSOR> hCursor;
    Handle16<HBRUSH> hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};
// The offset holds only with packing and 4-byte pointers: lpfnWndProc sits at 2, right after the
// 2-byte style, where natural alignment would move it to 4.
static_assert(sizeof(WNDCLASSA) == 26 && offsetof(WNDCLASSA, lpszClassName) == 22);

struct MSG {
    Handle16<HWND> hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;
static_assert(sizeof(MSG) == 18 && offsetof(MSG, lParam) == 6);

struct PAINTSTRUCT {
    Handle16<HDC> hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};
typedef PAINTSTRUCT* LPPAINTSTRUCT;
static_assert(sizeof(PAINTSTRUCT) == 32);

// Counts the closing null, so a face name has at most 31 characters.
#define LF_FACESIZE 32
struct LOGFONTA {
    SHORT lfHeight;
    SHORT lfWidth;
    SHORT lfEscapement;
    SHORT lfOrientation;
    SHORT lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTA LOGFONT;
static_assert(sizeof(LOGFONTA) == 50);

// The nine bytes after tmWeight put tmOverhang at the odd offset 25, which natural alignment would
// not allow. Lines of text are spaced by tmHeight plus tmExternalLeading.
struct TEXTMETRICA {
    SHORT tmHeight;
    SHORT tmAscent;
    SHORT tmDescent;
    SHORT tmInternalLeading;
    SHORT tmExternalLeading;
    SHORT tmAveCharWidth;
    SHORT tmMaxCharWidth;
    SHORT tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    SHORT tmOverhang;
    SHORT tmDigitizedAspectX;
    SHORT tmDigitizedAspectY;
};
typedef TEXTMETRICA* LPTEXTMETRICA;
static_assert(sizeof(TEXTMETRICA) == 31);

struct BITMAP {
    SHORT bmType;
    SHORT bmWidth;
    SHORT bmHeight;
    SHORT bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    // A segmented address, not usable as a pointer in 32-bit code.
    SEGPTR bmBits;
};
static_assert(sizeof(BITMAP) == 14);

// Rows of a DIB are padded to 4 bytes: 10 pixels at 24 bits are 240 bits, or 30 bytes, and take
// 32. A biClrUsed of 0 means the full table for the bit count, up to 8 bits.
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct BITMAPFILEHEADER {
    WORD bfType;
    // Lies at offset 2, as in a bitmap file. Unpacked, it would move to 4 and the header would
    // grow from 14 to 16 bytes.
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};
static_assert(sizeof(BITMAPFILEHEADER) == 14);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Only the first entry of the colour table is declared. Allocate for the rest: 256 colours
    // need 40 + 256 * 4 = 1064 bytes, not sizeof(BITMAPINFO).
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO* LPBITMAPINFO;

struct WINDOWPOS {
    Handle16<HWND> hwnd;
    Handle16<HWND> hwndInsertAfter;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    UINT flags;
};
static_assert(sizeof(WINDOWPOS) == 14);

struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    WORD Reserved1;
    WORD Reserved2;
    CHAR szPathName[128];
};
typedef OFSTRUCT* LPOFSTRUCT;
static_assert(sizeof(OFSTRUCT) == 136);

#pragma pack(pop)

// Window styles.
#define WS_OVERLAPPED 0x00000000L
// The styles from here to WS_THICKFRAME lie in the upper 16 bits, so keep them in a DWORD or LONG.
// In a LONG this one makes the value negative: test it with &, not with > 0.
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPCHILDREN 0x02000000L
// Contains the bit of WS_BORDER, so a nonzero mask does not prove a caption; compare the masked
// value with WS_CAPTION itself.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_EX_TOPMOST 0x00000008L
#define ES_MULTILINE 0x0004L
#define ES_WANTRETURN 0x1000L
#define CS_DBLCLKS 0x0008
#define CS_BYTEALIGNWINDOW 0x2000
// Negative indexes reach the window's own data; those from 0 up address the extra bytes asked for
// in cbWndExtra.
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
// As an int this is 32768, but in a SHORT the same bits read -32768, so a record's field never
// compares equal to it.
#define CW_USEDEFAULT (static_cast<int>(0x8000))

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_WININICHANGE 0x001A
#define WM_GETMINMAXINFO 0x0024
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_DISPLAYCHANGE 0x007E
#define WM_NCCREATE 0x0081
#define WM_NCCALCSIZE 0x0083
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_EXITSIZEMOVE 0x0232
#define WM_USER 0x0400
// Edit control messages start at WM_USER in 16-bit Windows, so a private message with the number
// 0x0415 sent to an edit control would be taken for this one.
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_SETLIMITTEXT EM_LIMITTEXT
#define EM_GETLIMITTEXT 0x00D5  // not in Windows 3.1
#define WMSZ_TOPLEFT 4
#define WMSZ_TOPRIGHT 5
#define WMSZ_BOTTOMLEFT 7
#define WMSZ_BOTTOMRIGHT 8

// System commands, menus.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
// The menu flags that are 0 cannot be tested with &; they hold when their opposite bit is clear.
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_STRING 0x0000
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_POPUP 0x0010
#define MF_SEPARATOR 0x0800
#define TPM_LEFTBUTTON 0x0000
#define TPM_RIGHTBUTTON 0x0002
#define TPM_CENTERALIGN 0x0004

// Windows, dialogs, message boxes.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040
#define HWND_TOP (reinterpret_cast<HWND>(0))
// Written as 0xFFFF and not as -1, so that it equals the value a Handle16 field gives back.
#define HWND_TOPMOST (reinterpret_cast<HWND>(0xFFFF))
#define HWND_NOTOPMOST (reinterpret_cast<HWND>(0xFFFE))
#define IDOK 1
#define IDCANCEL 2
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ICONHAND 0x0010
// Includes the bit of MB_ICONHAND. The icon is a number in bits 4 to 7, to be compared whole.
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONINFORMATION 0x0040
#define MB_TASKMODAL 0x2000
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
// The longest interval a 16-bit UINT holds, about 65.5 seconds; a longer wait has to be counted
// over several ticks.
#define USER_TIMER_MAXIMUM 0xFFFF

// GDI.
#define LTGRAY_BRUSH 1
#define WHITE_BRUSH 0
#define BLACK_PEN 7
#define SYSTEM_FONT 13
#define PS_SOLID 0
#define TRANSPARENT 1
#define OPAQUE 2
#define COLORONCOLOR 3
#define SRCCOPY 0x00CC0020L
// Scales point sizes to pixels: 12 points at 96 per inch are 12 * 96 / 72 = 16.
#define LOGPIXELSY 90
#define DT_WORDBREAK 0x0010
#define DT_EXPANDTABS 0x0040
#define DT_EXTERNALLEADING 0x0200
#define DT_NOPREFIX 0x0800
// Only measures: DrawText changes the rectangle and draws nothing.
#define DT_CALCRECT 0x0400
#define ETO_OPAQUE 0x0002
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L  // not in Windows 3.1: the program refuses it
#define DIB_RGB_COLORS 0
#define CBM_INIT 0x04L
#define CF_TEXT 1
#define CF_BITMAP 2

// Memory, files.
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE GMEM_SHARE
#define HFILE_ERROR (-1)
// Being 0, read access shows only as the absence of OF_WRITE and OF_READWRITE.
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_NONE 0x0040
#define OF_DELETE 0x0200
#define OF_CREATE 0x1000
#define OF_EXIST 0x4000
#define MAX_PATH 260
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_ALREADY_EXISTS 183L

// The generic names, as the Win32 headers map them to the ANSI functions.
#define LoadCursor LoadCursorA
#define LoadIcon LoadIconA
#define MessageBox MessageBoxA
#define SendMessage SendMessageA

#include "win32_only.h"

// The runtime's own forms of these (win16/rt/global_sizes.cpp).
extern "C" {
// SIZE_T is 32 bits here, so a size above 65535 reaches the function uncut.
HGLOBAL GlobalAlloc(UINT, SIZE_T);
HGLOBAL GlobalReAlloc(HGLOBAL, SIZE_T, UINT);
HGLOBAL GlobalFree(HGLOBAL);
SIZE_T GlobalSize(HGLOBAL);
}
#include "commdlg_records.h"
#include "api16.h"
