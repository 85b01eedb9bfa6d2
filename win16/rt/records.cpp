// The common dialogs' records as Windows 3.1 takes them: a copy whose
// pointers are segment:offset values (the custom colours, the font, the
// file name buffers are written by Windows in place, through them), and what
// the dialog answers in the record itself copied back.
#include <commdlg.h>

#include "win16/rt/gate.h"

namespace win16rt {
namespace {

template <typename T>
T* Far(T* p) {
    return reinterpret_cast<T*>(SegPtr(p));
}
template <typename T>
T* FarName(T* p) {
    return reinterpret_cast<T*>(IdOrSegPtr(p));
}
template <typename F>
F FarProc(F f) {
    return reinterpret_cast<F>(ProcEntry(reinterpret_cast<const void*>(f)));
}

}  // namespace

CHOOSECOLORA Record16(const CHOOSECOLORA& r) {
    CHOOSECOLORA c = r;
    c.lpCustColors = Far(r.lpCustColors);
    c.lpfnHook = FarProc(r.lpfnHook);
    c.lpTemplateName = FarName(r.lpTemplateName);
    return c;
}

void CopyBack(CHOOSECOLORA& to, const CHOOSECOLORA& from) {
    to.rgbResult = from.rgbResult;
    to.Flags = from.Flags;
}

CHOOSEFONTA Record16(const CHOOSEFONTA& r) {
    CHOOSEFONTA c = r;
    c.lpLogFont = Far(r.lpLogFont);
    c.lpfnHook = FarProc(r.lpfnHook);
    c.lpTemplateName = FarName(r.lpTemplateName);
    c.lpszStyle = Far(r.lpszStyle);
    return c;
}

void CopyBack(CHOOSEFONTA& to, const CHOOSEFONTA& from) {
    to.iPointSize = from.iPointSize;
    to.Flags = from.Flags;
    to.rgbColors = from.rgbColors;
    to.nFontType = from.nFontType;
}

OPENFILENAMEA Record16(const OPENFILENAMEA& r) {
    OPENFILENAMEA c = r;
    c.lpstrFilter = Far(r.lpstrFilter);
    c.lpstrCustomFilter = Far(r.lpstrCustomFilter);
    c.lpstrFile = Far(r.lpstrFile);
    c.lpstrFileTitle = Far(r.lpstrFileTitle);
    c.lpstrInitialDir = Far(r.lpstrInitialDir);
    c.lpstrTitle = Far(r.lpstrTitle);
    c.lpstrDefExt = Far(r.lpstrDefExt);
    c.lpfnHook = FarProc(r.lpfnHook);
    c.lpTemplateName = FarName(r.lpTemplateName);
    return c;
}

void CopyBack(OPENFILENAMEA& to, const OPENFILENAMEA& from) {
    to.nFilterIndex = from.nFilterIndex;
    to.Flags = from.Flags;
    to.nFileOffset = from.nFileOffset;
    to.nFileExtension = from.nFileExtension;
}

}  // namespace win16rt
