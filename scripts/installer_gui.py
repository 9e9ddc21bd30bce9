#!/usr/bin/env python3
"""Drives the installer's and the uninstaller's windows as a person would:
real mouse clicks and key presses through the X server (xdotool) on the
packed Corvane.exe under Wine, a statistics collector on 127.0.0.1, and
checks of what the clicks did in the Wine prefix and of what the windows
show: their pixels on the screen, and what the X server cannot see (the text
of a message box, the place of a child window) through window_probe.exe.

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
TESTS = os.path.join(os.environ["CORVANE_RUN_BUILD_DIR"], "tests")
PREFIX = os.environ["WINEPREFIX"]
SKIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skin", "skin.json")
PAGE_TOP = 48  # the pages start below the title band
WIDTH, HEIGHT = 528, 348

# Control centres in window coordinates (page coordinates + the page's top).
QUICK_INSTALL = (265, PAGE_TOP + 205)
CUSTOM_LINK = (472, PAGE_TOP + 283)
PATH_EDIT = (221, PAGE_TOP + 66)
CUSTOM_INSTALL = QUICK_INSTALL
AGREE_BOX = (372, PAGE_TOP + 121)
BACK_BUTTON = (30, PAGE_TOP + 283)
TRY_NOW = QUICK_INSTALL
RETRY = QUICK_INSTALL
REASON = [(47, PAGE_TOP + 46 + 30 * i) for i in range(5)]
OTHER_REASON = (175, PAGE_TOP + 198)
HEADING = (100, PAGE_TOP + 12)
UNINSTALL = (384, PAGE_TOP + 272)
DONE = QUICK_INSTALL
EMULATOR_BOX = (28, PAGE_TOP + 273)
DATA_BOX = (149, PAGE_TOP + 273)
CLOSE_BUTTON = (528 - 23, 24)
TITLE_BAND = (264, 44)  # off every control
# Rectangles (x, y, width, height) in window coordinates.
CUSTOM_LINK_AREA = (427, PAGE_TOP + 277, 90, 12)
CLOSE_AREA = (528 - 40, 10, 34, 28)
CHECK_MARK = (14, 12)  # the box part of a check box, left of its text
SELECTION = (0x33, 0x99, 0xFF)  # the background of an edit box's selection

BAD_FOLDER_MESSAGE = "安装目录有误, 请重新输入."
EXTRACT_FAILED_MESSAGE = "解压失败, 请清理磁盘后重新安装"  # the failure box of error code 8

# The longest a wait for a state may take: hundreds of times what the state
# takes to come on a loaded machine (a slide, a repaint, a program's start);
# only a window that never gets there reaches it.
PATIENCE = 60
# How long a look lasts that a click changes nothing, once the window has
# handled the click: a slide that the click had started would have moved
# the page many times over within it.
STILL_FOR = 2

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return bool(condition)


# --- The statistics collector ---

class Collector(http.server.BaseHTTPRequestHandler):
    paths = []
    log = None  # a file that gets each report before it is answered
    lock = threading.Lock()

    def do_GET(self):
        with Collector.lock:
            Collector.paths.append(self.path)
            if Collector.log:
                with open(Collector.log, "a") as f:
                    f.write(describe(self.path) + "\n")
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


def wait_for(condition, timeout=PATIENCE, step=0.05):
    """The first true value of `condition`, asked until `timeout` seconds
    have passed; its last value when it never was true."""
    end = time.time() + timeout
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(step)
    return condition()


def visible_windows(name):
    return xdotool("search", "--onlyvisible", "--name", name).split()


def find_window(name, timeout=PATIENCE, besides=()):
    """A visible window whose title matches and that is not among `besides`."""
    found = wait_for(lambda: [w for w in visible_windows(name) if w not in besides], timeout)
    return found[0] if found else None


def window_gone(window, title, timeout=PATIENCE):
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


def point_at(window, point):
    x, y = origin(window)
    xdotool("mousemove", "--sync", str(x + point[0]), str(y + point[1]))


def click(window, point, repeat=1):
    """A click (a double click with `repeat` 2) at a point of the window. The
    X server hands the window the pointer's move, the presses and the
    releases in that order; what the click does is waited for by the
    caller, as a state of the window."""
    point_at(window, point)
    xdotool("click", "--repeat", str(repeat), "--delay", "80", "1")


def input_handled(window):
    """Waits until the window has handled every input given to it so far,
    and leaves the pointer off the controls, so that they show their normal
    state. The pointer goes onto the close button and off it again: a window
    handles its input in the order it came, so once the button has shown its
    hover look and then its normal look again, every click and key before
    has been handled (and painted: its repaint came first), and every
    control the pointer left has seen it go. (The pointer leaves the title
    band first: a pointer that came onto the button while a message box held
    the window has not lit it.) Not while a message box holds the window."""
    point_at(window, TITLE_BAND)
    for point, look in ((CLOSE_BUTTON, "lighted"), (TITLE_BAND, "normal")):
        point_at(window, point)
        if not wait_for(lambda: Shot(window).region(*CLOSE_AREA) == LOOKS.close[look]):
            return check(False, "the window takes the pointer (its close button shows its %s look)" % look)
    return True


def type_text(window, text):
    """Types with the keyboard's keys through the X server; characters that
    no key makes (Chinese) come as an input method hands them over
    (window_probe type, through Wine's input queue). The X server's keys
    reach the window by another road than the input method's, so before
    those come, the window has handled the keys before them."""
    xdotool("windowfocus", "--sync", window)
    for keys in re.findall(r"[\x20-\x7e]+|[^\x20-\x7e]+", text):
        if keys[0].isascii():
            xdotool("type", "--delay", "60", keys)
        else:
            input_handled(window)
            probe("type", keys.encode("utf-16-be").hex())


def screenshot(window, path, margin=32):
    # The root window's pixels: the page with its frame and shadows.
    x, y = origin(window)
    subprocess.run(["import", "-window", "root", "-crop", f"{528 + 2 * margin}x{348 + 2 * margin}+{x - margin}+{y - margin}",
                    "+repage", path], check=True)


def skin_place(control, page=True):
    """A control's rectangle as the shipped skin gives it, in window
    coordinates (the pages lie at y 48)."""
    with open(SKIN, encoding="utf-8") as f:
        x, y, w, h = json.load(f)["cfg"]["MainWindow"][control]["size"]
    return x, y + (PAGE_TOP if page else 0), w, h


class Shot:
    """The window's pixels as the screen shows them, taken once."""

    def __init__(self, window):
        x, y = origin(window)
        self.data = subprocess.run(["import", "-window", "root", "-crop", f"{WIDTH}x{HEIGHT}+{x}+{y}", "+repage",
                                    "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout

    def pixel(self, x, y):
        i = (y * WIDTH + x) * 3
        return tuple(self.data[i:i + 3])

    def region(self, x, y, w, h):
        return b"".join(self.data[((y + r) * WIDTH + x) * 3:((y + r) * WIDTH + x + w) * 3] for r in range(h))

    def inked_columns(self, x, y, w, h):
        """The columns of the rectangle that hold anything but white."""
        return [c for c in range(x, x + w)
                if any(max(255 - v for v in self.pixel(c, r)) > 60 for r in range(y, y + h))]

    def count(self, colour, x, y, w, h):
        """How many pixels of the rectangle have exactly that colour."""
        return sum(1 for r in range(y, y + h) for c in range(x, x + w) if self.pixel(c, r) == colour)


def png_region(path, x, y, w, h):
    return subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8", "rgb:-"],
                          capture_output=True, check=True).stdout


def check_mark(shot, box):
    """The drawn box of a check box, left of its text. `box`: the point that
    a click aims at, 7 pixels right of the check box's left edge, 6 below its
    top."""
    return shot.region(box[0] - 7, box[1] - 6, *CHECK_MARK)


# --- The pages, as the skin draws them ---

# Each page by a part of it that no other page draws at that place, as
# skin_preview composes the page from the shipped skin: the page's picture,
# or on the custom page (which has none) its browse button. The incoming
# page of a slide shows only on the slide's last step, at its place and
# enabled, so a page whose part is on the screen takes clicks.
PAGES = [
    ("quick", "install-1-quick", "Pane1"),
    ("custom", "install-2-custom", "ButtonBrowser"),
    ("progress", "install-3-progress", "Pane2"),
    ("finish", "install-4-finished", "Pane6"),
    ("failure", "install-5-failed", "Pane7"),
    ("reasons", "uninstall-1-reasons", "Pane4"),
    ("uninstall progress", "uninstall-2-progress", "Pane5"),
    ("done", "uninstall-3-done", "Pane3"),
]
PREVIEW_WINDOW = 60  # where skin_preview puts the window in its page pictures
PROGRESS_BELOW_BOX = (0, 240, WIDTH, 60)


class Looks:
    """What the skin draws, from skin_preview's pictures: each page's part,
    the close button's looks and the install button's."""

    def __init__(self, preview):
        self.pages = []
        for name, picture, control in PAGES:
            x, y, w, h = skin_place(control)
            self.pages.append((name, (x, y, w, h), png_region(os.path.join(preview, picture + ".png"),
                                                              PREVIEW_WINDOW + x, PREVIEW_WINDOW + y, w, h)))
        # skin_preview draws a button's looks side by side: normal,
        # lighted, pressed, grayed, each in a cell 24 pixels wider than the
        # button, from x 24 and y 28.
        def looks(picture, width, height):
            return {look: png_region(os.path.join(preview, picture), 24 + i * (width + 24), 28, width, height)
                    for i, look in enumerate(("normal", "lighted", "pressed", "grayed"))}
        self.close = looks("control-SysBtns-Close.png", CLOSE_AREA[2], CLOSE_AREA[3])
        _, _, w, h = skin_place("PublishBtn")
        self.install = looks("control-PublishBtn.png", w, h)
        self.update = looks("control-PublishBtn-update.png", w, h)
        # The progress page below the place of a message box over it: its
        # status line and the stand of its picture.
        self.progress_below_box = png_region(os.path.join(preview, "install-3-progress.png"),
                                             PREVIEW_WINDOW + PROGRESS_BELOW_BOX[0],
                                             PREVIEW_WINDOW + PROGRESS_BELOW_BOX[1], *PROGRESS_BELOW_BOX[2:])


LOOKS = None  # set once the skin is rendered


def shown_pages(shot):
    return [name for name, place, part in LOOKS.pages if shot.region(*place) == part]


def wait_page(window, *names):
    """Waits until the window shows one page alone, one of `names`, and
    returns its name; None when it never does (and the pages it showed
    last are said)."""
    seen = []

    def shown():
        seen[:] = shown_pages(Shot(window))
        return seen[0] if len(seen) == 1 and seen[0] in names else None
    page = wait_for(shown)
    if not page:
        print("     (waiting for the page %s, the window shows %s)" % (" or ".join(names), seen or "no page"), flush=True)
    return page


def reaches(window, page, what):
    return check(wait_page(window, page), what)


def stays(window, page, what):
    """Checks that the window, which has handled the click before, goes on
    showing `page` alone for a while: a click that does nothing."""
    end = time.time() + STILL_FOR
    while time.time() < end:
        if shown_pages(Shot(window)) != [page]:
            return check(False, what)
    return check(True, what)


def select_all(window, box):
    """A double click into an edit box, which selects its whole text; true
    once the box shows the selection."""
    x, y, w, h = box
    click(window, (x + w // 2, y + h // 2), repeat=2)
    return check(wait_for(lambda: Shot(window).count(SELECTION, x, y, w, h) > 20),
                 "a double click selects the text of the box at %s" % (box,))


# --- What the X server cannot see: message box texts, child windows ---

def probe(*arguments):
    """window_probe's answer (UTF-8), or None when it found nothing."""
    done = subprocess.run([WINE, os.path.join(TESTS, "window_probe.exe"), *arguments], capture_output=True)
    return done.stdout.decode("utf-8").strip() if done.returncode == 0 else None


def answer_box(before, expected, what):
    """Checks that a message box with the text `expected` comes up, then
    closes it with Return as a person would."""
    box = find_window("^Error$", besides=before)
    check(box is not None, what + " brings up its message box")
    if not box:
        return False
    text = wait_for(lambda: probe("box-text", "Error"))
    check(text == expected, "%s: the box says \"%s\" (it says %r)" % (what, expected, text))
    xdotool("windowfocus", "--sync", box)
    xdotool("key", "Return")
    return check(window_gone(box, "^Error$"), what + ": Return closes the box")


# --- Packages ---

def make_product(folder, lasting=False):
    """The launcher and its libraries: the sample product. `lasting` adds
    data that keep the progress pages on the screen for a while (a large
    file that does not compress, for the install; many small ones, for the
    uninstall), for their pictures."""
    os.makedirs(os.path.join(folder, "data"), exist_ok=True)
    for name in ("ZanticGC.exe", "Ovlib.dll", "Vistrel.dll", "Common.dll", "Hubframe.dll"):
        shutil.copy(os.path.join(BIN, name), folder)
    with open(os.path.join(folder, "data", "readme.txt"), "w") as f:
        f.write("sample game data\n")
    if lasting:
        with open(os.path.join(folder, "data", "res.data"), "wb") as f:
            f.write(os.urandom(96 << 20))
        maps = os.path.join(folder, "data", "maps")
        os.makedirs(maps, exist_ok=True)
        for i in range(4000):
            with open(os.path.join(maps, "map%d.dat" % i), "w") as f:
                f.write("map %d\n" % i)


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


def pack_damaged(work, product, out):
    """An installer whose archive does not open: the end record of its
    directory is gone. The window opens (the configuration is whole); the
    install fails at its package check, before the bar moves."""
    pack(work, product, out)
    with open(out, "r+b") as f:
        data = f.read()
        end = data.rfind(b"PK\x05\x06")
        f.seek(end)
        f.write(b"\0\0\0\0")


UNINSTALL_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticGC"
EMULATOR_KEY = r"HKCU\SOFTWARE\Orvell\ZanticAVM"
EMULATOR_UNINSTALL_KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\ZanticAVM"


def reg_add(key, name, kind, data):
    subprocess.run([WINE, "reg", "add", key, "/v", name, "/t", kind, "/d", data, "/f"], capture_output=True,
                   check=True)


def forget_installation():
    for key in (UNINSTALL_KEY, r"HKCU\SOFTWARE\Orvell\ZanticGC"):
        subprocess.run([WINE, "reg", "delete", key, "/f"], capture_output=True)


def register_earlier_installation(folder):
    """An installation registered in `folder` (which exists), whose
    uninstaller is gone."""
    os.makedirs(drive_path(folder), exist_ok=True)
    reg_add(UNINSTALL_KEY, "UninstallString", "REG_SZ", folder + "\\unins000.exe")


def install_emulator(work):
    """The emulator, installed with channel 28012; its uninstaller is the test
    helper, which writes how it was started to "<its path>.args" (UTF-16).
    Returns that file."""
    uninstaller = os.path.join(work, "emulator", "emu-unins.exe")
    os.makedirs(os.path.dirname(uninstaller), exist_ok=True)
    shutil.copy(os.path.join(TESTS, "corvane_test_helper.exe"), uninstaller)
    reg_add(EMULATOR_KEY, "Channel", "REG_DWORD", "28012")
    reg_add(EMULATOR_UNINSTALL_KEY, "UninstallString", "REG_SZ", windows_path(uninstaller))
    return uninstaller + ".args"


def emulator_arguments(record):
    """How the emulator's uninstaller was started, once it has written it
    (the file exists a moment before it holds the text)."""
    def written():
        if not os.path.exists(record):
            return None
        with open(record, "rb") as f:
            return f.read().decode("utf-16-le")
    return wait_for(written)


def forget_emulator():
    for key in (EMULATOR_KEY, EMULATOR_UNINSTALL_KEY):
        subprocess.run([WINE, "reg", "delete", key, "/f"], capture_output=True)


def drive_path(folder):
    """The Unix path of a folder on drive C: of the prefix (Wine keeps the
    names in UTF-8), without a round trip through winepath's command line."""
    assert folder[:3].upper() == "C:\\"
    return os.path.join(PREFIX, "drive_c", *folder[3:].split("\\"))


def program_files_default():
    out = subprocess.run([WINE, "cmd", "/c", "echo", "%ProgramFiles%"], capture_output=True, text=True).stdout
    return out.strip() + "\\Orvell\\ZanticGC"


def close_launcher():
    subprocess.run([WINE, "taskkill", "/im", "ZanticGC.exe"], capture_output=True)


def end_program(process, installer, wait=0):
    """Waits up to `wait` seconds for the program to end, then closes its
    window as the system would; a program that stays is killed, so that no
    failed check leaves it running."""
    try:
        process.wait(wait)
        return
    except subprocess.TimeoutExpired:
        pass
    subprocess.run([WINE, "taskkill", "/im", os.path.basename(installer)], capture_output=True)
    try:
        process.wait(60)
    except subprocess.TimeoutExpired:
        process.kill()


def open_installer(installer, *arguments, what="the installer shows its window", page="quick"):
    """Starts the installer and waits until its window shows its first page.
    The window is None when it never does."""
    before = visible_windows("")
    process = start(installer, *arguments)
    window = find_window("^Corvane$", besides=before)
    if check(window is not None, what) and not reaches(window, page, "it opens on the %s page" % page):
        window = None
    return process, window, before


def shows_text(window, box, text):
    """Whether the path box shows `text`: its text area as it was, against the
    same box once the whole text has been typed anew (its caret, right of
    the text, left out)."""
    x, y, w, h = box
    left, top, width, height = x + 8, y + 5, w - 16, h - 10  # the text margins
    shot = Shot(window)
    ink = shot.inked_columns(left, top, width, height)
    if not ink or not select_all(window, box):
        return False
    type_text(window, text)
    input_handled(window)
    end = ink[-1] + 1 - left

    def same(typed):
        beyond = [c for c in typed.inked_columns(left, top, width, height) if c >= left + end + 1]
        return shot.region(left, top, end, height) == typed.region(left, top, end, height) and len(beyond) <= 1
    return wait_for(lambda: same(Shot(window)))


def install_button_looks(window, look, update=False):
    """Whether the install button (quick or custom page) shows `look`."""
    x, y, w, h = skin_place("PublishBtn")
    expected = (LOOKS.update if update else LOOKS.install)[look]
    return wait_for(lambda: Shot(window).region(x, y, w, h) == expected)


def no_error_box(before):
    return not [w for w in visible_windows("^Error$") if w not in before]


# --- The sessions ---

def update_session(installer):
    """With "/update" the install button reads "立即升级" and there is no
    way to the custom page (whose install button reads the same)."""
    process, window, _ = open_installer(installer, "/update", what="the installer shows its window with \"/update\"")
    if not window:
        end_program(process, installer)
        return
    input_handled(window)
    check(install_button_looks(window, "normal", update=True), "its install button reads \"立即升级\"")
    check(not Shot(window).inked_columns(*CUSTOM_LINK_AREA), "the custom-install link is hidden")
    click(window, CUSTOM_LINK)
    if input_handled(window):
        stays(window, "quick", "and a click where it would be leads nowhere")
    end_program(process, installer)


def failure_session(installer, shots):
    process, window, before = open_installer(installer, what="the broken installer shows its window")
    if not window:
        end_program(process, installer)
        return
    click(window, QUICK_INSTALL)
    # The box over the window, for the pages' pictures (it is checked and
    # closed below).
    # The box comes up while the quick page still slides out: its picture
    # waits until the progress page is in place under it.
    if find_window("^Error$", besides=before):
        shots("install-7-error-box.png", window, at_once=True,
              when=lambda: Shot(window).region(*PROGRESS_BELOW_BOX) == LOOKS.progress_below_box)
    answer_box(before, EXTRACT_FAILED_MESSAGE, "a package with an entry outside the folder")
    if reaches(window, "failure", "and the window slides to the failure page"):
        shots("install-6-failure.png", window)
        click(window, RETRY)
        reaches(window, "quick", "the retry button leads back to the quick page")
    end_program(process, installer)


def retry_session(installer):
    """A package whose archive does not open, installed with the quick page's
    button into the default folder (nothing registered: the one under
    Program Files), then once more with "重试"."""
    default = program_files_default()
    shutil.rmtree(drive_path(default), ignore_errors=True)
    process, window, before = open_installer(installer, what="the damaged installer shows its window")
    if not window:
        end_program(process, installer)
        return
    click(window, QUICK_INSTALL)
    answer_box(before, EXTRACT_FAILED_MESSAGE, "a package whose archive does not open")
    check(os.path.isdir(drive_path(default)),
          "with nothing registered the window's folder is %s (the quick install made it)" % default)
    if reaches(window, "failure", "the failed installation slides to the failure page"):
        click(window, RETRY)
        if reaches(window, "quick", "\"重试\" leads back to the quick page"):
            click(window, QUICK_INSTALL)
            answer_box(before, EXTRACT_FAILED_MESSAGE, "the retried installation")
    end_program(process, installer)
    shutil.rmtree(drive_path(default), ignore_errors=True)


def install_session(work, installer, typed, folder, shots, checking, earlier=None):
    """Quick page, custom page and back, the agree box, an invalid folder,
    then an installation into a typed folder to the finish page and the
    product's start. `earlier`: the folder of an earlier installation that
    the registry names, which the window offers first."""
    folder_unix = drive_path(folder)
    if earlier:
        register_earlier_installation(earlier)
    process, window, before = open_installer(installer)
    if not window:
        end_program(process, installer)
        return
    input_handled(window)
    shot = Shot(window)
    # Another program of the user tries to swap the installer file while the
    # window waits: what gets installed must be what the window was read from.
    other = os.path.join(work, "swapped-in.exe")
    with open(other, "wb") as f:
        f.write(b"MZ not the package the window shows")
    check(probe("replace", windows_path(installer), windows_path(other)) == "refused",
          "the installer file cannot be replaced while the window waits")
    if checking:
        check(install_button_looks(window, "normal"), "its install button reads \"安 装\" (as the button draws that text)")
        check(bool(shot.inked_columns(*CUSTOM_LINK_AREA)), "the custom-install link shows")
    shots("install-1-quick.png", window)

    click(window, CUSTOM_LINK)
    if not reaches(window, "custom", "the custom-install link slides to the custom page"):
        end_program(process, installer)
        return
    if earlier:
        check(shows_text(window, skin_place("EditBoxPath"), earlier),
              "the folder box offers the registered installation's folder (%s)" % earlier)
    shots("install-2-custom.png", window)
    click(window, BACK_BUTTON)
    reaches(window, "quick", "the back button slides to the quick page")

    # The agree box clear: both install buttons are disabled and do nothing.
    # A click that started an installation all the same would be followed
    # by its slide before any later one: the next slide shows that page.
    shown = drive_path(earlier) if earlier else None
    click(window, CUSTOM_LINK)
    reaches(window, "custom", "the custom-install link slides to the custom page again")
    click(window, AGREE_BOX)
    check(install_button_looks(window, "grayed"), "clearing the agree box disables the custom page's install button")
    click(window, CUSTOM_INSTALL)
    if input_handled(window):
        check(shown_pages(Shot(window)) == ["custom"] and no_error_box(before), "the custom install button does nothing")
    click(window, BACK_BUTTON)
    reaches(window, "quick", "and the back button leads straight back to the quick page")
    check(install_button_looks(window, "grayed"), "the quick page's install button is disabled too")
    click(window, QUICK_INSTALL)
    if input_handled(window):
        check(shown_pages(Shot(window)) == ["quick"] and no_error_box(before), "the quick install button does nothing either")
    if shown:
        check(os.path.isdir(shown) and not os.listdir(shown),
              "nothing was installed into the window's folder with the agree box clear")
    click(window, CUSTOM_LINK)
    if not reaches(window, "custom", "and the custom-install link leads straight to the custom page"):
        end_program(process, installer)
        return
    click(window, AGREE_BOX)
    check(install_button_looks(window, "normal"), "ticking the agree box again enables the install button")

    if select_all(window, skin_place("EditBoxPath")):
        type_text(window, "abc")
        click(window, CUSTOM_INSTALL)
    if find_window("^Error$", besides=before):
        shots("install-3-invalid-folder.png", window, at_once=True)
    answer_box(before, BAD_FOLDER_MESSAGE, "an invalid folder (\"abc\")")
    if input_handled(window):
        check(shown_pages(Shot(window)) == ["custom"] and process.poll() is None, "and the custom page stays")

    if select_all(window, skin_place("EditBoxPath")):
        type_text(window, typed)
        click(window, CUSTOM_INSTALL)
    if wait_page(window, "progress", "finish"):
        shots("install-4-progress.png", window, at_once=True)
    check(wait_for(lambda: os.path.exists(os.path.join(folder_unix, "unins000.exe"))),
          "the installation writes the product and unins000.exe into the typed folder %s" % folder)
    if not reaches(window, "finish", "and the window slides to the finish page"):
        end_program(process, installer)
        return
    shots("install-5-finish.png", window)
    # The product starts as the desktop user, a child of the desktop's shell,
    # which the test desktop lacks: a stand-in window takes the shell's place
    # (pid 0: it ends when it is killed below).
    shell = start(os.path.join(TESTS, "corvane_test_helper.exe"), "shell", "0", "-")
    check(wait_for(lambda: probe("shell")), "a stand-in for the desktop's shell is up")
    click(window, TRY_NOW)
    launcher = find_window("手游助手", besides=before)
    shell.kill()
    shell.wait()
    check(launcher is not None, "\"立即体验\" starts the installed product")
    check(window_gone(window, "^Corvane$"), "and closes the installer")
    close_launcher()
    end_program(process, installer, PATIENCE)
    if earlier:
        shutil.rmtree(drive_path(earlier), ignore_errors=True)


def close_during_install_session(installer, emulator_record):
    """The close button while the worker writes: the window goes when the
    installation is complete, never half-way. Then the quiet uninstaller,
    with the emulator's channel 28012 in the registry."""
    process, window, _ = open_installer(installer, "/D", "C:\\GuiClose")
    if not window:
        end_program(process, installer)
        return
    click(window, QUICK_INSTALL)
    click(window, CLOSE_BUTTON)
    check(window_gone(window, "^Corvane$", 2 * PATIENCE), "the close button closes the installer during the installation")
    end_program(process, installer, PATIENCE)
    folder = unix_path("C:\\GuiClose\\Orvell\\ZanticGC")
    complete = all(os.path.exists(os.path.join(folder, name))
                   for name in ("ZanticGC.exe", "Hubframe.dll", "data/readme.txt", "unins000.exe"))
    registered = subprocess.run([WINE, "reg", "query", UNINSTALL_KEY], capture_output=True).returncode == 0
    check(complete and registered, "and only once the installation is complete")
    if os.path.exists(emulator_record):
        os.remove(emulator_record)
    subprocess.run([WINE, "C:\\GuiClose\\Orvell\\ZanticGC\\unins000.exe", "/q"], capture_output=True)
    check(not os.path.exists(os.path.join(folder, "ZanticGC.exe")), "the quiet uninstaller removes it again")
    check(emulator_arguments(emulator_record) == "/udeletedata",
          "with channel 28012 the quiet uninstaller removes the emulator with its game data")


def uninstall_session(folder, shots, emulator_record=None):
    """The reason boxes and a typed comment, then the removal. With
    `emulator_record`, the emulator's channel 28012 is in the registry: its
    boxes, and its uninstaller's start."""
    folder_unix = drive_path(folder)
    before = visible_windows("")
    first = start(folder + "\\unins000.exe")
    # The first instance starts its copy in the temporary folder and ends.
    try:
        first.wait(PATIENCE)
    except subprocess.TimeoutExpired:
        check(False, "the installed uninstaller hands over to its temporary copy and ends")
    window = find_window("^Corvane$", besides=before)
    check(window is not None, "the uninstaller shows its window from its temporary copy")
    if not window or not reaches(window, "reasons", "it opens on the reasons page"):
        return
    input_handled(window)
    opened = Shot(window)
    clear = check_mark(opened, REASON[0])
    click(window, REASON[0])
    click(window, REASON[2])
    input_handled(window)
    ticked = wait_for(lambda: check_mark(Shot(window), REASON[0]) != clear and check_mark(Shot(window), REASON[0]))
    check(ticked, "a click ticks a reason box")
    if emulator_record:
        marks = lambda shot: (check_mark(shot, EMULATOR_BOX), check_mark(shot, DATA_BOX))
        check(marks(opened) == (ticked, ticked), "with channel 28012 both emulator boxes start ticked")
        steps = [(EMULATOR_BOX, (clear, clear), "clearing the emulator box clears the data box"),
                 (DATA_BOX, (clear, clear), "and disables it: a click leaves it clear"),
                 (EMULATOR_BOX, (ticked, clear), "ticking the emulator box again leaves the data box clear"),
                 (DATA_BOX, (ticked, ticked), "but enabled: a click ticks it")]
        for point, expected, what in steps:
            click(window, point)
            input_handled(window)
            check(wait_for(lambda: marks(Shot(window)) == expected), what)
        if os.path.exists(emulator_record):
            os.remove(emulator_record)

    # The comment box: empty, it shows its placeholder; while it has the
    # focus, an edit window lies 4 pixels inside its sides, 5 below its top
    # and 3 above its bottom, as the shipped skin places the box.
    x, y, w, h = skin_place("EditBoxPath1")
    inside = (x + 4, y + 4, w - 8, h - 8)
    beyond_typed = (x + 42, y + 4, w - 46, h - 8)  # where "slow" never reaches, the placeholder does
    check(bool(opened.inked_columns(*beyond_typed)), "the empty comment box shows its placeholder")
    click(window, OTHER_REASON)
    placed = wait_for(lambda: probe("child-rect", "Corvane", "Edit"))
    expected = "%d %d %d %d" % (x + 4, y + 5, x + w - 4, y + h - 3)
    check(placed == expected, "its edit window lies at %s inside the box %s (it lies at %s)" % (expected, (x, y, w, h),
                                                                                               placed))
    type_text(window, "slow")
    click(window, HEADING)  # the comment box takes its text back
    input_handled(window)

    def committed():
        shot = Shot(window)
        return bool(shot.inked_columns(*inside)) and not shot.inked_columns(*beyond_typed)
    check(wait_for(committed), "once a comment is typed, the box shows it and no placeholder")
    shots("uninstall-1-reasons.png", window)
    click(window, UNINSTALL)
    if wait_page(window, "uninstall progress", "done"):
        shots("uninstall-2-progress.png", window, at_once=True)
    check(wait_for(lambda: not os.path.exists(os.path.join(folder_unix, "ZanticGC.exe"))),
          "the uninstaller removes the product")
    if emulator_record:
        check(emulator_arguments(emulator_record) == "/udeletedata",
              "and, as the boxes say, the emulator with its game data")
    if reaches(window, "done", "and the window slides to the done page"):
        shots("uninstall-3-done.png", window)
        click(window, DONE)
        check(window_gone(window, "^Corvane$"), "\"卸载完成\" closes the uninstaller")


def collect_only(log):
    """Each report goes to the log before it is answered: once a program has
    its answer, the log holds its report."""
    Collector.log = log
    collector = start_collector()
    print(collector.server_address[1], flush=True)
    threading.Event().wait()


def render_skin(work):
    """The skin's pages and controls as the controls draw them
    (tests/ui/skin_preview)."""
    folder = os.path.join(work, "preview")
    os.makedirs(folder, exist_ok=True)
    subprocess.run([WINE, os.path.join(TESTS, "skin_preview.exe"), windows_path(folder)], capture_output=True,
                   check=True)
    return folder


def main():
    if sys.argv[1] == "collect":
        return collect_only(sys.argv[2])
    mode, work = sys.argv[1], os.path.abspath(sys.argv[2])
    checking = mode == "check"
    os.makedirs(work, exist_ok=True)
    # The demo's pictures go to a collector its caller chose, when there is one.
    own_collector = checking or "CORVANE_STATS_HOST" not in os.environ
    if own_collector:
        collector = start_collector()
        os.environ["CORVANE_STATS_HOST"] = "127.0.0.1:%d" % collector.server_address[1]
    shot_folder = work if mode == "pages" else None

    def shots(name, window, at_once=False, when=None):
        """A picture of the window, with the pointer off its controls.
        `at_once`: without waiting until the window has handled the pointer,
        while a message box holds it (it takes no pointer) or on a page that
        lasts only as long as the work. `when`: a look to wait for first."""
        if shot_folder:
            if when and not wait_for(when):
                print("no screenshot %s: the window never showed what it waits for" % name, flush=True)
                return
            if at_once:
                point_at(window, TITLE_BAND)
            else:
                input_handled(window)
            screenshot(window, os.path.join(shot_folder, name))
            print("screenshot: " + os.path.join(shot_folder, name), flush=True)

    product = os.path.join(work, "product")
    make_product(product, lasting=mode == "pages")
    installer = os.path.join(work, "ZanticGC-setup.exe")
    pack(work, product, installer)
    broken = os.path.join(work, "broken-setup.exe")
    pack_broken(work, broken)
    # Typed into the folder box: a space, Chinese, "~", and characters no
    # folder may hold, which the box refuses.
    typed = "C:\\GuiTest\\Zantic 游戏~1<|>*?\""
    folder = "C:\\GuiTest\\Zantic 游戏~1"
    earlier = "C:\\GuiEarlier\\Zantic Games" if checking else None
    # The folders of the sessions, as an earlier run may have left them.
    made = ["C:\\GuiTest", "C:\\GuiEarlier", "C:\\GuiClose"]
    forget_installation()
    forget_emulator()
    for f in made:
        shutil.rmtree(drive_path(f), ignore_errors=True)

    global LOOKS
    LOOKS = Looks(render_skin(work))
    if checking:
        update_session(installer)
    # The broken packages first: with an installation registered they would
    # remove that one before they fail.
    failure_session(broken, shots)
    if checking:
        damaged = os.path.join(work, "damaged-setup.exe")
        pack_damaged(work, product, damaged)
        retry_session(damaged)
    install_session(work, installer, typed, folder, shots, checking, earlier)
    emulator_record = install_emulator(work) if checking else None
    uninstall_session(folder, shots, emulator_record)
    if checking:
        close_during_install_session(installer, emulator_record)

    forget_installation()
    forget_emulator()
    for f in made[:2]:
        shutil.rmtree(drive_path(f), ignore_errors=True)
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
