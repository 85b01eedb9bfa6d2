// Damaged files, made at random from valid ones with a fixed seed and count:
// BMP files through the reader and on into a bitmap, data files through the
// loader and a save. A crash ends the program (and fails the run) with the
// case that was running printed; a hang meets the watchdog.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <random>

#include "picture/bmp_reader.h"
#include "picture/packed_dib.h"
#include "shell/app.h"
#include "shell/scoped.h"
#include "store/data_file.h"
#include "store/note_record.h"
#include "tests/bmp_fixtures.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace bmp_fixtures;
using namespace std::string_literals;

namespace {

constexpr std::uint32_t kSeed = 0x7A1E5EED;
constexpr int kBmpCases = 2000;
constexpr int kDataCases = 120;

char gCurrentCase[128] = "none";

LONG WINAPI ReportCase(EXCEPTION_POINTERS* info) {
    std::fprintf(stderr, "\n*** crash (code %08lx) in case %s ***\n", info->ExceptionRecord->ExceptionCode,
                 gCurrentCase);
    std::fflush(stderr);
    return EXCEPTION_CONTINUE_SEARCH;
}

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : rng_(seed) {}
    std::uint32_t Below(std::uint32_t n) { return n ? static_cast<std::uint32_t>(rng_() % n) : 0; }

    std::uint32_t Interesting() {
        static constexpr std::uint32_t kValues[] = {0,          1,          2,          3,          4,
                                                    8,          12,         14,         16,         24,
                                                    32,         40,         54,         108,        124,
                                                    255,        256,        0x3FFF,     0x4000,     0x7FFF,
                                                    0x8000,     0xFFFF,     0x10000,    0x7FFFFFFF, 0x80000000,
                                                    0xFFFFFFF0, 0xFFFFFFFF, 0xFFFF8000, 0x40000000, 100000};
        return kValues[Below(std::size(kValues))];
    }

    // One to four damages: bytes changed, a field set to a telling value,
    // the file cut short or lengthened.
    void Damage(std::string& file, const std::vector<std::size_t>& fields) {
        const std::uint32_t count = 1 + Below(4);
        for (std::uint32_t i = 0; i < count; ++i) {
            switch (Below(5)) {
            case 0:
            case 1:
                if (!file.empty()) file[Below(static_cast<std::uint32_t>(file.size()))] = static_cast<char>(Below(256));
                break;
            case 2: {
                const std::size_t at = fields[Below(static_cast<std::uint32_t>(fields.size()))];
                const std::uint32_t v = Interesting();
                const std::size_t width = Below(2) ? 4 : 2;
                for (std::size_t k = 0; k < width && at + k < file.size(); ++k)
                    file[at + k] = static_cast<char>((v >> (8 * k)) & 0xFF);
                break;
            }
            case 3:
                file.resize(Below(static_cast<std::uint32_t>(file.size()) + 1));
                break;
            default:
                for (std::uint32_t n = Below(64); n > 0; --n) file.push_back(static_cast<char>(Below(256)));
                break;
            }
        }
    }

private:
    std::mt19937 rng_;
};

// Valid files of several kinds to start each damaged one from.
std::vector<std::string> BmpSeeds() {
    std::vector<std::string> seeds;
    auto add = [&](bool fileHeader, int w, int h, std::uint16_t bits, std::uint32_t table, std::uint32_t gap) {
        BmpShape s = Shape(fileHeader, w, h, bits, table,
                           static_cast<std::uint32_t>((w * bits + 31) / 32 * 4 * (h < 0 ? -h : h)));
        s.gap = gap;
        seeds.push_back(BmpFile(s));
    };
    add(false, 33, 2, 1, 2, 0);
    add(true, 32, 32, 4, 16, 0);
    add(true, 16, 16, 8, 256, 0);
    add(false, 9, 7, 8, 256, 0);
    add(true, 20, 10, 24, 0, 0);
    add(true, 7, -5, 24, 0, 13);
    add(true, 8, 8, 32, 0, 0);
    add(true, 12, 6, 16, 0, 0);
    add(true, 40, 30, 24, 0, 40000);  // pixels beyond the seek step
    BmpShape rle;
    rle.width = 8;
    rle.height = 2;
    rle.bits = 8;
    rle.compression = BI_RLE8;
    rle.tableEntries = 256;
    std::string file = BmpFile(rle);
    const char rows[] = {8, 5, 0, 0, 8, 9, 0, 1};  // two runs, end of line, end of picture
    file.append(rows, sizeof rows);
    Set32(file, 2, static_cast<std::uint32_t>(file.size()));
    Set32(file, 14 + 20, sizeof rows);
    seeds.push_back(file);
    return seeds;
}

// Offsets of the header fields of a file with (14) or without (0) a file header.
std::vector<std::size_t> BmpFields(const std::string& seed) {
    const std::size_t base = seed.size() >= 2 && seed[0] == 'B' && seed[1] == 'M' ? 14 : 0;
    std::vector<std::size_t> fields = {base, base + 4, base + 8, base + 12, base + 14, base + 16, base + 20,
                                       base + 32};
    if (base) fields.insert(fields.end(), {2, 10});
    return fields;
}

// A start of the pixels far out in a file only costs time (the move goes in
// 16383-byte steps, each a call into the system) and reads nothing more: it
// is kept below 1 MB.
void KeepPixelsNear(std::string& file) {
    if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') return;
    file[12] = static_cast<char>(file[12] & 0x0F);
    file[13] = 0;
}

std::int64_t RowsOf(const BITMAPINFOHEADER& bih) {
    const std::int64_t row = (static_cast<std::int64_t>(bih.biWidth) * bih.biBitCount + 31) / 32 * 4;
    return row * (bih.biHeight < 0 ? -static_cast<std::int64_t>(bih.biHeight) : bih.biHeight);
}

// A block from the reader must hold everything its header describes.
void CheckPackedDib(HGLOBAL hDib, int index) {
    GlobalLockGuard<BYTE> bytes(hDib);
    ASSERT_TRUE(bytes) << "case " << index;
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, bytes.get(), sizeof bih);
    ASSERT_EQ(bih.biSize, 40u) << "case " << index;
    const std::uint64_t pieces = PackedDibPixelOffset(bih) + bih.biSizeImage;
    ASSERT_GE(GlobalSize(hDib), pieces) << "case " << index;
    const std::int64_t rows = RowsOf(bih);
    if (rows >= 0) {
        ASSERT_GE(static_cast<std::int64_t>(bih.biSizeImage), rows) << "case " << index;
    }
}

class Fuzz : public ::testing::Test {
protected:
    void SetUp() override { previous_ = SetUnhandledExceptionFilter(ReportCase); }
    void TearDown() override {
        SetUnhandledExceptionFilter(previous_);
        std::strcpy(gCurrentCase, "none");
    }
    ProgramFolder folder_;
    LPTOP_LEVEL_EXCEPTION_FILTER previous_ = nullptr;
};

TEST_F(Fuzz, DamagedBmpFiles) {
    const auto seeds = BmpSeeds();
    Mutator m(kSeed);
    const std::string path = folder_.file("damaged.bmp");
    int pictures = 0;
    int boxes = 0;
    ModalDriver closer([&](HWND box) {
        if (!box) return;
        ++boxes;
        SendMessageA(box, WM_COMMAND, IDOK, 0);
    });
    for (int i = 0; i < kBmpCases; ++i) {
        const std::string& seed = seeds[m.Below(static_cast<std::uint32_t>(seeds.size()))];
        std::string file = seed;
        m.Damage(file, BmpFields(seed));
        KeepPixelsNear(file);
        std::snprintf(gCurrentCase, sizeof gCurrentCase, "bmp %d (seed %08x)", i, kSeed);
        ASSERT_TRUE(WriteFileBytes(path, file) || file.empty());
        HGLOBAL hDib = LoadBmpFile(path.c_str());
        if (!hDib) continue;
        ++pictures;
        CheckPackedDib(hDib, i);
        if (HBITMAP bmp = PackedDibToBitmap(hDib)) DeleteObject(bmp);
        GlobalFree(hDib);
    }
    std::printf("%d damaged BMP files: %d read as pictures, %d boxes\n", kBmpCases, pictures, boxes);
    // The damages leave a fair share readable, so the later steps are reached.
    EXPECT_GT(pictures, kBmpCases / 10);
}

// A data file of a text note, a picture note (a PackedDib) and a second text
// note with auto zoom, always on top.
std::string DataFileSeed(std::vector<std::size_t>& fields) {
    auto record = [&](std::int16_t kind, std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                      const std::string& content) {
        NoteFileHeader hdr{};
        hdr.nKind = kind;
        hdr.bAutoZoom = kind == NOTE_TEXT && x > 300;
        const std::int16_t rc[4] = {x, y, static_cast<std::int16_t>(x + w), static_cast<std::int16_t>(y + h)};
        std::memcpy(hdr.rcWindow, rc, sizeof rc);
        std::memcpy(hdr.rcWindowCopy, rc, sizeof rc);
        hdr.lfHeight = -13;
        hdr.lfWeight = 400;
        hdr.crBack = 0xC0FFFF;
        hdr.bTopmost = x > 300;
        hdr.cbContent = static_cast<std::uint32_t>(content.size());
        std::string bytes(reinterpret_cast<const char*>(&hdr), sizeof hdr);
        return bytes + content;
    };
    BmpShape dib;
    dib.fileHeader = false;
    dib.width = 16;
    dib.height = 12;
    dib.bits = 8;
    dib.tableEntries = 256;
    dib.pixelBytes = 16 * 12;
    dib.sizeImage = 16 * 12;
    std::string file = record(NOTE_TEXT, 100, 100, 120, 60, "付箋\r\nline two\0\0"s);
    const std::size_t second = file.size();
    file += record(NOTE_BITMAP, 200, 150, 22, 18, BmpFile(dib));
    const std::size_t third = file.size();
    file += record(NOTE_TEXT, 400, 100, 150, 80, "auto zoom\0"s);
    for (std::size_t base : {std::size_t{0}, second, third})
        for (std::size_t at : {0, 2, 4, 6, 8, 10, 20, 78, 80, 82}) fields.push_back(base + at);
    // The PackedDib's own header: size, width, height, bits, size of the pixels, colours used.
    for (std::size_t at : {0, 4, 8, 14, 20, 32}) fields.push_back(second + 84 + at);
    return file;
}

TEST_F(Fuzz, DamagedDataFiles) {
    std::vector<std::size_t> fields;
    const std::string seed = DataFileSeed(fields);
    Mutator m(kSeed + 1);
    const std::string path = PathNextToProgram(kDataFileName);
    ASSERT_FALSE(path.empty());
    int notes = 0;
    ModalDriver closer([](HWND box) {
        if (box) SendMessageA(box, WM_COMMAND, IDOK, 0);
    });
    for (int i = 0; i < kDataCases; ++i) {
        std::string file = seed;
        m.Damage(file, fields);
        std::snprintf(gCurrentCase, sizeof gCurrentCase, "data file %d (seed %08x)", i, kSeed + 1);
        ASSERT_TRUE(WriteFileBytes(path, file) || file.empty());
        LoadNotes(nullptr);
        Pump(0);  // paints what came
        for (HWND note : ThreadNotes()) {
            ++notes;
            ASSERT_NE(FindNoteRecord(note), nullptr) << "case " << i << ": a note without its record";
        }
        SaveNotes();
        for (HWND note : ThreadNotes()) DestroyWindow(note);
        // Records whose window could not be made.
        while (hNoteFirst) {
            HGLOBAL h = hNoteFirst;
            HWND hWnd = nullptr;
            {
                GlobalLockGuard<NoteRecord> rec(h);
                if (rec) hWnd = rec->hWnd;
            }
            RemoveNoteRecord(hWnd);
            if (hNoteFirst == h) break;
        }
    }
    std::printf("%d damaged data files: %d notes made\n", kDataCases, notes);
    EXPECT_GT(notes, kDataCases);
}

}  // namespace
