// The one switch between the 32-bit program and the 16-bit (Windows 3.1) form.
// TAVIMEL_WIN16 is defined to 1 by the build of the 16-bit profile; every
// difference between the two programs is read from the constants below, so
// both forms compile from the same sources.
#pragma once

#include <windows.h>
#include <cstdint>

#ifndef TAVIMEL_WIN16
#define TAVIMEL_WIN16 0
#endif

namespace build {

inline constexpr bool kWin16 = TAVIMEL_WIN16 != 0;

// Captions that name the build.
inline constexpr const char* kMainCaption = kWin16 ? "Tavimel V1.41" : "Tavimel V1.41(32)";
inline constexpr const char* kPeelCaption = kWin16 ? "Tavimel" : "Tavimel(32)";

// The longest period the platform's timer takes in one arming.
// USER_TIMER_MAXIMUM is 0x7FFFFFFF on Win32; Windows 3.1 takes a 16-bit count.
inline constexpr std::uint32_t kTimerMaxPeriod = kWin16 ? 0xFFFFu : 0x7FFFFFFFu;

// Platform record sizes the 16-bit platform declares for the common dialogs.
inline constexpr unsigned kChooseColorSize = kWin16 ? 32u : sizeof(CHOOSECOLORA);
inline constexpr unsigned kOpenFileNameSize = kWin16 ? 72u : sizeof(OPENFILENAMEA);

}  // namespace build
