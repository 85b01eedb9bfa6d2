#include "shell/timers.h"

#include <algorithm>

#include "shell/build_config.h"

namespace {

// Steps still owed to timers armed in steps. Notes are few, so a small list
// does.
struct PendingTimer {
    HWND hWnd;
    UINT_PTR id;
    std::vector<std::uint32_t> steps;  // still to arm, last first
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

std::vector<std::uint32_t> TimerSteps(std::int32_t seconds) {
    if (!build::kWin16) return {TimerPeriodMs(seconds)};
    std::vector<std::uint32_t> steps;
    std::uint64_t left = IntervalMs(seconds);
    do {
        const auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, build::kTimerMaxPeriod));
        steps.push_back(step);
        left -= step;
    } while (left > 0);
    return steps;
}

void StartSecondsTimer(HWND hWnd, UINT_PTR id, std::int32_t seconds) {
    Forget(hWnd, id);
    std::uint32_t first = TimerPeriodMs(seconds);
    try {
        std::vector<std::uint32_t> steps = TimerSteps(seconds);
        first = steps.front();
        if (steps.size() > 1) {
            std::reverse(steps.begin(), steps.end());
            steps.pop_back();
            pendingTimers.push_back({hWnd, id, std::move(steps)});
        }
    } catch (...) {
        // Without memory for the steps, the interval ends after the first.
    }
    SetTimer(hWnd, id, first, nullptr);
}

bool SecondsTimerElapsed(HWND hWnd, UINT_PTR id) {
    PendingTimer* p = FindPending(hWnd, id);
    if (!p) return true;
    const std::uint32_t step = p->steps.back();
    p->steps.pop_back();
    if (p->steps.empty()) Forget(hWnd, id);
    SetTimer(hWnd, id, step, nullptr);
    return false;
}

void StopSecondsTimer(HWND hWnd, UINT_PTR id) {
    Forget(hWnd, id);
    KillTimer(hWnd, id);
}
