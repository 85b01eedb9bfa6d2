// What the tests of the monitor display share: the two layouts it is started
// with (an 800 x 600 monitor right or left of the 1024 x 768 primary), the
// check that the system shows the layout before a test relies on it,
// switching the second output off and on while a test runs, real mouse
// input anywhere on the desktop, and where a note is in each program.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell/build_config.h"
#include "tests/support/harness.h"

namespace monitor_tests {

inline constexpr RECT kPrimary{0, 0, 1024, 768};

// The size of the notes these tests place: that of a new note.
inline constexpr int kW = 128;
inline constexpr int kH = 32;

// Where a note is, or comes to rest: in the 32- and 64-bit programs, and in
// the 16-bit one, which knows one screen, the primary, and keeps its notes on
// it.
struct Place {
    POINT wide;
    POINT win16;
    POINT expected() const { return build::kWin16 ? win16 : wide; }
};

enum class Side { Right, Left };

// The side the test script put the second monitor on (TAVIMEL_MONITORS).
inline Side SecondSide() {
    char value[16] = "";
    GetEnvironmentVariableA("TAVIMEL_MONITORS", value, sizeof value);
    return lstrcmpA(value, "left") == 0 ? Side::Left : Side::Right;
}

// The second monitor: right of the primary, or left of it at negative x. The
// two have different heights, so the desktop has a gap below the second.
inline RECT SecondMonitor() {
    return SecondSide() == Side::Left ? RECT{-800, 0, 0, 600} : RECT{1024, 0, 1824, 600};
}

using testing_support::RectText;

struct MonitorSeen {
    RECT rect;
    bool primary;
};

inline BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM lp) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info))
        reinterpret_cast<std::vector<MonitorSeen>*>(lp)->push_back(
            {info.rcMonitor, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

inline std::vector<MonitorSeen> Monitors() {
    std::vector<MonitorSeen> seen;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&seen));
    return seen;
}

// Whether the system shows exactly the primary and, when `withSecond`, the
// second monitor of the layout.
inline bool ShowsLayout(bool withSecond) {
    const std::vector<MonitorSeen> seen = Monitors();
    const int count = withSecond ? 2 : 1;
    if (GetSystemMetrics(SM_CMONITORS) != count || static_cast<int>(seen.size()) != count) return false;
    bool primary = false, second = !withSecond;
    for (const MonitorSeen& m : seen) {
        const RECT wanted = m.primary ? kPrimary : SecondMonitor();
        if (EqualRect(&m.rect, &wanted)) (m.primary ? primary : second) = true;
    }
    return primary && second;
}

inline ::testing::AssertionResult LayoutShown(bool withSecond) {
    // A layout just changed reaches this process a moment later.
    if (testing_support::PumpUntil([&] { return ShowsLayout(withSecond); }, 10000))
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the system shows " << GetSystemMetrics(SM_CMONITORS) << " monitor(s):";
    for (const MonitorSeen& m : Monitors()) failure << " " << RectText(m.rect) << (m.primary ? " primary" : "");
    failure << "; wanted the primary " << RectText(kPrimary);
    if (withSecond) failure << " and " << RectText(SecondMonitor());
    return failure;
}

// Every test of this display checks the layout before it relies on it.
inline ::testing::AssertionResult TwoMonitorsShown() { return LayoutShown(true); }

// Switches the second output off or back on (on the side of the layout)
// through the test script's layout tool, and waits until this process sees
// the change. Windows broadcasts WM_DISPLAYCHANGE then; Wine does not, so a
// test sends it itself.
inline ::testing::AssertionResult SwitchSecondOutput(bool on) {
    char tool[MAX_PATH] = "";
    if (!GetEnvironmentVariableA("TAVIMEL_MONITOR_LAYOUT", tool, sizeof tool))
        return ::testing::AssertionFailure() << "TAVIMEL_MONITOR_LAYOUT is not set";
    const char* layout = !on ? "off" : SecondSide() == Side::Left ? "left" : "right";
    if (!on) {
        // Wine's server does not live through an output going away under
        // the pointer: it is brought onto the primary first.
        testing_support::MouseMoveTo(kPrimary.right / 2, kPrimary.bottom / 2);
        POINT at{};
        if (!testing_support::PumpUntil(
                [&] { return GetCursorPos(&at) && at.x == kPrimary.right / 2 && at.y == kPrimary.bottom / 2; }, 5000))
            return ::testing::AssertionFailure() << "the pointer did not come onto the primary";
    }
    testing_support::TempDir scratch;
    if (!testing_support::RunShell(scratch, std::string("'") + tool + "' " + layout + " >/dev/null"))
        return ::testing::AssertionFailure() << "the layout tool " << tool << " " << layout << " failed";
    return LayoutShown(on);
}

// Puts the second output back on when the test ends, however it ends.
class SecondOutputBack {
public:
    SecondOutputBack() = default;
    ~SecondOutputBack() {
        if (!ShowsLayout(true)) {
            EXPECT_TRUE(SwitchSecondOutput(true));
        }
    }
    SecondOutputBack(const SecondOutputBack&) = delete;
    SecondOutputBack& operator=(const SecondOutputBack&) = delete;
};

// WM_DISPLAYCHANGE as Windows broadcasts it to every top-level window: the
// colour depth and the primary monitor's size.
inline void SendDisplayChange(const std::vector<HWND>& windows) {
    HDC screen = GetDC(nullptr);
    const WPARAM bits = static_cast<WPARAM>(GetDeviceCaps(screen, BITSPIXEL));
    ReleaseDC(nullptr, screen);
    const LPARAM size = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    for (HWND hWnd : windows) {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(hWnd, WM_DISPLAYCHANGE, bits, size, SMTO_NORMAL, 5000, &result);
    }
}

}  // namespace monitor_tests
