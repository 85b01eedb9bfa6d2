// Line rules and measuring of a text. Every text lies at the very end of a
// readable page, so that reading one byte past its block ends the test
// program instead of passing unseen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "shell/build_config.h"
#include "tests/text_support.h"
#include "text/text_layout.h"

using namespace text_tests;

namespace {

// Bytes placed directly in front of a page that may not be read.
class PageEndBytes {
public:
    explicit PageEndBytes(const std::string& bytes) : size_(bytes.size()) {
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        page_ = si.dwPageSize;
        base_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        VirtualProtect(base_ + page_, page_, PAGE_NOACCESS, &old);
        std::memcpy(data(), bytes.data(), bytes.size());
    }
    ~PageEndBytes() { VirtualFree(base_, 0, MEM_RELEASE); }
    PageEndBytes(const PageEndBytes&) = delete;
    PageEndBytes& operator=(const PageEndBytes&) = delete;
    char* data() const { return base_ + page_ - size_; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
    std::size_t page_ = 0;
    char* base_ = nullptr;
};

std::vector<std::string> LinesOf(TextSpan text) {
    std::vector<std::string> lines;
    TextLine line{};
    for (std::size_t pos = 0; NextTextLine(text, pos, line);) {
        lines.emplace_back(line.bytes, line.length);
        if (lines.size() > 100) break;  // a rule that never ends
    }
    return lines;
}

using Lines = std::vector<std::string>;

struct LineCase {
    const char* name;
    std::string block;  // the whole block, terminator and any bytes after it included
    Lines lines;
    Lines linesWin16;   // where the 16-bit program's byte-wise search differs
};

std::string Bytes(const char* s, std::size_t n) { return std::string(s, n); }

const std::vector<LineCase>& LineCases() {
    static const std::vector<LineCase> cases = {
        {"empty middle line", Bytes("A\r\n\r\nB\0", 8), {"A", "", "B"}, {}},
        {"CR LF at the end makes no empty line", Bytes("A\r\n\0\0", 5), {"A"}, {}},
        {"the empty text has no lines", Bytes("\0\0", 2), {}, {}},
        {"Japanese over three lines", std::string("日本語\r\nテキスト\r\n表示") + '\0', {"日本語", "テキスト", "表示"}, {}},
        // A CR behind a lead byte belongs to that character; byte by byte it
        // breaks the line.
        {"CR behind a lead byte", Bytes("\x82\r\nB\0", 5), {Bytes("\x82\r\nB", 4)}, {"\x82", "B"}},
        {"lead byte before the terminator", Bytes("AB\x82\0\r\nX\0", 8), {"AB\x82"}, {}},
        {"lead byte as the block's last byte", Bytes("AB\x82", 3), {"AB\x82"}, {}},
        // Behind a last CR comes the terminator, and behind that bytes that
        // are no text.
        {"CR before the terminator", Bytes("A\r\nB\r\0Z\0", 8), {"A", "B"}, {}},
        {"CR as the block's last byte", Bytes("A\r\nB\r", 5), {"A", "B"}, {}},
        {"no terminator at all", Bytes("A\r\nB", 4), {"A", "B"}, {}},
        {"a zero byte ends the text", Bytes("A\0\r\nB", 5), {"A"}, {}},
    };
    return cases;
}

}  // namespace

TEST(TextLines, SplitByTheLineRules) {
    // The character walk follows the system's ANSI code page.
    ASSERT_EQ(GetACP(), 932u);
    for (const LineCase& c : LineCases()) {
        SCOPED_TRACE(c.name);
        PageEndBytes block(c.block);
        const Lines& expected = (build::kWin16 && !c.linesWin16.empty()) ? c.linesWin16 : c.lines;
        EXPECT_EQ(LinesOf(TextOfBlock(block.data(), block.size())), expected);
        // The span of the whole block, zero bytes and all, gives the same lines.
        EXPECT_EQ(LinesOf(TextSpan{block.data(), block.size()}), expected);
    }
}

TEST(TextLines, TextOfBlockEndsAtTheTerminatorOrTheBlock) {
    PageEndBytes cut(Bytes("AB\0CD", 5));
    EXPECT_EQ(TextOfBlock(cut.data(), cut.size()).size, 2u);
    PageEndBytes whole(Bytes("ABCDE", 5));
    EXPECT_EQ(TextOfBlock(whole.data(), whole.size()).size, 5u);
    EXPECT_EQ(TextOfBlock(nullptr, 0).size, 0u);
    EXPECT_TRUE(LinesOf(TextOfBlock(nullptr, 0)).empty());
}

TEST(TextLines, MeasureTakesTheWidestLineAndEveryLineHeight) {
    Canvas canvas(8, 8);
    const LOGFONTA lf = Font(kFace, -20);
    ScopedFont font(CreateFontIndirectA(&lf));
    SelectGuard select(canvas.dc(), font.get());
    SIZE a{}, wide{};
    GetTextExtentPoint32A(canvas.dc(), "A", 1, &a);
    GetTextExtentPoint32A(canvas.dc(), "WWWW", 4, &wide);
    ASSERT_GT(a.cy, 0);
    ASSERT_GT(wide.cx, a.cx);

    struct MeasureCase {
        const char* name;
        std::string block;
        SIZE expected;
    };
    const MeasureCase cases[] = {
        {"three lines, the middle one empty", Bytes("A\r\n\r\nWWWW\0", 11), {wide.cx, 3 * a.cy}},
        {"one line", Bytes("A\r\n\0", 4), {a.cx, a.cy}},
        {"empty", Bytes("\0", 1), {0, 0}},
        {"widest line first", Bytes("WWWW\r\nA", 7), {wide.cx, 2 * a.cy}},
        {"CR as the last byte", Bytes("A\r", 2), {a.cx, a.cy}},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.name);
        PageEndBytes block(c.block);
        const SIZE size = MeasureTextBlock(canvas.dc(), TextOfBlock(block.data(), block.size()));
        EXPECT_EQ(size.cx, c.expected.cx);
        EXPECT_EQ(size.cy, c.expected.cy);
    }
}
