// The 32-bit side of the calls between the program and Windows 3.1: the boot
// record the start-up fills, the call descriptor the gate reads, and the
// conversions between the program's pointers and 16-bit segment:offset
// values.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace win16rt {

// The record at offset 16 of the 32-bit image. The linker fills the first
// part; the 16-bit start-up (win16/start16.S, which knows the same offsets)
// fills the rest before it enters the 32-bit code.
struct BootRecord {
    char magic[4];                  // "T32B"
    std::uint32_t start32;          // the 32-bit entry (win16/rt/enter32.S)
    std::uint32_t blockSize;        // image, .bss, stack and heap
    std::uint32_t bssEnd;
    std::uint32_t stackTop;
    std::uint32_t heapStart;
    std::uint32_t heapEnd;
    // Filled by the start-up.
    std::uint32_t blockBase;        // linear address of the block (offset 0)
    std::uint32_t gateOffset;       // m16:32 far pointer to the gate: offset,
    std::uint16_t gateSelector;     // then the 16-bit code segment
    std::uint16_t dgroup;
    std::uint16_t code32;
    std::uint16_t data32;
    std::uint16_t firstTile;        // 16-bit data selectors, one per 64 KB
    std::uint16_t tileCount;
    std::uint16_t hInstance;
    std::uint16_t hPrevInstance;
    std::uint16_t nCmdShow;
    std::uint16_t importCount;
    std::uint32_t cmdLine;          // segment:offset
    std::uint16_t callbackCount;
    std::uint16_t selectorIncrement;  // __AHINCR
    std::uint16_t entry16[16];      // the callbacks' 16-bit entries (offsets in the code segment)
    std::uint32_t dosGateOffset;    // m16:32 far pointer to the DOS gate
    std::uint16_t dosGateSelector;  // (the start-up copies gateSelector here)
    std::uint16_t reserved;
    std::uint32_t imports[200];     // the functions' 16:16 addresses, in api.table order
};
static_assert(offsetof(BootRecord, blockBase) == 28);
static_assert(offsetof(BootRecord, gateOffset) == 32);
static_assert(offsetof(BootRecord, dgroup) == 38);
static_assert(offsetof(BootRecord, cmdLine) == 56);
static_assert(offsetof(BootRecord, entry16) == 64);
static_assert(offsetof(BootRecord, dosGateOffset) == 96);
static_assert(offsetof(BootRecord, imports) == 104);

extern "C" BootRecord boot;

// The descriptor the gate reads (EBX points at it): the function's address,
// the number of words, then the words in the order they are pushed.
template <unsigned N>
struct GateCall {
    std::uint32_t target;
    std::uint16_t count = N;
    std::uint16_t words[N ? N : 1];
    unsigned next = 0;

    explicit GateCall(unsigned slot) : target(boot.imports[slot]) {}
    void Word(std::uint16_t w) { words[next++] = w; }
    void Long(std::uint32_t l) {
        words[next++] = static_cast<std::uint16_t>(l >> 16);
        words[next++] = static_cast<std::uint16_t>(l);
    }
    // DX:AX as one value.
    std::uint32_t Call();
};

extern "C" std::uint32_t win16_gate_call(const void* descriptor);

// The registers of a DOS call (int 21h through DOS3Call), in and out.
struct DosRegisters {
    std::uint16_t ax, bx, cx, dx, si, di, ds, es, flags;
};
extern "C" void win16_dos_call(DosRegisters* registers);

template <unsigned N>
std::uint32_t GateCall<N>::Call() {
    return win16_gate_call(this);
}

inline std::uint16_t HandleWord(const void* h) {
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(h));
}
inline std::uint16_t HandleWord(std::uint32_t h) { return static_cast<std::uint16_t>(h); }
inline void* HandleOf(std::uint16_t h) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(h)); }

// segment:offset of a pointer into the program's block or a block it holds
// locked (null stays 0). A pointer outside them ends the program.
std::uint32_t SegPtr(const void* p);
// A resource name: an id below 64 K goes as 0:id.
std::uint32_t IdOrSegPtr(const void* p);
// The pointer for a 16-bit segment:offset, which stays known (for SegPtr)
// until Forget.
void* FlatPointer(std::uint32_t segptr);
// GlobalLock's result made a pointer, and the block known until its lock ends.
void* Locked(std::uint16_t handle, std::uint32_t segptr);
void Unlocked(std::uint16_t handle, bool freed);
// The 16-bit entry of one of the program's callbacks (0 for null).
std::uint32_t ProcEntry(const void* fn);
// An LPARAM as Windows takes it: made 16-bit where the message carries a pointer.
std::uint32_t MessageLParam(std::uint16_t msg, LPARAM lParam);
bool MessageCarriesPointer(std::uint16_t msg);
WNDCLASSA Class16(const WNDCLASSA& wc);
// The common dialogs' records with their pointers made 16-bit, and what the
// dialog answers copied back into the program's record.
CHOOSECOLORA Record16(const CHOOSECOLORA& r);
CHOOSEFONTA Record16(const CHOOSEFONTA& r);
OPENFILENAMEA Record16(const OPENFILENAMEA& r);
void CopyBack(CHOOSECOLORA& to, const CHOOSECOLORA& from);
void CopyBack(CHOOSEFONTA& to, const CHOOSEFONTA& from);
void CopyBack(OPENFILENAMEA& to, const OPENFILENAMEA& from);
// Ends the program with a message: the runtime cannot go on.
[[noreturn]] void Fail(const char* what);

struct Callback {
    const void* function;
    std::uint32_t (*call)(std::uint16_t hwnd, std::uint16_t msg, std::uint16_t wParam, std::uint32_t lParam);
};
extern const Callback kCallbacks[];
extern const unsigned kCallbackCount;
extern const unsigned kImportCount;

}  // namespace win16rt
