#!/usr/bin/env python3
"""Drives the installer's and the uninstaller's windows as a person would:
real mouse clicks and key presses through the X server (xdotool) on the
packed Corvane.exe under Wine, a statistics collector on 127.0.0.1, and
checks of what the clicks did in the Wine prefix.

  installer_gui.py check  <work folder>   the GUI test; exit code 0 when every check holds
  installer_gui.py pages  <work folder>   the demo: a screenshot of every page of both modes
  installer_gui.py collect <log file>     only the statistics collector: prints its port,
                                          then writes each report it gets to the log file

Needs DISPLAY, CORVANE_WINE, WINEPREFIX and CORVANE_RUN_BUILD_DIR (scripts/env.sh).
"""
import base64
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import threading
import time
import urllib.parse
import zipfile

WINE = os.environ["CORVANE_WINE"]
BIN = os.path.join(os.environ["CORVANE_RUN_BUILD_DIR"], "bin")
PREFIX = os.environ["WINEPREFIX"]
PAGE_TOP = 48  # the pages start below the title band

# Control centres in window coordinates (page coordinates + the page's top).
QUICK_INSTALL = (265, PAGE_TOP + 205)
CUSTOM_LINK = (472, PAGE_TOP + 283)
PATH_EDIT = (221, PAGE_TOP + 66)
CUSTOM_INSTALL = QUICK_INSTALL
AGREE_BOX = (372, PAGE_TOP + 121)
BACK_BUTTON = (30, PAGE_TOP + 283)
TRY_NOW = QUICK_INSTALL
RETRY = QUICK_INSTALL
REASON = [(48, PAGE_TOP + 46 + 30 * i) for i in range(5)]
OTHER_REASON = (175, PAGE_TOP + 198)
HEADING = (100, PAGE_TOP + 12)
UNINSTALL = (384, PAGE_TOP + 272)
DONE = QUICK_INSTALL
# A point of the quick page's picture (orange) that the other pages leave
# white: tells the quick page from the custom page.
PICTURE_PROBE = (200, 80)

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


# --- The statistics collector ---

class Collector(http.server.BaseHTTPRequestHandler):
    paths = []

    def do_GET(self):
        Collector.paths.append(self.path)
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


def start_collector():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Collector)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def describe(path):
    query = urllib.parse.parse_qs(urllib.parse.urlsplit(path).query)
    if path.startswith("/clt_v2_fb"):
        return "feedback " + base64.b64decode(query["fb"][0]).decode().strip()
    names = {"1": "install", "2": "uninstall", "3": "install over an earlier installation"}
    text = "event: " + names.get(query.get("op", ["?"])[0], "?")
    if "e" in query:
        text += ", error code " + query["e"][0]
    return text


# --- Wine, windows and input ---

def unix_path(windows_path):
    return subprocess.run([WINE, "winepath", "-u", windows_path], capture_output=True, text=True).stdout.strip()


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def start(program, *arguments):
    return subprocess.Popen([WINE, program, *arguments], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True).stdout.strip()


def wait_for(condition, timeout=60, step=0.1):
    end = time.time() + timeout
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def visible_windows(name):
    return xdotool("search", "--onlyvisible", "--name", name).split()


def find_window(name, timeout=60, besides=()):
    """A visible window whose title matches and that is not among `besides`."""
    found = wait_for(lambda: [w for w in visible_windows(name) if w not in besides], timeout)
    return found[0] if found else None


def window_gone(window, title, timeout=60):
    """The window found under `title` is no longer shown. The display reuses
    the number of a closed program's window for the next program's (the
    launcher's window can come back under the installer's number at once), so
    a visible window under another title counts as gone too."""
    def gone():
        return (window not in xdotool("search", "--onlyvisible", "--name", "").split() or
                not re.search(title, xdotool("getwindowname", window)))
    return wait_for(gone, timeout)


def origin(window):
    values = dict(line.strip().split(": ", 1) for line in xdotool("getwindowgeometry", window).splitlines()[1:])
    x, y = values["Position"].split(" ")[0].split(",")
    return int(x), int(y)


def click(window, point, repeat=1):
    x, y = origin(window)
    xdotool("mousemove", "--sync", str(x + point[0]), str(y + point[1]))
    time.sleep(0.15)
    xdotool("click", "--repeat", str(repeat), "--delay", "80", "1")
    time.sleep(0.3)


def type_text(window, text):
    xdotool("windowfocus", "--sync", window)
    xdotool("type", "--delay", "60", text)
    time.sleep(0.3)


def screenshot(window, path, margin=32):
    # The root window's pixels: the page with its frame and shadows.
    x, y = origin(window)
    subprocess.run(["import", "-window", "root", "-crop", f"{528 + 2 * margin}x{348 + 2 * margin}+{x - margin}+{y - margin}",
                    "+repage", path], check=True)


def pixel(window, point):
    x, y = origin(window)
    out = subprocess.run(["import", "-window", "root", "-crop", f"1x1+{x + point[0]}+{y + point[1]}", "-depth", "8",
                          "txt:-"],
                         capture_output=True, text=True).stdout
    last = out.strip().splitlines()[-1] if out.strip() else ""
    hexcolour = last.split("#")[1][:6] if "#" in last else "000000"
    return tuple(int(hexcolour[i:i + 2], 16) for i in (0, 2, 4))


def on_quick_page(window):
    r, g, b = pixel(window, PICTURE_PROBE)
    return r > 200 and g < 190 and b < 150  # the orange picture


def settle():
    time.sleep(0.8)  # a slide takes 11 frames of 15 ms, and the repaint


# --- Packages ---

def make_product(folder):
    """The launcher and its libraries: the sample product."""
    os.makedirs(os.path.join(folder, "data"), exist_ok=True)
    for name in ("ZanticGC.exe", "Ovlib.dll", "Vistrel.dll", "Common.dll", "Hubframe.dll"):
        shutil.copy(os.path.join(BIN, name), folder)
    with open(os.path.join(folder, "data", "readme.txt"), "w") as f:
        f.write("sample game data\n")


CONFIG = {
    "channel": 30001, "lastrun": "ZanticGC.exe", "mode": 1, "theme": "default",
    "shortcut": {"desktop": [{"file": "ZanticGC.exe", "name": "Zantic 游戏模拟器"}],
                 "taskbar": [{"file": "ZanticGC.exe", "name": "Zantic 游戏模拟器"}]},
}


def run_packer(work, config, source_switch, source, out):
    """Packs the built Corvane.exe with `config` and a folder or archive."""
    config_path = os.path.join(work, "config.json")
    with open(config_path, "w", encoding="utf-8") as f:
        json.dump(config, f, ensure_ascii=False)
    subprocess.run([WINE, os.path.join(BIN, "corvane-pack.exe"), "pack", "--stub",
                    windows_path(os.path.join(BIN, "Corvane.exe")), "--config", windows_path(config_path),
                    source_switch, windows_path(source), "--out", windows_path(out)],
                   check=True, stdout=subprocess.DEVNULL)


def pack(work, product, out, config=CONFIG):
    run_packer(work, config, "--folder", product, out)


def pack_broken(work, out):
    """An installer whose archive has an entry that would leave the folder."""
    archive = os.path.join(work, "broken.zip")
    with zipfile.ZipFile(archive, "w") as z:
        z.writestr("ZanticGC.exe", "x")
        z.writestr("../../outside.txt", "x")
    run_packer(work, CONFIG, "--archive", archive, out)


UNINSTALL_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC"


def forget_installation():
    for key in (UNINSTALL_KEY, r"HKCU\SOFTWARE\Orvell\ZanticGC"):
        subprocess.run([WINE, "reg", "delete", key, "/f"], capture_output=True)


def close_launcher():
    subprocess.run([WINE, "taskkill", "/im", "ZanticGC.exe"], capture_output=True)


# --- The two sessions ---

def install_session(work, installer, folder, shots):
    """Quick page, custom page and back, the agree box, an invalid folder,
    then an installation to the finish page and the product's start."""
    folder_unix = unix_path(folder)
    before = visible_windows("")
    process = start(installer)
    window = find_window("^Corvane$", besides=before)
    check(window is not None, "the installer shows its window")
    if not window:
        return
    settle()
    check(on_quick_page(window), "it opens on the quick page")
    shots("install-1-quick.png", window)

    click(window, CUSTOM_LINK)
    settle()
    check(not on_quick_page(window), "the custom-install link slides to the custom page")
    shots("install-2-custom.png", window)
    click(window, BACK_BUTTON)
    settle()
    check(on_quick_page(window), "the back button slides to the quick page")

    click(window, CUSTOM_LINK)
    settle()
    click(window, AGREE_BOX)  # clear: both install buttons are disabled
    click(window, CUSTOM_INSTALL)
    time.sleep(1.5)
    check(not on_quick_page(window) and not find_window("^Error$", 0.5), "the custom install button does nothing")
    click(window, BACK_BUTTON)
    settle()
    click(window, QUICK_INSTALL)
    time.sleep(1.5)
    check(on_quick_page(window), "the quick install button does nothing either")
    check(not os.path.exists(folder_unix), "nothing was installed with the agree box clear")
    click(window, CUSTOM_LINK)
    settle()
    click(window, AGREE_BOX)  # ticked again

    click(window, PATH_EDIT, repeat=2)  # a double click selects the whole path
    type_text(window, "abc")
    click(window, CUSTOM_INSTALL)
    box = find_window("^Error$", 10, besides=before)
    check(box is not None, "an invalid folder (\"abc\") brings up its message")
    if box:
        shots("install-3-invalid-folder.png", window)
        xdotool("windowfocus", "--sync", box)
        xdotool("key", "Return")
        window_gone(box, "^Error$", 10)
    settle()
    check(not on_quick_page(window) and process.poll() is None, "and the custom page stays")

    click(window, PATH_EDIT, repeat=2)
    type_text(window, folder)
    click(window, CUSTOM_INSTALL)
    time.sleep(0.4)
    shots("install-4-progress.png", window)
    check(wait_for(lambda: os.path.exists(os.path.join(folder_unix, "unins000.exe")), 60),
          "the installation writes the product and unins000.exe")
    time.sleep(3)  # the progress bar runs up, then the slide to the finish page
    shots("install-5-finish.png", window)
    click(window, TRY_NOW)
    launcher = find_window("手游助手", 30, besides=before)
    check(launcher is not None, "\"立即体验\" starts the installed product")
    check(window_gone(window, "^Corvane$", 30), "and closes the installer")
    close_launcher()
    process.wait(60)


def failure_session(installer, shots):
    before = visible_windows("")
    process = start(installer)
    window = find_window("^Corvane$", besides=before)
    if not window:
        check(False, "the broken installer shows its window")
        return
    settle()
    click(window, QUICK_INSTALL)
    box = find_window("^Error$", 60, besides=before)
    check(box is not None, "a broken package brings up its error message")
    if box:
        xdotool("windowfocus", "--sync", box)
        xdotool("key", "Return")
        window_gone(box, "^Error$", 10)
    time.sleep(1)
    shots("install-6-failure.png", window)
    click(window, RETRY)
    settle()
    check(on_quick_page(window), "the retry button leads back to the quick page")
    subprocess.run([WINE, "taskkill", "/im", os.path.basename(installer)], capture_output=True)
    process.wait(60)


CLOSE_BUTTON = (528 - 23, 24)


def close_during_install_session(installer):
    """The close button while the worker writes: the window goes when the
    installation is complete, never half-way."""
    before = visible_windows("")
    process = start(installer, "/D", "C:\\GuiClose")
    window = find_window("^Corvane$", besides=before)
    if not window:
        check(False, "the installer shows its window")
        return
    settle()
    click(window, QUICK_INSTALL)
    click(window, CLOSE_BUTTON)
    check(window_gone(window, "^Corvane$", 120), "the close button closes the installer during the installation")
    process.wait(60)
    folder = unix_path("C:\\GuiClose\\Orvell\\ZanticGC")
    complete = all(os.path.exists(os.path.join(folder, name))
                   for name in ("ZanticGC.exe", "Hubframe.dll", "data/readme.txt", "unins000.exe"))
    registered = subprocess.run([WINE, "reg", "query", UNINSTALL_KEY], capture_output=True).returncode == 0
    check(complete and registered, "and only once the installation is complete")
    subprocess.run([WINE, "C:\\GuiClose\\Orvell\\ZanticGC\\unins000.exe", "/q"], capture_output=True)
    check(not os.path.exists(os.path.join(folder, "ZanticGC.exe")), "the quiet uninstaller removes it again")


def uninstall_session(folder, shots):
    """The reason boxes and a typed comment, then the removal."""
    folder_unix = unix_path(folder)
    before = visible_windows("")
    first = start(folder + "\\unins000.exe")
    first.wait(60)  # the first instance starts its copy in the temporary folder and ends
    window = find_window("^Corvane$", besides=before)
    check(window is not None, "the uninstaller shows its window from its temporary copy")
    if not window:
        return
    settle()
    click(window, REASON[0])
    click(window, REASON[2])
    click(window, OTHER_REASON)
    type_text(window, "slow")
    click(window, HEADING)  # the comment box takes its text back
    shots("uninstall-1-reasons.png", window)
    click(window, UNINSTALL)
    time.sleep(0.4)
    shots("uninstall-2-progress.png", window)
    check(wait_for(lambda: not os.path.exists(os.path.join(folder_unix, "ZanticGC.exe")), 60),
          "the uninstaller removes the product")
    time.sleep(2)
    shots("uninstall-3-done.png", window)
    click(window, DONE)
    check(window_gone(window, "^Corvane$", 30), "\"卸载完成\" closes the uninstaller")


def collect_only(log):
    collector = start_collector()
    print(collector.server_address[1], flush=True)
    written = 0
    while True:
        time.sleep(0.2)
        while written < len(Collector.paths):
            with open(log, "a") as f:
                f.write(describe(Collector.paths[written]) + "\n")
            written += 1


def main():
    if sys.argv[1] == "collect":
        return collect_only(sys.argv[2])
    mode, work = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(work, exist_ok=True)
    # The demo's pictures go to a collector its caller chose, when there is one.
    own_collector = mode == "check" or "CORVANE_STATS_HOST" not in os.environ
    if own_collector:
        collector = start_collector()
        os.environ["CORVANE_STATS_HOST"] = "127.0.0.1:%d" % collector.server_address[1]
    shot_folder = work if mode == "pages" else None

    def shots(name, window):
        if shot_folder:
            # The pointer off the controls, so that they show their normal state.
            x, y = origin(window)
            xdotool("mousemove", "--sync", str(x + 264), str(y + 44))
            time.sleep(0.3)
            screenshot(window, os.path.join(shot_folder, name))
            print("screenshot: " + os.path.join(shot_folder, name), flush=True)

    product = os.path.join(work, "product")
    make_product(product)
    installer = os.path.join(work, "ZanticGC-setup.exe")
    pack(work, product, installer)
    broken = os.path.join(work, "broken-setup.exe")
    pack_broken(work, broken)
    folder = "C:\\GuiTest\\ZanticGC"
    forget_installation()
    shutil.rmtree(unix_path(folder), ignore_errors=True)

    # The broken package first: with an installation registered it would
    # remove that one before it fails.
    failure_session(broken, shots)
    install_session(work, installer, folder, shots)
    uninstall_session(folder, shots)
    if mode == "check":
        close_during_install_session(installer)

    forget_installation()
    if not own_collector:
        return 1 if failures else 0
    print("reports received by the collector:")
    for path in Collector.paths:
        print("  " + describe(path))
    feedback = [describe(p) for p in Collector.paths if p.startswith("/clt_v2_fb")]
    check(feedback == ['feedback {"check":[1,3],"feedback":["slow"]}'],
          "the ticked reasons and the typed comment reach the statistics server")
    events = [describe(p) for p in Collector.paths if p.startswith("/clt_v2_set")]
    check("event: install, error code 8" in events, "the broken package's failure is reported")
    forget_installation()
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
