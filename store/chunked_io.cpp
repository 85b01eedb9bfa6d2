// Reading and writing one buffer in pieces of at most 32768 bytes, so that
// no single call moves more than the 16-bit platform's calls can.
#include "store/chunked_io.h"

#include "shell/build_config.h"

namespace {

constexpr DWORD kPiece = 32768;

// The buffer is one block that may be larger than 64 KB. A 16-bit compiler
// steps a far pointer only within one segment, so there the pieces are
// addressed through a huge pointer, which crosses segment boundaries; Win32
// addresses are flat.
#if TAVIMEL_WIN16 && defined(_M_I86)
typedef BYTE __huge* HUGE_BYTE_PTR;
typedef const BYTE __huge* HUGE_CBYTE_PTR;
#else
typedef BYTE* HUGE_BYTE_PTR;
typedef const BYTE* HUGE_CBYTE_PTR;
#endif

// Moves `count` bytes through `move(at, n)` (which gives the bytes moved),
// advancing a byte pointer piece by piece. Gives `count`, or 0 as soon as a
// piece comes short.
template <typename BytePtr, typename Move>
DWORD MoveInPieces(BytePtr buffer, DWORD count, Move move) {
    if (count == 0) return 0;
    BytePtr at = buffer;
    DWORD left = count;
    while (left > kPiece) {
        if (move(at, kPiece) != kPiece) return 0;
        at += kPiece;
        left -= kPiece;
    }
    return move(at, left) == left ? count : 0;
}

}  // namespace

DWORD ReadChunked(HANDLE hFile, void* buffer, DWORD count) {
    return MoveInPieces(static_cast<HUGE_BYTE_PTR>(buffer), count, [hFile](HUGE_BYTE_PTR at, DWORD n) -> DWORD {
        DWORD done = 0;
        return ReadFile(hFile, at, n, &done, nullptr) ? done : 0;
    });
}

DWORD WriteChunked(HANDLE hFile, const void* buffer, DWORD count) {
    return MoveInPieces(static_cast<HUGE_CBYTE_PTR>(buffer), count, [hFile](HUGE_CBYTE_PTR at, DWORD n) -> DWORD {
        DWORD done = 0;
        return WriteFile(hFile, at, n, &done, nullptr) ? done : 0;
    });
}
