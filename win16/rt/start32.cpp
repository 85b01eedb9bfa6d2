// The 32-bit program's start and its callbacks: what win16_enter32 calls.
#include "win16/rt/gate.h"

extern "C" {
typedef void (*InitFunction)();
extern InitFunction __init_array_start[];
extern InitFunction __init_array_end[];
extern char __eh_frame_start[];
void __register_frame_info(const void* begin, void* object);
std::uint32_t win16_dispatch(std::uint32_t index, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                             std::uint32_t d);
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

namespace win16rt {
void ForgetFlatPointer(std::uint32_t segptr);
void InitHeap();
}  // namespace win16rt

namespace {

using win16rt::boot;

constexpr std::uint32_t kStartIndex = 0xFFFFFFFFu;

// The unwinder's record of the image's frame tables (its "struct object",
// which it fills in; 6 words on i386, kept larger).
std::uint32_t frameObject[16];

std::uint32_t Start() {
    win16rt::InitHeap();
    __register_frame_info(__eh_frame_start, frameObject);
    for (InitFunction* f = __init_array_start; f != __init_array_end; ++f) (*f)();
    const int result = WinMain(static_cast<HINSTANCE>(win16rt::HandleOf(boot.hInstance)),
                               static_cast<HINSTANCE>(win16rt::HandleOf(boot.hPrevInstance)),
                               static_cast<LPSTR>(win16rt::FlatPointer(boot.cmdLine)), boot.nCmdShow);
    return static_cast<std::uint32_t>(result);
}

}  // namespace

// A callback: the record a message's LPARAM points at is reached through its
// own selector for as long as the callback lasts, so that the program reads
// it and passes the same pointer on (DefWindowProc) as it came.
std::uint32_t win16_dispatch(std::uint32_t index, std::uint32_t hwnd, std::uint32_t msg, std::uint32_t wParam,
                             std::uint32_t lParam) {
    if (index == kStartIndex) return Start();
    if (index >= win16rt::kCallbackCount) win16rt::Fail("Windows called an unknown procedure.");
    const auto& callback = win16rt::kCallbacks[index];
    const std::uint16_t message = static_cast<std::uint16_t>(msg);
    if (!lParam || !win16rt::MessageCarriesPointer(message))
        return callback.call(static_cast<std::uint16_t>(hwnd), message, static_cast<std::uint16_t>(wParam), lParam);
    const std::uint32_t flat = reinterpret_cast<std::uint32_t>(win16rt::FlatPointer(lParam));
    const std::uint32_t result =
        callback.call(static_cast<std::uint16_t>(hwnd), message, static_cast<std::uint16_t>(wParam), flat);
    win16rt::ForgetFlatPointer(lParam);
    return result;
}
