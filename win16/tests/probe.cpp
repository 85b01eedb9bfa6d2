// A 16-bit program made by the toolchain, which calls Windows 3.1 with known
// arguments and checks what comes back: the order and widths of the words the
// glue pushes, results widened as their kinds say, pointers into the image,
// the stack, the heap and locked global blocks, a callback with a record
// Windows points at, an exception caught inside a callback, the C++ library.
// Its exit code is 0 when every check held, otherwise the number of the first
// that failed; its own folder gets PROBE.INI.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

int failed = 0;
void Check(int number, bool ok) {
    if (!ok && !failed) failed = number;
}

constexpr UINT kProbeMessage = WM_USER + 7;
int windowPosChanging = 0;
SHORT seenWidth = 0;
bool thrownAndCaught = false;
const char kCaption[] = "Probe caption";

LRESULT HandleProbe(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case kProbeMessage:
        // The words arrive in their places: wParam 16 bits, lParam 32.
        return static_cast<LRESULT>(wParam) * 3 + lParam;
    case WM_WINDOWPOSCHANGING: {
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        ++windowPosChanging;
        if (pos && !(pos->flags & SWP_NOSIZE)) seenWidth = pos->cx;
        break;
    }
    case WM_USER + 8:
        throw std::bad_alloc();
    default:
        break;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace

extern "C" LRESULT CALLBACK MainWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        return HandleProbe(hWnd, msg, wParam, lParam);
    } catch (const std::bad_alloc&) {
        thrownAndCaught = true;
        return 77;
    }
}
extern "C" LRESULT CALLBACK ChildWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}
extern "C" INT_PTR CALLBACK TextInput(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
extern "C" INT_PTR CALLBACK ConfigDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

namespace {

std::string globalText = "made before WinMain";

void CheckArithmetic() {
    // Three signed words: their order shows in the result, and so does the
    // sign of a negative one and of the result.
    Check(1, MulDiv(300, 7, 5) == 420);
    Check(2, MulDiv(-300, 7, 5) == -420);
    Check(3, MulDiv(5, 300, 7) == 214);
    Check(4, GetSystemMetrics(SM_CXSCREEN) > 0 && GetSystemMetrics(SM_CYSCREEN) > 0);
    const DWORD t0 = GetTickCount();
    Check(5, GetTickCount() - t0 < 60000);
}

void CheckProfile(const std::string& folder) {
    // Four far strings, one from the heap, two from the image, one from the stack.
    const std::string ini = folder + "PROBE.INI";
    char value[] = "4660";
    Check(10, WritePrivateProfileStringA("Probe", "Number", value, ini.c_str()) != 0);
    Check(11, GetPrivateProfileIntA("Probe", "Number", 7, ini.c_str()) == 4660);
    Check(12, GetPrivateProfileIntA("Probe", "Missing", 65535, ini.c_str()) == 65535);
}

void CheckGlobalBlock(const std::string& folder) {
    // A block over 64 KB, locked as a plain pointer and filled through it;
    // then handed back to Windows as a pointer (a profile string inside it).
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 100000);
    Check(20, h != nullptr);
    if (!h) return;
    Check(21, GlobalSize(h) >= 100000);
    auto* bytes = static_cast<BYTE*>(GlobalLock(h));
    Check(22, bytes != nullptr);
    if (bytes) {
        bool zero = true;
        for (DWORD i = 0; i < 100000; ++i) zero = zero && bytes[i] == 0;
        Check(23, zero);
        for (DWORD i = 0; i < 100000; ++i) bytes[i] = static_cast<BYTE>(i * 7);
        DWORD sum = 0;
        for (DWORD i = 0; i < 100000; ++i) sum += bytes[i];
        Check(24, sum == 12749008);
        // A string past the first 64 KB of the block, read by Windows through
        // the block's second selector.
        std::strcpy(reinterpret_cast<char*>(bytes + 70000), "31415");
        const std::string ini = folder + "PROBE.INI";
        Check(25, WritePrivateProfileStringA("Probe", "Far", reinterpret_cast<char*>(bytes + 70000), ini.c_str()) &&
                      GetPrivateProfileIntA("Probe", "Far", 0, ini.c_str()) == 31415);
        GlobalUnlock(h);
    }
    Check(26, GlobalFree(h) == nullptr);
    // A block's size is the size asked for, not Windows' rounded one.
    HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, 17);
    Check(27, small && GlobalSize(small) == 17);
    HGLOBAL grown = small ? GlobalReAlloc(small, 40, GMEM_MOVEABLE) : nullptr;
    Check(28, grown && GlobalSize(grown) == 40);
    if (grown) GlobalFree(grown);
}

void CheckWindow(HINSTANCE hInstance) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = hInstance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = "ProbeClass";
    Check(30, wc.hCursor != nullptr);
    Check(31, RegisterClassA(&wc) != 0);
    HWND hWnd = CreateWindowExA(0, "ProbeClass", kCaption, WS_POPUP, 10, 20, 120, 80, nullptr, nullptr, hInstance,
                                nullptr);
    Check(32, hWnd != nullptr);
    if (!hWnd) return;
    Check(33, SendMessageA(hWnd, kProbeMessage, 0xFFFE, 0x12340000) == 0xFFFE * 3 + 0x12340000);
    RECT rc{};
    GetWindowRect(hWnd, &rc);
    Check(34, rc.left == 10 && rc.top == 20 && rc.right == 130 && rc.bottom == 100);
    // The record Windows points at reaches the procedure, which passes the
    // same pointer on to DefWindowProc.
    SetWindowPos(hWnd, nullptr, 0, 0, 200, 90, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Check(35, windowPosChanging > 0 && seenWidth == 200);
    GetWindowRect(hWnd, &rc);
    Check(36, rc.right - rc.left == 200 && rc.bottom - rc.top == 90);
    // A buffer on the stack, filled by Windows.
    char text[64] = {};
    Check(37, SendMessageA(hWnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)) ==
                  static_cast<LRESULT>(std::strlen(kCaption)));
    Check(38, std::strcmp(text, kCaption) == 0);
    // An exception thrown and caught inside the callback.
    Check(39, SendMessageA(hWnd, WM_USER + 8, 0, 0) == 77 && thrownAndCaught);
    Check(40, DestroyWindow(hWnd) != 0 && !IsWindow(hWnd));
}

void CheckLibrary() {
    std::vector<int> v = {9, 3, 7, 1, 8};
    std::sort(v.begin(), v.end());
    Check(50, v.front() == 1 && v.back() == 9);
    std::string s = globalText;
    s += " and grown on the heap";
    Check(51, s.size() == 41 && s.find("heap") == 37);
    std::vector<std::string> many;
    for (int i = 0; i < 2000; ++i) many.push_back(std::string(100, static_cast<char>('a' + i % 26)));
    Check(52, many[1999][0] == 'a' + 1999 % 26);
    many.clear();
    many.shrink_to_fit();
    bool threw = false;
    try {
        std::vector<char> huge(0x7FFFFFF0);
    } catch (const std::bad_alloc&) {
        threw = true;
    }
    Check(53, threw);
}

}  // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    char module[128];
    const DWORD n = GetModuleFileNameA(hInstance, module, sizeof module);
    std::string folder(module, n);
    folder.erase(folder.find_last_of('\\') + 1);
    CheckArithmetic();
    CheckProfile(folder);
    CheckGlobalBlock(folder);
    CheckWindow(hInstance);
    CheckLibrary();
    return failed;
}
