// The records of the common dialogs of Windows 3.1 (COMMDLG.DLL) as the
// 16-bit program's 32-bit code sees them: their 16-bit layouts, pointers in
// the places and of the size of their far pointers. The glue passes Windows a
// copy with the pointers made 16-bit (win16/rt/records.cpp). Part of
// windows.h, which declares the dialogs' functions with the rest.
#pragma once

#pragma pack(push, 1)

typedef UINT(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORA {
    DWORD lStructSize;
    Handle16<HWND> hwndOwner;
    Handle16<HWND> hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors;
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
typedef CHOOSECOLORA* LPCHOOSECOLORA;
static_assert(sizeof(CHOOSECOLORA) == 32);

struct CHOOSEFONTA {
    DWORD lStructSize;
    Handle16<HWND> hwndOwner;
    Handle16<HDC> hDC;
    LOGFONTA* lpLogFont;
    SHORT iPointSize;
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    Handle16<HINSTANCE> hInstance;
    LPSTR lpszStyle;
    WORD nFontType;
    SHORT nSizeMin;
    SHORT nSizeMax;
};
typedef CHOOSEFONTA* LPCHOOSEFONTA;
static_assert(sizeof(CHOOSEFONTA) == 46 && offsetof(CHOOSEFONTA, nSizeMax) == 44);

struct OPENFILENAMEA {
    DWORD lStructSize;
    Handle16<HWND> hwndOwner;
    Handle16<HINSTANCE> hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
typedef OPENFILENAMEA* LPOPENFILENAMEA;
static_assert(sizeof(OPENFILENAMEA) == 72 && offsetof(OPENFILENAMEA, nFileOffset) == 52);

#pragma pack(pop)

#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CF_SCREENFONTS 0x00000001
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_EFFECTS 0x00000100
#define CF_LIMITSIZE 0x00002000
#define OFN_HIDEREADONLY 0x00000004
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
