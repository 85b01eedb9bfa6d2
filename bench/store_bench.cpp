// Saving and loading the data file: a realistic set of notes (200 texts) and
// a large one (20 pictures of 1000 x 1000 at 24 bits), each beside the floor
// of writing and reading the same bytes to a plain file with the same calls
// (the same pieces, header by header and block by block), and, for the save,
// beside that floor with the renames by which a save names its whole file,
// keeps the old file as its backup and puts the new one in its place.
//
// The program copies itself into a scratch folder and runs from there, so
// that its data file lies next to it and nowhere else.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "note/note_window.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "store/chunked_io.h"
#include "store/data_file.h"
#include "picture/packed_dib.h"
#include "store/note_record.h"

namespace {

using namespace bench;

constexpr int kRuns = 5;

// Best of kRuns: `prepare` (not timed) then `run` (timed).
double BestTime(const std::function<void()>& prepare, const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        const double start = Now();
        run();
        best = std::min(best, Now() - start);
    }
    return best;
}

std::string FolderOfProgram() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n);
    return p.substr(0, p.find_last_of('\\'));
}

std::string ReadWholeFile(const std::string& path) {
    FileHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string bytes(f ? GetFileSize(f.get(), nullptr) : 0, '\0');
    if (!bytes.empty()) ReadChunked(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()));
    return bytes;
}

HWND MakeNote(int x, int y, int w, int h) {
    HWND hWnd = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                                hInst, nullptr);
    GlobalLockGuard<NoteRecord> rec(CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY));
    GetNoteWindowRect(hWnd, rec->rcWindow);
    return hWnd;
}

void MakeTextNotes() {
    constexpr std::size_t kSizes[] = {80, 300, 1200, 4000};
    for (int i = 0; i < 200; ++i) {
        HWND hWnd = MakeNote(20 + (i % 20) * 45, 20 + (i / 20) * 60, 160, 80);
        const std::size_t size = kSizes[i % 4];
        HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
        {
            GlobalLockGuard<char> p(text);
            for (std::size_t k = 0; k + 1 < size; ++k) p.get()[k] = (k % 40 == 39) ? '\n' : static_cast<char>('a' + k % 26);
        }
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
        rec->nKind = NOTE_TEXT;
        rec->hContent = text;
    }
}

void MakePictureNotes() {
    WindowDC screen(nullptr);
    std::vector<std::uint32_t> pixels(1000 * 1000);
    for (int i = 0; i < 20; ++i) {
        HWND hWnd = MakeNote(20 + i * 30, 20 + i * 20, 300, 300);
        for (int y = 0; y < 1000; ++y)
            for (int x = 0; x < 1000; ++x)
                pixels[y * 1000 + x] = static_cast<std::uint32_t>((x + i) & 0xFF) | ((y & 0xFF) << 8) | (((x ^ y) & 0xFF) << 16);
        HBITMAP hbm = CreateCompatibleBitmap(screen.get(), 1000, 1000);
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 1000, -1000, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        SetDIBits(screen.get(), hbm, 0, 1000, pixels.data(), &bi, DIB_RGB_COLORS);
        GlobalLockGuard<NoteRecord> rec(FindNoteRecord(hWnd));
        rec->nKind = NOTE_BITMAP;
        rec->hContent = hbm;
    }
}

double MBps(std::size_t bytes, double seconds) { return static_cast<double>(bytes) / 1e6 / seconds; }

void Measure(const char* name, const std::function<void()>& makeNotes) {
    const std::string dataPath = PathNextToProgram(kDataFileName);
    const std::string plainPath = PathNextToProgram("plain.bin");
    makeNotes();
    Pump();
    std::size_t notes = 0;
    for (HGLOBAL h = hNoteFirst; h; ++notes) {
        GlobalLockGuard<NoteRecord> rec(h);
        h = rec->hNext;
    }

    const double save = BestTime([] {}, [] { SaveNotes(); });
    // What a save spends on pictures alone: making the PackedDibs and freeing them.
    const double conversions = BestTime([] {}, [] {
        for (HGLOBAL h = hNoteFirst; h;) {
            GlobalLockGuard<NoteRecord> rec(h);
            h = rec->hNext;
            if (rec->nKind == NOTE_BITMAP) GlobalFree(BitmapToPackedDib(static_cast<HBITMAP>(rec->hContent)));
        }
    });
    const std::string bytes = ReadWholeFile(dataPath);
    const std::vector<Piece> pieces = PiecesOf(bytes);
    const double plainWriteFlushed = BestTime([] {}, [&] { PlainWrite(plainPath, bytes, pieces, true); });
    const double plainReplace = BestTime([] {}, [&] { PlainReplace(plainPath, bytes, pieces); });
    const double plainWrite = BestTime([] {}, [&] { PlainWrite(plainPath, bytes, pieces, false); });

    DestroyNotes();
    const double load = BestTime(DestroyNotes, [] { LoadNotes(nullptr); });
    // What a load spends on pictures alone: the device bitmaps from the stored bytes.
    const double bitmaps = BestTime([] {}, [&] {
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
            NoteFileHeader h;
            std::memcpy(&h, bytes.data() + pieces[i].offset, sizeof h);
            if (h.nKind != NOTE_BITMAP || pieces[i].size != sizeof h || !h.cbContent) continue;
            HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, h.cbContent);
            {
                GlobalLockGuard<char> p(dib);
                std::memcpy(p.get(), bytes.data() + pieces[i + 1].offset, h.cbContent);
            }
            DeleteObject(PackedDibToBitmap(dib));
            GlobalFree(dib);
        }
    });
    std::string into(bytes.size(), '\0');
    const double plainRead = BestTime([] {}, [&] { PlainRead(plainPath, into, pieces); });
    // What a load spends on windows alone: making and showing them where
    // the stored notes lie, as the load does.
    std::vector<RECT> places;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].size != sizeof(NoteFileHeader)) continue;
        NoteFileHeader h;
        std::memcpy(&h, bytes.data() + pieces[i].offset, sizeof h);
        places.push_back({h.rcWindow[0], h.rcWindow[1], h.rcWindow[2], h.rcWindow[3]});
    }
    const double windows = BestTime(DestroyNotes, [&] {
        for (const RECT& r : places) {
            HWND hWnd = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP | WS_VISIBLE, r.left, r.top,
                                        r.right - r.left, r.bottom - r.top, nullptr, nullptr, hInst, nullptr);
            CreateNoteRecord(hWnd, nullptr, NOTE_EMPTY);
            ShowWindow(hWnd, SW_SHOW);
            InvalidateRect(hWnd, nullptr, FALSE);
        }
    });
    DestroyNotes();
    for (const char* end : {"", ".bak"}) DeleteFileA((plainPath + end).c_str());

    std::printf("%s: %zu notes, %zu bytes (best of %d runs)\n", name, notes, bytes.size(), kRuns);
    std::printf("  save  %8.1f ms %8.1f MB/s | plain write + flush %8.1f ms %8.1f MB/s | save / floor %.2f\n",
                save * 1e3, MBps(bytes.size(), save), plainWriteFlushed * 1e3, MBps(bytes.size(), plainWriteFlushed),
                save / plainWriteFlushed);
    std::printf("  %37s + link, 3 renames   %7.1f ms %8.1f MB/s | save / floor %.2f\n", "", plainReplace * 1e3,
                MBps(bytes.size(), plainReplace), save / plainReplace);
    std::printf("  %37s plain write         %8.1f ms %8.1f MB/s | save / floor %.2f\n", "", plainWrite * 1e3,
                MBps(bytes.size(), plainWrite), save / plainWrite);
    std::printf("  load  %8.1f ms %8.1f MB/s | plain read          %8.1f ms %8.1f MB/s | load / floor %.2f\n",
                load * 1e3, MBps(bytes.size(), load), plainRead * 1e3, MBps(bytes.size(), plainRead), load / plainRead);
    std::printf("  of the save, making the pictures' PackedDibs alone takes %.1f ms\n", conversions * 1e3);
    std::printf("  of the load, making the pictures' device bitmaps alone takes %.1f ms\n", bitmaps * 1e3);
    std::printf("  of the load, making and showing %zu windows alone takes %.1f ms\n", notes, windows * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], kScratchFlag) != 0) return RunInScratchFolder("store_bench");
    hInst = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ChildWndProc;
    wc.hInstance = hInst;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kNoteClass;
    RegisterClassA(&wc);
    std::printf("data file in %s\n", FolderOfProgram().c_str());
    std::fflush(stdout);
    Measure("200 text notes", MakeTextNotes);
    std::fflush(stdout);
    Measure("20 pictures of 1000 x 1000 at 24 bits", MakePictureNotes);
    std::fflush(stdout);
    return 0;
}
