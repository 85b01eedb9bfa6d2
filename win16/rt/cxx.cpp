// What the C++ runtime (libsupc++ and the unwinder, linked from GCC's 32-bit
// libraries) and the library's headers need from the system: an end for a
// fault the program cannot go on from, no destructors at exit (the task ends
// with WinMain), one static image for the unwinder to search, and the
// library's out-of-line pieces the program uses.
#include <windows.h>

#include <exception>
#include <new>
#include <string>

#include "win16/rt/gate.h"

namespace win16rt {

void Fail(const char* what) {
    FatalAppExit(0, what);
    for (;;) {
    }
}

}  // namespace win16rt

extern "C" {

void abort() { win16rt::Fail("Tavimel ended on an internal fault."); }

// The task's end releases everything; nothing is destroyed at exit.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
int atexit(void (*)()) { return 0; }
void* __dso_handle = nullptr;

// The unwinder finds the frame tables through __register_frame_info at
// start-up; there are no shared objects to walk.
int dl_iterate_phdr(int (*)(void*, std::size_t, void*), void*) { return 0; }

int* __errno_location() {
    static int error = 0;
    return &error;
}

}  // extern "C"

namespace __cxxabiv1 {
// An exception that no handler takes ends the program (no verbose handler:
// there is no console to write to).
std::terminate_handler __terminate_handler = abort;
}  // namespace __cxxabiv1

namespace std {

void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_alloc(); }
// A string or a vector longer than memory holds: taken for the want of memory.
void __throw_length_error(const char*) { throw bad_alloc(); }
// A position past a string's end is a fault of the program; like any other
// exception it reaches the window procedure's handler, which drops the message.
void __throw_logic_error(const char*) { throw exception(); }
void __throw_out_of_range(const char*) { throw exception(); }
void __throw_out_of_range_fmt(const char*, ...) { throw exception(); }
void __throw_invalid_argument(const char*) { throw exception(); }

// The library declares these extern; the program is their only user here.
template class basic_string<char>;

}  // namespace std

// The exceptions being handled: libsupc++ keeps them per thread, in thread
// storage reached through GS, which this program has not got; it has one
// thread.
namespace {
struct EhGlobals {
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};
EhGlobals ehGlobals;
}  // namespace

extern "C" EhGlobals* __cxa_get_globals() noexcept { return &ehGlobals; }
extern "C" EhGlobals* __cxa_get_globals_fast() noexcept { return &ehGlobals; }
