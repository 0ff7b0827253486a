"""Scans with psutil as a Python tool would: every process by name, the
resident size of each match. One scan per line read from stdin; each answer
is the CPU time the scan took, in milliseconds."""
import sys
import time

import psutil

MS_PER_SECOND = 1000.0


def scan(typed_name):
    resident = 0
    for process in psutil.process_iter(["name"]):
        if process.info["name"] == typed_name:
            try:
                resident += process.memory_info().rss
            except psutil.Error:
                pass
    return resident


def main():
    typed_name = sys.argv[1]
    for _ in sys.stdin:
        started = time.process_time()
        scan(typed_name)
        print(f"{(time.process_time() - started) * MS_PER_SECOND:.4f}", flush=True)


main()
