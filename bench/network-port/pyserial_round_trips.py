#!/usr/bin/env python3
"""pyserial's rfc2217:// client on the same server and drive as ours: COUNT
round trips of "?VER", each until the drive's whole answer is in; prints
the times in microseconds, one line of numbers. ser2net on a
pseudo-terminal never answers SET-CONTROL for the modem lines, which
pyserial takes for a failed open unless told to ignore those answers."""
import sys
import time

import serial

url, count = sys.argv[1], int(sys.argv[2])
answer = b"Ver.1.05\r\nNDR-4 KORVANT drive\r\nBuild 2026-11\r\n"
port = serial.serial_for_url(url + "?ign_set_control", baudrate=9600, timeout=5)
times = []
for _ in range(count):
    start = time.monotonic_ns()
    port.write(b"?VER\r\n")
    received = b""
    while not received.endswith(answer):
        piece = port.read(max(1, port.in_waiting))
        if not piece:
            sys.exit("no answer")
        received += piece
    times.append((time.monotonic_ns() - start) // 1000)
port.close()
print(" ".join(str(t) for t in times))
