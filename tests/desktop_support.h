// What the tests on a desktop with a window manager and a system tray share:
// the X side of the program's windows (each a managed X window), real X
// input through xdotool, what is on the screen, the taskbar's buttons and
// the notification-area icon.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e_support.h"
#include "tests/support/harness.h"

namespace desktop {

using testing_support::PumpUntil;
using testing_support::RunShell;
using testing_support::TempDir;

// The X window that Wine shows a top-level window as (0 when it has none).
inline unsigned long XWindowOf(HWND hWnd) {
    return static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(GetPropA(hWnd, "__wine_x11_whole_window")));
}

inline std::string Hex(unsigned long xid) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", xid);
    return text;
}

// Whether the X server shows the window: mapped, and every window above it
// up to the root mapped too (the manager's frame).
inline bool XViewable(const TempDir& dir, HWND hWnd) {
    const unsigned long xid = XWindowOf(hWnd);
    return xid && RunShell(dir, "xwininfo -id " + Hex(xid) + " | grep -q 'Map State: IsViewable'");
}

// The state the manager gives the window ("Normal", "Iconic").
inline bool XStateIs(const TempDir& dir, HWND hWnd, const char* state) {
    const unsigned long xid = XWindowOf(hWnd);
    return xid && RunShell(dir, "xprop -id " + Hex(xid) + " WM_STATE | grep -q 'window state: " + state + "'");
}

// Whether the window's _NET_WM_STATE holds `state` (e.g. "_NET_WM_STATE_ABOVE").
inline bool XNetState(const TempDir& dir, HWND hWnd, const char* state) {
    const unsigned long xid = XWindowOf(hWnd);
    return xid && RunShell(dir, "xprop -id " + Hex(xid) + " _NET_WM_STATE | grep -qw " + state);
}

// Real input, as the X server gets it from a user.
inline bool XClick(const TempDir& dir, POINT at) {
    return RunShell(dir, "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1");
}
inline bool XMouseTo(const TempDir& dir, POINT at) {
    return RunShell(dir, "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
}

inline POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// What is on top at a point of the screen.
inline COLORREF ScreenPixel(POINT at) {
    HDC screen = GetDC(nullptr);
    const COLORREF colour = GetPixel(screen, at.x, at.y);
    ReleaseDC(nullptr, screen);
    return colour;
}

// The size of the X screen (0 x 0 when it cannot be read).
inline SIZE XScreenSize(const TempDir& dir) {
    const std::string out = dir.file("screen.txt");
    SIZE size{0, 0};
    if (RunShell(dir, "xwininfo -root | sed -n 's/^ *\\(Width\\|Height\\): *//p' | tr '\\n' ' ' > '" +
                          testing_support::UnixPath(out) + "'"))
        std::sscanf(testing_support::ReadFileBytes(out).c_str(), "%ld %ld", &size.cx, &size.cy);
    return size;
}

// The centre of the taskbar's leftmost button (icewm's task pane lists the
// windows in the order they were first shown: the main window first), or
// (-1, -1).
inline POINT FirstTaskButton(const TempDir& dir) {
    const std::string out = dir.file("task-button.txt");
    const std::string script =
        "pane=$(xwininfo -root -tree | sed -n 's/^ *\\(0x[0-9a-f]*\\) \"TaskPane\".*/\\1/p' | head -n 1)\n"
        "[ -n \"$pane\" ] || exit 1\n"
        // Each child: WIDTHxHEIGHT+X+Y  +ABSX+ABSY; the leftmost on screen.
        "xwininfo -id \"$pane\" -children | sed -n 's/.* \\([0-9]*\\)x\\([0-9]*\\)+-*[0-9]*+-*[0-9]*  *+\\(-*[0-9]*\\)+\\(-*[0-9]*\\)$/\\3 \\4 \\1 \\2/p' |"
        " sort -n | head -n 1 | awk '{ print $1 + int($3 / 2), $2 + int($4 / 2) }' > '" +
        testing_support::UnixPath(out) + "'\n";
    POINT at{-1, -1};
    if (!RunShell(dir, script)) return at;
    std::sscanf(testing_support::ReadFileBytes(out).c_str(), "%ld %ld", &at.x, &at.y);
    return at;
}

// The notification-area icon that Wine docks into the manager's tray (the
// display has only Tavimel's), or null.
inline BOOL CALLBACK FindTrayIconWindow(HWND hWnd, LPARAM lParam) {
    char cls[64];
    if (!GetClassNameA(hWnd, cls, sizeof cls) || lstrcmpA(cls, "__winex11_tray_icon") != 0) return TRUE;
    if (!IsWindowVisible(hWnd)) return TRUE;
    *reinterpret_cast<HWND*>(lParam) = hWnd;
    return FALSE;
}
inline HWND TrayIconWindow() {
    HWND found = nullptr;
    EnumChildWindows(GetDesktopWindow(), FindTrayIconWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Visible top-level windows of a class, of any process.
inline BOOL CALLBACK CollectShown(HWND hWnd, LPARAM lParam) {
    auto& search = *reinterpret_cast<std::pair<const char*, std::vector<HWND>>*>(lParam);
    char cls[64];
    if (IsWindowVisible(hWnd) && GetClassNameA(hWnd, cls, sizeof cls) && lstrcmpA(cls, search.first) == 0)
        search.second.push_back(hWnd);
    return TRUE;
}
inline std::vector<HWND> ShownWindows(const char* cls) {
    std::pair<const char*, std::vector<HWND>> search{cls, {}};
    EnumWindows(CollectShown, reinterpret_cast<LPARAM>(&search));
    return search.second;
}

}  // namespace desktop
