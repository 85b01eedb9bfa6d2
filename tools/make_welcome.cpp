// Writes the welcome data file that `make run` puts into a new user's folder:
// two notes that tell how Tavimel is used. The notes are made as the program
// makes them and written by the program's own SaveNotes, so the file is what
// the program itself would have saved. It lands next to this program, as
// Tavimel.Dat; the exit code is 0 when the file holds both notes.
#include <windows.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/scoped.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tools/note_maker.h"

namespace {

struct WelcomeNote {
    const char* text;
    COLORREF back;
};

constexpr WelcomeNote kNotes[] = {
    {"Tavimel へようこそ\r\n"
     "Welcome to Tavimel\r\n"
     "\r\n"
     "新しい付箋: トレイのアイコンか、最小化\r\n"
     "したウィンドウのシステムメニューから「新規」\r\n"
     "New note: the icon in the system tray, or\r\n"
     "the minimised window's system menu, 「新規」 (new)",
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
// The pixels more than the text's own size that keep the word wrap away.
constexpr SIZE kSpare{8, 4};

// The Japanese face that the project's Wine setup installs
// (fonts-ipafont-gothic), by its English name.
constexpr char kPreferredFace[] = "IPAPGothic";

// The fonts of one face, as a font dialog lists them.
int CALLBACK CollectFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM faces) {
    // "@" faces are the same fonts turned for vertical writing.
    if (lf->lfFaceName[0] != '@') reinterpret_cast<std::vector<LOGFONTA>*>(faces)->push_back(*lf);
    return 1;
}

// The font file's 'head' table, which tells one face from another.
std::string FaceIdentity(HDC screen, const LOGFONTA& lf) {
    ScopedFont font(CreateFontIndirectA(&lf));
    SelectGuard select(screen, font.get());
    constexpr DWORD kHead = 'h' | 'e' << 8 | 'a' << 16 | 'd' << 24;
    std::string head(54, '\0');
    const DWORD got = GetFontData(screen, kHead, 0, head.data(), static_cast<DWORD>(head.size()));
    return got == GDI_ERROR ? std::string() : head.substr(0, got);
}

// The notes' font, named as this system's font enumeration lists it. A font
// dialog looks the note's face up by that name among the faces it lists; a
// name that it does not list (an English name where the list holds the
// Japanese one) opens it on the first face of its list, a vertical one, and
// OK there turns the note's text sideways. So the preferred face is taken
// under the name that the list gives it, else the first Japanese face listed.
LOGFONTA WelcomeFont(HDC screen) {
    LOGFONTA preferred{};
    preferred.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(preferred.lfFaceName, kPreferredFace);
    std::vector<LOGFONTA> listed;
    LOGFONTA everyFace{};
    everyFace.lfCharSet = SHIFTJIS_CHARSET;
    EnumFontFamiliesExA(screen, &everyFace, CollectFace, reinterpret_cast<LPARAM>(&listed), 0);
    const LOGFONTA* face = listed.empty() ? &preferred : &listed.front();
    const std::string identity = FaceIdentity(screen, preferred);
    for (const LOGFONTA& candidate : listed)
        if (!identity.empty() && FaceIdentity(screen, candidate) == identity) {
            face = &candidate;
            break;
        }
    // The rest as the font dialog itself writes a font of that face.
    LOGFONTA lf{};
    lf.lfHeight = -MulDiv(11, GetDeviceCaps(screen, LOGPIXELSY), 72);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = face->lfPitchAndFamily;
    lstrcpynA(lf.lfFaceName, face->lfFaceName, LF_FACESIZE);
    return lf;
}

bool AddNote(const WelcomeNote& note, const LOGFONTA& lf, int x, int y, SIZE size) {
    HGLOBAL hRecord = note_maker::NewNote(x, y, size, note.back);
    return hRecord && note_maker::SetText(hRecord, note.text, lf);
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
        sizes[i] = note_maker::UnwrappedSize(screen.get(), lf, kNotes[i].text, kSpare);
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
