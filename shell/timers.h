// Timers whose interval is given in seconds (auto save, parking).
#pragma once

#include <windows.h>
#include <cstdint>

// The period in milliseconds of an interval of `seconds`, taken as the
// unsigned number the settings hold, computed in 64 bits and kept within the
// longest period one arming of the platform's timer takes.
std::uint32_t TimerPeriodMs(std::int32_t seconds);

// Starts, or restarts, timer `id` of `hWnd` for `seconds`. Where the whole
// period does not fit in one arming (the 16-bit build's 65535 ms), the timer
// is armed in steps and SecondsTimerElapsed re-arms it until all has passed.
void StartSecondsTimer(HWND hWnd, UINT_PTR id, std::int32_t seconds);

// For a WM_TIMER of a timer started by StartSecondsTimer: true when the whole
// interval has passed (the timer is then forgotten, the caller kills it);
// false when a further step was armed and the tick is to be ignored.
bool SecondsTimerElapsed(HWND hWnd, UINT_PTR id);

// Kills the timer and forgets any steps still owed.
void StopSecondsTimer(HWND hWnd, UINT_PTR id);
