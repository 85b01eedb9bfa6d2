// The data file Tavimel.Dat: every note as an 84-byte header and its content,
// in NoteList order. Saved whole to a temporary file that replaces the old
// file only once it is completely written.
#include "store/data_file.h"

#include <cstddef>
#include <cstring>

#include "note/note_window.h"
#include "picture/packed_dib.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "shell/ui_text.h"
#include "store/note_record.h"
#include "text/text_layout.h"

namespace {

static_assert(offsetof(NoteFileHeader, rcWindow) == 4);
static_assert(offsetof(NoteFileHeader, rcWindowCopy) == 12);
static_assert(offsetof(NoteFileHeader, lfHeight) == 20);
static_assert(offsetof(NoteFileHeader, lfBytes) == 30);
static_assert(offsetof(NoteFileHeader, lfFaceName) == 38);
static_assert(offsetof(NoteFileHeader, crText) == 70);
static_assert(offsetof(NoteFileHeader, bTopmost) == 78);
static_assert(offsetof(NoteFileHeader, cbContent) == 80);
static_assert(sizeof(LOGFONTA::lfFaceName) == sizeof(NoteFileHeader::lfFaceName));
// Offsets 20..69 are the 16-bit LOGFONT, which the 16-bit program's record holds.
static_assert(offsetof(NoteFileHeader, lfBytes) - offsetof(NoteFileHeader, lfHeight) == offsetof(win16::LogFont, lfItalic));
static_assert(offsetof(NoteFileHeader, lfFaceName) - offsetof(NoteFileHeader, lfHeight) ==
              offsetof(win16::LogFont, lfFaceName));
static_assert(offsetof(NoteFileHeader, crText) - offsetof(NoteFileHeader, lfHeight) == sizeof(win16::LogFont));

// The save is written here first, next to the data file, so that replacing
// the old file is one rename on the same volume. An 8.3 name, as the 16-bit
// platform needs.
constexpr char kTempFileName[] = "Tavimel.Tmp";

// Set while a save runs: a second save from a modal loop inside it would
// write over the open file and walk records the first is still writing.
bool bSaveRunning = false;

class SaveRunning {
public:
    SaveRunning() noexcept { bSaveRunning = true; }
    ~SaveRunning() { bSaveRunning = false; }
    SaveRunning(const SaveRunning&) = delete;
    SaveRunning& operator=(const SaveRunning&) = delete;
};

// The stored integers are the low 16 bits; loading widens them with their sign.
constexpr std::int16_t Low16(LONG value) { return static_cast<std::int16_t>(value); }

NoteFileHeader HeaderOf(const NoteRecord& rec, DWORD cbContent) {
    NoteFileHeader h{};
    h.nKind = Low16(rec.nKind);
    h.bAutoZoom = Low16(rec.bAutoZoom);
    const NoteRect& rc = rec.rcWindow;
    h.rcWindow[0] = h.rcWindowCopy[0] = Low16(rc.left);
    h.rcWindow[1] = h.rcWindowCopy[1] = Low16(rc.top);
    h.rcWindow[2] = h.rcWindowCopy[2] = Low16(rc.right);
    h.rcWindow[3] = h.rcWindowCopy[3] = Low16(rc.bottom);
    const NoteLogFont& lf = rec.lfFont;
    h.lfHeight = Low16(lf.lfHeight);
    h.lfWidth = Low16(lf.lfWidth);
    h.lfEscapement = Low16(lf.lfEscapement);
    h.lfOrientation = Low16(lf.lfOrientation);
    h.lfWeight = Low16(lf.lfWeight);
    const BYTE bytes[8] = {lf.lfItalic,   lf.lfUnderline,    lf.lfStrikeOut, lf.lfCharSet,
                           lf.lfOutPrecision, lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily};
    std::memcpy(h.lfBytes, bytes, sizeof bytes);
    std::memcpy(h.lfFaceName, lf.lfFaceName, sizeof h.lfFaceName);
    h.crText = rec.crText;
    h.crBack = rec.crBack;
    h.bTopmost = rec.hWnd && (GetWindowLongA(rec.hWnd, GWL_EXSTYLE) & WS_EX_TOPMOST) ? 1 : 0;
    h.cbContent = cbContent;
    return h;
}

void FillRecord(NoteRecord& rec, const NoteFileHeader& h) {
    const NoteRect rc = {h.rcWindow[0], h.rcWindow[1], h.rcWindow[2], h.rcWindow[3]};
    rec.rcExtent = rc;
    rec.rcWindow = rc;
    NoteLogFont& lf = rec.lfFont;
    lf.lfHeight = h.lfHeight;
    lf.lfWidth = h.lfWidth;
    lf.lfEscapement = h.lfEscapement;
    lf.lfOrientation = h.lfOrientation;
    lf.lfWeight = h.lfWeight;
    lf.lfItalic = h.lfBytes[0];
    lf.lfUnderline = h.lfBytes[1];
    lf.lfStrikeOut = h.lfBytes[2];
    lf.lfCharSet = h.lfBytes[3];
    lf.lfOutPrecision = h.lfBytes[4];
    lf.lfClipPrecision = h.lfBytes[5];
    lf.lfQuality = h.lfBytes[6];
    lf.lfPitchAndFamily = h.lfBytes[7];
    std::memcpy(lf.lfFaceName, h.lfFaceName, sizeof lf.lfFaceName);
    // A damaged file may leave the name without its end.
    lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
    rec.crText = h.crText;
    rec.crBack = h.crBack;
    rec.bAutoZoom = h.bAutoZoom;
}

// Writes one note, header and content. False when a write falls short.
bool WriteNote(HANDLE hFile, const NoteRecord& rec, bool& noMemory) {
    // A picture is stored as a PackedDib that lives only while it is written.
    GlobalBlock picture;
    HGLOBAL hBlock;
    if (rec.nKind == NOTE_BITMAP) {
        picture.reset(BitmapToPackedDibQuietly(static_cast<HBITMAP>(rec.hContent), noMemory));
        hBlock = picture.get();
    } else {
        hBlock = static_cast<HGLOBAL>(rec.hContent);
    }
    const SIZE_T size = hBlock ? GlobalSize(hBlock) : 0;
    if (size > 0xFFFFFFFFu) return false;
    const DWORD cbContent = static_cast<DWORD>(size);
    const NoteFileHeader header = HeaderOf(rec, cbContent);
    if (WriteChunked(hFile, &header, sizeof header) != sizeof header) return false;
    if (cbContent == 0) return true;
    GlobalLockGuard<const BYTE> content(hBlock);
    return content && WriteChunked(hFile, content.get(), cbContent) == cbContent;
}

bool WriteNotes(HANDLE hFile, bool& noMemory) {
    for (HGLOBAL h = hNoteFirst; h;) {
        GlobalLockGuard<NoteRecord> rec(h);
        if (!rec) return false;
        h = rec->hNext;
        if (rec->nKind < 0) continue;  // empty notes are not stored
        if (!WriteNote(hFile, *rec, noMemory)) return false;
    }
    return true;
}

// The whole file to the temporary file, then in place of the data file.
bool WriteDataFile(bool& noMemory) {
    const std::string dataPath = PathNextToProgram(kDataFileName);
    const std::string tempPath = PathNextToProgram(kTempFileName);
    if (dataPath.empty() || tempPath.empty()) return false;
    bool written;
    {
        FileHandle file(CreateFileA(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        if (!file) return false;
        written = WriteNotes(file.get(), noMemory) && FlushFileBuffers(file.get());
    }
    if (written &&
        MoveFileExA(tempPath.c_str(), dataPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    DeleteFileA(tempPath.c_str());
    return false;
}

// One stored note, its header already read. False ends the load.
bool LoadNote(HANDLE hFile, HWND hWndOwner, const NoteFileHeader& h) {
    GlobalBlock content;
    if (h.cbContent) {
        // A block that cannot be had ends the load: its bytes are this note's
        // content and must not be taken for the next header.
        content = GlobalBlock::Alloc(h.cbContent);
        GlobalLockGuard<BYTE> bytes(content.get());
        if (!bytes) return false;
        // A file that ends early leaves the rest of the block zero.
        ReadChunked(hFile, bytes.get(), h.cbContent);
    }

    const int x = h.rcWindow[0];
    const int y = h.rcWindow[1];
    HWND hWnd = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE, x, y, h.rcWindow[2] - x,
                                h.rcWindow[3] - y, hWndOwner, nullptr, hInst, nullptr);
    if (hWnd)
        SetWindowPos(hWnd, h.bTopmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);

    // A note whose window could not be made keeps its record, so that it is
    // saved again and comes back at a later start.
    HGLOBAL hRec = CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
    if (!hRec) {
        // A window without a record could never be saved: it goes again.
        if (hWnd) DestroyWindow(hWnd);
        return true;
    }
    {
        GlobalLockGuard<NoteRecord> rec(hRec);
        if (!rec) return true;
        FillRecord(*rec, h);
        if (h.nKind == NOTE_TEXT) {
            // No bytes: a text note without a TextBlock, an empty text.
            rec->hContent = content.release();
            rec->nKind = NOTE_TEXT;
        }
    }
    if (h.nKind == NOTE_BITMAP && h.cbContent) SetRecordPicture(hRec, content.release(), false);

    if (!hWnd) return true;
    // A note saved on a larger screen must still be reachable on this one.
    FitNoteWindow(hWnd, FIT_ONSCREEN);
    StoreWindowRect(hWnd);
    ShowWindow(hWnd, SW_SHOW);
    InvalidateRect(hWnd, nullptr, FALSE);
    return true;
}

}  // namespace

void SaveNotes() {
    if (bSaveRunning) return;
    SaveRunning running;
    WriteAutoSaveSetting();
    bool noMemory = false;
    const bool written = WriteDataFile(noMemory);
    // The messages wait until the file is closed: a message box runs a modal
    // loop, in which timers and the end of the session go on.
    if (noMemory) ShowGlobalMemoryMessage();
    if (!written) ui::ShowMessage(ui::kCannotWrite);
}

void LoadNotes(HWND hWndOwner) {
    ReadSettings();
    const std::string dataPath = PathNextToProgram(kDataFileName);
    if (dataPath.empty()) return;
    FileHandle file(CreateFileA(dataPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return;
    NoteFileHeader header;
    while (ReadChunked(file.get(), &header, sizeof header) == sizeof header)
        if (!LoadNote(file.get(), hWndOwner, header)) break;
}
