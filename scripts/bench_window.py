#!/usr/bin/env python3
"""Times programs from the start of their process to their first painted
frame, under an X display (scripts/bench.sh --window runs it).

  bench_window.py <out folder> <pairs> <name>=<program> [arguments...] ...

Each program is one name=program word followed by its arguments up to the
next name= word. For each name it writes <out>/window-<name> with one
figure per timed run: milliseconds from the start of the process (just
before the fork of the Wine loader) to the first frame whose pixels are
those of the settled page.

The method. The screen is read with XGetImage (libX11 through ctypes, no
window manager needed). A warm-up run per program finds what its settled
page looks like: the screen once the program has shown something and then
not changed for a second and a half, the area that differs from the empty
screen (window, frame and shadows), and the pixels of that area that still
change while it is watched (a caret; masked out, and said on the output when
there are any). Each timed run then reads that area in a tight loop (one
read takes about a millisecond; 1 ms pause between reads) from the moment
the process starts; the first read whose pixels equal the settled page
(outside the mask) is the first painted frame, and its time is when that
read returned. A window that is mapped but still blank, half-painted or
showing another page does not count. The run is then ended: every process
that owns a visible window (the window's _NET_WM_PID, processes this run
started) is killed, and the next run starts once the screen is empty again.
Runs alternate between the programs (A B C A B C ...), after one warm-up
round; the figures depend on the machine's load.
"""
import ctypes
import os
import signal
import subprocess
import sys
import time

SETTLE = 1.5       # seconds without change that make a page settled
PATIENCE = 60      # seconds any state may take before the run fails
OUT = "."          # the output folder (main sets it)

x11 = ctypes.cdll.LoadLibrary("libX11.so.6")


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XGetImage.restype = ctypes.POINTER(XImage)
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                          ctypes.c_ulong, ctypes.c_int]
x11.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]

display = x11.XOpenDisplay(None)
if not display:
    sys.exit("bench_window: no X display")
root = x11.XDefaultRootWindow(display)
SCREEN = (0, 0, x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0))
ZPIXMAP = 2
ALL_PLANES = (1 << (8 * ctypes.sizeof(ctypes.c_ulong))) - 1


def grab(area):
    """The pixels of an area (x, y, w, h) of the screen, 4 bytes each."""
    x, y, w, h = area
    image = x11.XGetImage(display, root, x, y, w, h, ALL_PLANES, ZPIXMAP)
    if not image:
        sys.exit("bench_window: the screen could not be read")
    data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * h)
    x11.XDestroyImage(image)
    return data


def changed_box(a, b, width):
    """The smallest box (x, y, w, h) that holds every pixel where two screens
    differ; None when they are equal."""
    if a == b:
        return None
    line = width * 4
    rows = [r for r in range(len(a) // line) if a[r * line:(r + 1) * line] != b[r * line:(r + 1) * line]]
    left, right = width, 0
    for r in rows:
        ra, rb = a[r * line:(r + 1) * line], b[r * line:(r + 1) * line]
        c = 0
        while c < width and ra[c * 4:c * 4 + 4] == rb[c * 4:c * 4 + 4]:
            c += 1
        d = width - 1
        while d > c and ra[d * 4:d * 4 + 4] == rb[d * 4:d * 4 + 4]:
            d -= 1
        left, right = min(left, c), max(right, d + 1)
    return left, rows[0], right - left, rows[-1] + 1 - rows[0]


def still_ranges(frames):
    """The byte ranges in which all frames are equal: the compared part of
    the settled page, and how many pixels are left out."""
    first = frames[0]
    masked = bytearray(len(first) // 4)
    for other in frames[1:]:
        for p in range(len(masked)):
            if not masked[p] and first[p * 4:p * 4 + 4] != other[p * 4:p * 4 + 4]:
                masked[p] = 1
    ranges, start = [], None
    for p, m in enumerate(masked):
        if not m and start is None:
            start = p * 4
        elif m and start is not None:
            ranges.append((start, p * 4))
            start = None
    if start is not None:
        ranges.append((start, len(first)))
    return ranges, sum(masked)


def visible_window_pids():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], capture_output=True,
                         text=True).stdout.split()
    pids = set()
    for window in out:
        pid = subprocess.run(["xdotool", "getwindowpid", window], capture_output=True, text=True).stdout.strip()
        if pid.isdigit():
            pids.add(int(pid))
    return pids


def wait_for(condition, what):
    end = time.monotonic() + PATIENCE
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.02)
    sys.exit("bench_window: " + what + " did not happen within %d s" % PATIENCE)


def kill_window_owners():
    for pid in visible_window_pids():
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def end_run(process, empty):
    """Kills the processes that show windows (this run's program and the
    copy it started), then waits for its process and an empty screen (a
    window that came after the first kill, of a copy that was starting,
    goes too)."""
    kill_window_owners()
    try:
        process.wait(PATIENCE)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
    end = time.monotonic() + PATIENCE
    while grab(SCREEN) != empty:
        if time.monotonic() > end:
            sys.exit("bench_window: the screen did not become empty again")
        kill_window_owners()
        time.sleep(0.05)


def start(command):
    started = time.monotonic()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    return process, started


def settled_page(command, empty):
    """Warm-up run: the area of the settled page, its pixels and the byte
    ranges compared."""
    process, _ = start(command)
    wait_for(lambda: grab(SCREEN) != empty, "a window of " + command[1])
    last, since = grab(SCREEN), time.monotonic()
    while time.monotonic() - since < SETTLE:
        time.sleep(0.05)
        now = grab(SCREEN)
        if now != last:
            last, since = now, time.monotonic()
    area = changed_box(empty, last, SCREEN[2])
    frames = [grab(area)]
    for _ in range(15):
        time.sleep(0.1)
        frames.append(grab(area))
    ranges, masked = still_ranges(frames)
    end_run(process, empty)
    return area, frames[0], ranges, masked


def first_frame_ms(command, area, page, ranges, empty):
    process, started = start(command)
    deadline = started + PATIENCE
    while True:
        pixels = grab(area)
        now = time.monotonic()
        if all(pixels[a:b] == page[a:b] for a, b in ranges):
            break
        if now > deadline:
            # What it showed instead, for the one who reads the failure.
            picture = os.path.join(OUT, "window-failed.png")
            subprocess.run(["import", "-window", "root", picture], check=False)
            differing = sum(pixels[i] != page[i] for a, b in ranges for i in range(a, b))
            sys.exit("bench_window: %s never showed its settled page again (%d of its bytes differ; the screen: %s)"
                     % (command[1], differing, picture))
        time.sleep(0.001)
    end_run(process, empty)
    return int(round((now - started) * 1000))


def main():
    global OUT
    out, pairs = sys.argv[1], int(sys.argv[2])
    OUT = out
    programs, current = [], None
    for word in sys.argv[3:]:
        name, sep, rest = word.partition("=")
        if sep and name.isidentifier():
            current = (name, [os.environ["CORVANE_WINE"], rest])
            programs.append(current)
        else:
            current[1].append(word)
    empty = grab(SCREEN)
    pages = {}
    for name, command in programs:
        pages[name] = settled_page(command, empty)
        area, _, _, masked = pages[name]
        print("%s: settled page %dx%d at %d,%d%s" % (name, area[2], area[3], area[0], area[1],
              ", %d changing pixels left out" % masked if masked else ""), file=sys.stderr, flush=True)
    for name, _ in programs:
        open(os.path.join(out, "window-" + name), "w").close()
    for _ in range(pairs):
        for name, command in programs:
            area, page, ranges, _ = pages[name]
            ms = first_frame_ms(command, area, page, ranges, empty)
            with open(os.path.join(out, "window-" + name), "a") as f:
                f.write("%d\n" % ms)


if __name__ == "__main__":
    main()
