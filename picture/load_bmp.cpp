// The load-BMP command: the open-file dialog, then the chosen file read into
// the note under the hourglass.
#include "picture/load_bmp.h"

#include "picture/bmp_reader.h"
#include "picture/packed_dib.h"
#include "shell/build_config.h"
#include "shell/scoped.h"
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

HCURSOR hCursorBeforeWait = nullptr;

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
    ofn.lpstrDefExt = "BMP";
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

}  // namespace

void ShowWaitCursor(bool on) {
    if (on)
        hCursorBeforeWait = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    else
        SetCursor(hCursorBeforeWait);
}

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
    LoadBmpIntoNote(hWndNote, szBmpPath);
}
