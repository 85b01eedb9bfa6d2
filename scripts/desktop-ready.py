#!/usr/bin/env python3
"""Exits 0 when the X display in DISPLAY has a window manager (the root
window names its check window) and a system tray (the selection
_NET_SYSTEM_TRAY_S<screen> has an owner), 1 when it has not (yet), 2 when
the display cannot be opened. Through libX11 itself, so that nothing is
asked of the window manager's clients.

usage: desktop-ready.py
"""
import ctypes
import ctypes.util
import sys


def main():
    x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultScreen.argtypes = [ctypes.c_void_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XGetSelectionOwner.restype = ctypes.c_ulong
    x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                     ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                     ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]

    display = x.XOpenDisplay(None)
    if not display:
        return 2
    root = x.XDefaultRootWindow(display)
    screen = x.XDefaultScreen(display)
    check = x.XInternAtom(display, b"_NET_SUPPORTING_WM_CHECK", 0)
    tray = x.XInternAtom(display, b"_NET_SYSTEM_TRAY_S%d" % screen, 0)
    kind, fmt, count, after, data = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
    status = x.XGetWindowProperty(display, root, check, 0, 1, 0, 0, ctypes.byref(kind), ctypes.byref(fmt),
                                  ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
    managed = status == 0 and count.value == 1
    if data:
        x.XFree(data)
    has_tray = x.XGetSelectionOwner(display, tray) != 0
    x.XCloseDisplay(display)
    return 0 if managed and has_tray else 1


if __name__ == "__main__":
    sys.exit(main())
