// The common dialogs' records between the program and Windows 3.1. The
// program fills them with its own pointers; COMMDLG reads 16-bit
// segment:offset values in the same places, so it is given a copy with
// those made 16-bit. The buffers they point to (custom colours, the LOGFONT,
// the file name) are the caller's own and written in place; the fields the
// dialog answers in are copied back.
#include "win16/rt/gate.h"

namespace win16rt {
namespace {

template <typename T>
T* Seg(T* p) {
    return reinterpret_cast<T*>(SegPtr(p));
}

template <typename T>
T* IdOrSeg(T* p) {
    return reinterpret_cast<T*>(IdOrSegPtr(p));
}

LPCCHOOKPROC Hook(LPCCHOOKPROC p) {
    return reinterpret_cast<LPCCHOOKPROC>(ProcEntry(reinterpret_cast<const void*>(p)));
}

}  // namespace

CHOOSECOLORA Record16(const CHOOSECOLORA& r) {
    CHOOSECOLORA c = r;
    c.lpCustColors = Seg(r.lpCustColors);
    c.lpfnHook = Hook(r.lpfnHook);
    c.lpTemplateName = IdOrSeg(r.lpTemplateName);
    return c;
}

void Record32(const CHOOSECOLORA& r16, CHOOSECOLORA& r) {
    r.rgbResult = r16.rgbResult;
    r.Flags = r16.Flags;
}

CHOOSEFONTA Record16(const CHOOSEFONTA& r) {
    CHOOSEFONTA c = r;
    c.lpLogFont = Seg(r.lpLogFont);
    c.lpfnHook = Hook(r.lpfnHook);
    c.lpTemplateName = IdOrSeg(r.lpTemplateName);
    c.lpszStyle = Seg(r.lpszStyle);
    return c;
}

void Record32(const CHOOSEFONTA& r16, CHOOSEFONTA& r) {
    r.iPointSize = r16.iPointSize;
    r.Flags = r16.Flags;
    r.rgbColors = r16.rgbColors;
    r.nFontType = r16.nFontType;
}

OPENFILENAMEA Record16(const OPENFILENAMEA& r) {
    OPENFILENAMEA c = r;
    c.lpstrFilter = Seg(r.lpstrFilter);
    c.lpstrCustomFilter = Seg(r.lpstrCustomFilter);
    c.lpstrFile = Seg(r.lpstrFile);
    c.lpstrFileTitle = Seg(r.lpstrFileTitle);
    c.lpstrInitialDir = Seg(r.lpstrInitialDir);
    c.lpstrTitle = Seg(r.lpstrTitle);
    c.lpstrDefExt = Seg(r.lpstrDefExt);
    c.lpfnHook = Hook(r.lpfnHook);
    c.lpTemplateName = IdOrSeg(r.lpTemplateName);
    return c;
}

void Record32(const OPENFILENAMEA& r16, OPENFILENAMEA& r) {
    r.nFilterIndex = r16.nFilterIndex;
    r.Flags = r16.Flags;
    r.nFileOffset = r16.nFileOffset;
    r.nFileExtension = r16.nFileExtension;
}

}  // namespace win16rt
