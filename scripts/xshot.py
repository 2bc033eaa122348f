#!/usr/bin/env python3
"""Saves the X display's root window as a PNG (a look at the program under Xvfb).

Usage: xshot.py OUT.png [X Y W H]   (DISPLAY from the environment; a region of it)
"""
import ctypes
import ctypes.util
import struct
import sys
import zlib


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


def open_display():
    """The X library, the display, and its width and height."""
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XGetImage.restype = ctypes.POINTER(XImage)
    x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
    d = x.XOpenDisplay(None)
    if not d:
        sys.exit("no display")
    return x, d, x.XDisplayWidth(d, 0), x.XDisplayHeight(d, 0)


def grab(x, d, w, h, left=0, top=0):
    """The root window's pixels (BGRX), and the bytes of a row."""
    ptr = x.XGetImage(d, x.XDefaultRootWindow(d), left, top, w, h, 0xFFFFFFFF, 2)
    img = ptr.contents
    if img.bits_per_pixel != 32:
        sys.exit("only 32-bit displays")
    data = ctypes.string_at(ctypes.addressof(img.data.contents), img.bytes_per_line * h)
    stride = img.bytes_per_line
    libc = ctypes.CDLL(None)  # XDestroyImage is a macro: free what XGetImage allocated
    libc.free(ctypes.cast(img.data, ctypes.c_void_p))
    libc.free(ctypes.cast(ptr, ctypes.c_void_p))
    return data, stride


def main():
    x, d, w, h = open_display()
    left, top = 0, 0
    if len(sys.argv) == 6:
        left, top, w, h = (int(v) for v in sys.argv[2:6])
    data, stride = grab(x, d, w, h, left, top)
    raw = bytearray()
    for row in range(h):
        line = data[row * stride:row * stride + w * 4]
        raw.append(0)
        for i in range(0, len(line), 4):
            raw += bytes((line[i + 2], line[i + 1], line[i]))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b"")
    with open(sys.argv[1], "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
