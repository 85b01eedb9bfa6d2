// PackedDib: colour tables, the depth a device bitmap is kept at, the round
// trip through a device bitmap, and blocks whose header asks for more than
// they hold.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "picture/bmp_reader.h"
#include "tests/bmp_fixtures.h"
#include "tests/patch_support.h"
#include "tests/store_support.h"

using namespace testing_support;
using namespace store_test;

namespace {

BITMAPINFOHEADER Header(LONG width, LONG height, WORD bits, DWORD clrUsed = 0) {
    BITMAPINFOHEADER h = bmp_fixtures::BitmapInfoHeader(width, height, bits);
    h.biClrUsed = clrUsed;
    return h;
}

BITMAPINFOHEADER HeaderOf(HGLOBAL hDib) {
    BITMAPINFOHEADER h{};
    GlobalLockGuard<const BITMAPINFOHEADER> p(hDib);
    if (p) h = *p;
    return h;
}

// A PackedDib of a header, a table and rows, as bytes.
std::string DibBytes(const BITMAPINFOHEADER& h, const std::vector<RGBQUAD>& table, const std::string& rows) {
    std::string s(reinterpret_cast<const char*>(&h), sizeof h);
    s.append(reinterpret_cast<const char*>(table.data()), table.size() * sizeof(RGBQUAD));
    return s + rows;
}

std::uint32_t Rgb(BYTE r, BYTE g, BYTE b) { return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b; }

// A movable block of `size` bytes whose last byte is followed by memory that
// cannot be read, so that any read past the block ends the test program.
class GuardedBlock {
public:
    explicit GuardedBlock(const std::string& bytes) {
        h_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes.size());
        BYTE* p = static_cast<BYTE*>(GlobalLock(h_));
        if (!p) return;
        std::memcpy(p, bytes.data(), bytes.size());
        end_ = p + bytes.size();
        MEMORY_BASIC_INFORMATION here{}, after{};
        VirtualQuery(p, &here, sizeof here);
        VirtualQuery(end_, &after, sizeof after);
        DWORD old = 0;
        guarded_ = reinterpret_cast<UINT_PTR>(end_) % 4096 == 0 && after.State == MEM_COMMIT &&
                   after.AllocationBase == here.AllocationBase && VirtualProtect(end_, 4096, PAGE_NOACCESS, &old);
        GlobalUnlock(h_);
    }
    ~GuardedBlock() {
        DWORD old = 0;
        if (guarded_) VirtualProtect(end_, 4096, PAGE_READWRITE, &old);
        GlobalFree(h_);
    }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;
    HGLOBAL get() const { return h_; }
    bool guarded() const { return guarded_; }

    // A size of at least `atLeast` whose block ends on a page boundary: large
    // blocks start at the same place in their first page, wherever that is.
    static std::size_t EndingOnAPage(std::size_t atLeast) {
        HGLOBAL probe = GlobalAlloc(GMEM_MOVEABLE, atLeast);
        const std::size_t start = reinterpret_cast<UINT_PTR>(GlobalLock(probe)) % 4096;
        GlobalUnlock(probe);
        GlobalFree(probe);
        std::size_t s = 4096 - start;
        while (s < atLeast) s += 4096;
        return s;
    }

private:
    HGLOBAL h_ = nullptr;
    BYTE* end_ = nullptr;
    bool guarded_ = false;
};

}  // namespace

TEST(DibPackedDib, ColorTableEntries) {
    const struct {
        WORD bits;
        DWORD clrUsed;
        std::uint16_t entries;
    } cases[] = {
        {1, 0, 2},   {4, 0, 16},  {8, 0, 256}, {8, 17, 17},      {4, 3, 3},    {24, 0, 0},
        {24, 5, 0},  {16, 0, 0},  {32, 0, 0},  {16, 12, 12},     {32, 256, 256},
        {8, 0x10005, 5},  // only the low 16 bits count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorTableEntries(Header(1, 1, c.bits, c.clrUsed)), c.entries)
            << c.bits << " bits, biClrUsed " << c.clrUsed;
    }
}

TEST(DibPackedDib, DepthChosenForPlanesTimesBits) {
    const struct {
        int n;
        WORD bits;
        DWORD clrUsed;
    } cases[] = {
        {-1, 1, 2}, {0, 1, 2}, {1, 1, 2}, {2, 4, 16}, {4, 4, 16}, {5, 8, 256},
        {8, 8, 256}, {9, 24, 0}, {16, 24, 0}, {24, 24, 0}, {32, 24, 0},
    };
    for (const auto& c : cases) {
        const PackedDibDepth d = PackedDibDepthFor(c.n);
        EXPECT_EQ(d.biBitCount, c.bits) << "N = " << c.n;
        EXPECT_EQ(d.biClrUsed, c.clrUsed) << "N = " << c.n;
    }
}

TEST(DibPackedDib, DeviceBitmapsOfEveryDepthBecomeTheirPackedDib) {
    ProgramFolder folder;
    const struct {
        const char* name;
        int bitsPerPixel;  // 0: compatible with the screen
        WORD bits;
        DWORD entries;
    } cases[] = {
        {"monochrome", 1, 1, 2}, {"16 colours", 4, 4, 16}, {"256 colours", 8, 8, 256},
        {"16 bits", 16, 24, 0},  {"the screen's", 0, 24, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WindowDC screen(nullptr);
        // 33 pixels wide: 24-bit rows of 99 bytes are stored as 100.
        HBITMAP hbm = c.bitsPerPixel ? CreateBitmap(33, 7, 1, c.bitsPerPixel, nullptr)
                                     : CreateCompatibleBitmap(screen.get(), 33, 7);
        ASSERT_NE(hbm, nullptr);
        HGLOBAL hDib = BitmapToPackedDib(hbm);
        ASSERT_NE(hDib, nullptr);
        const BITMAPINFOHEADER h = HeaderOf(hDib);
        const DWORD row = (33 * c.bits + 31) / 32 * 4;
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 33);
        EXPECT_EQ(h.biHeight, 7);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(h.biClrUsed, c.entries);
        EXPECT_EQ(h.biSizeImage, row * 7);
        EXPECT_EQ(GlobalSize(hDib), 40 + 4 * c.entries + row * 7);
        if (c.bits == 24) { EXPECT_EQ(row, 100u); }
        GlobalFree(hDib);
        DeleteObject(hbm);
    }
    EXPECT_EQ(BitmapToPackedDib(nullptr), nullptr);
}

TEST(DibPackedDib, ScreenPictureSurvivesTheRoundTrip) {
    ProgramFolder folder;
    HBITMAP original = MakePatternBitmap(33, 17);
    HGLOBAL hDib = BitmapToPackedDib(original);
    ASSERT_NE(hDib, nullptr);
    {
        // Bottom-up rows of blue, green, red: the top left pixel is in the last row.
        GlobalLockGuard<const BYTE> p(hDib);
        const std::uint32_t topLeft = PixelsOf(original)[0];
        const BYTE* px = p.get() + 40 + 16 * 100;
        EXPECT_EQ(Rgb(px[2], px[1], px[0]), topLeft);
    }
    HBITMAP back = PackedDibToBitmap(hDib);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(PixelsOf(back), PixelsOf(original));
    HGLOBAL again = BitmapToPackedDib(back);
    EXPECT_EQ(BytesOf(again), BytesOf(hDib));
    GlobalFree(again);
    GlobalFree(hDib);
    DeleteObject(back);
    DeleteObject(original);
}

TEST(DibPackedDib, PalettedPicturesShowTheirTableColours) {
    ProgramFolder folder;
    const RGBQUAD red{0, 0, 255, 0}, green{0, 255, 0, 0}, blue{255, 0, 0, 0};
    // 4 x 2 pixels by colour index, top row first.
    const struct {
        WORD bits;
        DWORD clrUsed;
        std::vector<RGBQUAD> table;
        std::vector<int> indices;
    } cases[] = {
        {1, 0, {red, blue}, {0, 1, 0, 1, 1, 1, 0, 0}},
        {4, 3, {red, green, blue}, {0, 2, 0, 2, 1, 1, 2, 2}},
        {8, 0, std::vector<RGBQUAD>(256, green), {0, 2, 7, 255, 1, 1, 2, 2}},
        {8, 3, {red, green, blue}, {2, 1, 0, 2, 0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, biClrUsed " + std::to_string(c.clrUsed));
        std::vector<RGBQUAD> table = c.table;
        if (c.bits == 8 && c.clrUsed == 0) table[0] = red, table[2] = blue, table[255] = red;
        // Rows bottom-up, each padded to 4 bytes, pixels packed from the high bits.
        std::string rows;
        std::vector<std::uint32_t> want;
        for (int y = 1; y >= 0; --y) {
            std::string row(4, '\0');
            for (int x = 0; x < 4; ++x) {
                const int bit = x * c.bits;
                row[bit / 8] = static_cast<char>(row[bit / 8] | (c.indices[y * 4 + x] << (8 - c.bits - bit % 8)));
            }
            rows += row;
        }
        for (int i : c.indices) want.push_back(Rgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
        const BITMAPINFOHEADER h = Header(4, 2, c.bits, c.clrUsed);
        HGLOBAL hDib = BlockOf(DibBytes(h, table, rows));
        HBITMAP hbm = PackedDibToBitmap(hDib);
        ASSERT_NE(hbm, nullptr);
        EXPECT_EQ(PixelsOf(hbm), want);
        EXPECT_EQ(HeaderOf(hDib).biClrUsed, c.clrUsed) << "the block is not changed";
        DeleteObject(hbm);
        GlobalFree(hDib);
    }
}

TEST(DibPackedDib, BitfieldPicturesShowTheirColoursFromAFileThroughASaveAndALoad) {
    ProgramFolder folder;
    struct MaskCase {
        const char* name;
        WORD bits;
        std::array<std::uint32_t, 3> masks;  // red, green, blue
    };
    const MaskCase cases[] = {
        {"5-6-5", 16, {0xF800, 0x07E0, 0x001F}},
        {"5-5-5", 16, {0x7C00, 0x03E0, 0x001F}},
        {"16 bits, 4-4-4", 16, {0x0F00, 0x00F0, 0x000F}},
        {"32 bits, standard", 32, {0x00FF0000, 0x0000FF00, 0x000000FF}},
        {"32 bits, red low and blue high", 32, {0x000000FF, 0x0000FF00, 0x00FF0000}},
        {"32 bits, 10-10-10", 32, {0x3FF00000, 0x000FFC00, 0x000003FF}},
    };
    // 4 x 2, top row first: the eight colours whose components are all on
    // or all off, which every mask gives exactly.
    const std::vector<std::uint32_t> want = {Rgb(0, 0, 0),     Rgb(255, 0, 0),   Rgb(0, 255, 0),   Rgb(0, 0, 255),
                                             Rgb(255, 255, 0), Rgb(0, 255, 255), Rgb(255, 0, 255), Rgb(255, 255, 255)};
    for (const MaskCase& c : cases) {
        for (const bool fileHeader : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fileHeader ? ", with a file header" : ", without a file header"));
            const auto value = [&](int x, int y) {
                const std::uint32_t colour = want[static_cast<std::size_t>(y) * 4 + x];
                return ((colour & 0xFF0000) ? c.masks[0] : 0) | ((colour & 0x00FF00) ? c.masks[1] : 0) |
                       ((colour & 0x0000FF) ? c.masks[2] : 0);
            };
            const std::string path = folder.file("bitfields.bmp");
            ASSERT_TRUE(WriteFileBytes(path, bmp_fixtures::BitfieldsBmp(fileHeader, 4, 2, c.bits, c.masks, value)));
            HGLOBAL hDib = LoadBmpFile(path.c_str());
            ASSERT_NE(hDib, nullptr);
            {
                GlobalLockGuard<const std::uint32_t> p(hDib);
                EXPECT_EQ((std::array<std::uint32_t, 3>{p.get()[10], p.get()[11], p.get()[12]}), c.masks)
                    << "the masks right behind the header";
            }
            HWND note = MakeNote(100, 100, 50, 50);
            SetNotePicture(note, hDib, true);
            const NoteRecord shown = RecordOf(note);
            ASSERT_EQ(shown.nKind, NOTE_BITMAP);
            ASSERT_NE(shown.hContent, nullptr) << "no picture was made";
            EXPECT_EQ(PixelsOf(static_cast<HBITMAP>(shown.hContent)), want);

            // The data file keeps the picture as the program's own 24-bit
            // PackedDib, and gives it back the same.
            SaveNotes();
            const std::string saved = ReadFileBytes(folder.file(kDataFileName));
            ASSERT_GE(saved.size(), sizeof(NoteFileHeader) + sizeof(BITMAPINFOHEADER));
            BITMAPINFOHEADER stored;
            std::memcpy(&stored, saved.data() + sizeof(NoteFileHeader), sizeof stored);
            EXPECT_EQ(stored.biBitCount, 24);
            EXPECT_EQ(stored.biCompression, static_cast<DWORD>(BI_RGB));
            EXPECT_EQ(saved.size(), sizeof(NoteFileHeader) + 40 + 2 * 12u);
            const auto records = ReloadedRecords();
            ASSERT_EQ(records.size(), 1u);
            const NoteRecord loaded = RecordAt(records[0]);
            ASSERT_EQ(loaded.nKind, NOTE_BITMAP);
            EXPECT_EQ(PixelsOf(static_cast<HBITMAP>(loaded.hContent)), want);
            DestroyAllNotes();
        }
    }
}

TEST(DibPackedDib, HeaderReportsComputedSizesWithoutChangingTheBlock) {
    BITMAPINFOHEADER untouched = Header(9, 9, 9, 9);
    EXPECT_FALSE(GetPackedDibHeader(nullptr, untouched));
    EXPECT_EQ(untouched.biWidth, 9);

    const struct {
        WORD bits;
        LONG width, height;
        DWORD clrUsed;
        DWORD sizeImage;
        DWORD wantSizeImage, wantClrUsed;
    } cases[] = {
        {24, 33, 2, 0, 0, 200, 0},      // rows of 100 bytes
        {1, 33, 3, 0, 0, 24, 2},        // rows of 8 bytes
        {8, 5, -4, 0, 0, 32, 256},      // a top-down picture has rows too
        {8, 5, 4, 7, 1234, 1234, 7},    // stated values stay
    };
    for (const auto& c : cases) {
        BITMAPINFOHEADER stored = Header(c.width, c.height, c.bits, c.clrUsed);
        stored.biSizeImage = c.sizeImage;
        HGLOBAL hDib = BlockOf(DibBytes(stored, {}, std::string(64, '\0')));
        BITMAPINFOHEADER h{};
        ASSERT_TRUE(GetPackedDibHeader(hDib, h));
        EXPECT_EQ(h.biSizeImage, c.wantSizeImage) << c.bits << " bits";
        EXPECT_EQ(h.biClrUsed, c.wantClrUsed) << c.bits << " bits";
        EXPECT_EQ(HeaderOf(hDib).biSizeImage, c.sizeImage);
        EXPECT_EQ(HeaderOf(hDib).biClrUsed, c.clrUsed);
        GlobalFree(hDib);
    }
    // A block too short to hold a header has none.
    HGLOBAL tiny = BlockOf(std::string(20, '\x28'));
    EXPECT_FALSE(GetPackedDibHeader(tiny, untouched));
    GlobalFree(tiny);
}

TEST(DibPackedDib, NothingIsReadPastTheBlock) {
    ProgramFolder folder;
    // Over 64 KB, and its rows fewer than 32767, the most a bitmap of the
    // 16-bit program has.
    const std::size_t size = GuardedBlock::EndingOnAPage(200000);
    // 32-bit rows of 2 pixels fill the block exactly up to its last byte.
    const LONG fullHeight = static_cast<LONG>((size - 40) / 8);
    BITMAPINFOHEADER exact = Header(2, fullHeight, 32);
    BITMAPINFOHEADER oneRowMore = Header(2, fullHeight + 1, 32);
    oneRowMore.biSizeImage = static_cast<DWORD>(size - 40);  // understated
    // 1024 pixels of 24 bits are 3072-byte rows; this many rows need 2^32
    // bytes and a little more, which wraps to what the block holds.
    const LONG wrappingHeight = static_cast<LONG>((0x100000000ull + (size - 40)) / 3072);
    BITMAPINFOHEADER wraps = Header(1024, wrappingHeight, 24);
    BITMAPINFOHEADER tooWide = Header(0x7FFFFFF0, 1, 32);
    BITMAPINFOHEADER wideTable = Header(4, 1, 8, 0);
    wideTable.biSize = static_cast<DWORD>(size - 512);  // the table would run past the end
    BITMAPINFOHEADER rle = Header(64, 64, 8, 1);
    rle.biCompression = BI_RLE8;
    rle.biSizeImage = static_cast<DWORD>(size);  // more than lies behind the table

    const struct {
        const char* name;
        BITMAPINFOHEADER header;
        bool made;
    } cases[] = {
        {"rows that end with the block", exact, true},
        {"one row more than the block holds", oneRowMore, false},
        {"a height whose rows overflow 32 bits", wraps, false},
        {"a width whose rows overflow 32 bits", tooWide, false},
        {"a header longer than the table's room", wideTable, false},
        {"compressed rows said to run past the end", rle, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes(size, '\0');
        std::memcpy(bytes.data(), &c.header, sizeof c.header);
        for (std::size_t i = 40; i < size; ++i) bytes[i] = static_cast<char>(i * 7);
        GuardedBlock block(bytes);
        ASSERT_TRUE(block.guarded()) << "cannot place unreadable memory behind the block";
        HBITMAP hbm = PackedDibToBitmap(block.get());
        EXPECT_EQ(hbm != nullptr, c.made);
        if (hbm) {
            BITMAP bm{};
            GetObjectA(hbm, sizeof bm, &bm);
            EXPECT_EQ(bm.bmHeight, fullHeight);
            // The top row is the last one stored, right before the end.
            const BYTE* last = reinterpret_cast<const BYTE*>(bytes.data()) + size - 8;
            EXPECT_EQ(PixelsOf(hbm)[0], Rgb(last[2], last[1], last[0]));
            DeleteObject(hbm);
        }
    }
    // Blocks shorter than their own header.
    for (std::size_t shortSize : {0u, 1u, 39u}) {
        BITMAPINFOHEADER h = Header(1, 1, 24);
        HGLOBAL hDib = BlockOf(std::string(reinterpret_cast<const char*>(&h), shortSize));
        EXPECT_EQ(PackedDibToBitmap(hDib), nullptr) << shortSize << " bytes";
        GlobalFree(hDib);
    }
    EXPECT_EQ(PackedDibToBitmap(nullptr), nullptr);
}

TEST(DibPackedDib, SmallPictureWithAColourCountButNoTableIsShown) {
    // A 24-bit picture keeps a file's biClrUsed while its table stays empty:
    // its rows start right after the header.
    ProgramFolder folder;
    BITMAPINFOHEADER h = Header(1, 1, 24, 256);
    HGLOBAL hDib = BlockOf(DibBytes(h, {}, std::string("\x30\x20\x10\0", 4)));
    HBITMAP hbm = PackedDibToBitmap(hDib);
    ASSERT_NE(hbm, nullptr);
    EXPECT_EQ(PixelsOf(hbm), std::vector<std::uint32_t>{Rgb(0x10, 0x20, 0x30)});
    DeleteObject(hbm);
    GlobalFree(hDib);
}

namespace {

bool IsFreed(HGLOBAL h) { return GlobalFlags(h) == GMEM_INVALID_HANDLE; }

HGLOBAL PictureDib(int width, int height) {
    HBITMAP hbm = MakePatternBitmap(width, height);
    HGLOBAL hDib = BitmapToPackedDib(hbm);
    DeleteObject(hbm);
    return hDib;
}

}  // namespace

TEST(DibPackedDib, SetNotePictureWithFitSizesTheNoteToThePicture) {
    ProgramFolder folder;
    HWND hWnd = MakeTextNote(120, 80, 300, 200, std::string("old text", 9));
    HGLOBAL oldText = static_cast<HGLOBAL>(RecordOf(hWnd).hContent);
    HGLOBAL hDib = PictureDib(100, 50);
    SetNotePicture(hWnd, hDib, true);
    EXPECT_TRUE(IsFreed(hDib));
    EXPECT_TRUE(IsFreed(oldText));
    const NoteRecord rec = RecordOf(hWnd);
    EXPECT_EQ(rec.nKind, NOTE_BITMAP);
    ASSERT_EQ(GetObjectType(rec.hContent), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(PixelsOf(static_cast<HBITMAP>(rec.hContent)), PixelsOf(MakePatternBitmap(100, 50)));
    EXPECT_EQ(RectText(WindowRectOf(hWnd)), "(120,80,226,136)");
    EXPECT_EQ(rec.rcExtent.right - rec.rcExtent.left, 106);
    EXPECT_EQ(rec.rcExtent.bottom - rec.rcExtent.top, 56);
}

TEST(DibPackedDib, SetNotePictureWithoutFitLeavesTheWindowAndReplacesOnlyByKind) {
    ProgramFolder folder;
    // An empty note owns nothing, whatever its handle holds.
    HWND empty = MakeNote(100, 100, 200, 150);
    HGLOBAL notOwned = BlockOf("not the note's");
    EditRecord(empty, [&](NoteRecord& rec) { rec.hContent = notOwned; });
    SetNotePicture(empty, PictureDib(40, 30), false);
    EXPECT_FALSE(IsFreed(notOwned));
    EXPECT_EQ(RecordOf(empty).nKind, NOTE_BITMAP);
    EXPECT_EQ(RectText(WindowRectOf(empty)), "(100,100,300,250)");
    GlobalFree(notOwned);

    // A picture note's old bitmap is deleted.
    HWND picture = MakePictureNote(400, 100, 200, 150, 20, 20);
    HGDIOBJ oldBitmap = RecordOf(picture).hContent;
    SetNotePicture(picture, PictureDib(40, 30), false);
    EXPECT_EQ(GetObjectType(oldBitmap), 0u);
    BITMAP bm{};
    GetObjectA(RecordOf(picture).hContent, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 40);
}

TEST(DibPackedDib, FailedConversionLeavesTheNoteAsItWas) {
    ProgramFolder folder;
    HWND hWnd = MakeTextNote(100, 100, 200, 150, std::string("keep me", 8));
    const NoteRecord before = RecordOf(hWnd);
    // A header whose rows are not in the block.
    HGLOBAL broken = BlockOf(DibBytes(Header(100, 100, 24), {}, std::string(10, '\0')));
    SetNotePicture(hWnd, broken, true);
    EXPECT_TRUE(IsFreed(broken));
    SetNotePicture(hWnd, nullptr, true);
    const NoteRecord after = RecordOf(hWnd);
    EXPECT_EQ(after.nKind, NOTE_TEXT);
    EXPECT_EQ(after.hContent, before.hContent);
    EXPECT_EQ(BytesOf(static_cast<HGLOBAL>(after.hContent)), std::string("keep me", 8));
    EXPECT_EQ(RectText(WindowRectOf(hWnd)), "(100,100,300,250)");
    EXPECT_TRUE(SameRect(ToRect(after.rcExtent), ToRect(before.rcExtent)));

    // A window without a record takes nothing, and the block still goes.
    HWND bare = CreateWindowExA(0, kNoteClass, kNoteCaption, WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, hInst, nullptr);
    HGLOBAL hDib = PictureDib(10, 10);
    SetNotePicture(bare, hDib, true);
    EXPECT_TRUE(IsFreed(hDib));
    EXPECT_EQ(RectText(WindowRectOf(bare)), "(0,0,50,50)");
    DestroyWindow(bare);
}

TEST(DibPackedDib, DuplicateBitmapCopiesEveryPixel) {
    ProgramFolder folder;
    EXPECT_EQ(DuplicateBitmap(nullptr), nullptr);
    for (int bits : {1, 32}) {
        SCOPED_TRACE(std::to_string(bits) + " bits per pixel");
        HBITMAP source = bits == 32 ? MakePatternBitmap(37, 23) : CreateBitmap(37, 23, 1, 1, nullptr);
        if (bits == 1) {
            MemoryDC dc(nullptr);
            SelectGuard sel(dc.get(), source);
            PatBlt(dc.get(), 0, 0, 37, 23, WHITENESS);
            PatBlt(dc.get(), 5, 3, 11, 7, BLACKNESS);
        }
        HBITMAP copy = DuplicateBitmap(source);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy, source);
        BITMAP a{}, b{};
        GetObjectA(source, sizeof a, &a);
        GetObjectA(copy, sizeof b, &b);
        EXPECT_EQ(b.bmWidth, a.bmWidth);
        EXPECT_EQ(b.bmHeight, a.bmHeight);
        EXPECT_EQ(b.bmPlanes, a.bmPlanes);
        EXPECT_EQ(b.bmBitsPixel, a.bmBitsPixel);
        EXPECT_EQ(PixelsOf(copy), PixelsOf(source));
        // The copy is its own: the source can go.
        const auto pixels = PixelsOf(source);
        DeleteObject(source);
        EXPECT_EQ(PixelsOf(copy), pixels);
        DeleteObject(copy);
    }
}

namespace {

HDC WINAPI NoMemoryContext(HDC) { return nullptr; }

}  // namespace

TEST(DibPackedDib, DuplicateBitmapGivesNoCopyWhenThePixelsCannotBeCopied) {
    ProgramFolder folder;
    HBITMAP source = MakePatternBitmap(37, 23);
    const auto pixels = PixelsOf(source);
    {
        SCOPED_TRACE("no memory device context can be made");
        patch_support::ImportPatch patch("gdi32.dll", "CreateCompatibleDC",
                                         reinterpret_cast<const void*>(&NoMemoryContext));
        ASSERT_TRUE(patch.installed());
        HBITMAP copy = DuplicateBitmap(source);
        EXPECT_EQ(copy, nullptr);
        if (copy) DeleteObject(copy);
    }
    {
        SCOPED_TRACE("the source is selected into another context");
        MemoryDC elsewhere(nullptr);
        SelectGuard held(elsewhere.get(), source);
        ASSERT_NE(held.previous(), nullptr);
        HBITMAP copy = DuplicateBitmap(source);
        EXPECT_EQ(copy, nullptr);
        if (copy) DeleteObject(copy);
    }
    // Once it can be copied, the copy is whole.
    HBITMAP copy = DuplicateBitmap(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(PixelsOf(copy), pixels);
    DeleteObject(copy);
    DeleteObject(source);
}
