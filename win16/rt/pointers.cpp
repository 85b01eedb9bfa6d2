// Pointers between the program and Windows 3.1. The program's block (image,
// stack and heap) is reached through its tiles, 16-bit selectors one per
// 64 KB set once at start-up; a global block the program holds locked, or a
// record Windows passes to a callback, through its own selector, known for as
// long as the lock or the callback lasts.
#include "win16/rt/gate.h"

namespace win16rt {
namespace {

// Translates addresses both ways between the program's flat pointers and selector:offset values.
// Pointers in the program's own block are computed from its tiles, while memory elsewhere must
// first be entered in a small table by Locked or FlatPointer, which SegPtr then searches. Entries
// are counted, so each of those calls needs its matching Unlocked or ForgetFlatPointer before the
// range drops out. The callback, message and window class conversions build on the same lookups.
struct Region {
    std::uint32_t base;       // the program's address of the selector's byte 0
    std::uint32_t size;
    std::uint16_t selector;
    std::uint16_t handle;     // the global block's handle; 0 for a callback's record
    std::uint16_t locks;
};

constexpr unsigned kMaxRegions = 128;
Region regions[kMaxRegions];
unsigned regionCount = 0;

// Each full 64 KB of offset steps the selector by one increment. With selector 0x0107, increment 8
// and offset 0x2A010, the selector becomes 0x0117 and the result 0x0117A010.
std::uint32_t Huge(std::uint16_t selector, std::uint32_t offset) {
    return (static_cast<std::uint32_t>(selector + (offset >> 16) * boot.selectorIncrement) << 16) |
           (offset & 0xFFFF);
}

// A selector already entered under the same handle only gains a count, keeping its base and size.
// The returned pointer is for immediate use, since Remove shifts the entries.
Region* Add(std::uint16_t selector, std::uint16_t handle) {
    for (unsigned i = regionCount; i-- > 0;)
        if (regions[i].selector == selector && regions[i].handle == handle) {
            ++regions[i].locks;
            return &regions[i];
        }
    if (regionCount == kMaxRegions) Fail("Too many blocks locked at once.");
    Region& r = regions[regionCount++];
    r.selector = selector;
    r.handle = handle;
    r.locks = 1;
    // Flat pointers count from the start of the program's block, so its linear address is taken
    // off. For memory below the block this wraps around, and the 32-bit additions and subtractions
    // elsewhere wrap back.
    r.base = GetSelectorBase(selector) - boot.blockBase;
    // The limit is the offset of the last byte, so a limit of 0xFFFF means 0x10000 bytes.
    r.size = GetSelectorLimit(selector) + 1;
    return &r;
}

// Closes the gap by moving later entries down, which keeps them in order of entry for the searches
// that start at the newest.
void Remove(unsigned i) {
    for (; i + 1 < regionCount; ++i) regions[i] = regions[i + 1];
    --regionCount;
}

}  // namespace

std::uint32_t SegPtr(const void* p) {
    const std::uint32_t at = reinterpret_cast<std::uint32_t>(p);
    if (!p) return 0;
    if (at < boot.blockSize) return Huge(boot.firstTile, at);
    for (unsigned i = regionCount; i-- > 0;) {
        // One unsigned comparison checks both ends: an address below the base wraps to a huge
        // offset and fails the size test.
        const std::uint32_t offset = at - regions[i].base;
        if (offset < regions[i].size) return Huge(regions[i].selector, offset);
    }
    Fail("A pointer outside the program's memory was passed to Windows.");
}

std::uint32_t IdOrSegPtr(const void* p) {
    const std::uint32_t at = reinterpret_cast<std::uint32_t>(p);
    return at < 0x10000 ? at : SegPtr(p);
}

void* FlatPointer(std::uint32_t segptr) {
    if (!segptr) return nullptr;
    const Region* r = Add(static_cast<std::uint16_t>(segptr >> 16), 0);
    return reinterpret_cast<void*>(r->base + (segptr & 0xFFFF));
}

void ForgetFlatPointer(std::uint32_t segptr) {
    const std::uint16_t selector = static_cast<std::uint16_t>(segptr >> 16);
    // Only entries with handle 0 count here, so a global block locked through the same selector
    // keeps its own entry. The range stays until the last of nested uses ends.
    for (unsigned i = regionCount; i-- > 0;)
        if (regions[i].selector == selector && regions[i].handle == 0) {
            if (--regions[i].locks == 0) Remove(i);
            return;
        }
}

void* Locked(std::uint16_t handle, std::uint32_t segptr) {
    if (!segptr) return nullptr;
    const Region* r = Add(static_cast<std::uint16_t>(segptr >> 16), handle);
    return reinterpret_cast<void*>(r->base + (segptr & 0xFFFF));
}

void Unlocked(std::uint16_t handle, bool freed) {
    for (unsigned i = regionCount; i-- > 0;)
        if (regions[i].handle == handle) {
            // A freed block drops out at once, whatever its count; otherwise only the last unlock
            // removes it.
            if (freed || --regions[i].locks == 0) Remove(i);
            return;
        }
}

std::uint32_t ProcEntry(const void* fn) {
    if (!fn) return 0;
    for (unsigned i = 0; i < kCallbackCount; ++i)
        if (kCallbacks[i].function == fn)
            return (static_cast<std::uint32_t>(boot.gateSelector) << 16) | boot.entry16[i];
    Fail("A procedure without a 16-bit entry was passed to Windows.");
}

bool MessageCarriesPointer(std::uint16_t msg) {
    switch (msg) {
    case WM_CREATE:
    case WM_NCCREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_WININICHANGE:
    case WM_GETMINMAXINFO:
    case WM_WINDOWPOSCHANGING:
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
        return true;
    default:
        return false;
    }
}

std::uint32_t MessageLParam(std::uint16_t msg, LPARAM lParam) {
    if (!MessageCarriesPointer(msg)) return static_cast<std::uint32_t>(lParam);
    return SegPtr(reinterpret_cast<const void*>(lParam));
}

WNDCLASSA Class16(const WNDCLASSA& wc) {
    // Works on a copy, so the caller's record keeps its flat pointers; the copy's pointer fields
    // hold 16-bit addresses and must not be followed by the program.
    WNDCLASSA c = wc;
    c.lpfnWndProc = reinterpret_cast<WNDPROC>(ProcEntry(reinterpret_cast<const void*>(wc.lpfnWndProc)));
    c.lpszMenuName = reinterpret_cast<LPCSTR>(IdOrSegPtr(wc.lpszMenuName));
    c.lpszClassName = reinterpret_cast<LPCSTR>(IdOrSegPtr(wc.lpszClassName));
    return c;
}

}  // namespace win16rt
