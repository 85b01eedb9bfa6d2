// The program's heap: the part of its block after .bss (the linker script
// sizes it), so that every object on it is reached by Windows through the
// block's tiles. First fit over an address-ordered free list; a freed block
// merges with its free neighbours.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "win16/rt/gate.h"

namespace win16rt {
namespace {

struct Chunk {
    std::size_t size;  // bytes of the chunk, this header included
    Chunk* next;       // the next free chunk (free chunks only)
};
constexpr std::size_t kAlign = 16;
constexpr std::size_t kHeader = 16;  // keeps the payload aligned to kAlign
static_assert(sizeof(Chunk) <= kHeader);

Chunk* freeList = nullptr;

}  // namespace

void InitHeap() {
    auto* first = reinterpret_cast<Chunk*>(boot.heapStart);
    first->size = boot.heapEnd - boot.heapStart;
    first->next = nullptr;
    freeList = first;
}

}  // namespace win16rt

using win16rt::Chunk;
using win16rt::freeList;
using win16rt::kAlign;
using win16rt::kHeader;

extern "C" void* malloc(std::size_t bytes) {
    if (bytes > 0x7FFFFFFF) return nullptr;
    const std::size_t need = (bytes + kHeader + kAlign - 1) & ~(kAlign - 1);
    for (Chunk** link = &freeList; *link; link = &(*link)->next) {
        Chunk* c = *link;
        if (c->size < need) continue;
        if (c->size - need >= kHeader + kAlign) {
            auto* rest = reinterpret_cast<Chunk*>(reinterpret_cast<char*>(c) + need);
            rest->size = c->size - need;
            rest->next = c->next;
            c->size = need;
            *link = rest;
        } else {
            *link = c->next;
        }
        return reinterpret_cast<char*>(c) + kHeader;
    }
    return nullptr;
}

extern "C" void free(void* p) {
    if (!p) return;
    auto* c = reinterpret_cast<Chunk*>(static_cast<char*>(p) - kHeader);
    Chunk* before = nullptr;
    Chunk* after = freeList;
    while (after && after < c) {
        before = after;
        after = after->next;
    }
    c->next = after;
    if (after && reinterpret_cast<char*>(c) + c->size == reinterpret_cast<char*>(after)) {
        c->size += after->size;
        c->next = after->next;
    }
    if (before && reinterpret_cast<char*>(before) + before->size == reinterpret_cast<char*>(c)) {
        before->size += c->size;
        before->next = c->next;
    } else if (before) {
        before->next = c;
    } else {
        freeList = c;
    }
}

extern "C" void* calloc(std::size_t n, std::size_t size) {
    if (size && n > 0x7FFFFFFF / size) return nullptr;
    void* p = malloc(n * size);
    if (p) std::memset(p, 0, n * size);
    return p;
}

extern "C" void* realloc(void* p, std::size_t bytes) {
    if (!p) return malloc(bytes);
    const auto* c = reinterpret_cast<Chunk*>(static_cast<char*>(p) - kHeader);
    const std::size_t had = c->size - kHeader;
    if (bytes <= had) return p;
    void* q = malloc(bytes);
    if (!q) return nullptr;
    std::memcpy(q, p, had);
    free(p);
    return q;
}

void* operator new(std::size_t bytes) {
    if (void* p = malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) { return operator new(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return malloc(bytes ? bytes : 1); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return malloc(bytes ? bytes : 1); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, std::size_t) noexcept { free(p); }
void operator delete[](void* p, std::size_t) noexcept { free(p); }
