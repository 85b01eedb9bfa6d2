// The data file Tavimel.Dat: every note as an 84-byte header and its content,
// in NoteList order. Saved whole to a temporary file, which once it is
// completely written and flushed is named Tavimel.New, and then replaces the
// old file, kept as Tavimel.Bak; a Tavimel.New that cannot replace it (held
// by another program) stays, and the next start takes it back. Loaded with
// what can be read of it: a file that cannot be read whole is kept as it was
// found, and one that cannot be read at all is never replaced.
#include "store/data_file.h"

#include <cstddef>
#include <cstring>

#include "note/note_window.h"
#include "picture/packed_dib.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "shell/ui_text.h"
#include "shell/wait_cursor.h"
#include "store/backup.h"
#include "store/chunked_io.h"
#include "store/file_ops.h"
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

// A file that another program holds (a virus scanner, a backup or sync
// program) is mostly let go within moments: the open is tried again for
// this long before the load gives up.
constexpr DWORD kInUseWaitMs = 5000;
constexpr DWORD kInUseRetryMs = 100;
// At the end, a save that cannot take the data file's place tries again for
// this long before the program ends with it under the kept name.
constexpr DWORD kEndRetryMs = 3000;
// A backup that fails this many saves in a row is said, once.
constexpr int kBackupFailuresToTell = 3;

// Set while a save writes: nothing may start another save then, which would
// write over the open file and walk records the first is still writing.
bool bWriting = false;
// Set while a save's message box is open. Timers, the end of the session and
// the exit commands go on in its modal loop, and the saves they bring run in
// full; one that fails too shows nothing more.
bool bSaveMessageOpen = false;

class FlagSet {
public:
    explicit FlagSet(bool& flag) noexcept : flag_(flag) { flag_ = true; }
    ~FlagSet() { flag_ = false; }
    FlagSet(const FlagSet&) = delete;
    FlagSet& operator=(const FlagSet&) = delete;

private:
    bool& flag_;
};

// The data file of this run, when it was there but could not be read: no
// save may replace it (nor write the settings file) while the program ends.
std::string unreadableDataFile;

// Said once in a run: where the notes were kept; that backups fail.
bool bKeptSaveTold = false;
bool bBackupFailureTold = false;
int backupFailures = 0;
// The kept save of the last save has had its backup made.
bool bKeptSaveBackedUp = false;

// What became of a save.
enum class Saved {
    kNothing,  // no new whole save: the files are as they were
    kKept,     // a whole save under the kept name, not yet in place
    kInPlace,  // the data file is the new save
};

// The names a save goes through, next to the program; or, when the data
// file is a symbolic link, next to the file it points to, so that the save
// writes there and the link stays.
struct SavePaths {
    std::string data = FinalPathOf(PathNextToProgram(kDataFileName));
    std::string temp = SiblingPath(data, kTempFileName);
    std::string kept = SiblingPath(data, kKeptSaveName);
    std::string earlier = SiblingPath(data, kEarlierKeptSaveName);
    bool ok() const { return !data.empty(); }
};

bool IsFileThere(const std::string& path) {
    const DWORD attributes = FileAttributesAt(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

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

// The whole, flushed temporary file gets the kept name, which only such a
// save ever carries. The names say which save is newer: the kept save is
// newer than the data file, and the earlier kept one, which only the 16-bit
// program leaves for a moment, lies between the two.
bool NameWholeSave(const SavePaths& p) {
    if (!MayReplace(p.kept) || !MayReplace(p.earlier)) return false;
    if constexpr (build::kWin16) {
        // No rename over a file: a kept save there steps aside to the
        // earlier name, so that at every moment a save newer than the data
        // file has a name the next start takes.
        if (!IsAbsent(p.kept) && !(RemoveFileAt(p.earlier) && RenameToFreeName(p.kept, p.earlier))) return false;
        if (!RenameToFreeName(p.temp, p.kept)) return false;
    } else {
        if (!ReplaceByRename(p.temp, p.kept)) return false;
    }
    // Older than the save just named, whichever run left it.
    RemoveFileAt(p.earlier);
    bKeptSaveBackedUp = false;
    return true;
}

// The kept save in the data file's place, the data file first kept as
// Tavimel.Bak. False when it stays under the kept name.
bool PutKeptSaveInPlace(const SavePaths& p) {
    if (!MayReplace(p.data)) return false;
    if (!bKeptSaveBackedUp) {
        if (BackUpDataFile(p.data))
            backupFailures = 0;
        else
            ++backupFailures;
        bKeptSaveBackedUp = true;
    }
    return ReplaceByRename(p.kept, p.data);
}

// The whole file to the temporary file, named as a whole save, and put in
// the data file's place. At every moment the data file is a whole save, the
// old or the new, or, between two steps of the 16-bit program, missing with
// the new one under the kept name.
Saved WriteDataFile(const SavePaths& p, bool& noMemory) {
    if (!p.ok()) return Saved::kNothing;
    bool written;
    {
        FileHandle file = CreateFileToWrite(p.temp);
        if (!file) return Saved::kNothing;
        written = WriteNotes(file.get(), noMemory) && FlushFileBuffers(file.get());
    }
    if (!written || !NameWholeSave(p)) {
        RemoveFileAt(p.temp);
        return Saved::kNothing;
    }
    return PutKeptSaveInPlace(p) ? Saved::kInPlace : Saved::kKept;
}

// At the end: the kept save tries for its place a while longer, under the
// hourglass, while the other program may let the data file go.
Saved RetryAtTheEnd(const SavePaths& p) {
    const DWORD start = GetTickCount();
    ShowWaitCursor(true);
    Saved saved = Saved::kKept;
    while (GetTickCount() - start < kEndRetryMs) {
        Sleep(kInUseRetryMs);
        if (PutKeptSaveInPlace(p)) {
            saved = Saved::kInPlace;
            break;
        }
    }
    ShowWaitCursor(false);
    return saved;
}

// The messages of a save come once its file is closed: a message box runs a
// modal loop, in which timers and the end of the session go on.
void ReportSave(bool noMemory, Saved saved) {
    const bool tellKept = saved == Saved::kKept && !bKeptSaveTold;
    const bool tellBackup = backupFailures >= kBackupFailuresToTell && !bBackupFailureTold;
    if ((!noMemory && saved != Saved::kNothing && !tellKept && !tellBackup) || bSaveMessageOpen) return;
    FlagSet open(bSaveMessageOpen);
    if (noMemory) ShowGlobalMemoryMessage();
    if (saved == Saved::kNothing) ui::ShowMessage(ui::kCannotWrite);
    if (tellKept) {
        bKeptSaveTold = true;
        ui::ShowMessage(ui::kSaveKept);
    }
    if (tellBackup) {
        bBackupFailureTold = true;
        ui::ShowMessage(ui::kBackupFailing);
    }
}

void Save(bool atTheEnd) {
    if (bWriting) return;
    const SavePaths paths;
    if (!unreadableDataFile.empty() && unreadableDataFile == paths.data) return;
    bool noMemory = false;
    Saved saved;
    {
        FlagSet writing(bWriting);
        WriteAutoSaveSetting();
        saved = WriteDataFile(paths, noMemory);
        if (atTheEnd && saved == Saved::kKept) saved = RetryAtTheEnd(paths);
    }
    ReportSave(noMemory, saved);
}

// Opens the data file for the load, trying again under the hourglass for a
// while when another program has it in use. Gives the error of the last try
// when it cannot be opened.
FileHandle OpenDataFileToLoad(const std::string& dataPath, DWORD& error) {
    const DWORD start = GetTickCount();
    bool waiting = false;
    for (;;) {
        FileHandle file = OpenFileToRead(dataPath);
        error = file ? ERROR_SUCCESS : GetLastError();
        const bool inUse = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        if (!inUse || GetTickCount() - start >= kInUseWaitMs) {
            if (waiting) ShowWaitCursor(false);
            return file;
        }
        if (!waiting) {
            ShowWaitCursor(true);
            waiting = true;
        }
        Sleep(kInUseRetryMs);
    }
}

// Where the load stands in the file: the bytes still to come, and whether
// everything so far was read whole.
struct LoadState {
    HANDLE hFile;
    HWND hWndOwner;
    ULONGLONG left;
    bool whole;
    RECT primary;  // the primary screen, asked for once
};

// A note's content: no more than the file still holds. Content cut short by
// the end of the file gets one zero byte more, which ends a text there. Null
// when there is none, or it cannot be had or read; the file is then past the
// content all the same, unless a read failed (readFailed).
GlobalBlock ReadContent(LoadState& load, DWORD cbContent, bool& readFailed) {
    if (cbContent == 0) return {};
    const DWORD there = load.left < cbContent ? static_cast<DWORD>(load.left) : cbContent;
    load.left -= there;
    if (there < cbContent) load.whole = false;
    GlobalBlock content = GlobalBlock::Alloc(there < cbContent ? SIZE_T{there} + 1 : SIZE_T{there});
    GlobalLockGuard<BYTE> bytes(content.get());
    if (bytes) {
        readFailed = there > 0 && ReadChunked(load.hFile, bytes.get(), there) != there;
    } else {
        // Its bytes are this note's content and must not be taken for the
        // next header: they are skipped.
        content.reset();
        LARGE_INTEGER skip;
        skip.QuadPart = there;
        readFailed = !SetFilePointerEx(load.hFile, skip, nullptr, FILE_CURRENT);
    }
    if (!content || readFailed) load.whole = false;
    return content;
}

// One stored note, its header already read. False ends the load.
bool LoadNote(LoadState& load, const NoteFileHeader& h) {
    bool readFailed = false;
    GlobalBlock content = ReadContent(load, h.cbContent, readFailed);
    // A kind of neither text nor picture is a damaged record: it loads as an
    // empty note, which no save would store.
    if (h.nKind != NOTE_TEXT && h.nKind != NOTE_BITMAP) load.whole = false;

    const int x = h.rcWindow[0];
    const int y = h.rcWindow[1];
    const int width = h.rcWindow[2] - x;
    const int height = h.rcWindow[3] - y;
    // Corners given in reverse, or farther apart than a window can be: the
    // window gets what it can take, and the record keeps the stored corners.
    const bool takesCorners = HeldNoteExtent(width) == width && HeldNoteExtent(height) == height;
    // An always-on-top note is made in the topmost band, and an ordinary one
    // is made where it belongs, at the top of the others: no later call
    // needs to place it.
    HWND hWnd = CreateWindowExA(h.bTopmost ? WS_EX_TOPMOST : 0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE, x, y,
                                HeldNoteExtent(width), HeldNoteExtent(height), load.hWndOwner, nullptr, hInst, nullptr);

    // A note whose window could not be made keeps its record, so that it is
    // saved again and comes back at a later start.
    HGLOBAL hRec = CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
    if (!hRec) {
        // A window without a record could never be saved: it goes again,
        // and the note is missing from what the load made.
        if (hWnd) DestroyWindow(hWnd);
        load.whole = false;
        return !readFailed;
    }
    {
        GlobalLockGuard<NoteRecord> rec(hRec);
        if (!rec) {
            load.whole = false;
            return !readFailed;
        }
        FillRecord(*rec, h);
        if (h.nKind == NOTE_TEXT) {
            // No bytes: a text note without a TextBlock, an empty text.
            rec->hContent = content.release();
            rec->nKind = NOTE_TEXT;
        }
    }
    if (h.nKind == NOTE_BITMAP && h.cbContent) {
        SetRecordPicture(hRec, content.release(), false);
        // A picture that cannot be made into a bitmap leaves a picture note
        // without one, which keeps its place, colour and flags.
        GlobalLockGuard<NoteRecord> rec(hRec);
        if (rec && rec->nKind != NOTE_BITMAP) {
            rec->nKind = NOTE_BITMAP;
            load.whole = false;
        }
    }

    if (!hWnd) return !readFailed;
    // A note saved on a larger screen must still be reachable on this one.
    if (!StaysOnScreen(hWnd, load.primary)) FitNoteWindow(hWnd, FIT_ONSCREEN);
    if (takesCorners) StoreWindowRect(hWnd);
    ShowWindow(hWnd, SW_SHOW);
    InvalidateRect(hWnd, nullptr, FALSE);
    // After a failed read the place in the file is not known any more.
    return !readFailed;
}

// Every note of the open data file. False when it could not all be read.
bool LoadNoteRecords(HANDLE hFile, HWND hWndOwner) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(hFile, &size)) return false;
    LoadState load{hFile, hWndOwner, static_cast<ULONGLONG>(size.QuadPart), true, PrimaryScreen()};
    while (load.left > 0) {
        NoteFileHeader header;
        // A piece shorter than a header ends the file.
        if (load.left < sizeof header || ReadChunked(hFile, &header, sizeof header) != sizeof header) return false;
        load.left -= sizeof header;
        if (!LoadNote(load, header)) return false;
    }
    return load.whole;
}

}  // namespace

void SaveNotes() { Save(false); }

void SaveNotesForTheEnd() { Save(true); }

bool LoadNotes(HWND hWndOwner) {
    ReadSettings();
    unreadableDataFile.clear();
    ForgetFoundDataFile();
    bKeptSaveTold = bBackupFailureTold = false;
    backupFailures = 0;
    const SavePaths paths;
    if (paths.data.empty()) return true;
    // The newest whole save, by the order of the names.
    const char* sourceName = kDataFileName;
    const std::string* source = &paths.data;
    if (IsFileThere(paths.kept)) {
        sourceName = kKeptSaveName;
        source = &paths.kept;
    } else if (IsFileThere(paths.earlier)) {
        sourceName = kEarlierKeptSaveName;
        source = &paths.earlier;
    }
    DWORD error;
    FileHandle file = OpenDataFileToLoad(*source, error);
    if (!file) {
        // No data file: no notes yet.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        // The notes are still there: a save now would put none in their place.
        unreadableDataFile = paths.data;
        ui::ShowMessage(ui::kCannotReadDataFile);
        return false;
    }
    if (!LoadNoteRecords(file.get(), hWndOwner)) {
        // The next save would drop what could not be read: the file as it
        // was found goes aside first.
        const std::string kept = KeepFoundDataFile(file.get(), *source);
        file.reset();
        if (kept.empty())
            ui::ShowMessage(ui::kFoundFileNotKept);
        else
            ui::ShowMessageNaming(ui::kNotAllNotesRead, kept.c_str());
    }
    file.reset();
    if (source != &paths.data) ui::ShowMessageNaming(ui::kKeptSaveTaken, sourceName);
    return true;
}
