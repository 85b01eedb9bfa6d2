// Timers whose interval is given in seconds (auto save, parking).
#pragma once

#include <windows.h>
#include <cstdint>
#include <vector>

// The period in milliseconds of an interval of `seconds`, taken as the
// unsigned number the settings hold, computed in 64 bits and kept within the
// longest period one arming of the platform's timer takes.
std::uint32_t TimerPeriodMs(std::int32_t seconds);

// The periods, in order, in which an interval of `seconds` is armed: one
// period in the 32-bit build; in the 16-bit build, steps of at most 65535 ms
// that add up to the whole interval. An interval of 0 is one period of 0.
std::vector<std::uint32_t> TimerSteps(std::int32_t seconds);

// Starts, or restarts, timer `id` of `hWnd` for `seconds`, armed in the steps
// TimerSteps gives.
void StartSecondsTimer(HWND hWnd, UINT_PTR id, std::int32_t seconds);

// For a WM_TIMER of a timer started by StartSecondsTimer: true when the whole
// interval has passed (the caller then kills or restarts the timer); false
// when the next step was armed and the tick is to be ignored.
bool SecondsTimerElapsed(HWND hWnd, UINT_PTR id);

// Kills the timer and forgets any steps still owed.
void StopSecondsTimer(HWND hWnd, UINT_PTR id);
