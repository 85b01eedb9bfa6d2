/*
 * Carries an interval too long for one arming of the platform's timer as a chain of armings.
 * StartSecondsTimer arms the first step and records the rest in pendingTimers;
 * SecondsTimerElapsed, called on the tick, arms the next. A timer without an entry is in its last
 * step, so its next tick ends the interval.
 */
#include "shell/timers.h"

#include <algorithm>
#include <vector>

#include "shell/build_config.h"

namespace {

// A timer armed in steps: how many steps are still owed after the running
// one, and the length of the last. Notes are few, so a small list does.
struct PendingTimer {
    HWND hWnd;
    UINT_PTR id;
    std::uint64_t stepsOwed;
    std::uint32_t last;
};
std::vector<PendingTimer> pendingTimers;

PendingTimer* FindPending(HWND hWnd, UINT_PTR id) {
    for (auto& p : pendingTimers)
        if (p.hWnd == hWnd && p.id == id) return &p;
    return nullptr;
}

void Forget(HWND hWnd, UINT_PTR id) {
    std::erase_if(pendingTimers, [&](const PendingTimer& p) { return p.hWnd == hWnd && p.id == id; });
}

std::uint64_t IntervalMs(std::int32_t seconds) {
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(seconds)) * 1000u;
}

}  // namespace

std::uint32_t TimerPeriodMs(std::int32_t seconds) {
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(IntervalMs(seconds), build::kTimerMaxPeriod));
}

TimerSteps TimerStepsOf(std::int32_t seconds) {
    if (!build::kWin16) return {1, TimerPeriodMs(seconds)};
    const std::uint64_t total = IntervalMs(seconds);
    // Zero would give a count of 0, and count - 1 below would wrap.
    if (total == 0) return {1, 0};
    // Rounded up: with a longest period of 65535, 120 s is 120000 ms, so count is 2 and last is
    // 54465.
    const std::uint64_t count = (total + build::kTimerMaxPeriod - 1) / build::kTimerMaxPeriod;
    return {count, static_cast<std::uint32_t>(total - (count - 1) * build::kTimerMaxPeriod)};
}

void StartSecondsTimer(HWND hWnd, UINT_PTR id, std::int32_t seconds) {
    // Steps left from an earlier start would make the new interval's tick look unfinished.
    Forget(hWnd, id);
    const TimerSteps steps = TimerStepsOf(seconds);
    if (steps.count == 1) {
        SetTimer(hWnd, id, steps.last, nullptr);
        return;
    }
    try {
        pendingTimers.push_back({hWnd, id, steps.count - 1, steps.last});
    } catch (...) {
        // Without memory for the entry, the interval ends after one step.
    }
    SetTimer(hWnd, id, build::kTimerMaxPeriod, nullptr);
}

bool SecondsTimerElapsed(HWND hWnd, UINT_PTR id) {
    PendingTimer* p = FindPending(hWnd, id);
    if (!p) return true;
    // Copied out before Forget, whose erase invalidates p.
    const std::uint32_t step = --p->stepsOwed == 0 ? p->last : build::kTimerMaxPeriod;
    if (p->stepsOwed == 0) Forget(hWnd, id);
    SetTimer(hWnd, id, step, nullptr);
    return false;
}

std::uint64_t SecondsTimerStepsOwed(HWND hWnd, UINT_PTR id) {
    const PendingTimer* p = FindPending(hWnd, id);
    return p ? p->stepsOwed : 0;
}

void StopSecondsTimer(HWND hWnd, UINT_PTR id) {
    Forget(hWnd, id);
    KillTimer(hWnd, id);
}

// Kills no timer; a later window given the same handle value would otherwise inherit the entries.
void ForgetSecondsTimers(HWND hWnd) {
    std::erase_if(pendingTimers, [hWnd](const PendingTimer& p) { return p.hWnd == hWnd; });
}
