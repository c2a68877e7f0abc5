"""A small client for Chromium's DevTools protocol, a static file server for
build/web and (from tests/support/png_image.py) a PNG reader: what the
browser tests, the web benchmarks and scripts/pictures share. Every wait has a deadline and fails with one line
that says what was awaited.

Runs on Debian's python3 with python3-websocket (no other module)."""

import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

import websocket

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from png_image import Image, read_png  # noqa: E402,F401  (devtools.read_png for its users)

CHROMIUM = "/usr/bin/chromium"
VIEWPORT = (1024, 800)


class Timeout(Exception):
    pass


# ---- the pages' server -------------------------------------------------------

class _Quiet(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}

    def log_message(self, *args):
        pass

    def end_headers(self):
        # Every run loads what was just built.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()


class Server:
    """Serves FOLDER on 127.0.0.1 at PORT (0: a free one) from a thread."""

    def __init__(self, folder, port=0):
        handler = functools.partial(_Quiet, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.port = self.httpd.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# ---- the browser -------------------------------------------------------------

def chromium_flags(profile):
    flags = [
        "--headless", "--remote-debugging-port=0", "--user-data-dir=" + profile,
        # Chromium's automatic fallback to software WebGL is going away.
        "--enable-unsafe-swiftshader",
        "--window-size=%d,%d" % VIEWPORT, "--force-device-scale-factor=1",
        "--force-color-profile=srgb", "--hide-scrollbars", "--mute-audio",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--no-first-run", "--no-default-browser-check", "--disable-quic",
        "--disable-extensions", "--disable-background-timer-throttling",
        "--disable-dev-shm-usage",  # containers often have a small /dev/shm
        "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
    ]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to run as root
    return flags


class Browser:
    """Headless Chromium with a fresh profile, driven through one page."""

    def __init__(self, deadline=30):
        self.profile = tempfile.mkdtemp(prefix="bc-chromium-")
        self.log = open(os.path.join(self.profile, "chromium.log"), "w+b")
        self.process = subprocess.Popen([CHROMIUM] + chromium_flags(self.profile) + ["about:blank"],
                                        stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        try:
            port = self._port(deadline)
            self.ws = self._page_socket(port, deadline)
        except Exception:
            self.close()
            raise
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=VIEWPORT[0], height=VIEWPORT[1],
                  deviceScaleFactor=1, mobile=False)

    def _port(self, deadline):
        # Chromium writes the port it picked into the profile.
        path = os.path.join(self.profile, "DevToolsActivePort")
        end = time.monotonic() + deadline
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise RuntimeError("chromium ended at start (status %d): %s"
                                   % (self.process.returncode, self._log_tail()))
            try:
                with open(path) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            except (OSError, ValueError):
                pass
            time.sleep(0.05)
        raise Timeout("chromium's DevTools port within %d s: %s" % (deadline, self._log_tail()))

    def _page_socket(self, port, deadline):
        end = time.monotonic() + deadline
        while time.monotonic() < end:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=5) as r:
                    pages = [t for t in json.load(r) if t.get("type") == "page"]
                if pages:
                    return websocket.create_connection(pages[0]["webSocketDebuggerUrl"],
                                                       timeout=deadline, suppress_origin=True)
            except OSError:
                pass
            time.sleep(0.05)
        raise Timeout("chromium's page target within %d s" % deadline)

    def _log_tail(self):
        self.log.flush()
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-600:].strip()

    def close(self):
        try:
            if getattr(self, "ws", None) is not None:
                self.ws.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait(10)
            self.log.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- the protocol

    def _receive(self, end):
        left = end - time.monotonic()
        if left <= 0:
            raise Timeout("an answer from chromium")
        self.ws.settimeout(left)
        try:
            return json.loads(self.ws.recv())
        except websocket.WebSocketTimeoutException:
            raise Timeout("an answer from chromium") from None

    def call(self, method, timeout=30, **params):
        self.next_id += 1
        ident = self.next_id
        self.ws.send(json.dumps({"id": ident, "method": method, "params": params}))
        end = time.monotonic() + timeout
        while True:
            message = self._receive(end)
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"].get("message")))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def wait_event(self, method, timeout=30):
        end = time.monotonic() + timeout
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)["params"]
            try:
                message = self._receive(end)
            except Timeout:
                raise Timeout("the event %s within %g s" % (method, timeout)) from None
            if "method" in message:
                self.events.append(message)

    def evaluate(self, expression, timeout=30):
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def open(self, url, timeout=30):
        if "#" in url:
            # A new document even where only the fragment differs (which the
            # browser would take as a move within the page).
            self.events.clear()
            self.call("Page.navigate", url="about:blank")
            self.wait_event("Page.loadEventFired", timeout)
        self.events.clear()
        self.call("Page.navigate", url=url)
        self.wait_event("Page.loadEventFired", timeout)

    def wait_for(self, expression, what, timeout=30, interval=0.05):
        """Evaluates EXPRESSION until it is truthy; its value."""
        end = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() >= end:
                raise Timeout("%s within %g s (%s)" % (what, timeout, self.output()[-300:]))
            time.sleep(interval)

    def title(self):
        return self.evaluate("document.title")

    def output(self):
        return self.evaluate("document.getElementById('output').textContent") or ""

    def wait_exit(self, timeout=60):
        """The status in the title's " (exited N)"."""
        title = self.wait_for("/\\(exited -?\\d+\\)$/.test(document.title) && document.title",
                              "the program's end", timeout)
        return int(title.rsplit("(exited ", 1)[1].rstrip(")"))

    def screenshot(self, x, y, width, height):
        """The page's pixels in that rectangle, as an Image."""
        shot = self.call("Page.captureScreenshot", format="png", fromSurface=True,
                         clip={"x": x, "y": y, "width": width, "height": height, "scale": 1})
        return read_png(base64.b64decode(shot["data"]))

    # -- input, as the browser's own events

    def mouse(self, kind, x, y, buttons=0, button="none"):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button=button,
                  buttons=buttons, clickCount=1 if kind != "mouseMoved" else 0)

    def touch(self, kind, points):
        """kind touchStart, touchMove or touchEnd; points [(id, x, y)], the
        fingers down (none for touchEnd: every finger lifts)."""
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"id": i, "x": x, "y": y, "radiusX": 1, "radiusY": 1, "force": 1}
                               for i, x, y in points])

    def key(self, kind, key, code, key_code, text=None):
        params = {"type": kind, "key": key, "code": code, "windowsVirtualKeyCode": key_code,
                  "nativeVirtualKeyCode": key_code}
        if text is not None and kind == "keyDown":
            params["text"] = text
        self.call("Input.dispatchKeyEvent", **params)

    def press(self, key, code, key_code, text=None, hold=0.0):
        self.key("keyDown", key, code, key_code, text)
        if hold > 0:
            time.sleep(hold)
        self.key("keyUp", key, code, key_code)


# ---- pictures ----------------------------------------------------------------

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]
