// Global blocks of the exact size asked for. Windows 3.1 rounds a block up
// to its unit of allocation and GlobalSize answers the rounded size; the
// program takes GlobalSize for the length of a note's content, which the
// data file stores, so that the 16-bit program would write its contents
// padded out where the 32-bit program writes them as they are. The runtime
// keeps the size of every block the program allocates and answers it; a
// block from elsewhere (the clipboard's) has its size from Windows.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "win16/rt/gate.h"

namespace {

struct Asked {
    std::uint16_t handle;
    DWORD size;
};
std::vector<Asked>& Sizes() {
    static std::vector<Asked> sizes;
    return sizes;
}

std::vector<Asked>::iterator Find(HGLOBAL h) {
    const std::uint16_t handle = win16rt::HandleWord(h);
    return std::find_if(Sizes().begin(), Sizes().end(), [&](const Asked& a) { return a.handle == handle; });
}

void Keep(HGLOBAL h, DWORD size) {
    if (!h) return;
    const auto at = Find(h);
    try {
        if (at != Sizes().end())
            at->size = size;
        else
            Sizes().push_back({win16rt::HandleWord(h), size});
    } catch (const std::bad_alloc&) {
        // Unknown, the block answers the size Windows gave it.
    }
}

void Forget(HGLOBAL h) {
    const auto at = Find(h);
    if (at != Sizes().end()) Sizes().erase(at);
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    HGLOBAL h = win16_GlobalAlloc(flags, bytes);
    Keep(h, bytes);
    return h;
}

HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) {
    HGLOBAL moved = win16_GlobalReAlloc(h, bytes, flags);
    if (moved) {
        Forget(h);
        Keep(moved, bytes);
    }
    return moved;
}

HGLOBAL GlobalFree(HGLOBAL h) {
    HGLOBAL left = win16_GlobalFree(h);
    if (!left) Forget(h);
    return left;
}

SIZE_T GlobalSize(HGLOBAL h) {
    const SIZE_T real = win16_GlobalSize(h);
    const auto at = Find(h);
    return at != Sizes().end() && real ? std::min<SIZE_T>(real, at->size) : real;
}

}  // extern "C"
