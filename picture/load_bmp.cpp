// The load-BMP command: the open-file dialog, then the chosen file read into
// the note under the hourglass.
#include "picture/load_bmp.h"

#include <cstring>

#include "picture/bmp_reader.h"
#include "picture/packed_dib.h"
#include "shell/build_config.h"
#include "shell/scoped.h"
#include "shell/wait_cursor.h"
#include "shell/ui_text.h"
#include "store/note_record.h"

OPENFILENAMEA BmpOpenDialogRecord{};

namespace {

constexpr DWORD kBmpOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
static_assert(kBmpOpenFlags == 0x1804);

// Stored with '|' separators and turned into the dialog's list of
// NUL-separated strings at its first use.
char szBmpFilter[] = "DIB Bitmaps|*.bmp||";
char szBmpPath[256];
char szBmpTitle[256];
constexpr char kBmpDefaultExtension[] = "BMP";

// The dialog has no owner, so every note stays usable while it is open and
// may give the command again; one dialog at a time serves them all.
bool bBmpDialogOpen = false;

void MakeFilterList() {
    for (char& c : szBmpFilter)
        if (c == '|') c = '\0';
}

void FillBmpOpenDialogRecord() {
    MakeFilterList();
    szBmpPath[0] = '\0';
    szBmpTitle[0] = '\0';
    OPENFILENAMEA& ofn = BmpOpenDialogRecord;
    ofn.lStructSize = build::kOpenFileNameSize;
    ofn.hwndOwner = nullptr;
    ofn.hInstance = nullptr;
    ofn.lpstrFilter = szBmpFilter;
    ofn.lpstrCustomFilter = nullptr;
    ofn.nMaxCustFilter = 0;
    ofn.nFilterIndex = 0;
    ofn.lpstrFile = szBmpPath;
    ofn.nMaxFile = sizeof szBmpPath;
    ofn.lpstrFileTitle = szBmpTitle;
    ofn.nMaxFileTitle = sizeof szBmpTitle;
    ofn.lpstrInitialDir = nullptr;
    ofn.lpstrTitle = nullptr;
    ofn.Flags = kBmpOpenFlags;
    ofn.nFileOffset = 0;
    ofn.nFileExtension = 0;
    ofn.lpstrDefExt = kBmpDefaultExtension;
    ofn.lCustData = 0;
    ofn.lpfnHook = nullptr;
    ofn.lpTemplateName = nullptr;
}

bool FileExists(const char* path) {
    if constexpr (build::kWin16Platform) {
        // DOS opens a file another program holds without sharing in no mode
        // at all; its attributes still say that it is there.
        const DWORD attributes = GetFileAttributesA(path);
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    } else {
        // Opened for no access at all, so that a file another program holds
        // still counts as there; reading it is the reader's own test.
        FileHandle file(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        return static_cast<bool>(file);
    }
}

// Whether the file name at the end of a path has an extension. The path is
// in the system code page, where the second byte of a character may be a
// backslash or a dot.
bool HasExtension(const char* path) {
    bool dot = false;
    for (const char* p = path; *p; ++p) {
        if (IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1]) {
            ++p;
        } else if (*p == '\\' || *p == ':') {
            dot = false;
        } else if (*p == '.') {
            dot = true;
        }
    }
    return dot;
}

// The open-file dialog of Windows 3.1, as Wine's 16-bit support shows it,
// hands back a name typed without its extension as it was typed: the file
// meant is the one with the default extension, unless the name itself is
// there.
void TakeDefaultExtension(char* path, std::size_t size) {
    const std::size_t length = std::strlen(path);
    const std::size_t extension = std::strlen(kBmpDefaultExtension);
    if (HasExtension(path) || FileExists(path) || length + 1 + extension >= size) return;
    path[length] = '.';
    std::memcpy(path + length + 1, kBmpDefaultExtension, extension + 1);
}

}  // namespace

void LoadBmpIntoNote(HWND hWndNote, const char* path) {
    ShowWaitCursor(true);
    if (!FileExists(path)) {
        ShowWaitCursor(false);
        ui::ShowMessage(ui::kCannotOpen);
        return;
    }
    HGLOBAL hDib = LoadBmpFile(path);
    if (hDib) SetNotePicture(hWndNote, hDib, true);
    ShowWaitCursor(false);
}

void ChooseBmpFile(HWND hWndNote) {
    if (bBmpDialogOpen) return;
    FillBmpOpenDialogRecord();
    bBmpDialogOpen = true;
    const BOOL chosen = GetOpenFileNameA(&BmpOpenDialogRecord);
    bBmpDialogOpen = false;
    if (!chosen) return;
    // The note may have been peeled off, or the program ended, while the
    // dialog was open.
    if (!IsWindow(hWndNote) || !FindNoteRecord(hWndNote)) return;
    if constexpr (build::kWin16Platform) TakeDefaultExtension(szBmpPath, sizeof szBmpPath);
    LoadBmpIntoNote(hWndNote, szBmpPath);
}
