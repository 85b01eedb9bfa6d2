// How a TextBlock splits into lines: each line runs up to the next CR, the
// next line starts behind the CR and its LF, and the text ends at its zero
// byte or at the end of its block, whichever comes first.
#include <cstring>

#include "shell/build_config.h"
#include "text/text_layout.h"

namespace {

constexpr char kCR = '\r';

// The 16-bit program looks at single bytes; the 32-bit one walks characters
// of the ANSI code page, so that the trail byte of a double-byte character is
// never taken for a CR.
bool IsLeadByte(char c) {
    if constexpr (build::kWin16) return false;
    return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0;
}

// The text's end: the first zero byte within the span, or the span's end.
std::size_t TextEnd(TextSpan text) {
    if (!text.bytes) return 0;
    const void* zero = std::memchr(text.bytes, 0, text.size);
    return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - text.bytes) : text.size;
}

bool EndsText(TextSpan text, std::size_t i) { return i >= text.size || text.bytes[i] == 0; }

// The first CR at or after `from`, or the text's end when none comes. A lead
// byte takes the byte behind it along; a lead byte directly before the end
// ends the search.
std::size_t FindCR(TextSpan text, std::size_t from) {
    std::size_t i = from;
    while (!EndsText(text, i) && text.bytes[i] != kCR) {
        if (IsLeadByte(text.bytes[i]) && !EndsText(text, i + 1))
            i += 2;
        else
            ++i;
    }
    return i;
}

}  // namespace

TextSpan TextOfBlock(const void* lockedBlock, SIZE_T blockSize) {
    const TextSpan whole{static_cast<const char*>(lockedBlock), lockedBlock ? blockSize : 0};
    return {whole.bytes, TextEnd(whole)};
}

bool NextTextLine(TextSpan text, std::size_t& pos, TextLine& line) {
    if (!text.bytes || EndsText(text, pos)) return false;  // no bytes and no CR left
    const std::size_t stop = FindCR(text, pos);
    line = {text.bytes + pos, stop - pos};
    if (EndsText(text, stop))
        pos = stop;
    else  // behind the CR and its LF; a CR with nothing behind it ends the text
        pos = EndsText(text, stop + 1) ? stop + 1 : stop + 2;
    return true;
}
