#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "shell/build_config.h"
#include "shell/timers.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

std::uint64_t Sum(const std::vector<std::uint32_t>& v) {
    return std::accumulate(v.begin(), v.end(), std::uint64_t{0});
}

LRESULT CALLBACK CountTicks(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, GetWindowLongPtrA(hWnd, GWLP_USERDATA) + 1);
        if (SecondsTimerElapsed(hWnd, wParam)) KillTimer(hWnd, wParam);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

TEST(TimerSteps, ZeroIsOnePeriodOfZero) {
    EXPECT_EQ(TimerSteps(0), std::vector<std::uint32_t>{0});
    EXPECT_EQ(TimerPeriodMs(0), 0u);
}

TEST(TimerSteps, FiveMinutesAreKeptWhole) {
    const auto steps = TimerSteps(300);
    EXPECT_EQ(Sum(steps), 300000u);
    if (build::kWin16) {
        EXPECT_EQ(steps, (std::vector<std::uint32_t>{65535, 65535, 65535, 65535, 37860}));
    } else {
        EXPECT_EQ(steps, std::vector<std::uint32_t>{300000});
    }
    for (auto s : steps) EXPECT_LE(s, build::kTimerMaxPeriod);
}

TEST(TimerSteps, HugeIntervalsDoNotOverflow) {
    // The settings are read as unsigned numbers: -1 is 4294967295 seconds.
    EXPECT_EQ(TimerPeriodMs(-1), build::kTimerMaxPeriod);
    EXPECT_EQ(TimerPeriodMs(3000000), build::kTimerMaxPeriod);  // 3e9 ms does not fit 31 bits
    EXPECT_EQ(TimerPeriodMs(2000000), build::kWin16 ? 65535u : 2000000000u);
    if (build::kWin16) {
        EXPECT_EQ(Sum(TimerSteps(86400)), 86400000u);
    } else {
        EXPECT_EQ(TimerSteps(-1), std::vector<std::uint32_t>{build::kTimerMaxPeriod});
    }
}

TEST(SecondsTimer, LongIntervalElapsesOnlyAfterItsLastStep) {
    ProgramFolder folder(false);
    WNDCLASSA wc{};
    wc.lpfnWndProc = CountTicks;
    wc.hInstance = folder.module();
    wc.lpszClassName = "TimerTestWindow";
    RegisterClassA(&wc);
    HWND hWnd = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                nullptr);
    ASSERT_NE(hWnd, nullptr);
    StartSecondsTimer(hWnd, 1, 300);
    const size_t steps = TimerSteps(300).size();
    for (size_t i = 1; i < steps; ++i) EXPECT_FALSE(SecondsTimerElapsed(hWnd, 1)) << "step " << i;
    EXPECT_TRUE(SecondsTimerElapsed(hWnd, 1));
    StopSecondsTimer(hWnd, 1);

    // A short interval really fires, once, and is then over.
    StartSecondsTimer(hWnd, 2, 0);
    EXPECT_TRUE(PumpUntil([&] { return GetWindowLongPtrA(hWnd, GWLP_USERDATA) >= 1; }, 2000));
    Pump(100);
    EXPECT_EQ(GetWindowLongPtrA(hWnd, GWLP_USERDATA), 1);
    DestroyWindow(hWnd);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}
