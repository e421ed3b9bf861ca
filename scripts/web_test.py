#!/usr/bin/env python3
"""Plays the browser build in headless Chromium and checks it.

Serves build/web/ on 127.0.0.1 and drives Chromium through its DevTools protocol (scripts/devtools.py):

  autoplay   pellworth.html?autoplay: waits for the autopilot's finishing line, fails on any error
             line, saves the last frame as build/web-test/autoplay.png
  reload     the same browser profile again: the game must read the progress the autopilot stored
  storage    a browser whose IndexedDB refuses the page: the player is told, on screen and on the
             console, and the game still starts
  input      real touch, mouse and key events: a tap on a menu button (the sound starts with it),
             a click, the keyboard on the main menu and in the fighting ground, two fingers at once
             there (the joystick held while the attack button is pressed)
  phone      a phone's viewport: held upright the page asks to turn it; sideways the first tap
             goes full screen

Then prints the figures: download size (raw and gzipped), page load to the main menu's first
frame, and the autopilot's family missions next to the native headless run's (when the release
build is there).

    python3 scripts/web_test.py [--timeout 900] [--no-native] [--cpu-profile]
    python3 scripts/web_test.py --serve          only serve build/web/ on 127.0.0.1:8021
"""

import argparse
import base64
import collections
import gzip
import http.server
import json
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from devtools import Chromium, DevToolsError  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
WEB = ROOT / "build" / "web"
OUT = ROOT / "build" / "web-test"
FILES = ["pellworth.html", "pellworth.js", "pellworth.wasm", "pellworth.data"]

FINISHED = "the game is finished: five missions done"
DONE = "pellworth: autoplay done"
FIRST_FRAME = "pellworth: first frame"
STORAGE_READY = "pellworth: browser storage ready"
NO_STORAGE = "pellworth: no browser storage"
# The family missions: from the first mission's start to the last one's success.
MISSIONS_FROM = "autopilot: mission 1 started"
MISSIONS_TO = "autopilot: mission 5 success"
PAGE_ERROR = re.compile(r"^(error: |Uncaught|RuntimeError|Aborted|exception thrown)|pellworth: exit code [1-9]")


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".data": "application/octet-stream", ".js": "text/javascript"}

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=str(WEB), **kwargs)

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_POST(self):  # the page's last frame at the end of an autopilot run
        if self.path != "/screenshot":
            self.send_error(404)
            return
        body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        OUT.mkdir(parents=True, exist_ok=True)
        (OUT / "autoplay.png").write_bytes(body)
        self.send_response(204)
        self.end_headers()

    def log_message(self, *args):
        pass


def serve(port):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def errors(lines):
    return [t for level, t, _ in lines if level == "error" or PAGE_ERROR.search(t)]


def save_log(name, lines):
    (OUT / name).write_text("".join(f"{lvl}: {t}\n" for lvl, t, _ in lines))


def span(lines):
    """Seconds from the first mission's start to the last one's success, or None."""
    start = next((w for _, t, w in lines if MISSIONS_FROM in t), None)
    end = next((w for _, t, w in lines if MISSIONS_TO in t), None)
    return end - start if start is not None and end is not None else None


def figure(lines, pattern):
    for _, t, _ in lines:
        m = re.search(pattern, t)
        if m:
            return float(m.group(1))
    return None


def native_seconds():
    """The native headless autopilot run: (whole run, family missions) in seconds, or None."""
    game = ROOT / "build" / "release" / "app" / "pellworth"
    if not game.exists():
        return None
    data = OUT / "native-data"
    shutil.rmtree(data, ignore_errors=True)
    cmd = [str(game), "--headless", "--autoplay", "--data-dir", str(data)]
    if shutil.which("stdbuf"):
        cmd = ["stdbuf", "-oL"] + cmd  # a line as it comes, for its time
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = [("log", line.rstrip("\n"), time.monotonic()) for line in proc.stdout]
    whole = time.monotonic() - start
    return (whole, span(lines)) if proc.wait() == 0 else None


class Events:
    """The game's typed events, which a page opened with ?events writes as JSON lines."""

    def __init__(self, page):
        self.page = page
        self.seen = 0

    def all(self):
        out = []
        for _, text, _ in self.page.lines:
            if text.startswith("{"):
                try:
                    out.append(json.loads(text))
                except ValueError:
                    pass
        return out

    def wait(self, timeout=20, **fields):
        """The next event (after the last one waited for) with these fields, or None."""
        deadline = time.monotonic() + timeout
        while True:
            events = self.all()
            for i in range(self.seen, len(events)):
                if all(events[i].get(k) == v for k, v in fields.items()):
                    self.seen = i + 1
                    return events[i]
            if not self.page.pump(deadline - time.monotonic()) and time.monotonic() >= deadline:
                return None


def touch(page, kind, points):
    page.send("Input.dispatchTouchEvent", {
        "type": kind, "touchPoints": [{"x": p[0], "y": p[1], "id": p[2], "radiusX": 4, "radiusY": 4} for p in points]})


def tap_point(page, name):
    p = page.evaluate(f"Module.pellworth.tapPoint({json.dumps(name)})")
    return p["x"], p["y"]


def frames(page, n):
    """Waits until the page has drawn n more animation frames (the game plays one per frame)."""
    page.evaluate("new Promise(done => { let left = %d; (function f() { if (--left <= 0) done(); else "
                  "requestAnimationFrame(f); })(); })" % n, timeout=60)


def shot(page, name):
    (OUT / name).write_bytes(base64.b64decode(page.send("Page.captureScreenshot", {"format": "png"})["data"]))


def moved(before, after):
    return sum((a - b) ** 2 for a, b in zip(before, after)) ** 0.5


def check(failures, ok, text):
    if not ok:
        failures.append(text)
    return ok


def cpu_profile_report(profile, top=25):
    """Self time per function of a DevTools CPU profile, the largest first."""
    nodes = {n["id"]: n for n in profile["nodes"]}
    self_time = collections.Counter()
    for sample, delta in zip(profile["samples"], profile["timeDeltas"][1:] + [0]):
        frame = nodes[sample]["callFrame"]
        self_time[frame["functionName"] or f"({frame['url'].rsplit('/', 1)[-1]})"] += delta / 1000
    total = sum(self_time.values()) or 1
    groups = collections.Counter()
    for name, ms in self_time.items():
        groups[next((g for g, test in PROFILE_GROUPS if test(name)), "the rest")] += ms
    lines = [f"{ms:9.1f} ms {100 * ms / total:5.1f}%  {name}" for name, ms in groups.most_common()]
    lines += ["", "functions:"]
    lines += [f"{ms:9.1f} ms {100 * ms / total:5.1f}%  {name}" for name, ms in self_time.most_common(top)]
    return "\n".join(lines)


# What a profile's functions belong to, by their names.
PROFILE_GROUPS = [
    ("physics (Bullet)", lambda n: re.match(r"(bt|gjkepa|operator[^(]*\(bt)", n) is not None),
    ("navigation (Recast/Detour)", lambda n: re.match(r"(rc|dt|pw::nav)", n) is not None),
    ("JSON", lambda n: "nlohmann" in n),
    ("GL and drawing", lambda n: re.search(r"(_emscripten_gl|webgl|pw::Renderer|GL)", n) is not None),
    ("SQLite and the store", lambda n: re.match(r"(sqlite|pw::Store)", n) is not None),
    ("the browser (idle, collecting, page script)", lambda n: n.startswith("(") or n in ("Module.print", "Browser_mainLoop_runner")),
]


# [SECTION] the runs ----------------------------------------------------------------------------

def desktop(page):
    """A 1280 x 720 page, the game's reference screen (a headless window's page is shorter)."""
    page.send("Emulation.setDeviceMetricsOverride", {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False})


def autoplay_run(base, profile, timeout, cpu_profile):
    with Chromium(profile) as browser:
        page = browser.page()
        desktop(page)
        if cpu_profile:
            page.send("Profiler.enable")
            page.send("Profiler.setSamplingInterval", {"interval": 200})
        page.navigate(base + "?autoplay")
        if cpu_profile and page.wait_console(MISSIONS_FROM, timeout):
            page.send("Profiler.start")  # the family missions only
            page.wait_console(MISSIONS_TO, timeout)
            profile_data = page.send("Profiler.stop", timeout=120)["profile"]
            (OUT / "family.cpuprofile").write_text(json.dumps(profile_data))  # for the DevTools' Performance panel
            report = cpu_profile_report(profile_data)
            (OUT / "cpu-profile.txt").write_text(report + "\n")
            print("the family missions' self time per function (build/web-test/cpu-profile.txt):\n" + report)
        page.wait_console(DONE, timeout)
        page.drain(0.2)
        return page.lines


def reload_run(base, profile, level, failures):
    """The same profile: the stored progress must be what the autopilot left."""
    with Chromium(profile) as browser:
        page = browser.page()
        page.navigate(base)
        ready = page.wait_console(STORAGE_READY, 60)
        check(failures, ready and "stored progress found" in ready[1],
              f"the second launch did not find the stored progress ({ready[1] if ready else 'no storage line'})")
        if page.wait_console(FIRST_FRAME, 60):
            stored = page.evaluate("Module.pellworth.storedInt('Level')")
            check(failures, level is not None and stored == level,
                  f"the second launch reads Level = {stored}, the autopilot finished with {level}")
        else:
            failures.append("the second launch drew no first frame")
        page.drain(0.2)
        save_log("reload.log", page.lines)
        failures += [f"error line on the second launch: {t}" for t in errors(page.lines)]
        return page.lines


# A browser that refuses the page its IndexedDB, as one does that blocks a site's storage.
BLOCK_STORAGE = """
IDBFactory.prototype.open = function () {
  throw new DOMException('The user denied permission to access the database.', 'SecurityError');
};
"""


def storage_run(base, failures):
    with tempfile.TemporaryDirectory() as profile, Chromium(profile) as browser:
        page = browser.page()
        desktop(page)
        page.add_script(BLOCK_STORAGE)
        page.navigate(base)
        said = page.wait_console(NO_STORAGE, 60)
        check(failures, said is not None, "blocked storage: no console line tells the player")
        check(failures, page.wait_console(FIRST_FRAME, 60) is not None, "blocked storage: the game did not start")
        shown = page.evaluate("(() => { const n = document.getElementById('notice'); "
                              "return getComputedStyle(n).display !== 'none' ? n.textContent : ''; })()")
        check(failures, "progress" in shown,
              f"blocked storage: the page shows no notice (shown: {shown!r})")
        shot(page, "storage-blocked.png")
        page.drain(0.2)
        save_log("storage.log", page.lines)
        return shown


def input_menu_run(base, failures):
    """The main menu of a first start: the first tap (the ad consent's Yes) starts the sound, a
    click opens the settings, the keyboard presses their focused button."""
    # A browser's usual rule: no sound before the player's first gesture.
    with tempfile.TemporaryDirectory() as profile, Chromium(profile, flags=["--autoplay-policy=document-user-activation-required"]) as browser:
        page = browser.page()
        desktop(page)
        page.navigate(base + "?events")
        ev = Events(page)
        if not check(failures, ev.wait(60, type="panel", name="consentPanel", active=True) is not None,
                     "menu: the first start shows no ad consent question"):
            return
        frames(page, 3)
        before = page.evaluate("Module.pellworth.audioState()")
        x, y = tap_point(page, "consentYes")
        touch(page, "touchStart", [(x, y, 1)])
        frames(page, 2)
        touch(page, "touchEnd", [])
        check(failures, ev.wait(10, type="panel", name="consentPanel", active=False) is not None,
              "menu: a finger on the consent's Yes did not answer it")
        after = page.evaluate("Module.pellworth.audioState()")
        check(failures, before == "suspended" and after == "running",
              f"menu: the sound was {before} before the first tap and {after} after it (suspended, then running)")
        x, y = tap_point(page, "settings")
        for kind in ("mousePressed", "mouseReleased"):
            page.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left", "clickCount": 1})
        check(failures, ev.wait(10, type="panel", name="settingsPanel", active=True) is not None,
              "menu: a click on Settings did not open them")
        frames(page, 2)
        for key, code in (("Enter", 13),):
            for kind in ("keyDown", "keyUp"):
                page.send("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": key,
                                                     "windowsVirtualKeyCode": code, "nativeVirtualKeyCode": code})
                frames(page, 2)
        check(failures, ev.wait(10, type="panel", name="settingsPanel", active=False) is not None,
              "menu: Enter did not press the settings' focused button (Close)")
        page.drain(0.2)
        save_log("input-menu.log", page.lines)
        failures += [f"menu: error line: {t}" for t in errors(page.lines)]
        return before, after


def input_play_run(base, failures):
    """The fighting ground: the keyboard walks the player; one finger holds the joystick while a
    second one presses the attack button, and both count."""
    with tempfile.TemporaryDirectory() as profile, Chromium(profile) as browser:
        page = browser.page()
        desktop(page)
        page.navigate(base + "?events&scene=Level1")
        ev = Events(page)
        spawn = ev.wait(60, type="player_spawn")
        if not check(failures, spawn is not None, "play: the fighting ground spawned no player"):
            return
        player = spawn["player"]
        frames(page, 10)
        where = lambda: page.evaluate(f"Module.pellworth.position({json.dumps(player)})")  # noqa: E731
        start = where()
        # Back (S, the stick down): the way ahead of the player is closed a metre on.
        page.send("Input.dispatchKeyEvent", {"type": "keyDown", "key": "s", "code": "KeyS", "windowsVirtualKeyCode": 83})
        frames(page, 30)
        page.send("Input.dispatchKeyEvent", {"type": "keyUp", "key": "s", "code": "KeyS", "windowsVirtualKeyCode": 83})
        walked = moved(start, where())
        check(failures, walked > 0.3, f"play: holding S moved the player {walked:.2f} m")

        stick = tap_point(page, "joystick")
        attack = tap_point(page, "AttackButton")
        start = where()
        touch(page, "touchStart", [(stick[0], stick[1], 1)])
        frames(page, 2)
        touch(page, "touchMove", [(stick[0], stick[1] + 60, 1)])
        frames(page, 30)
        pushed = moved(start, where())
        touch(page, "touchStart", [(stick[0], stick[1] + 60, 1), (attack[0], attack[1], 2)])
        hit = ev.wait(10, type="attack")
        frames(page, 20)
        touch(page, "touchEnd", [(stick[0], stick[1] + 60, 1)])
        touch(page, "touchEnd", [])
        check(failures, pushed > 0.3, f"play: the joystick held down moved the player {pushed:.2f} m")
        check(failures, hit is not None and hit.get("by") == player,
              f"play: a second finger on ATTACK while the joystick was held did not attack ({hit})")
        page.drain(0.2)
        save_log("input-play.log", page.lines)
        failures += [f"play: error line: {t}" for t in errors(page.lines)]
        return walked, pushed


def phone_run(base, failures):
    """A phone: upright the page asks to turn it; sideways the first tap goes full screen."""
    turn = "getComputedStyle(document.getElementById('turn')).display !== 'none'"
    with tempfile.TemporaryDirectory() as profile, Chromium(profile) as browser:
        page = browser.page()
        page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        page.send("Emulation.setDeviceMetricsOverride", {"width": 390, "height": 844, "deviceScaleFactor": 2,
                                                         "mobile": True, "screenOrientation": {"type": "portraitPrimary", "angle": 0}})
        page.navigate(base + "?events")
        if not check(failures, page.wait_console(FIRST_FRAME, 60) is not None, "phone: no first frame"):
            return
        check(failures, page.evaluate(turn) is True, "phone: held upright, the page does not ask to turn it")
        shot(page, "phone-upright.png")
        page.send("Emulation.setDeviceMetricsOverride", {"width": 844, "height": 390, "deviceScaleFactor": 2,
                                                         "mobile": True, "screenOrientation": {"type": "landscapePrimary", "angle": 90}})
        frames(page, 3)
        check(failures, page.evaluate(turn) is False, "phone: sideways, the page still asks to turn it")
        touch(page, "touchStart", [(422, 195, 1)])
        touch(page, "touchEnd", [])
        full = False
        for _ in range(30):
            frames(page, 2)
            full = page.evaluate("document.fullscreenElement !== null")
            if full:
                break
        check(failures, full, "phone: the first tap did not go full screen")
        frames(page, 5)
        shot(page, "phone-sideways.png")
        page.drain(0.2)
        save_log("phone.log", page.lines)
        failures += [f"phone: error line: {t}" for t in errors(page.lines)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--timeout", type=float, default=900, help="seconds the autopilot run may take")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--serve", action="store_true", help="only serve build/web/ (port 8021 unless told)")
    ap.add_argument("--no-native", action="store_true", help="do not time the native headless run")
    ap.add_argument("--cpu-profile", action="store_true",
                    help="print where the autopilot run spends its time (build the page with PELLWORTH_WEB_PROFILING=ON for names)")
    opts = ap.parse_args()
    missing = [f for f in FILES if not (WEB / f).exists()]
    if missing:
        sys.exit(f"web_test: {', '.join(missing)} missing in {WEB}: run scripts/web.sh")
    if opts.serve:
        server = serve(opts.port or 8021)
        print(f"serving {WEB} on http://127.0.0.1:{server.server_address[1]}/pellworth.html")
        threading.Event().wait()

    began = time.monotonic()
    server = serve(opts.port)
    base = f"http://127.0.0.1:{server.server_address[1]}/pellworth.html"
    shutil.rmtree(OUT, ignore_errors=True)
    OUT.mkdir(parents=True)
    profile = OUT / "profile"
    failures = []

    try:
        lines = autoplay_run(base, profile, opts.timeout, opts.cpu_profile)
        save_log("autoplay.log", lines)
        if not any(FINISHED in t for _, t, _ in lines):
            failures.append(f"no finishing line ({FINISHED!r}); see {OUT / 'autoplay.log'}")
        if not any(DONE in t for _, t, _ in lines):
            failures.append("the page did not end the run")
        failures += [f"error line: {t}" for t in errors(lines)]
        if not (OUT / "autoplay.png").exists():
            failures.append("no screenshot came back from the page")
        # The store's "Level" as the run left it, from the finishing line (the family missions'
        # line says 5, the level map stores another later).
        level = figure([l for l in lines if FINISHED in l[1]], r'"Level" = (\d+)')
        again = reload_run(base, profile, None if level is None else int(level), failures)
        storage_run(base, failures)
        input_menu_run(base, failures)
        input_play_run(base, failures)
        phone_run(base, failures)
    except DevToolsError as e:
        failures.append(f"the browser: {e}")
        again = lines = locals().get("lines", [])
    server.shutdown()

    raw = sum((WEB / f).stat().st_size for f in FILES)
    packed = sum(len(gzip.compress((WEB / f).read_bytes(), 9)) for f in FILES)
    first = figure(again, r"first frame (\d+) ms")
    wall = figure(lines, r"exit code 0 after [\d.]+ s \(([\d.]+) s since the game started\)")
    print(f"download: {raw / 1e6:.1f} MB, {packed / 1e6:.1f} MB gzipped")
    print(f"page load to the main menu's first frame: {first:.0f} ms" if first is not None else "first frame: not seen")
    native = None if opts.no_native else native_seconds()
    missions = span(lines)
    if wall is not None:
        print(f"autopilot, whole run in the browser: {wall:.2f} s from the start of the game"
              + (f" (native headless: {native[0]:.2f} s)" if native else ""))
    if missions is not None:
        ratio = f", {missions / native[1]:.1f}x the native headless run's {native[1]:.2f} s" if native and native[1] else ""
        print(f"autopilot, the family missions in the browser: {missions:.2f} s{ratio}")
    print(f"screenshot: {OUT / 'autoplay.png'}")
    print(f"web test: {time.monotonic() - began:.0f} s")
    for f in failures:
        print(f"FAIL: {f}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
