#include "shell/timers.h"

#include <algorithm>
#include <vector>

#include "shell/build_config.h"

namespace {

// Milliseconds still owed to timers armed in steps. Notes are few, so a
// small list does.
struct PendingTimer {
    HWND hWnd;
    UINT_PTR id;
    std::uint64_t remainingMs;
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

void StartSecondsTimer(HWND hWnd, UINT_PTR id, std::int32_t seconds) {
    Forget(hWnd, id);
    const std::uint64_t total = IntervalMs(seconds);
    const std::uint32_t first = TimerPeriodMs(seconds);
    // Only the 16-bit build keeps the rest of a long interval; the 32-bit
    // timer's longest period is more than 24 days.
    if (build::kWin16 && total > first) {
        try {
            pendingTimers.push_back({hWnd, id, total - first});
        } catch (...) {
            // Without memory for the rest, the interval ends after one step.
        }
    }
    SetTimer(hWnd, id, first, nullptr);
}

bool SecondsTimerElapsed(HWND hWnd, UINT_PTR id) {
    PendingTimer* p = FindPending(hWnd, id);
    if (!p) return true;
    const std::uint32_t step = static_cast<std::uint32_t>(std::min<std::uint64_t>(p->remainingMs, build::kTimerMaxPeriod));
    p->remainingMs -= step;
    if (p->remainingMs == 0) Forget(hWnd, id);
    SetTimer(hWnd, id, step, nullptr);
    return false;
}

void StopSecondsTimer(HWND hWnd, UINT_PTR id) {
    Forget(hWnd, id);
    KillTimer(hWnd, id);
}
