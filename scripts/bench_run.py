#!/usr/bin/env python3
"""One timed run of scripts/bench.sh: starts a program, waits for it and
appends "wall_ms peak_kib cpu_ms outlived" to a file.

  bench_run.py <file> [--until-gone <folder>] -- <command...>

wall_ms   from the start to the end of the process (with --until-gone: until
          the folder is gone as well, for a program that hands its work to
          a copy of itself and returns first)
peak_kib  the largest resident set among the run's processes that ended
          (Linux's accounting, the same for every program)
cpu_ms    the processor time (user + system) that the Wine session of the
          prefix spent in that time: the run's own processes, the copies
          they started (Wine starts a process as a grandchild that is handed
          to this script, which waits for it), the Wine server and the
          session's processes (desktop, services), whose work the run
          causes. wall_ms - cpu_ms is the time nobody computed: waits.
outlived  the processes the run started that were still running when it
          ended (command lines, ';'-separated, '-' when none); they are
          ended and waited for afterwards, so that no run leaves one behind.

Needs WINEPREFIX and CORVANE_WINESERVER.
"""
import ctypes
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time

PR_SET_CHILD_SUBREAPER = 36
TICK = os.sysconf("SC_CLK_TCK")


def cpu_ticks(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime, stime
    except (OSError, IndexError, ValueError):
        return 0


def session_pids():
    """The Wine server and the Wine processes of this prefix."""
    prefix = os.environ["WINEPREFIX"].encode()
    server = os.path.basename(os.environ.get("CORVANE_WINESERVER", "wineserver")).encode()
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        pid = int(entry)
        try:
            with open("/proc/%d/cmdline" % pid, "rb") as f:
                command = f.read()
            with open("/proc/%d/environ" % pid, "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if b"WINEPREFIX=" + prefix in environment and (server in command or b".exe" in command.lower()):
            pids.append(pid)
    return pids


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except (OSError, ValueError, IndexError):
                pass
    return found


def command_line(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().replace(b"\0", b" ").decode(errors="replace").strip()
    except OSError:
        return "?"


def reap_ready():
    """Waits for the descendants that have ended (their times and peaks go
    to this process's children's account)."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def main():
    args = sys.argv[1:]
    out, until_gone = args.pop(0), None
    if args[0] == "--until-gone":
        until_gone = args[1]
        args = args[2:]
    command = args[1:] if args[0] == "--" else args
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
    others = {pid: cpu_ticks(pid) for pid in session_pids()}
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    # The output goes to a file, not a pipe: a process that the run started
    # and that outlives it holds the pipe open, and reading it to its end
    # would wait for that process too.
    log = tempfile.TemporaryFile()
    process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    process.wait()
    if until_gone:
        end = time.monotonic() + 60
        while os.path.exists(until_gone):
            reap_ready()
            if time.monotonic() > end:
                sys.exit("failed: %s left %s for a minute" % (" ".join(command), until_gone))
            time.sleep(0.001)
    wall = time.monotonic() - start
    reap_ready()
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    remaining = children(os.getpid())
    # The session's processes (server, desktop, services) and the run's
    # copies that still run: what they computed meanwhile.
    cpu_ticks_now = sum(max(0, cpu_ticks(pid) - ticks) for pid, ticks in others.items())
    cpu_ticks_now += sum(cpu_ticks(pid) for pid in remaining if pid not in others)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime) + cpu_ticks_now / TICK
    outlived = ";".join(command_line(pid) for pid in remaining) or "-"
    for pid in remaining:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    for pid in remaining:
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass
    if process.returncode != 0:
        log.seek(0)
        sys.stderr.write("failed: %s\n%s" % (" ".join(command), log.read().decode(errors="replace")))
        sys.exit(1)
    with open(out, "a") as f:
        f.write("%d %d %d %s\n" % (round(wall * 1000), after.ru_maxrss, round(cpu * 1000), outlived.replace(" ", "_")))


if __name__ == "__main__":
    main()
