#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-2.0-or-later
"""Plays the web page in headless Chromium and holds it against tav-headless.

    browser_check.py --page DIR --game DIR --headless TAV_HEADLESS
                     --browser CHROMIUM [--out DIR]
    browser_check.py ... --demo SCRIPT [--at K] --screenshot FILE.png

DIR of --page is the built test page (index.html, page.js, page_test.js,
tav.*), served here over http; --game is the folder with nur.rhf that
tav-headless runs in. With --release DIR the release page is checked too:
it must ignore every test switch of its address, and once loaded it must
start again with the network cut off (its service worker), by touch, and
end on a controller's Start. A stand-in for navigator.getGamepads and the
DevTools protocol's touch events play the test page beside tav-headless.
With --tool TAV_TOOL --content DIR the gun's sound is checked too, with an
archive built from the content whose gun sounds and music that is silence.
The test page runs with "?test", which steps its clock one tick per frame as the
headless game does, so that both show the same picture at the same pass.
Pictures that differ, and a screenshot of the page, go to --out.

Exit code 0 when every check passed, 1 otherwise. With --screenshot the
page plays a tav-headless input script instead, up to pass K (3000), and
its screenshot is written; it says whether the canvas is then the picture
that tav-headless shows.
"""

import argparse
import base64
import functools
import http.server
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zlib

# No __pycache__ in the checkout: ./test leaves it as it was.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, CdpError  # noqa: E402

# The viewport is not 4:3, so the picture is scaled (by 1.25) and
# letterboxed: the mouse must still land on the client pixel it aims at.
VIEW_W, VIEW_H = 1000, 900
SCALE = VIEW_W / 800
TOP = (VIEW_H - 600 * SCALE) / 2

# The click that starts the page places the ship: tav-headless gets it as
# a move at pass 1.
START = (320, 300)
START_MOVE = "1 move %d %d\n" % START
MOVE_PASS, SHIP = 301, (300, 350)    # client coordinates
FIRE_PASS = 321
# A pointer beyond the picture's bottom left corner, in the letterbox,
# stands at the window's nearest pixel: the move that tav-headless gets.
CLAMP_PASS, CLAMPED = 441, (0, 479)
KEY_PASS = 500
SHOTS = (300, 320, 380, 460)


# ---- pictures ---------------------------------------------------------------

def read_png_rgb(path):
    """The pixels of an 8-bit RGB PNG as written by tav-headless, as bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 2, 0):
                raise ValueError(path + ": not 8-bit RGB without interlace")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = 3 * width
    out = bytearray(stride * height)
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return width, height, bytes(out)


def write_png_rgb(path, width, height, rgb):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    stride = 3 * width
    raw = b"".join(b"\0" + rgb[y * stride:(y + 1) * stride] for y in range(height))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def rgba_to_rgb(rgba):
    out = bytearray(len(rgba) // 4 * 3)
    out[0::3] = rgba[0::4]
    out[1::3] = rgba[1::4]
    out[2::3] = rgba[2::4]
    return bytes(out)


def differences(a, b):
    """How many pixels differ, and the first one as (x, y)."""
    count, first = 0, None
    for i in range(0, len(a), 3):
        if a[i:i + 3] != b[i:i + 3]:
            count += 1
            if first is None:
                first = ((i // 3) % 800, (i // 3) // 800)
    return count, first


# ---- the page's server ----------------------------------------------------------

class QuietHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the page's folder, and the test's own files under /test-files/."""
    test_files = None
    requested = []

    def translate_path(self, path):
        QuietHandler.requested.append(path)
        if self.test_files and path.startswith("/test-files/"):
            return os.path.join(self.test_files, path[len("/test-files/"):].split("?")[0])
        return super().translate_path(path)

    def log_message(self, *args):
        pass


def serve(folder, test_files=None):
    QuietHandler.test_files = test_files
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


# ---- the checks --------------------------------------------------------------------

class Checks:
    def __init__(self):
        self.failed = []

    def check(self, ok, what, detail=""):
        print(("ok   " if ok else "FAIL ") + what + (": " + detail if detail and not ok else ""))
        if not ok:
            self.failed.append(what)
        return ok


def headless_run(args, folder, script, frames, shots, game=None):
    """tav-headless with the script, in the game folder (the one of --game
    unless given); returns {pass: rgb} and the sound it wrote."""
    script_path = os.path.join(folder, "input-%d.txt" % len(os.listdir(folder)))
    with open(script_path, "w") as f:
        f.write(script)
    wav = script_path + ".wav"
    cmd = [args.headless, "--frames", str(frames), "--input", script_path, "--audio", wav]
    for k in shots:
        cmd += ["--shot", "%d:%s.%d.png" % (k, script_path, k)]
    subprocess.run(cmd, cwd=game or args.game, check=True, stdout=subprocess.DEVNULL,
                   timeout=300)
    pictures = {k: read_png_rgb("%s.%d.png" % (script_path, k))[2] for k in shots}
    with open(wav, "rb") as f:
        sound = f.read()[44:]
    return pictures, sound


def page_point(client_x, client_y):
    """The page point over the middle of a client pixel of the game window."""
    return (client_x + 80 + 0.5) * SCALE, TOP + (client_y + 0.5) * SCALE


def start_page(browser, checks, url, what):
    browser.call("Page.navigate", url=url)
    checks.check(browser.wait_for(
        "window.tavTest && tavTest.state().line === 'click to start'", 30),
        what + ": the page offers to start")
    browser.mouse("mousePressed", *page_point(*START), 1, "left")
    browser.mouse("mouseReleased", *page_point(*START), 0, "left")
    browser.wait_for("tavTest.state().started", 10)


def frames(browser, n):
    return browser.evaluate("tavTest.frames(%d).then(() => tavTest.state())" % n, 120)


def play(args, browser, checks, url, out, expected, unmoved, sim_sound):
    """The game as a player meets it, pass by pass beside tav-headless."""
    browser.call("Page.navigate", url=url)
    checks.check(browser.wait_for(
        "window.tavTest && tavTest.state().line === 'click to start'", 30),
        "the page offers to start")
    time.sleep(0.3)
    state = browser.evaluate("tavTest.state()")
    checks.check(not state["started"] and state["shown"] == 0,
                 "nothing runs before the click", str(state))

    browser.mouse("mousePressed", *page_point(*START), 1, "left")
    browser.mouse("mouseReleased", *page_point(*START), 0, "left")
    browser.wait_for("tavTest.state().started", 10)
    state = browser.evaluate("tavTest.state()")
    checks.check(state["started"] and state["line"] == "" and state["boxes"] == [],
                 "the click starts the game", str(state))
    checks.check(state["audio"] == "running", "the click starts the sound", state["audio"])

    def picture(k, what):
        rgb = rgba_to_rgb(base64.b64decode(browser.evaluate("tavTest.picture()")))
        count, first = differences(rgb, expected[k])
        if not checks.check(count == 0, what, "%d pixels differ, the first at %s; "
                            "see %s" % (count, first, out)):
            write_png_rgb(os.path.join(out, "page-%d.png" % k), 800, 600, rgb)
            write_png_rgb(os.path.join(out, "headless-%d.png" % k), 800, 600, expected[k])

    state = frames(browser, SHOTS[0])
    checks.check(state["shown"] == SHOTS[0], "one frame per step",
                 "%d frames shown" % state["shown"])
    picture(SHOTS[0], "pass %d shows what tav-headless shows" % SHOTS[0])

    checks.check(unmoved[SHOTS[1]] != expected[SHOTS[1]],
                 "the mouse move changes the headless picture")
    browser.mouse("mouseMoved", *page_point(*SHIP))
    frames(browser, SHOTS[1] - SHOTS[0])
    picture(SHOTS[1], "after the mouse move the ship is where tav-headless has it")

    browser.mouse("mousePressed", *page_point(*SHIP), 1, "left")
    frames(browser, SHOTS[2] - SHOTS[1])
    picture(SHOTS[2], "the gun fires as in tav-headless")

    at_pace(browser, CLAMP_PASS - 1 - SHOTS[2])
    browser.mouse("mouseMoved", 2, VIEW_H - 2, 1)
    at_pace(browser, SHOTS[3] - CLAMP_PASS + 1)
    picture(SHOTS[3], "a pointer beyond the picture holds the ship at the window's edge")
    state = at_pace(browser, KEY_PASS - 1 - SHOTS[3])
    if args.out:
        shot = browser.call("Page.captureScreenshot", format="png")["data"]
        with open(os.path.join(out, "page.png"), "wb") as f:
            f.write(base64.b64decode(shot))
    if loud(sim_sound) > 0:
        checks.check(state["loud"] > 0, "the page plays the game's sound",
                     "%d samples played, none loud" % state["played"])

    browser.key("q", "q", "KeyQ", 81)
    state = frames(browser, 5)
    checks.check(state["ended"] == 0 and state["shown"] == KEY_PASS,
                 "a typed key ends the game in its frame", str(state))
    checks.check(state["line"] == "game over, reload to play again",
                 "the page says the game is over", state["line"])


def boxes(browser, checks, url, what, expected, runs_on, exit_code=0):
    """Each box waits for its OK before the game goes on, and the boxes are
    those tav-headless reports in the same case."""
    start_page(browser, checks, url, what)
    checks.check(expected, what + ": tav-headless shows boxes")
    for title_text in expected:
        if not checks.check(browser.wait_for("tavTest.box() !== null", 10),
                            what + ": a box opens", title_text):
            return
        time.sleep(0.2)
        box = browser.evaluate("tavTest.box()")
        state = browser.evaluate("tavTest.state()")
        checks.check("%s: %s" % (box["title"], box["text"]) == title_text,
                     what + ": the box says what tav-headless says",
                     "%s: %s" % (box["title"], box["text"]))
        checks.check(state["ended"] is None and state["shown"] == 0,
                     what + ": the game waits for the OK", str(state))
        browser.mouse("mousePressed", box["x"], box["y"], 1, "left")
        browser.mouse("mouseReleased", box["x"], box["y"], 0, "left")
        browser.wait_for("tavTest.box() === null || tavTest.box().text !== %r" % box["text"], 5)
    if runs_on:
        state = frames(browser, 10)
        checks.check(state["shown"] == 10 and state["ended"] is None,
                     what + ": the game runs after the boxes", str(state))
    else:
        browser.wait_for("tavTest.state().ended !== null", 10)
        state = browser.evaluate("tavTest.state()")
        checks.check(state["ended"] == exit_code and
                     state["line"] == "game over, reload to play again",
                     what + ": the page ends after the boxes with tav-headless's "
                     "exit code %d" % exit_code, str(state))


def real_time(browser, checks, url):
    """On the page's own clock the game runs by itself and a key ends it."""
    start_page(browser, checks, url, "on the page's clock")
    browser.wait_for("tavTest.state().shown >= 10", 30)
    state = browser.evaluate("tavTest.state()")
    checks.check(state["shown"] >= 10 and state["ended"] is None,
                 "on the page's clock: frames go on by themselves", str(state))
    browser.key("Escape", "", "Escape", 27)
    browser.wait_for("tavTest.state().ended !== null", 10)
    state = browser.evaluate("tavTest.state()")
    checks.check(state["ended"] == 0, "on the page's clock: Escape ends the game",
                 str(state))


def replay(browser, script_text, last_pass):
    """Plays a tav-headless input script in the started page up to the end
    of pass `last_pass`, each event just before the message step of its pass."""
    events = []
    for line in script_text.splitlines():
        words = line.split()
        if words and not words[0].startswith("#") and int(words[0]) <= last_pass:
            events.append((int(words[0]), words[1:]))
    done, buttons, at = 0, 0, page_point(0, 0)
    for k, (kind, *rest) in sorted(events, key=lambda e: e[0]):
        if k - 1 > done:
            frames(browser, k - 1 - done)
            done = k - 1
        if kind == "move":
            at = page_point(int(rest[0]), int(rest[1]))
            browser.mouse("mouseMoved", *at, buttons)
        elif kind in ("down", "up"):
            buttons = 1 if kind == "down" else 0
            browser.mouse("mousePressed" if buttons else "mouseReleased", *at, buttons, "left")
        elif kind == "char":
            c = chr(int(rest[0]))
            browser.key(c, c, "", ord(c.upper()))
    if last_pass > done:
        frames(browser, last_pass - done)


def loud(samples):
    return sum(1 for b in samples if b not in (127, 128))


def loud_archive(args, work):
    """The game's content with a gun that sounds whatever the content's
    effects are (PEOW01.PCM a square wave), beside music that is silence.
    Returns its folder."""
    folder = os.path.join(work, "loud")
    os.makedirs(folder)
    for name in os.listdir(args.content):
        if name != "manifest.txt":
            os.symlink(os.path.join(args.content, name), os.path.join(folder, name))
    with open(os.path.join(folder, "quiet.txt"), "w") as f:
        f.write("tempo 125\nspeed 6\norder quiet\npattern quiet\n")
    subprocess.run([args.tool, "vrk", "build", os.path.join(folder, "quiet.txt"), "-o",
                    os.path.join(folder, "output.vrk")], check=True, timeout=120,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(folder, "peow.pcm"), "wb") as f:
        f.write(bytes(0x30 if (i // 32) % 2 else 0xD0 for i in range(6615)))
    with open(os.path.join(args.content, "manifest.txt")) as f:
        lines = f.read().splitlines()
    with open(os.path.join(folder, "manifest.txt"), "w") as f:
        for line in lines:
            words = line.split()
            f.write("PEOW01.PCM file peow.pcm\n" if words[:1] == ["PEOW01.PCM"] else line + "\n")
    subprocess.run([args.tool, "rhf", "build", os.path.join(folder, "manifest.txt"), "-o",
                    os.path.join(folder, "nur.rhf")], check=True, timeout=120,
                   stdout=subprocess.DEVNULL)
    return folder


def at_pace(browser, n):
    """n frames at about the clock's pace, so that the pump keeps the sound
    ring filled while the page plays it."""
    for _ in range(n):
        frames(browser, 1)
        time.sleep(0.016)
    return browser.evaluate("tavTest.state()")


def sound(args, browser, checks, url, work):
    """The samples the page plays are silent until the gun fires, and not
    after it, when tav-headless writes them so."""
    folder = loud_archive(args, work)
    idle = "%d char 113\n" % 121
    firing = "60 move 300 350\n61 down\n121 char 113\n"
    _, sim_idle = headless_run(args, work, idle, 130, (), folder)
    _, sim_firing = headless_run(args, work, firing, 130, (), folder)
    if not checks.check(loud(sim_firing) > 0, "with a sounding gun tav-headless writes sound"):
        return
    start_page(browser, checks, url + "&file=test-files/loud/nur.rhf"
               "&file=test-files/loud/output.vrk", "with a sounding gun")
    browser.mouse("mouseMoved", *page_point(300, 350))
    state = at_pace(browser, 60)
    if checks.check(loud(sim_idle) == 0, "with quiet music tav-headless is silent "
                    "until the gun fires"):
        checks.check(state["loud"] == 0, "the page is silent before the gun fires",
                     "%d loud samples of %d" % (state["loud"], state["played"]))
    browser.mouse("mousePressed", *page_point(300, 350), 1, "left")
    state = at_pace(browser, 60)
    checks.check(state["loud"] > 0, "the page plays sound once the gun fired",
                 "%d samples played, none loud" % state["played"])


DEMO_PASS = 3000


def demo(args, browser, checks, url, out, work):
    """The README's demo script, with its enemies, shots and hits, shows on
    the page what it shows in tav-headless."""
    script_path = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                               "..", "..", "docs", "demo-input.txt")
    with open(script_path) as f:
        script = f.read()
    expected, _ = headless_run(args, work, START_MOVE + script, DEMO_PASS, (DEMO_PASS,))
    start_page(browser, checks, url, "the demo script")
    replay(browser, script, DEMO_PASS)
    rgb = rgba_to_rgb(base64.b64decode(browser.evaluate("tavTest.picture()")))
    # Its checkpoints are the game's hashes in tav-headless: the page must
    # come to the same ones at the same passes.
    wanted = [[int(w[0]), w[2]] for w in (line.split() for line in script.splitlines())
              if len(w) == 3 and w[1] == "check" and int(w[0]) <= DEMO_PASS]
    got = browser.evaluate("tavTest.checks()")
    wrong = [(k, h, dict(got).get(k)) for k, h in wanted if dict(got).get(k) != h]
    checks.check(bool(wanted) and not wrong and len(got) == len(wanted),
                 "the demo script: the page's %d checkpoints are the script's" % len(wanted),
                 "first mismatch (pass, script, page): %s" % (wrong[:1] or "none") +
                 "; %d checkpoints on the page" % len(got))
    count, first = differences(rgb, expected[DEMO_PASS])
    if not checks.check(count == 0, "the demo script: pass %d shows what tav-headless "
                        "shows" % DEMO_PASS, "%d pixels differ, the first at %s; see %s"
                        % (count, first, out)):
        write_png_rgb(os.path.join(out, "page-demo.png"), 800, 600, rgb)
        write_png_rgb(os.path.join(out, "headless-demo.png"), 800, 600, expected[DEMO_PASS])


# A controller as a browser reports it, put in before the page loads: the
# test sets its stick and buttons through window.tavPad.
STAND_IN_PAD = """
(() => {
  const pad = {
    id: 'stand-in', index: 0, connected: true, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  window.tavPad = {
    stick(x, y) { pad.axes[0] = x; pad.axes[1] = y; },
    button(i, down) { pad.buttons[i] = { pressed: down, touched: down, value: down ? 1 : 0 }; },
    unplug() { pad.connected = false; },
  };
  Object.defineProperty(navigator, 'getGamepads', {
    configurable: true,
    value: () => [pad.connected ? pad : null, null, null, null],
  });
})();
"""

# The passes of the controller's and the finger's play, and what
# tav-headless takes for them. Full tilt moves the point 640 * 256 / 62.5
# 256ths of a pixel a pass, from the middle of the pixel the start left it
# on.
PAD_PUSH, PAD_REST, PAD_FIRE, PAD_LET_GO = 101, 131, 161, 201
PAD_SHOTS = (130, 160, 200)
FULL_SPEED = 640 * 256 * 16 // 1000


def pad_script():
    x = START[0] * 256 + 128
    lines = [START_MOVE]
    for k in range(PAD_PUSH, PAD_REST):
        x += FULL_SPEED
        lines.append("%d move %d %d\n" % (k, min(x // 256, 639), START[1]))
    lines.append("%d down\n%d up\n" % (PAD_FIRE, PAD_LET_GO))
    return "".join(lines)


def passes(browser):
    """Runs the started page on to the end of pass k; k only grows."""
    done = [0]

    def to(k):
        if k > done[0]:
            frames(browser, k - done[0])
            done[0] = k
    return to


def with_stand_in(browser):
    """The stand-in controller on every page loaded from now on; returns
    what takes it away again."""
    added = browser.call("Page.addScriptToEvaluateOnNewDocument", source=STAND_IN_PAD)
    return lambda: browser.call("Page.removeScriptToEvaluateOnNewDocument",
                                identifier=added["identifier"])


def picture_is(browser, checks, out, expected, name, what):
    rgb = rgba_to_rgb(base64.b64decode(browser.evaluate("tavTest.picture()")))
    count, first = differences(rgb, expected)
    if not checks.check(count == 0, what, "%d pixels differ, the first at %s; see %s"
                        % (count, first, out)):
        write_png_rgb(os.path.join(out, "page-%s.png" % name), 800, 600, rgb)
        write_png_rgb(os.path.join(out, "headless-%s.png" % name), 800, 600, expected)


def controller(args, browser, checks, url, out, work):
    """A controller of the Gamepad API steers and fires the ship pass by
    pass as tav-headless has it from the same mapping, and Start ends the
    game."""
    expected, _ = headless_run(args, work, pad_script(), PAD_SHOTS[-1], PAD_SHOTS)
    remove = with_stand_in(browser)
    try:
        start_page(browser, checks, url, "with a controller")
        to = passes(browser)
        # What is set after pass k - 1 is taken in pass k.
        to(PAD_PUSH - 1)
        browser.evaluate("tavPad.stick(1, 0)")
        to(PAD_SHOTS[0])
        picture_is(browser, checks, out, expected[PAD_SHOTS[0]], "pad-1",
                   "the controller's stick steers the ship at its speed as in tav-headless")
        to(PAD_REST - 1)
        browser.evaluate("tavPad.stick(0.1, -0.05)")  # at rest, inside the dead zone
        to(PAD_SHOTS[1])
        picture_is(browser, checks, out, expected[PAD_SHOTS[1]], "pad-2",
                   "at rest the ship stays as in tav-headless")
        to(PAD_FIRE - 1)
        browser.evaluate("tavPad.button(0, true)")
        to(PAD_SHOTS[2])
        picture_is(browser, checks, out, expected[PAD_SHOTS[2]], "pad-3",
                   "the south button fires as in tav-headless")
        to(PAD_LET_GO - 1)
        browser.evaluate("tavPad.button(0, false); tavPad.button(9, true)")
        state = frames(browser, 3)
        checks.check(state["ended"] == 0, "the controller's Start ends the game", str(state))
    finally:
        remove()


# The finger's play: it goes down at pass 101 far from the ship, drags
# by (-40, +20) before pass 121 and lifts before pass 141.
TOUCH_DOWN, TOUCH_MOVE, TOUCH_UP = 101, 121, 141
TOUCH_SHOTS = (130, 150, 170)


def touch(browser, kind, points):
    browser.call("Input.dispatchTouchEvent", type=kind,
                 touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)])


WATCH_DEFAULTS = """
window.tavPrevented = { touchstart: 0, touchmove: 0, touchend: 0, seen: 0 };
for (const kind of ['touchstart', 'touchmove', 'touchend']) {
  window.addEventListener(kind, (e) => {
    ++tavPrevented.seen;
    if (e.defaultPrevented) ++tavPrevented[kind];
  });
}
"""


def fingers(args, browser, checks, url, out, work):
    """The first touch starts the game and its sound; a finger drags the
    ship by its own movement and fires while down, as tav-headless has it;
    the page does not scroll or zoom."""
    script = START_MOVE + "%d down\n%d move %d %d\n%d up\n" % (
        TOUCH_DOWN, TOUCH_MOVE, START[0] - 40, START[1] + 20, TOUCH_UP)
    expected, _ = headless_run(args, work, script, TOUCH_SHOTS[-1], TOUCH_SHOTS)
    browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    try:
        browser.call("Page.navigate", url=url)
        checks.check(browser.wait_for(
            "window.tavTest && tavTest.state().line === 'click to start'", 30),
            "by touch: the page offers to start")
        browser.evaluate(WATCH_DEFAULTS)
        tap = page_point(*START)
        touch(browser, "touchStart", [tap])
        touch(browser, "touchEnd", [])
        browser.wait_for("tavTest.state().started", 10)
        state = browser.evaluate("tavTest.state()")
        checks.check(state["started"] and state["line"] == "", "the first touch starts the game",
                     str(state))
        checks.check(state["audio"] == "running", "the first touch starts the sound",
                     state["audio"])
        to = passes(browser)
        to(TOUCH_DOWN - 1)
        touch(browser, "touchStart", [page_point(500, 100)])
        to(TOUCH_MOVE - 1)
        # Through steps, as a finger moves, and a second finger that does
        # not steer.
        touch(browser, "touchMove", [page_point(490, 105)])
        touch(browser, "touchMove", [page_point(460, 120), page_point(100, 100)])
        touch(browser, "touchMove", [page_point(460, 120)])
        to(TOUCH_SHOTS[0])
        picture_is(browser, checks, out, expected[TOUCH_SHOTS[0]], "touch-1",
                   "a finger drags the ship by its movement and fires as in tav-headless")
        to(TOUCH_UP - 1)
        touch(browser, "touchEnd", [])
        to(TOUCH_SHOTS[1])
        picture_is(browser, checks, out, expected[TOUCH_SHOTS[1]], "touch-2",
                   "the finger lifted, the fire stops as in tav-headless")
        to(TOUCH_SHOTS[2])
        picture_is(browser, checks, out, expected[TOUCH_SHOTS[2]], "touch-3",
                   "and the ship stays where the finger left it")
        seen = browser.evaluate("tavPrevented")
        checks.check(seen["touchstart"] >= 2 and seen["touchmove"] >= 2 and
                     seen["touchend"] >= 2, "the page takes the touches from the browser "
                     "(no scroll, zoom or selection)", str(seen))
        view = browser.evaluate("[window.scrollX, window.scrollY, "
                                "window.visualViewport ? visualViewport.scale : 1]")
        checks.check(view == [0, 0, 1], "the page has not scrolled or zoomed", str(view))
        # The full-screen button takes a finger's tap.
        r = browser.evaluate("(() => { const r = document.getElementById('full')"
                             ".getBoundingClientRect(); return [r.left + r.width / 2, "
                             "r.top + r.height / 2]; })()")
        touch(browser, "touchStart", [r])
        touch(browser, "touchEnd", [])
        checks.check(browser.wait_for("document.fullscreenElement !== null", 10),
                     "a tap on the full-screen button makes the page full screen")
        browser.evaluate("document.exitFullscreen().then(() => true, () => true)")
    finally:
        browser.call("Emulation.setTouchEmulationEnabled", enabled=False)


def offline(args, browser, checks, work):
    """The release page, loaded once, starts again with the network cut
    off; there a touch starts it, it plays, and a controller's Start ends
    it."""
    server = serve(args.release, work)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    what = "the release page offline"
    remove = with_stand_in(browser)
    network = False
    try:
        browser.call("Page.navigate", url=url)
        checks.check(browser.wait_for(
            "document.getElementById('line') && "
            "document.getElementById('line').textContent === 'click to start'", 30),
            what + ": the page offers to start")
        kept = ("navigator.serviceWorker.ready.then(() => caches.open('tav-page'))"
                ".then((c) => c.keys()).then((k) => k.length)")
        checks.check(browser.wait_for(kept + ".then((n) => n >= 9)", 30),
                     what + ": the service worker keeps the page's files",
                     str(browser.evaluate(kept)))
        manifest = browser.evaluate("fetch('manifest.webmanifest').then((r) => r.json())")
        checks.check(manifest.get("display") == "fullscreen" and
                     manifest.get("orientation") == "landscape" and
                     len(manifest.get("icons", [])) == 2,
                     what + ": the manifest installs it full screen in landscape", str(manifest))
        server.shutdown()
        server.server_close()
        browser.call("Network.enable")
        network = True
        # Nothing from the browser's own cache: only the service worker's.
        browser.call("Network.clearBrowserCache")
        browser.call("Network.emulateNetworkConditions", offline=True, latency=0,
                     downloadThroughput=-1, uploadThroughput=-1)
        browser.call("Page.reload", ignoreCache=False)
        checks.check(browser.wait_for(
            "document.getElementById('line') && "
            "document.getElementById('line').textContent === 'click to start'", 30),
            what + ": it loads again without a network")
        checks.check(browser.evaluate("navigator.serviceWorker.controller !== null"),
                     what + ": from the service worker")
        browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        touch(browser, "touchStart", [(VIEW_W / 2, VIEW_H / 2)])
        touch(browser, "touchEnd", [])
        browser.call("Emulation.setTouchEmulationEnabled", enabled=False)
        digest = ("(() => { const d = document.getElementById('screen').getContext('2d')"
                  ".getImageData(0, 0, 800, 600).data; let h = 0;"
                  " for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] + d[i + 1] * 7"
                  " + d[i + 2] * 13) >>> 0; return h; })()")
        time.sleep(1.0)
        first = browser.evaluate(digest)
        time.sleep(1.0)
        checks.check(first != browser.evaluate(digest), what + ": a touch starts it and it plays")
        browser.evaluate("tavPad.button(9, true)")
        checks.check(browser.wait_for(
            "document.getElementById('line').textContent === "
            "'game over, reload to play again'", 10),
            what + ": the controller's Start ends the game")
    finally:
        if network:
            browser.call("Network.emulateNetworkConditions", offline=False, latency=0,
                         downloadThroughput=-1, uploadThroughput=-1)
            browser.call("Network.disable")
        remove()


def demo_text():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        "..", "..", "docs", "demo-input.txt")
    with open(path) as f:
        return f.read()


def script_checks(text):
    """A recording's checkpoints as [pass, hash]."""
    return [[int(w[0]), w[2]] for w in (line.split() for line in text.splitlines())
            if len(w) == 3 and w[1] == "check"]


DOWNLOAD_SCRIPT = "61 move 200 300\n70 down\n131 move 420 200\n200 up\n261 move 5 400\n"
DOWNLOAD_KEY_PASS = 300


# The ship left where the starting click put it is lost before this pass.
GAME_OVER_BY = 2600


def headless_replays(args, checks, what, text, name):
    """tav-headless replays a recording with every checkpoint matching."""
    path = os.path.join(args.work, name)
    with open(path, "w") as f:
        f.write(text)
    passes = [int(w[1]) for w in (line.split() for line in text.splitlines())
              if len(w) > 2 and w[0] == "#" and w[2].startswith("passes")]
    # The closing "# N passes" comment comes when the game ends; a recording
    # taken while it runs on (at game over) holds its passes to the last line.
    if not passes:
        passes = [max([int(w[0]) for w in (line.split() for line in text.splitlines())
                       if w and w[0].isdigit()] or [0])]
    frames_n = passes[0] + 1
    r = subprocess.run([args.headless, "--frames", str(frames_n), "--input", path],
                       cwd=args.game, capture_output=True, text=True, timeout=300)
    checks.check(passes[0] > 0 and r.returncode == 0 and "desync" not in r.stderr and
                 "was recorded" not in r.stderr,
                 what + ": tav-headless replays it with every checkpoint matching",
                 "exit code %d: %s" % (r.returncode, r.stderr))


def recording_at_game_over(args, browser, checks, url):
    """At game over the page offers the recording so far while the game
    runs on behind its overlay."""
    what = "the recording at game over"
    start_page(browser, checks, url, what)
    state = frames(browser, GAME_OVER_BY)
    if not checks.check(state["recording"] is not None and state["ended"] is None,
                        what + ": offered while the game runs on", str(state)):
        return
    text = browser.evaluate("fetch(tavTest.state().recording).then((r) => r.text())")
    checks.check(len(script_checks(text)) >= 30, what + ": it holds the checkpoints",
                 text[:2000])
    headless_replays(args, checks, what, text, "game-over.txt")
    browser.key("q", "q", "KeyQ", 81)
    frames(browser, 5)


def recording_download(args, browser, checks, url, work):
    """A game played on the page is offered as a download once it has
    ended, and tav-headless replays that recording with every checkpoint
    matching."""
    what = "the recording of a game played on the page"
    start_page(browser, checks, url, what)
    checks.check(browser.evaluate("tavTest.state().recording") is None,
                 what + ": nothing is offered while the game runs")
    replay(browser, DOWNLOAD_SCRIPT, DOWNLOAD_KEY_PASS - 1)
    browser.key("q", "q", "KeyQ", 81)
    frames(browser, 5)
    if not checks.check(browser.wait_for("tavTest.state().recording !== null", 10),
                        what + ": offered once the game has ended"):
        return
    shown = browser.evaluate("!document.getElementById('download').hidden && "
                             "document.getElementById('download').download")
    checks.check(shown == "tav-recording.txt", what + ": as a link to download", str(shown))
    text = browser.evaluate("fetch(tavTest.state().recording).then((r) => r.text())")
    wanted = script_checks(text)
    checks.check(len(wanted) == DOWNLOAD_KEY_PASS // 60 and "\n# data nur.rhf " in text and
                 "\n%d char 113\n" % DOWNLOAD_KEY_PASS in text,
                 what + ": it holds the checkpoints, the data and the key", text[:2000])
    headless_replays(args, checks, what, text, "downloaded.txt")


def pick(browser, path):
    """Chooses `path` in the page's file picker, as the player would."""
    node = browser.call("Runtime.evaluate", expression="document.getElementById('picker')")
    browser.call("DOM.setFileInputFiles", files=[path], objectId=node["result"]["objectId"])


def picked_replay(args, browser, checks, url, work):
    """The page plays a recording that the player picks: the demo to its end
    with every checkpoint matching, and an edited one to the desync, which
    the page says."""
    what = "the demo picked from the player's files"
    demo = demo_text()
    path = os.path.join(work, "picked-demo.txt")
    with open(path, "w") as f:
        f.write(demo)
    browser.call("Page.navigate", url=url)
    checks.check(browser.wait_for(
        "window.tavTest && !document.getElementById('pick').hidden", 30),
        what + ": the page offers to play a recording")
    pick(browser, path)
    browser.wait_for("tavTest.state().started", 10)
    state = browser.evaluate("tavTest.frames(100000).then(() => tavTest.state())", 600)
    wanted = script_checks(demo)
    got = browser.evaluate("tavTest.checks()")
    wrong = [(k, h, dict(got).get(k)) for k, h in wanted if dict(got).get(k) != h]
    checks.check(state["ended"] == 0 and state["boxes"] == [],
                 what + ": it plays to its end", str(state))
    checks.check(bool(wanted) and not wrong and len(got) == len(wanted),
                 what + ": its %d checkpoints match" % len(wanted),
                 "first mismatch (pass, script, page): %s" % (wrong[:1] or "none") +
                 "; %d checkpoints on the page" % len(got))
    checks.check("%d of %d checkpoints matched" % (len(wanted), len(wanted)) in state["line"],
                 what + ": the page says so", state["line"])

    what = "an edited recording picked"
    lines, edited = demo.splitlines(), []
    for line in lines:
        words = line.split()
        if words and words[0].isdigit():
            if int(words[0]) > 300:
                break
            if int(words[0]) > 59 and "59 move 5 5" not in edited:
                edited.append("59 move 5 5")
        edited.append(line)
    path = os.path.join(work, "picked-edited.txt")
    with open(path, "w") as f:
        f.write("\n".join(edited) + "\n")
    browser.call("Page.navigate", url=url)
    browser.wait_for("window.tavTest && !document.getElementById('pick').hidden", 30)
    pick(browser, path)
    browser.wait_for("tavTest.state().started", 10)
    browser.evaluate("tavTest.frames(1000).then(() => tavTest.state())", 120)
    box = browser.evaluate("tavTest.box()")
    if not checks.check(box is not None and box["title"] == "TAV replay" and
                        box["text"].startswith("desync at pass 60: expected "),
                        what + ": a box names the pass of the desync", str(box)):
        return
    browser.mouse("mousePressed", box["x"], box["y"], 1, "left")
    browser.mouse("mouseReleased", box["x"], box["y"], 0, "left")
    browser.wait_for("tavTest.state().ended !== null", 10)
    state = browser.evaluate("tavTest.state()")
    checks.check(state["ended"] == 3 and state["line"].startswith("desync: "),
                 what + ": the page ends saying it", str(state))


def big_archive(work):
    """A damaged archive whose directory claims 250 MB of data that the file
    does not hold: the loader asks for the whole block first. Returns its
    folder."""
    folder = os.path.join(work, "big")
    os.makedirs(folder)
    count, record = 2, 48
    base = 20 + count * record
    entries = [("PALETTE.PAL", 0, 768), ("LEVEL.YAT", 768, 250 * 1000 * 1000)]
    data = b"RHF32\0" + struct.pack("<HHHI", 0, count, record, base) + b"\0" * 4
    for name, offset, size in entries:
        data += struct.pack("<4sI4sI", b"", offset, b"", size) + name.encode().ljust(32, b"\0")
    data += b"\x10" * 768 + b"\0" * 16
    with open(os.path.join(folder, "nur.rhf"), "wb") as f:
        f.write(data)
    return folder


def big_music(args, work):
    """The game's module with one more instrument of 15 MiB that the song
    never plays: the page's memory grows for it after the picture and the
    sound ring were set up. Returns its folder, beside the game's archive."""
    folder = os.path.join(work, "bigmusic")
    os.makedirs(folder)
    os.symlink(os.path.abspath(os.path.join(args.game, "nur.rhf")),
               os.path.join(folder, "nur.rhf"))
    with open(os.path.join(args.game, "output.vrk"), "rb") as f:
        module = f.read()
    assert module.endswith(b"\0\0")
    length = 15 << 20
    record = struct.pack("<III", length, 0, 0) + b"\0" * 24
    with open(os.path.join(folder, "output.vrk"), "wb") as f:
        f.write(module[:-2] + b"I\x3f" + record + b"\x80" * length + b"\0\0")
    return folder


def grown(args, browser, checks, url, work):
    """After the memory grew the page still shows what tav-headless shows,
    and still plays the music."""
    folder = big_music(args, work)
    expected, sim_sound = headless_run(args, work, START_MOVE, 200, (200,), folder)
    start_page(browser, checks, url + "&file=test-files/bigmusic/output.vrk",
               "with memory grown for the music")
    state = at_pace(browser, 200)
    rgb = rgba_to_rgb(base64.b64decode(browser.evaluate("tavTest.picture()")))
    count, first = differences(rgb, expected[200])
    checks.check(count == 0 and state["boxes"] == [], "with memory grown for the music: "
                 "pass 200 shows what tav-headless shows",
                 "%d pixels differ, the first at %s; %s" % (count, first, state))
    if loud(sim_sound) > 0:
        checks.check(state["loud"] > 0, "with memory grown for the music: the page plays it",
                     "%d samples played, none loud" % state["played"])


RELEASE_QUERY = ("?test&realtime&nosound&drop=nur.rhf&drop=output.vrk"
                 "&file=test-files/big/nur.rhf&play=test-files/demo.txt"
                 "&recording=test-files/demo.txt#play=test-files/demo.txt")


def release_ignores_switches(args, browser, checks, work):
    """The release page with every former test switch in its address plays
    the packed game on its own clock: no test hook, no file fetched or
    dropped, no box."""
    server = serve(args.release, work)
    QuietHandler.requested = []
    url = "http://127.0.0.1:%d/%s" % (server.server_address[1], RELEASE_QUERY)
    what = "the release page with test switches"
    try:
        browser.call("Page.navigate", url=url)
        checks.check(browser.wait_for(
            "document.getElementById('line') && "
            "document.getElementById('line').textContent === 'click to start'", 30),
            what + ": the page offers to start")
        checks.check(browser.evaluate(
            "typeof window.tavTest === 'undefined' && "
            "typeof window.tavTestHooks === 'undefined'"), what + ": no test hook")
        browser.mouse("mousePressed", VIEW_W / 2, VIEW_H / 2, 1, "left")
        browser.mouse("mouseReleased", VIEW_W / 2, VIEW_H / 2, 0, "left")
        digest = ("(() => { const d = document.getElementById('screen').getContext('2d')"
                  ".getImageData(0, 0, 800, 600).data; let h = 0;"
                  " for (let i = 0; i < d.length; i += 4) h = (h * 31 + d[i] + d[i + 1] * 7"
                  " + d[i + 2] * 13) >>> 0; return h; })()")
        time.sleep(1.5)
        first = browser.evaluate(digest)
        time.sleep(1.0)
        second = browser.evaluate(digest)
        boxes_open = browser.evaluate("document.getElementById('boxes').childElementCount")
        checks.check(boxes_open == 0, what + ": no box (nothing was dropped or swapped)",
                     "%d boxes" % boxes_open)
        checks.check(first != second, what + ": the game runs by itself on its own clock")
        checks.check(browser.evaluate("document.getElementById('note').hidden"),
                     what + ": no recording is played")
        fetched = [p for p in QuietHandler.requested if p.startswith("/test-files/")]
        checks.check(not fetched, what + ": nothing is fetched for it", str(fetched))
    finally:
        server.shutdown()


def headless_boxes(args, folder, extra):
    """The boxes tav-headless shows, and its exit code."""
    r = subprocess.run([args.headless, "--frames", "10"] + extra, cwd=folder,
                       capture_output=True, text=True, timeout=120)
    boxes = [line[5:] for line in r.stdout.splitlines() if line.startswith("box: ")]
    return boxes, r.returncode


def screenshot(args):
    """--demo SCRIPT --at K --screenshot FILE: the page after pass K of the
    script, and whether its canvas is tav-headless's shot K."""
    with open(args.demo) as f:
        script = f.read()
    work = tempfile.mkdtemp(prefix="tav-web-shot-")
    expected, _ = headless_run(args, work, START_MOVE + script, args.at, (args.at,))
    server = serve(args.page)
    browser = Browser(args.browser, VIEW_W, VIEW_H)
    try:
        start_page(browser, Checks(), "http://127.0.0.1:%d/?test" % server.server_address[1],
                   "screenshot")
        replay(browser, script, args.at)
        shot = browser.call("Page.captureScreenshot", format="png")["data"]
        with open(args.screenshot, "wb") as f:
            f.write(base64.b64decode(shot))
        rgb = rgba_to_rgb(base64.b64decode(browser.evaluate("tavTest.picture()")))
        count, first = differences(rgb, expected[args.at])
        print("pass %d: %d pixels differ from tav-headless%s"
              % (args.at, count, ", the first at %s" % (first,) if count else ""))
    finally:
        browser.close()
        server.shutdown()
        shutil.rmtree(work, ignore_errors=True)
    return 0


def run(args):
    checks = Checks()
    work = tempfile.mkdtemp(prefix="tav-web-check-")
    args.work = work
    out = args.out or work
    os.makedirs(out, exist_ok=True)

    script = START_MOVE + ("%d move %d %d\n%d down\n%d move %d %d\n%d char 113\n"
              % (MOVE_PASS, SHIP[0], SHIP[1], FIRE_PASS, CLAMP_PASS, CLAMPED[0], CLAMPED[1],
                 KEY_PASS))
    expected, sim_sound = headless_run(args, work, script, KEY_PASS + 10, SHOTS)
    unmoved, _ = headless_run(args, work, START_MOVE, SHOTS[1], SHOTS[1:2])
    empty = os.path.join(work, "empty")
    os.makedirs(empty)
    without_archive, without_archive_code = headless_boxes(args, empty, [])
    without_sound, _ = headless_boxes(args, args.game, ["--no-sound"])
    music = os.path.join(args.game, "output.vrk")
    if os.path.exists(music):
        only_archive = os.path.join(work, "only-archive")
        os.makedirs(only_archive)
        os.symlink(os.path.abspath(os.path.join(args.game, "nur.rhf")),
                   os.path.join(only_archive, "nur.rhf"))
        without_music, without_music_code = headless_boxes(args, only_archive, [])
    big = big_archive(work)
    big_boxes, big_code = headless_boxes(args, big, [])

    server = serve(args.page, work)
    url = "http://127.0.0.1:%d/?test" % server.server_address[1]
    browser = Browser(args.browser, VIEW_W, VIEW_H)
    try:
        play(args, browser, checks, url, out, expected, unmoved, sim_sound)
        boxes(browser, checks, url + "&drop=nur.rhf", "without nur.rhf",
              without_archive, runs_on=False, exit_code=without_archive_code)
        boxes(browser, checks, url + "&nosound", "without Web Audio",
              without_sound, runs_on=True)
        if os.path.exists(music):
            boxes(browser, checks, url + "&drop=output.vrk", "without output.vrk",
                  without_music, runs_on=False, exit_code=without_music_code)
        # The memory grows for the block the directory claims; the read
        # then fails, and the game says so as tav-headless does.
        boxes(browser, checks, url + "&file=test-files/big/nur.rhf",
              "an archive that claims 250 MB", big_boxes, runs_on=False, exit_code=big_code)
        if os.path.exists(music):
            grown(args, browser, checks, url, work)
        real_time(browser, checks, url + "&realtime")
        controller(args, browser, checks, url, out, work)
        fingers(args, browser, checks, url, out, work)
        demo(args, browser, checks, url, out, work)
        recording_download(args, browser, checks, url, work)
        recording_at_game_over(args, browser, checks, url)
        picked_replay(args, browser, checks, url, work)
        if args.tool and args.content:
            sound(args, browser, checks, url, work)
        else:
            print("skip the sound check: it needs --tool and --content")
        if args.release:
            release_ignores_switches(args, browser, checks, work)
            offline(args, browser, checks, work)
    except CdpError as e:
        checks.check(False, "the browser answers", str(e))
    finally:
        console = browser.console
        browser.close()
        server.shutdown()
    if checks.failed:
        print("page console:\n  " + "\n  ".join(console))
    if args.out or not checks.failed:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if checks.failed else 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, help="the test page")
    parser.add_argument("--release", help="the release page, to check it ignores test switches")
    parser.add_argument("--game", required=True)
    parser.add_argument("--headless", required=True)
    parser.add_argument("--browser", required=True)
    parser.add_argument("--out")
    parser.add_argument("--tool", help="tav-tool, to build an archive whose gun sounds")
    parser.add_argument("--content", help="the content sources")
    parser.add_argument("--demo")
    parser.add_argument("--at", type=int, default=3000)
    parser.add_argument("--screenshot")
    args = parser.parse_args()
    args.headless = os.path.abspath(args.headless)
    if args.tool:
        args.tool = os.path.abspath(args.tool)
    if args.content:
        args.content = os.path.abspath(args.content)
    return screenshot(args) if args.screenshot else run(args)


if __name__ == "__main__":
    sys.exit(main())
