#!/usr/bin/env python3
"""Plays the browser build in headless Chromium and checks it.

Serves build/web/ on 127.0.0.1, opens pellworth.html?autoplay, waits for the autopilot's finishing
line, fails on any error line, and saves the last frame as build/web-test/autoplay.png. A second
launch with the same browser profile must find the stored progress. Prints the figures: download
size (raw and gzipped), page load to the first frame, and the autopilot's wall time (next to the
native headless run's when the release build is there).

    python3 scripts/web_test.py [--timeout 900] [--no-native]
    python3 scripts/web_test.py --serve          only serve build/web/ on 127.0.0.1:8021
"""

import argparse
import gzip
import http.server
import os
import re
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
WEB = ROOT / "build" / "web"
OUT = ROOT / "build" / "web-test"
FILES = ["pellworth.html", "pellworth.js", "pellworth.wasm", "pellworth.data"]

FINISHED = "the game is finished: five missions done"
# The family missions end with their own line; the adventure follows.
FAMILY_DONE = "the family missions are finished: five missions done"
DONE = "pellworth: autoplay done"
FOUND = "browser storage ready, stored progress found"
# A console line as Chromium logs it to stderr: [..:INFO:CONSOLE:12] "text", source: url (12)
# (older versions write CONSOLE(12)).
CONSOLE = re.compile(r'^\[\d+:\d+:\d+/(\d\d)(\d\d)(\d\d\.\d+):(INFO|WARNING|ERROR|VERBOSE\d*):CONSOLE[:(]\d+\)?\] "(.*)", source: ')
# The family missions: from the first mission's start to the autopilot's line at their end.
MISSIONS_FROM = "autopilot: mission 1 started"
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


def browser():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return name
    sys.exit("web_test: no chromium (apt-get install chromium)")


def run_page(url, profile, stop_on, timeout):
    """Opens url in headless Chromium until a console line contains stop_on; returns the console
    lines as (level, text, seconds of the day) and the wall time."""
    cmd = [browser(), "--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
           "--enable-logging=stderr", "--v=0", "--window-size=1280,720", "--no-first-run",
           "--autoplay-policy=no-user-gesture-required", f"--user-data-dir={profile}", url]
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    lines = []
    timer = threading.Timer(timeout, proc.kill)
    timer.start()
    try:
        for raw in proc.stderr:
            m = CONSOLE.search(raw)
            if not m:
                continue
            text = m.group(5).encode("latin-1", errors="replace").decode("unicode_escape", errors="replace")
            when = int(m.group(1)) * 3600 + int(m.group(2)) * 60 + float(m.group(3))
            lines.append((m.group(4), text, when))
            if stop_on in text:
                break
    finally:
        timer.cancel()
        proc.kill()
        proc.wait()
    return lines, time.monotonic() - start


def errors(lines):
    return [t for level, t, _ in lines if level == "ERROR" or PAGE_ERROR.search(t)]


def span(lines):
    """Seconds from the first mission's start to the end of the family missions, or None."""
    start = next((w for _, t, w in lines if MISSIONS_FROM in t), None)
    end = next((w for _, t, w in lines if FAMILY_DONE in t), None)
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
    cmd = [str(game), "--headless", "--autoplay", "--data-dir", str(OUT / "native-data")]
    if shutil.which("stdbuf"):
        cmd = ["stdbuf", "-oL"] + cmd  # a line as it comes, for its time
    start = time.monotonic()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    lines = [("INFO", line.rstrip("\n"), time.monotonic()) for line in proc.stdout]
    whole = time.monotonic() - start
    return (whole, span(lines)) if proc.wait() == 0 else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--timeout", type=float, default=900, help="seconds the autopilot run may take")
    ap.add_argument("--port", type=int, default=0)
    ap.add_argument("--serve", action="store_true", help="only serve build/web/ (port 8021 unless told)")
    ap.add_argument("--no-native", action="store_true", help="do not time the native headless run")
    opts = ap.parse_args()
    missing = [f for f in FILES if not (WEB / f).exists()]
    if missing:
        sys.exit(f"web_test: {', '.join(missing)} missing in {WEB}: run scripts/web.sh")
    if opts.serve:
        server = serve(opts.port or 8021)
        print(f"serving {WEB} on http://127.0.0.1:{server.server_address[1]}/pellworth.html")
        threading.Event().wait()

    server = serve(opts.port)
    base = f"http://127.0.0.1:{server.server_address[1]}/pellworth.html"
    shutil.rmtree(OUT, ignore_errors=True)
    OUT.mkdir(parents=True)
    profile = OUT / "profile"
    failures = []

    lines, _ = run_page(base + "?autoplay", profile, DONE, opts.timeout)
    (OUT / "autoplay.log").write_text("".join(f"{lvl}: {t}\n" for lvl, t, _ in lines))
    if not any(FINISHED in t for _, t, _ in lines):
        failures.append(f"no finishing line ({FINISHED!r}); see {OUT / 'autoplay.log'}")
    if not any(DONE in t for _, t, _ in lines):
        failures.append("the page did not end the run")
    failures += [f"error line: {t}" for t in errors(lines)]
    if not (OUT / "autoplay.png").exists():
        failures.append("no screenshot came back from the page")

    again, _ = run_page(base, profile, "pellworth: first frame", 120)
    (OUT / "reload.log").write_text("".join(f"{lvl}: {t}\n" for lvl, t, _ in again))
    if not any(FOUND in t for _, t, _ in again):
        failures.append(f"the second launch did not find the stored progress; see {OUT / 'reload.log'}")
    failures += [f"error line on the second launch: {t}" for t in errors(again)]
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
    for f in failures:
        print(f"FAIL: {f}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
