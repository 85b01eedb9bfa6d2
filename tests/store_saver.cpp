// A program that makes notes and saves them over and over, each time a little
// different, until it is killed. Its program folder is its current folder
// (where a copy of the resource module lies).
#include <windows.h>

#include <cstdlib>
#include <string>

#include "shell/app.h"
#include "shell/scoped.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/store_saver_notes.h"

using namespace store_saver;

namespace {

// Makes a hidden note, since WS_VISIBLE is left out, with an empty record. WinMain then fills in
// the kind and the content through FindNoteRecord.
HWND MakeNote(int x, int y, int w, int h) {
    HWND hWnd = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP, x, y, w, h, nullptr, nullptr, hInst, nullptr);
    CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
    return hWnd;
}

void SetGeneration(unsigned gen) {
    std::size_t i = 0;
    for (HGLOBAL h = hNoteFirst; h; ++i) {
        GlobalLockGuard<NoteRecord> rec(h);
        // The next handle is taken before the picture notes are skipped below, or the walk would
        // stay on the first of them for good.
        h = rec->hNext;
        const int left = SaverLeft(gen);
        // For generation 5, the note at index 2 gets left 5, top 50, right 105 and bottom 100.
        rec->rcWindow = FromRect({left, 10 + static_cast<LONG>(i) * 20, left + 100, 60 + static_cast<LONG>(i) * 20});
        // Relies on the list holding the text notes first, in the order of kTextSizes. Pictures
        // keep their bitmap and change only their place.
        if (i >= kTextNotes) continue;
        const std::string text = SaverText(gen, i);
        GlobalLockGuard<char> p(static_cast<HGLOBAL>(rec->hContent));
        // SaverText gives exactly kTextSizes[i] bytes with the zero byte, the size WinMain
        // allocated for this note, so the copy fills the block and no more.
        CopyMemory(p.get(), text.data(), text.size());
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char folder[MAX_PATH];
    GetCurrentDirectoryA(sizeof folder, folder);
    hInst = LoadLibraryA((std::string(folder) + "\\tavimel_res.dll").c_str());
    if (!hInst) return 2;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = hInst;
    wc.lpszClassName = kNoteClass;
    RegisterClassA(&wc);

    for (std::size_t i = 0; i < kTextNotes; ++i) {
        HWND hWnd = MakeNote(0, 0, 100, 50);
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
        rec->nKind = NOTE_TEXT;
        rec->hContent = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kTextSizes[i]);
    }
    for (std::size_t i = 0; i < std::size(kPictureSizes); ++i) {
        HWND hWnd = MakeNote(0, 0, 100, 50);
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
        rec->nKind = NOTE_BITMAP;
        rec->hContent = SaverPicture(i);
    }

    const char* from = std::getenv(kFirstGenerationVariable);
    // An unset variable starts at generation 1; text without a leading number gives 0.
    unsigned gen = from ? static_cast<unsigned>(std::strtoul(from, nullptr, 10)) : 1;
    const char* eventName = std::getenv(kEventVariable);
    HANDLE firstSaved = eventName ? OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName) : nullptr;
    for (;; ++gen) {
        SetGeneration(gen);
        SaveNotes();
        // Set once, after the first SaveNotes has returned, so that a waiting test knows a save
        // has been through. The null handle skips this in later rounds.
        if (firstSaved) {
            SetEvent(firstSaved);
            CloseHandle(firstSaved);
            firstSaved = nullptr;
        }
    }
}
