/*
 * Checks how an interval in seconds is split into system timer periods no longer than
 * build::kTimerMaxPeriod. The TimerSteps tests cover the arithmetic alone, as a count of steps and
 * the length of the last one, with separate expectations for the 16-bit and the Win32 build. The
 * SecondsTimer tests then start timers on real windows and follow the steps still owed, which are
 * looked up by window and timer id.
 */
#include <gtest/gtest.h>


#include "shell/app.h"
#include "shell/build_config.h"
#include "shell/timers.h"
#include "tests/support/harness.h"

using namespace testing_support;

namespace {

// Counts WM_TIMER messages in the window's user data, which the test reads back. The timer is
// killed only once SecondsTimerElapsed reports the last step, so earlier steps let it go on
// firing.
LRESULT CALLBACK CountTicks(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_TIMER) {
        SetWindowLongPtrA(hWnd, GWLP_USERDATA, GetWindowLongPtrA(hWnd, GWLP_USERDATA) + 1);
        if (SecondsTimerElapsed(hWnd, wParam)) KillTimer(hWnd, wParam);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

// All steps but the last are full periods: 4 * 65535 + 37860 = 300000. The count must be at least
// 1.
std::uint64_t TotalMs(const TimerSteps& steps) { return (steps.count - 1) * build::kTimerMaxPeriod + steps.last; }

TEST(TimerSteps, ZeroIsOnePeriodOfZero) {
    EXPECT_EQ(TimerStepsOf(0), (TimerSteps{1, 0}));
    EXPECT_EQ(TimerPeriodMs(0), 0u);
}

TEST(TimerSteps, FiveMinutesAreKeptWhole) {
    const TimerSteps steps = TimerStepsOf(300);
    EXPECT_EQ(TotalMs(steps), 300000u);
    if (build::kWin16) {
        // 65535, 65535, 65535, 65535, 37860.
        EXPECT_EQ(steps, (TimerSteps{5, 37860}));
    } else {
        EXPECT_EQ(steps, (TimerSteps{1, 300000}));
    }
    EXPECT_LE(steps.last, build::kTimerMaxPeriod);
    if (build::kWin16) {
        // 131000 ms is one full step of 65535 and a rest of 65465.
        EXPECT_EQ(TimerStepsOf(131), (TimerSteps{2, 65465}));
        // An interval of exactly whole steps ends with a whole step, never one of 0.
        EXPECT_EQ(TimerStepsOf(13107), (TimerSteps{200, 65535}));
    }
}

TEST(TimerSteps, HugeIntervalsDoNotOverflow) {
    // The settings are read as unsigned numbers: -1 is 4294967295 seconds.
    EXPECT_EQ(TimerPeriodMs(-1), build::kTimerMaxPeriod);
    EXPECT_EQ(TimerPeriodMs(3000000), build::kTimerMaxPeriod);  // 3e9 ms does not fit 31 bits
    EXPECT_EQ(TimerPeriodMs(2000000), build::kWin16 ? 65535u : 2000000000u);
    if (build::kWin16) {
        EXPECT_EQ(TotalMs(TimerStepsOf(86400)), 86400000u);
        // 4294967295000 ms are 65537000 steps of 65535 ms: a count, not a
        // list of 65 million entries.
        EXPECT_EQ(TimerStepsOf(-1), (TimerSteps{65537000, 65535}));
    } else {
        EXPECT_EQ(TimerStepsOf(-1), (TimerSteps{1, build::kTimerMaxPeriod}));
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
    const std::uint64_t steps = TimerStepsOf(300).count;
    // Each SecondsTimerElapsed call uses up one step; with five steps the owed count reads 4, 3,
    // 2, 1 here and 0 after the loop. With a single step the loop is skipped.
    for (std::uint64_t i = 1; i < steps; ++i) {
        EXPECT_EQ(SecondsTimerStepsOwed(hWnd, 1), steps - i);
        EXPECT_FALSE(SecondsTimerElapsed(hWnd, 1)) << "step " << i;
    }
    EXPECT_EQ(SecondsTimerStepsOwed(hWnd, 1), 0u);
    EXPECT_TRUE(SecondsTimerElapsed(hWnd, 1));
    StopSecondsTimer(hWnd, 1);

    // A short interval really fires, once, and is then over.
    StartSecondsTimer(hWnd, 2, 0);
    EXPECT_TRUE(PumpUntil([&] { return GetWindowLongPtrA(hWnd, GWLP_USERDATA) >= 1; }, 2000));
    // Gives a timer that was not killed time to fire again and spoil the count of 1.
    Pump(100);
    EXPECT_EQ(GetWindowLongPtrA(hWnd, GWLP_USERDATA), 1);
    DestroyWindow(hWnd);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

TEST(SecondsTimer, StepsOwedToANoteGoWithIt) {
    ProgramFolder folder(false);
    HWND note = MakeNote(100, 100, 120, 40);
    ASSERT_NE(note, nullptr);
    // The longest wait the settings can hold.
    StartSecondsTimer(note, IDT_PARK, -1);
    // The step already running is not owed, hence one less than the count.
    EXPECT_EQ(SecondsTimerStepsOwed(note, IDT_PARK), build::kWin16 ? 65537000u - 1 : 0u);
    DestroyWindow(note);
    EXPECT_EQ(SecondsTimerStepsOwed(note, IDT_PARK), 0u);
}
