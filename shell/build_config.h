// The one switch between the 32-bit program and the 16-bit (Windows 3.1) form.
// TAVIMEL_WIN16 is defined to 1 by the build of the 16-bit profile; every
// difference between the two programs is read from the constants below, so
// both forms compile from the same sources.
#pragma once

#include <windows.h>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "shell/win16_records.h"
#include "tavimel_version.h"

#ifndef TAVIMEL_WIN16
#define TAVIMEL_WIN16 0
#endif

namespace build {

inline constexpr bool kWin16 = TAVIMEL_WIN16 != 0;

// The main window's caption names the build and its version.
inline constexpr bool kWin64 = sizeof(void*) == 8;
inline constexpr const char* kMainCaption = kWin16   ? "Tavimel V" TAVIMEL_VERSION_TEXT
                                            : kWin64 ? "Tavimel V" TAVIMEL_VERSION_TEXT "(64)"
                                                     : "Tavimel V" TAVIMEL_VERSION_TEXT "(32)";

// The longest period the platform's timer takes in one arming.
// USER_TIMER_MAXIMUM is 0x7FFFFFFF on Win32; Windows 3.1 takes a 16-bit count.
inline constexpr std::uint32_t kTimerMaxPeriod = kWin16 ? 0xFFFFu : 0x7FFFFFFFu;

// Windows 3.1 has no hard links: the 16-bit program keeps the file a save
// replaces by copying it aside, where Win32 links a second name to it.
inline constexpr bool kHardLinks = !kWin16;

// The program runs on Windows 3.1 itself (the NE file, whose platform
// header has no Win32), rather than as the 16-bit profile on Win32: there
// are no kernel objects, and Windows names a previous instance itself.
#ifdef _WIN32
inline constexpr bool kWin16Platform = false;
#else
inline constexpr bool kWin16Platform = kWin16;
#endif

// The platform's integer, where the 16-bit program has 16 bits (the note
// record's integers, the AutoSave setting).
using PlatformInt = std::conditional_t<kWin16, std::int16_t, int>;

// lStructSize of the common dialogs' records: the size of the record of the
// platform the program runs on. The 16-bit program passes the 32 and 72 bytes
// of win16::ChooseColor and win16::OpenFileName; the profile runs on Win32
// and calls the Win32 dialogs, which refuse those sizes, so it passes the
// Win32 sizes as the 32-bit program does. The open-file record is the form
// OPENFILENAME_SIZE_VERSION_400A names (76 bytes on i686), not the longer
// sizeof of newer headers; written out here so that it is a constant.
inline constexpr unsigned kChooseColorSize = sizeof(CHOOSECOLORA);
inline constexpr unsigned kOpenFileNameSize =
    offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(OPENFILENAMEA::lpTemplateName);
inline constexpr unsigned kChooseColorSize16 = sizeof(win16::ChooseColor);
inline constexpr unsigned kOpenFileNameSize16 = sizeof(win16::OpenFileName);
#ifdef _WIN32
static_assert(sizeof(void*) != 4 || (kChooseColorSize == 36 && kOpenFileNameSize == 76),
              "the Win32 records are 36 and 76 bytes");
#else
static_assert(kChooseColorSize == kChooseColorSize16 && kOpenFileNameSize == kOpenFileNameSize16,
              "the Windows 3.1 records are the 16-bit ones");
#endif

}  // namespace build
