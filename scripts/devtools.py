"""A headless Chromium driven through its DevTools protocol on a pipe (--remote-debugging-pipe):
no WebSocket library is needed. Used by web_test.py.

    with Chromium(profile) as browser:
        page = browser.page()
        page.navigate(url)
        page.wait_console("first frame", 60)
        page.evaluate("1 + 1")
        page.send("Input.dispatchTouchEvent", {...})

Console lines come in as (level, text, seconds): level "log", "info", "warning" or "error"
(an uncaught exception is an "error" line too), seconds from the browser's own clock when the
page wrote the line.
"""

import json
import os
import queue
import shutil
import subprocess
import sys
import threading
import time

FLAGS = ["--headless=new", "--no-sandbox", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
         "--no-first-run", "--no-default-browser-check", "--autoplay-policy=no-user-gesture-required",
         "--disable-background-timer-throttling", "--disable-renderer-backgrounding"]


class DevToolsError(RuntimeError):
    pass


def executable():
    for name in ("chromium", "chromium-browser"):
        if shutil.which(name):
            return name
    sys.exit("web_test: no chromium (apt-get install chromium)")


class Chromium:
    """One browser process with its profile folder; commands wait for their answers, events are
    kept per session until a wait takes them."""

    def __init__(self, profile, width=1280, height=720, flags=()):
        to_chrome_r, self._to_chrome = os.pipe()
        self._from_chrome, from_chrome_w = os.pipe()
        # Chromium reads commands on fd 3 and writes answers on fd 4.
        keep = {3: to_chrome_r, 4: from_chrome_w}

        def place_fds():
            # Moved out of the way first, so that dup2 to 3 and 4 cannot close the other one.
            moved = {target: os.dup(fd) for target, fd in keep.items()}
            for target, fd in moved.items():
                os.dup2(fd, target)

        cmd = [executable(), *FLAGS, f"--window-size={width},{height}", f"--user-data-dir={profile}",
               "--remote-debugging-pipe", *flags, "about:blank"]
        self.proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, preexec_fn=place_fds, close_fds=False)
        os.close(to_chrome_r)
        os.close(from_chrome_w)
        self._next = 0
        self._lock = threading.Lock()
        self._answers = {}
        self._answered = threading.Condition(self._lock)
        self._events = {}
        self._closed = False
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        buf = b""
        while True:
            chunk = os.read(self._from_chrome, 1 << 16)
            if not chunk:
                break
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                with self._lock:
                    if "id" in msg:
                        self._answers[msg["id"]] = msg
                        self._answered.notify_all()
                    else:
                        self._events.setdefault(msg.get("sessionId"), queue.Queue()).put(msg)
        with self._lock:
            self._closed = True
            self._answered.notify_all()

    def events(self, session):
        with self._lock:
            return self._events.setdefault(session, queue.Queue())

    def send(self, method, params=None, session=None, timeout=30):
        with self._lock:
            self._next += 1
            ident = self._next
        msg = {"id": ident, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        os.write(self._to_chrome, json.dumps(msg).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._lock:
            while ident not in self._answers:
                left = deadline - time.monotonic()
                if self._closed or left <= 0:
                    raise DevToolsError(f"{method}: no answer from the browser")
                self._answered.wait(left)
            answer = self._answers.pop(ident)
        if "error" in answer:
            raise DevToolsError(f"{method}: {answer['error'].get('message')}")
        return answer.get("result", {})

    def page(self):
        """The first tab, attached, with its console and page events on."""
        targets = self.send("Target.getTargets")["targetInfos"]
        target = next(t for t in targets if t["type"] == "page")
        session = self.send("Target.attachToTarget", {"targetId": target["targetId"], "flatten": True})["sessionId"]
        return Page(self, session)

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
            self.proc.wait(timeout=10)
        except (DevToolsError, OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()
        for fd in (self._to_chrome, self._from_chrome):
            try:
                os.close(fd)
            except OSError:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Page:
    def __init__(self, browser, session):
        self.browser = browser
        self.session = session
        self.lines = []  # (level, text, seconds)
        self._events = browser.events(session)
        self.send("Runtime.enable")
        self.send("Page.enable")

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, self.session, timeout)

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def add_script(self, source):
        """Runs `source` in every document before the page's own scripts."""
        self.send("Page.addScriptToEvaluateOnNewDocument", {"source": source})

    def evaluate(self, expression, timeout=30):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout)
        if "exceptionDetails" in result:
            raise DevToolsError(f"{expression}: {result['exceptionDetails'].get('text')} "
                                f"{result['exceptionDetails'].get('exception', {}).get('description', '')}")
        return result["result"].get("value")

    def _take(self, msg):
        method, params = msg.get("method"), msg.get("params", {})
        if method == "Runtime.consoleAPICalled":
            text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
            level = {"warning": "warning", "error": "error", "info": "info"}.get(params.get("type"), "log")
            self.lines.append((level, text, params.get("timestamp", 0) / 1000))
            return self.lines[-1]
        if method == "Runtime.exceptionThrown":
            d = params.get("exceptionDetails", {})
            text = "Uncaught " + d.get("exception", {}).get("description", d.get("text", ""))
            self.lines.append(("error", text, params.get("timestamp", 0) / 1000))
            return self.lines[-1]
        return None

    def pump(self, timeout):
        """Takes the events that came within `timeout` seconds; False once the time is up."""
        try:
            msg = self._events.get(timeout=max(timeout, 0))
        except queue.Empty:
            return False
        self._take(msg)
        return True

    def wait_console(self, needle, timeout):
        """The first console line (already seen or to come) containing `needle`, or None."""
        for line in self.lines:
            if needle in line[1]:
                return line
        deadline = time.monotonic() + timeout
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            try:
                msg = self._events.get(timeout=left)
            except queue.Empty:
                return None
            line = self._take(msg)
            if line and needle in line[1]:
                return line

    def drain(self, seconds=0.0):
        """Takes what came meanwhile (and for `seconds` more)."""
        deadline = time.monotonic() + seconds
        while self.pump(deadline - time.monotonic()):
            pass
