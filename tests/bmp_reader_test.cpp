// The BMP reader over fixture files made byte by byte: what it reads, what it
// refuses silently, and the two messages it shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "picture/bmp_reader.h"
#include "shell/scoped.h"
#include "tests/bmp_fixtures.h"
#include "tests/support/harness.h"

using namespace testing_support;
using namespace bmp_fixtures;

namespace {

// Another handle can have the file to itself only when the reader closed it.
bool FileIsClosed(const std::string& path) {
    FileHandle f(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return static_cast<bool>(f);
}

struct ReadCase {
    const char* name;
    BmpShape shape;
    std::uint32_t entries;    // colour-table entries kept
    std::uint32_t clrUsed;    // biClrUsed as stored
    std::uint32_t sizeImage;  // biSizeImage as stored
    std::uint32_t fromFile;   // leading pixel bytes that come from the file; the rest are zero
    std::uint32_t masks = 0;  // bytes of colour masks kept right behind the header
};

template <typename F>
BmpShape With(BmpShape s, F change) {
    change(s);
    return s;
}

constexpr std::uint32_t kMasks565[] = {0xF800, 0x07E0, 0x001F};
constexpr std::uint32_t kMasks888[] = {0xFF0000, 0x00FF00, 0x0000FF};

BmpShape Bitfields(BmpShape s, const std::uint32_t (&masks)[3]) {
    s.compression = BI_BITFIELDS;
    s.masks.assign(std::begin(masks), std::end(masks));
    return s;
}

const ReadCase kReadCases[] = {
    // No file header, 1 bit, 33 pixels wide: rows of 8 bytes.
    {"BareOneBit33x2", Shape(false, 33, 2, 1, 2, 16), 2, 2, 16, 16},
    // The size comes from bfSize - bfOffBits (630 - 118), not from biSizeImage.
    {"FourBitSizeFromFileHeader",
     With(Shape(true, 32, 32, 4, 16, 512),
          [](BmpShape& s) {
              s.sizeImage = 999;
              s.bfSize = 630;
              s.bfOffBits = 118;
          }),
     16, 16, 512, 512},
    {"EightBitFullTable", Shape(true, 5, 3, 8, 256, 24), 256, 256, 24, 24},
    {"EightBitShortTable", With(Shape(true, 5, 3, 8, 7, 24), [](BmpShape& s) { s.clrUsed = 7; }), 7, 7, 24, 24},
    // 24 bits keep no table whatever biClrUsed says; the pixels come from bfOffBits.
    {"TwentyFourBitClrUsed5", With(Shape(true, 3, 2, 24, 5, 24), [](BmpShape& s) { s.clrUsed = 5; }), 0, 5, 24,
     24},
    {"GapBeforePixels", With(Shape(true, 8, 4, 4, 16, 16), [](BmpShape& s) { s.gap = 37; }), 16, 16, 16, 16},
    {"PixelsAt16383", With(Shape(true, 4, 4, 8, 256, 16), [](BmpShape& s) { s.gap = 16383 - 14 - 40 - 1024; }),
     256, 256, 16, 16},
    // Beyond two seek steps, and more than 64 KB of pixels in several reads.
    {"LargePixelsAt40000", With(Shape(true, 200, 120, 24, 0, 72000), [](BmpShape& s) { s.gap = 40000 - 54; }), 0,
     0, 72000, 72000},
    {"TopDown", Shape(true, 5, -3, 24, 0, 48), 0, 0, 48, 48},
    {"BareTopDownFourBit", Shape(false, 9, -2, 4, 16, 16), 16, 16, 16, 16},
    {"CutInPixels", Shape(true, 16, 16, 8, 256, 100), 256, 256, 256, 100},
    {"CutInColourTable", Shape(true, 4, 4, 8, 10, 0), 256, 256, 16, 0},
    // bfSize leaves the last rows out: the block still holds every row.
    {"FileHeaderUnderstatesRows",
     With(Shape(true, 16, 16, 8, 256, 256),
          [](BmpShape& s) {
              s.sizeImage = 1;
              s.bfSize = 14 + 40 + 1024 + 100;
          }),
     256, 256, 256, 100},
    // Without a file header a non-zero biSizeImage stands as it is.
    {"BareWithOwnSize", With(Shape(false, 8, 4, 4, 16, 24), [](BmpShape& s) { s.sizeImage = 24; }), 16, 16, 24,
     24},
    // The three masks of a 16- or 32-bit BI_BITFIELDS picture stay right
    // behind the header, and the pixels behind them, with a file header (whose
    // bfOffBits lies behind the masks) and without.
    {"BitfieldsKeepTheirMasks", Bitfields(Shape(true, 4, 2, 16, 0, 16), kMasks565), 0, 0, 16, 16, 12},
    {"BareBitfieldsKeepTheirMasks", Bitfields(Shape(false, 3, 2, 32, 0, 24), kMasks888), 0, 0, 24, 24, 12},
    // A table beside the masks follows them.
    {"BitfieldsWithATable",
     With(Bitfields(Shape(true, 2, 2, 32, 2, 16), kMasks888), [](BmpShape& s) { s.clrUsed = 2; }), 2, 2, 16, 16,
     12},
    // 1,086 bytes that announce 2,111,692,253: the block holds the rows.
    {"AnnouncesGigabytesInAKilobyte",
     With(Shape(true, 4, 2, 8, 256, 8),
          [](BmpShape& s) {
              s.sizeImage = 8;
              s.bfSize = 2111692253;
          }),
     256, 256, 8, 8},
    // bfOffBits beyond bfSize and beyond the file: the size wraps to nearly
    // 4 GB, none of which is in the file.
    {"PixelsBeyondTheFileWithAWrappedSize",
     With(Shape(true, 3, 2, 24, 0, 24),
          [](BmpShape& s) {
              s.sizeImage = 1;
              s.bfSize = 60;
              s.bfOffBits = 90;
          }),
     0, 0, 24, 0},
};

class BmpReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(BmpReads, IntoAPackedDib) {
    const ReadCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.file("picture.bmp");
    ASSERT_TRUE(WriteFileBytes(path, BmpFile(c.shape)));

    HGLOBAL hDib = nullptr;
    const auto boxes = CatchBoxes([&] { hDib = LoadBmpFile(path.c_str()); });
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(FileIsClosed(path));
    ASSERT_NE(hDib, nullptr);
    GlobalBlock owner(hDib);

    const SIZE_T pixelStart = 40 + c.masks + 4 * c.entries;
    ASSERT_GE(GlobalSize(hDib), pixelStart + c.sizeImage);
    // Whatever the file announces, the block is no larger than its pieces
    // (give or take the allocator's rounding).
    EXPECT_LE(GlobalSize(hDib), pixelStart + c.sizeImage + 32);
    GlobalLockGuard<BYTE> bytes(hDib);
    ASSERT_TRUE(bytes);
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, bytes.get(), sizeof bih);
    EXPECT_EQ(bih.biSize, 40u);
    EXPECT_EQ(bih.biWidth, c.shape.width);
    EXPECT_EQ(bih.biHeight, c.shape.height);
    EXPECT_EQ(bih.biBitCount, c.shape.bits);
    EXPECT_EQ(bih.biClrUsed, c.clrUsed);
    EXPECT_EQ(bih.biSizeImage, c.sizeImage);

    // Masks and table as the file holds them; what it does not hold stays zero.
    const std::string behind = BehindHeader(c.shape);
    for (std::size_t i = 0; i < c.masks + 4 * c.entries; ++i)
        ASSERT_EQ(bytes.get()[40 + i], i < behind.size() ? static_cast<BYTE>(behind[i]) : 0)
            << "mask or colour-table byte " << i;
    for (std::size_t i = 0; i < c.sizeImage; ++i)
        ASSERT_EQ(bytes.get()[pixelStart + i], i < c.fromFile ? PixelByte(i) : 0) << "pixel byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BmpReads, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    std::string bytes;
};

std::vector<RefusedCase> RefusedCases() {
    std::vector<RefusedCase> cases;
    auto header = [](std::uint32_t size) {
        BmpShape s = Shape(true, 4, 4, 8, 256, 16);
        s.headerSize = size;
        return BmpFile(s);
    };
    cases.push_back({"CoreHeader", header(12)});
    cases.push_back({"V4Header", header(108)});
    cases.push_back({"V5Header", header(124)});
    cases.push_back({"BareCoreHeader", BmpFile(With(Shape(false, 4, 4, 8, 0, 16), [](BmpShape& s) { s.headerSize = 12; }))});
    cases.push_back({"TextFile", "This is a note, not a picture.\r\nIt only carries the extension.\r\n"});
    cases.push_back({"Empty", ""});
    cases.push_back({"Under14Bytes", BmpFile(Shape(true, 4, 4, 24, 0, 48)).substr(0, 13)});
    cases.push_back({"InfoHeaderCut", BmpFile(Shape(true, 4, 4, 24, 0, 48)).substr(0, 14 + 39)});
    // Row size and rows times height computed in 32 bits would wrap to a
    // small block.
    cases.push_back({"RowSizeBeyond32Bits", BmpFile(Shape(true, 0x40000000, 2, 24, 0, 48))});
    cases.push_back({"PixelSizeBeyond32Bits", BmpFile(Shape(false, 100000, 100000, 24, 0, 48))});
    // A stated size does not save rows that need more than 32 bits.
    cases.push_back({"RowsBeyond32BitsWithAStatedSize", BmpFile(With(Shape(true, 100000, 100000, 24, 0, 48),
                                                                    [](BmpShape& s) { s.sizeImage = 48; }))});
    return cases;
}

TEST(BmpRefuses, SilentlyAndClosesTheFile) {
    TempDir dir;
    for (const RefusedCase& c : RefusedCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.name) + ".bmp");
        ASSERT_TRUE(WriteFileBytes(path, c.bytes) || c.bytes.empty());
        HGLOBAL hDib = reinterpret_cast<HGLOBAL>(1);
        const auto boxes = CatchBoxes([&] { hDib = LoadBmpFile(path.c_str()); });
        EXPECT_EQ(hDib, nullptr);
        if (hDib) GlobalFree(hDib);
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(FileIsClosed(path));
    }
}

void ExpectOkOnlyBox(const CaughtBox& box, const char* text, const char* caption) {
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, caption);
    EXPECT_FALSE(box.owned);
    EXPECT_EQ(box.buttons, 1);
    EXPECT_TRUE(box.hasOk);
}

TEST(BmpMessages, MissingFileCannotBeOpened) {
    TempDir dir;
    HGLOBAL hDib = reinterpret_cast<HGLOBAL>(1);
    const auto boxes = CatchBoxes([&] { hDib = LoadBmpFile(dir.file("gone.bmp").c_str()); });
    EXPECT_EQ(hDib, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    ExpectOkOnlyBox(boxes[0], "ファイルがオープン出来ません", "");
}

// A pipe cannot be moved in: the move to bfOffBits fails, its message shows,
// and reading goes on from where the pipe stands, which here is the pixels.
TEST(BmpMessages, FailedMoveToPixelsIsReportedAndReadingGoesOn) {
    const std::string file = BmpFile(Shape(true, 4, 2, 24, 0, 24));
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 4096));
    FileHandle reader(readEnd);
    {
        FileHandle writer(writeEnd);
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(writer.get(), file.data(), static_cast<DWORD>(file.size()), &n, nullptr));
    }
    HGLOBAL hDib = nullptr;
    const auto boxes = CatchBoxes([&] {
        hDib = ReadBmpHeader(reader.get());
        if (hDib) hDib = ReadBmpBits(reader.get(), hDib);
    });
    ASSERT_EQ(boxes.size(), 1u);
    ExpectOkOnlyBox(boxes[0], "ファイルが壊れています", "Internal error");
    ASSERT_NE(hDib, nullptr);
    GlobalBlock owner(hDib);
    GlobalLockGuard<BYTE> bytes(hDib);
    for (std::size_t i = 0; i < 24; ++i) EXPECT_EQ(bytes.get()[40 + i], PixelByte(i)) << i;
}

TEST(BmpSeekInSteps, ReachesEveryOffsetAroundTheStep) {
    TempDir dir;
    const std::string path = dir.file("short.bin");
    ASSERT_TRUE(WriteFileBytes(path, std::string(20, 'x')));
    FileHandle f(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(f);
    // Positions past the end of a file are legal, so none of these fails.
    const std::uint32_t offsets[] = {0, 1, 16382, 16383, 16384, 32765, 32766, 32767, 49149, 49150, 1000000};
    const auto boxes = CatchBoxes([&] {
        for (std::uint32_t offset : offsets) {
            SetFilePointer(f.get(), 7, nullptr, FILE_BEGIN);
            SeekInSteps(f.get(), offset);
            EXPECT_EQ(SetFilePointer(f.get(), 0, nullptr, FILE_CURRENT), offset);
        }
    });
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
