// The 16-bit platform's forms of the records whose widths differ from
// Win32's, laid out as a compiler for Windows 3.1 lays them out: 16-bit
// integers and handles, far pointers as 32-bit segment:offset values. Every
// field lies at its natural offset, so the layout holds with or without
// packing. The compiler checks the sizes the 16-bit program relies on: the
// LOGFONT is the 50-byte image the data file holds, and the common dialogs'
// records are the 32 and 72 bytes that program puts into lStructSize.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win16 {

using Int = std::int16_t;
using Word = std::uint16_t;
using Dword = std::uint32_t;
using Handle = std::uint16_t;  // HWND, HINSTANCE, HGLOBAL, ...
using FarPointer = std::uint32_t;  // segment:offset

struct Rect {
    Int left;
    Int top;
    Int right;
    Int bottom;
};
static_assert(sizeof(Rect) == 8);

inline constexpr std::size_t kFaceSize = 32;

struct LogFont {
    Int lfHeight;
    Int lfWidth;
    Int lfEscapement;
    Int lfOrientation;
    Int lfWeight;
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    char lfFaceName[kFaceSize];
};
static_assert(offsetof(LogFont, lfItalic) == 10);
static_assert(offsetof(LogFont, lfFaceName) == 18);
static_assert(sizeof(LogFont) == 50, "the 16-bit LOGFONT is the data file's 50-byte font image");

struct ChooseColor {
    Dword lStructSize;
    Handle hwndOwner;
    Handle hInstance;
    Dword rgbResult;
    FarPointer lpCustColors;
    Dword Flags;
    Dword lCustData;
    FarPointer lpfnHook;
    FarPointer lpTemplateName;
};
static_assert(sizeof(ChooseColor) == 32, "the 16-bit CHOOSECOLOR is 32 bytes");

struct OpenFileName {
    Dword lStructSize;
    Handle hwndOwner;
    Handle hInstance;
    FarPointer lpstrFilter;
    FarPointer lpstrCustomFilter;
    Dword nMaxCustFilter;
    Dword nFilterIndex;
    FarPointer lpstrFile;
    Dword nMaxFile;
    FarPointer lpstrFileTitle;
    Dword nMaxFileTitle;
    FarPointer lpstrInitialDir;
    FarPointer lpstrTitle;
    Dword Flags;
    Word nFileOffset;
    Word nFileExtension;
    FarPointer lpstrDefExt;
    Dword lCustData;
    FarPointer lpfnHook;
    FarPointer lpTemplateName;
};
static_assert(offsetof(OpenFileName, nFileOffset) == 52);
static_assert(sizeof(OpenFileName) == 72, "the 16-bit OPENFILENAME is 72 bytes");

}  // namespace win16
