// Started once on each test display before the tests: a hidden window with a
// message loop, so that Wine's desktop process stays up between test programs
// (each start is then quick) and its helper processes are not tied to a test
// program's output. Once its window is there (and with it the desktop), it
// makes the file named on its command line, for the script that waits on it.
#include <windows.h>

#include <string>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR cmdLine, int) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = hInstance;
    wc.lpszClassName = "TavimelTestKeepAlive";
    RegisterClassA(&wc);
    CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, hInstance, nullptr);
    std::string ready = cmdLine;
    if (ready.size() >= 2 && ready.front() == '"' && ready.back() == '"') ready = ready.substr(1, ready.size() - 2);
    if (!ready.empty()) {
        HANDLE f = CreateFileA(ready.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
