// The welcome data file that `make run` puts into a new user's folder, made by
// the real maker: its notes name their font as this system's font enumeration
// lists it, and the font dialog, opened on a welcome note and confirmed at
// once, leaves the note's font as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/dialog_support.h"
#include "tests/store_support.h"

using namespace testing_support;

namespace {

// The maker as it is built beside this test program: <build>/tools next to
// <build>/tests.
std::string BuiltMaker() {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string path = self;
    for (int up = 0; up < 2; ++up) path.resize(path.find_last_of('\\'));
    return path + "\\tools\\make_welcome.exe";
}

// Runs a copy of the maker in the folder, where it writes its data file; gives
// the file's bytes ("" when there is none).
std::string MakeWelcomeFile(const TempDir& dir) {
    const std::string maker = dir.file("make_welcome.exe");
    if (!CopyFileA(BuiltMaker().c_str(), maker.c_str(), FALSE)) return {};
    ChildProcess run(maker, dir.path());
    if (!run.started() || run.Wait(60000) != 0) return {};
    return ReadFileBytes(dir.file(kDataFileName));
}

std::string FaceOf(const char (&name)[LF_FACESIZE]) { return std::string(name, strnlen(name, LF_FACESIZE)); }

// The font with what lies behind the face name's terminator zeroed: the font
// dialog leaves whatever it had there.
NoteLogFont WithoutNameTail(NoteLogFont f) {
    const std::size_t length = strnlen(f.lfFaceName, LF_FACESIZE);
    std::memset(f.lfFaceName + length, 0, LF_FACESIZE - length);
    return f;
}

int CALLBACK CollectFace(const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM faces) {
    reinterpret_cast<std::vector<std::string>*>(faces)->push_back(FaceOf(lf->lfFaceName));
    return 1;
}

// Every face of every character set, as the system's font enumeration (and
// with it the font dialog) lists them.
std::vector<std::string> ListedFaces() {
    std::vector<std::string> faces;
    WindowDC screen(nullptr);
    LOGFONTA all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(screen.get(), &all, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
    return faces;
}

}  // namespace

TEST(WelcomeNotes, NameTheirFaceAsTheSystemListsItAndTheFontDialogKeepsIt) {
    TempDir dir;
    const std::string file = MakeWelcomeFile(dir);
    ASSERT_FALSE(file.empty()) << BuiltMaker() << " made no data file";
    const std::vector<NoteFileHeader> headers = store_test::HeadersOf(file);
    ASSERT_EQ(headers.size(), 2u);
    const std::vector<std::string> listed = ListedFaces();
    for (const NoteFileHeader& h : headers) {
        const std::string face(h.lfFaceName, strnlen(h.lfFaceName, sizeof h.lfFaceName));
        SCOPED_TRACE(face);
        EXPECT_NE(std::find(listed.begin(), listed.end(), face), listed.end()) << "a face the system does not list";
        ASSERT_FALSE(face.empty());
        EXPECT_NE(face[0], '@') << "a face for vertical writing";
        EXPECT_EQ(h.lfBytes[3], SHIFTJIS_CHARSET);
    }

    ProgramFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder.file(kDataFileName), file));
    LoadNotes(hWndMain);
    const std::vector<HGLOBAL> records = store_test::Records();
    ASSERT_EQ(records.size(), 2u);
    for (HGLOBAL record : records) {
        const NoteRecord before = store_test::RecordAt(record);
        SCOPED_TRACE(FaceOf(before.lfFont.lfFaceName));
        HWND textDialog = nullptr;
        std::string shownFace, shownSize;
        dialog_support::EditWith(before.hWnd, [&](HWND dialog, int& step) {
            switch (step) {
            case 0:
                textDialog = dialog;
                dialog_support::Press(dialog, IDC_FONT);
                ++step;
                break;
            case 1:  // the font dialog, confirmed as it opens
                if (dialog == textDialog || !GetDlgItem(dialog, 0x470)) break;
                shownFace = ItemText(dialog, 0x470);
                shownSize = ItemText(dialog, 0x472);
                dialog_support::Press(dialog, IDOK);
                ++step;
                break;
            case 2:
                if (dialog != textDialog) break;
                dialog_support::Press(dialog, IDCANCEL);
                ++step;
                break;
            default:
                break;
            }
        });
        EXPECT_EQ(shownFace, FaceOf(before.lfFont.lfFaceName)) << "the font dialog opened on another face";
        EXPECT_EQ(shownSize, std::to_string(MulDiv(-before.lfFont.lfHeight, 72, dialog_support::ScreenDpi())));
        const NoteRecord after = RecordOf(before.hWnd);
        store_test::ExpectSameFont(after.lfFont, before.lfFont);
        EXPECT_EQ(after.lfFont.lfEscapement, before.lfFont.lfEscapement);
        EXPECT_EQ(after.lfFont.lfOrientation, before.lfFont.lfOrientation);
        const NoteLogFont a = WithoutNameTail(after.lfFont), b = WithoutNameTail(before.lfFont);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "another field of the font changed";
    }
}
