#!/usr/bin/env python3
"""full_library.py FILE: writes a processing library (LIBRARY.LIB, 64,560 bytes) whose input
bank is full: "<MEMORY>" and 254 named presets B1 .. B254 (count 255); the output bank holds
"<MEMORY>" alone. Every section offered."""
import struct
import sys

PRESETS, PRESET, NAME = 256, 90, 50


def bank(names):
    header = struct.pack("<hh", 0, len(names)) + bytes([1] * 19) + b"\0"
    presets = bytearray(PRESETS * PRESET)
    for i, name in enumerate(names):
        presets[i * PRESET + NAME:i * PRESET + NAME + len(name)] = name.encode()
    return header + bytes(presets)


def main():
    data = bank(["<MEMORY>"] + ["B%d" % i for i in range(1, 255)]) + bank(["<MEMORY>"])
    data += bytes(256 * 5) + bytes([127] * 62 + [0] * 5) * 256
    assert len(data) == 64560
    open(sys.argv[1], "wb").write(data)


if __name__ == "__main__":
    main()
