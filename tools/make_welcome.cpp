// Writes the welcome data file that `make run` puts into a new user's folder:
// two notes that tell how Tavimel is used. The notes are made as the program
// makes them and written by the program's own SaveNotes, so the file is what
// the program itself would have saved. It lands next to this program, as
// Tavimel.Dat; the exit code is 0 when the file holds both notes.
#include <windows.h>

#include <cstring>
#include <iterator>

#include "shell/app.h"
#include "shell/scoped.h"
#include "store/data_file.h"
#include "store/note_record.h"

namespace {

struct WelcomeNote {
    const char* text;
    COLORREF back;
};

constexpr WelcomeNote kNotes[] = {
    {"Tavimel へようこそ\r\n"
     "Welcome to Tavimel\r\n"
     "\r\n"
     "新しい付箋: 最小化したウィンドウの\r\n"
     "システムメニューから「新規」\r\n"
     "New note: the system menu of the\r\n"
     "minimised window, 「新規」 (new)",
     RGB(255, 255, 160)},
    {"ダブルクリック: 文字を入力\r\n"
     "右ボタン: 付箋のメニュー\r\n"
     "ドラッグ: 移動 (角なら大きさ)\r\n"
     "\r\n"
     "Double click: type a text\r\n"
     "Right button: the note's menu\r\n"
     "Drag: move it (at a corner: size it)",
     RGB(200, 230, 255)},
};

constexpr int kGap = 16;

LOGFONTA WelcomeFont(HDC screen) {
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(11, GetDeviceCaps(screen, LOGPIXELSY), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    // The Japanese face that the project's Wine setup installs; elsewhere
    // the font mapper takes the system's Japanese face.
    std::strcpy(lf.lfFaceName, "IPAPGothic");
    return lf;
}

// The note that shows the text unwrapped: the text's area is the client
// area less 2 pixels at the left and top and 3 at the right and bottom; a
// few pixels more keep the word wrap away.
SIZE NoteSizeFor(HDC screen, const LOGFONTA& lf, const char* text) {
    ScopedFont font(CreateFontIndirectA(&lf));
    SelectGuard select(screen, font.get());
    RECT r{};
    DrawTextA(screen, text, -1, &r, DT_CALCRECT | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_NOPREFIX);
    return {r.right - r.left + 5 + 8, r.bottom - r.top + 5 + 4};
}

bool AddNote(const WelcomeNote& note, const LOGFONTA& lf, int x, int y, SIZE size) {
    HWND hWnd = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP, x, y, size.cx, size.cy, nullptr, nullptr,
                                hInst, nullptr);
    if (!hWnd) return false;
    // The text, its zero and one zero more, as the text dialog stores it.
    const std::size_t length = std::strlen(note.text);
    GlobalBlock text = GlobalBlock::Alloc(length + 2);
    if (!text) return false;
    {
        GlobalLockGuard<char> bytes(text.get());
        if (!bytes) return false;
        std::memcpy(bytes.get(), note.text, length);
    }
    HGLOBAL hRecord = CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
    GlobalLockGuard<NoteRecord> record(hRecord);
    if (!record) return false;
    record->nKind = NOTE_TEXT;
    record->hContent = text.release();
    record->lfFont = FromLogFont(lf);
    record->crText = RGB(0, 0, 0);
    record->crBack = note.back;
    record->bAutoZoom = 0;
    GetNoteWindowRect(hWnd, record->rcWindow);
    record->rcExtent = record->rcWindow;
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    hInst = hInstance;
    RegisterWindowClasses(hInstance);

    WindowDC screen(nullptr);
    const LOGFONTA lf = WelcomeFont(screen.get());
    SIZE sizes[std::size(kNotes)];
    int width = 0;
    for (std::size_t i = 0; i < std::size(kNotes); ++i) {
        sizes[i] = NoteSizeFor(screen.get(), lf, kNotes[i].text);
        width += sizes[i].cx + (i ? kGap : 0);
    }
    // Side by side, centred across the upper part of the screen.
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = GetSystemMetrics(SM_CYSCREEN) / 6;
    for (std::size_t i = 0; i < std::size(kNotes); ++i) {
        if (!AddNote(kNotes[i], lf, x < 0 ? 0 : x, y, sizes[i])) return 1;
        x += sizes[i].cx + kGap;
    }
    SaveNotes();

    WIN32_FILE_ATTRIBUTE_DATA file{};
    if (!GetFileAttributesExA(PathNextToProgram(kDataFileName).c_str(), GetFileExInfoStandard, &file)) return 1;
    return file.nFileSizeLow > std::size(kNotes) * sizeof(NoteFileHeader) ? 0 : 1;
}
