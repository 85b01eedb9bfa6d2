// Timers whose interval is given in seconds (auto save, parking).
#pragma once

#include <windows.h>
#include <cstdint>

// The period in milliseconds of an interval of `seconds`, taken as the
// unsigned number the settings hold, computed in 64 bits and kept within the
// longest period one arming of the platform's timer takes.
std::uint32_t TimerPeriodMs(std::int32_t seconds);

// How an interval of `seconds` is armed: `count` periods, each of the
// longest period but the last, which is `last` milliseconds. One period in
// the 32-bit build; in the 16-bit build, steps of at most 65535 ms that add
// up to the whole interval. An interval of 0 is one period of 0.
struct TimerSteps {
    std::uint64_t count;
    std::uint32_t last;
    bool operator==(const TimerSteps&) const = default;
};
TimerSteps TimerStepsOf(std::int32_t seconds);

// Starts, or restarts, timer `id` of `hWnd` for `seconds`, armed in the steps
// TimerStepsOf gives.
void StartSecondsTimer(HWND hWnd, UINT_PTR id, std::int32_t seconds);

// For a WM_TIMER of a timer started by StartSecondsTimer: true when the whole
// interval has passed (the caller then kills or restarts the timer); false
// when the next step was armed and the tick is to be ignored.
bool SecondsTimerElapsed(HWND hWnd, UINT_PTR id);

// The steps still to be armed after the running one (0 when none are owed).
std::uint64_t SecondsTimerStepsOwed(HWND hWnd, UINT_PTR id);

// Kills the timer and forgets any steps still owed.
void StopSecondsTimer(HWND hWnd, UINT_PTR id);

// Forgets the steps owed to every timer of a window that is going.
void ForgetSecondsTimers(HWND hWnd);
