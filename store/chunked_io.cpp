// Reading and writing one buffer in pieces of at most 32768 bytes, so that
// no single call moves more than the 16-bit platform's calls can.
#include "store/data_file.h"

namespace {

constexpr DWORD kPiece = 32768;

// Moves `count` bytes through `move(at, n)` (which gives the bytes moved),
// advancing a byte pointer piece by piece. Gives `count`, or 0 as soon as a
// piece comes short.
template <typename Byte, typename Move>
DWORD MoveInPieces(Byte* buffer, DWORD count, Move move) {
    if (count == 0) return 0;
    Byte* at = buffer;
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
    return MoveInPieces(static_cast<BYTE*>(buffer), count, [hFile](BYTE* at, DWORD n) -> DWORD {
        DWORD done = 0;
        return ReadFile(hFile, at, n, &done, nullptr) ? done : 0;
    });
}

DWORD WriteChunked(HANDLE hFile, const void* buffer, DWORD count) {
    return MoveInPieces(static_cast<const BYTE*>(buffer), count, [hFile](const BYTE* at, DWORD n) -> DWORD {
        DWORD done = 0;
        return WriteFile(hFile, at, n, &done, nullptr) ? done : 0;
    });
}
