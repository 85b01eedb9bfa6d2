// Fault injection for the tests: this program's imports of one system
// function pointed elsewhere while an ImportPatch lives. The program's library
// is linked into the test program, so its calls go there too, and the
// system's own modules are not touched.
#pragma once

#include <windows.h>

#include <vector>

namespace patch_support {

class ImportPatch {
public:
    ImportPatch(const char* module, const char* name, const void* replacement) {
        original_ = reinterpret_cast<UINT_PTR>(GetProcAddress(GetModuleHandleA(module), name));
        if (!original_) return;
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
            base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d)
            for (auto* t = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk); t->u1.Function; ++t)
                if (t->u1.Function == original_) {
                    Write(&t->u1.Function, reinterpret_cast<UINT_PTR>(replacement));
                    slots_.push_back(&t->u1.Function);
                }
    }
    ~ImportPatch() {
        for (auto* slot : slots_) Write(slot, original_);
    }
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;
    bool installed() const { return !slots_.empty(); }
    template <typename F>
    F original() const {
        return reinterpret_cast<F>(original_);
    }

private:
    using Slot = decltype(IMAGE_THUNK_DATA{}.u1.Function);
    static void Write(Slot* slot, UINT_PTR value) {
        DWORD old = 0;
        VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
        *slot = value;
        VirtualProtect(slot, sizeof *slot, old, &old);
    }
    UINT_PTR original_ = 0;
    std::vector<Slot*> slots_;
};

}  // namespace patch_support
