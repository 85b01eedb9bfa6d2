// What a long session is watched by: the process's private memory and its
// GDI and USER objects.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>

namespace soak {

// Private bytes: the memory committed to this process alone. Windows gives
// it as PrivateUsage and as PagefileUsage alike; Wine fills in only the
// second (from the process's resident anonymous memory and its swap).
inline SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc))
        return 0;
    return pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
}

struct GdiObjects {
    int total = 0;
    int bitmaps = 0;
    int brushes = 0;
    int fonts = 0;
    int pens = 0;
    int dcs = 0;      // window, memory and metafile DCs
    int regions = 0;
    int other = 0;
};

// The GDI objects of this process, found by asking every slot of its handle
// table for the type of its object: a handle whose upper half is zero stands
// for whatever object the slot holds (Wine's gdi32 and win32u accept it in
// place of the full handle). Wine's GetGuiResources always answers 0.
inline GdiObjects CountGdiObjects() {
    GdiObjects g;
    for (UINT_PTR slot = 1; slot < 0x10000; ++slot) {
        const DWORD type = GetObjectType(reinterpret_cast<HGDIOBJ>(slot));
        if (!type) continue;
        ++g.total;
        switch (type) {
        case OBJ_BITMAP: ++g.bitmaps; break;
        case OBJ_BRUSH: ++g.brushes; break;
        case OBJ_FONT: ++g.fonts; break;
        case OBJ_PEN:
        case OBJ_EXTPEN: ++g.pens; break;
        case OBJ_DC:
        case OBJ_MEMDC:
        case OBJ_METADC:
        case OBJ_ENHMETADC: ++g.dcs; break;
        case OBJ_REGION: ++g.regions; break;
        default: ++g.other; break;
        }
    }
    return g;
}

struct UserObjects {
    int total = 0;
    int windows = 0;
    int menus = 0;
    int icons = 0;
    int cursors = 0;
};

// The USER objects of this process, found the same way in the table of user
// handles (slots 0x20, 0x22, ... with a zero upper half): windows of this
// process, menus, and icons and cursors.
inline UserObjects CountUserObjects() {
    UserObjects u;
    const DWORD self = GetCurrentProcessId();
    for (UINT_PTR handle = 0x20; handle < 0x10000; handle += 2) {
        DWORD pid = 0;
        if (IsWindow(reinterpret_cast<HWND>(handle))) {
            GetWindowThreadProcessId(reinterpret_cast<HWND>(handle), &pid);
            if (pid == self) ++u.windows;
            continue;
        }
        if (IsMenu(reinterpret_cast<HMENU>(handle))) {
            ++u.menus;
            continue;
        }
        ICONINFO ii{};
        if (GetIconInfo(reinterpret_cast<HICON>(handle), &ii)) {
            if (ii.hbmMask) DeleteObject(ii.hbmMask);
            if (ii.hbmColor) DeleteObject(ii.hbmColor);
            ++(ii.fIcon ? u.icons : u.cursors);
        }
    }
    u.total = u.windows + u.menus + u.icons + u.cursors;
    return u;
}

struct Sample {
    int ops = 0;
    SIZE_T privateBytes = 0;
    DWORD guiGdi = 0;   // GetGuiResources
    DWORD guiUser = 0;
    GdiObjects gdi;
    UserObjects user;
};

inline Sample TakeSample(int ops) {
    Sample s;
    s.ops = ops;
    s.guiGdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    s.guiUser = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    s.gdi = CountGdiObjects();
    s.user = CountUserObjects();
    s.privateBytes = PrivateBytes();
    return s;
}

inline void PrintSample(const char* when, const Sample& s) {
    std::printf("%-6s %6d ops  private %8.2f MB  GDI %4d (bitmaps %d, brushes %d, fonts %d, pens %d, DCs %d, "
                "regions %d, other %d)  USER %4d (windows %d, menus %d, icons %d, cursors %d)  GetGuiResources %lu/%lu\n",
                when, s.ops, s.privateBytes / 1048576.0, s.gdi.total, s.gdi.bitmaps, s.gdi.brushes, s.gdi.fonts,
                s.gdi.pens, s.gdi.dcs, s.gdi.regions, s.gdi.other, s.user.total, s.user.windows, s.user.menus,
                s.user.icons, s.user.cursors, s.guiGdi, s.guiUser);
    std::fflush(stdout);
}

}  // namespace soak
