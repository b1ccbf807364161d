"""Headless Chromium driven over its DevTools protocol, and the static web server it loads the site
from: what the browser tests and the browser benchmark share.

Chromium runs with a fresh empty profile and its DevTools on a free port; the server serves one
folder on 127.0.0.1 on a free port. Both stop when their `with` block ends, also on failure.
"""

import base64
import functools
import http.server
import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

try:
    import websocket  # Debian's python3-websocket
except ImportError:  # the caller says how to get it
    websocket = None

CHROMIUM = shutil.which("chromium") or "/usr/bin/chromium"


def missing_tools():
    """What is missing to run a browser, as a sentence, or None."""
    if websocket is None:
        return "the Python module websocket is missing (Debian package python3-websocket)"
    if not os.access(CHROMIUM, os.X_OK):
        return "chromium is missing (Debian package chromium)"
    return None


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                             ".js": "text/javascript", ".data": "application/octet-stream"})

    def end_headers(self):
        # Revalidate every time, as a server without cache rules would be treated at its worst.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, *args):
        self.server.requests.append(self.path)


class SiteServer:
    """A static server of `root` on 127.0.0.1, on a free port."""

    def __init__(self, root, port=0):
        handler = functools.partial(_QuietHandler, directory=root)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.httpd.daemon_threads = True
        self.httpd.requests = []
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()
        self.running = True

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    @property
    def requests(self):
        return self.httpd.requests

    def stop(self):
        if self.running:
            self.running = False
            self.httpd.shutdown()
            self.httpd.server_close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


class DevToolsError(RuntimeError):
    pass


class Chromium:
    """One headless Chromium with an empty profile of its own."""

    def __init__(self, args=()):
        self.profile = tempfile.mkdtemp(prefix="selva-chromium-")
        command = [CHROMIUM, "--headless=new", "--disable-gpu", "--no-first-run",
                   "--no-default-browser-check", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--disable-quic",
                   "--disable-features=Translate,MediaRouter", "--mute-audio",
                   f"--user-data-dir={self.profile}", "--remote-debugging-port=0", *args]
        # The sandbox cannot start as root; as anyone else it stays on.
        if os.geteuid() == 0:
            command.append("--no-sandbox")
        command.append("about:blank")
        self.stderr = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.proc = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=self.stderr,
                                     stderr=self.stderr, start_new_session=True)
        self.ws = None
        self.next_id = 0
        self.lock = threading.Lock()
        self.replies = {}
        self.reply_ready = threading.Condition(self.lock)
        self.sessions = {}
        self.events = []  # the browser's own events (no tab's), as (method, params)
        try:
            self._connect()
        except BaseException:
            self.close()
            raise

    def _connect(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 30
        while not os.path.exists(port_file) or len(open(port_file).read().split()) < 2:
            if self.proc.poll() is not None:
                raise DevToolsError(f"chromium stopped at start (status {self.proc.returncode}): "
                                    + self.log_tail())
            if time.monotonic() > deadline:
                raise DevToolsError("chromium did not open its DevTools port: " + self.log_tail())
            time.sleep(0.05)
        port, path = open(port_file).read().split()[:2]
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=None,
                                              suppress_origin=True, enable_multithread=True)
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def log_tail(self):
        self.stderr.flush()
        with open(os.path.join(self.profile, "chromium.log"), "rb") as f:
            return f.read()[-2000:].decode(errors="replace")

    def _read(self):
        while True:
            try:
                message = json.loads(self.ws.recv())
            except Exception:
                with self.lock:
                    self.replies[None] = True
                    self.reply_ready.notify_all()
                return
            with self.lock:
                if "id" in message:
                    self.replies[message["id"]] = message
                    self.reply_ready.notify_all()
                else:
                    tab = self.sessions.get(message.get("sessionId"))
                    if tab is not None:
                        tab._event(message["method"], message.get("params", {}))
                    elif "sessionId" not in message:
                        self.events.append((message["method"], message.get("params", {})))

    def call(self, method, session=None, timeout=60, **params):
        with self.lock:
            self.next_id += 1
            ident = self.next_id
        message = {"id": ident, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        deadline = time.monotonic() + timeout
        with self.lock:
            while ident not in self.replies:
                if None in self.replies:
                    raise DevToolsError(f"{method}: the browser went away")
                left = deadline - time.monotonic()
                if left <= 0:
                    raise DevToolsError(f"{method}: no answer in {timeout} s")
                self.reply_ready.wait(left)
            reply = self.replies.pop(ident)
        if "error" in reply:
            raise DevToolsError(f"{method}: {reply['error'].get('message')}")
        return reply.get("result", {})

    def new_tab(self, url=None, init_script=None, **setup):
        """A new tab, attached; `setup` (see Tab.emulate) applies before it loads `url`, and
        `init_script` runs in each of its documents before the page's own scripts."""
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        tab = Tab(self, target, session)
        with self.lock:
            self.sessions[session] = tab
        for domain in ("Runtime", "Page", "Log"):
            tab.call(f"{domain}.enable")
        tab.emulate(**setup)
        if init_script:
            tab.call("Page.addScriptToEvaluateOnNewDocument", source=init_script)
        if url:
            tab.navigate(url)
        return tab

    def watch_targets(self):
        """From now on the browser reports every tab and window it opens (Target.targetCreated,
        Target.targetInfoChanged) in `events`."""
        self.call("Target.setDiscoverTargets", discover=True)

    def wait_target_url(self, pattern, start=0, timeout=30):
        """The address of the first page target from event `start` whose address matches
        `pattern`; returns (its address, the index of the event after it)."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            with self.lock:
                events = self.events[start:]
            for i, (method, params) in enumerate(events):
                info = params.get("targetInfo", {})
                if method in ("Target.targetCreated", "Target.targetInfoChanged") and \
                        info.get("type") == "page" and regex.search(info.get("url", "")):
                    return info["url"], start + i + 1
            if time.monotonic() > deadline:
                seen = sorted({p.get("targetInfo", {}).get("url", "") for _, p in events})
                raise AssertionError(f"waited {timeout} s for a tab at /{pattern}/; tabs seen: {seen}")
            time.sleep(0.05)

    def close(self):
        try:
            if self.ws:
                try:
                    self.call("Browser.close", timeout=5)
                except Exception:
                    pass
                self.ws.close()
        finally:
            if self.proc.poll() is None:
                try:
                    self.proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    os.killpg(self.proc.pid, signal.SIGKILL)
                    self.proc.wait()
            self.stderr.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _console_text(params):
    parts = []
    for arg in params.get("args", []):
        if "value" in arg:
            parts.append(str(arg["value"]))
        else:
            parts.append(arg.get("description", arg.get("type", "")))
    return " ".join(parts)


# Reads the files the page keeps in IndexedDB: every record of every store of every database
# whose value holds file contents, by key. What a reload will find, not what memory holds.
_READ_STORED_FILES = r"""
(async () => {
  const open = (name) => new Promise((ok, fail) => {
    const r = indexedDB.open(name); r.onsuccess = () => ok(r.result); r.onerror = () => fail(r.error);
  });
  const files = {};
  for (const info of await indexedDB.databases()) {
    const db = await open(info.name);
    for (const storeName of db.objectStoreNames) {
      const store = db.transaction(storeName, 'readonly').objectStore(storeName);
      await new Promise((ok, fail) => {
        const c = store.openCursor();
        c.onerror = () => fail(c.error);
        c.onsuccess = () => {
          const cursor = c.result;
          if (!cursor) return ok();
          const v = cursor.value;
          const bytes = v && v.contents ? v.contents : (v instanceof Uint8Array ? v : null);
          if (bytes) {
            let s = '';
            const u = new Uint8Array(bytes.buffer || bytes, bytes.byteOffset || 0, bytes.length);
            for (let i = 0; i < u.length; i += 0x8000) s += String.fromCharCode.apply(null, u.subarray(i, i + 0x8000));
            files[info.name + ':' + storeName + ':' + String(cursor.key)] = btoa(s);
          }
          cursor.continue();
        };
      });
    }
    db.close();
  }
  return files;
})()
"""


class Tab:
    """One page: calls into it, its console lines, input, screenshots."""

    def __init__(self, browser, target, session):
        self.browser = browser
        self.target = target
        self.session = session
        self.console = []  # every console line and uncaught exception, in order
        self.events = []
        self.width, self.height = 800, 600

    def _event(self, method, params):  # under the browser's lock
        if method == "Runtime.consoleAPICalled":
            self.console.append(_console_text(params))
        elif method == "Runtime.exceptionThrown":
            details = params.get("exceptionDetails", {})
            text = details.get("exception", {}).get("description") or details.get("text", "")
            self.console.append("Uncaught: " + text)
        elif method == "Log.entryAdded":
            entry = params.get("entry", {})
            if entry.get("level") == "error":
                self.console.append("Browser: " + entry.get("text", ""))
        self.events.append(method)

    def call(self, method, timeout=60, **params):
        return self.browser.call(method, session=self.session, timeout=timeout, **params)

    def emulate(self, width=None, height=None, mobile=False, touch=False, portrait=False,
                language=None):
        if width:
            self.width, self.height = width, height
            self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                      deviceScaleFactor=1, mobile=mobile,
                      screenOrientation={"type": "portraitPrimary" if portrait else
                                         "landscapePrimary", "angle": 0 if portrait else 90})
        if touch:
            self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            self.call("Emulation.setEmitTouchEventsForMouse", enabled=True, configuration="mobile")
        if language:
            agent = self.evaluate("navigator.userAgent")
            self.call("Emulation.setUserAgentOverride", userAgent=agent, acceptLanguage=language)
            self.call("Emulation.setLocaleOverride", locale=language)

    def navigate(self, url):
        """Goes to `url`; returns once the new document is there (not yet loaded)."""
        self._replace(lambda: self.call("Page.navigate", url=url))

    def reload(self):
        self._replace(lambda: self.call("Page.reload", ignoreCache=False))

    def _replace(self, go):
        # The old document answers until the new one commits: mark it, and wait for the mark
        # to be gone, or a wait that follows could be met by the page that was left.
        try:
            self.evaluate("window.selvaOldDocument = true")
        except DevToolsError:
            pass
        go()
        self.wait_for("window.selvaOldDocument !== true", what="the new document")

    def evaluate(self, expression, await_promise=False, timeout=60):
        result = self.call("Runtime.evaluate", timeout=timeout, expression=expression,
                           returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise DevToolsError(f"{expression[:80]!r}: " + (
                details.get("exception", {}).get("description") or details.get("text", "")))
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30, what=None, poll=0.05):
        """Waits until `expression` is truthy in the page; returns its value."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression, await_promise=True)
            except DevToolsError:
                value = None  # the page is between documents
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError(f"waited {timeout} s for {what or expression}; console:\n  "
                                     + "\n  ".join(self.console[-25:]))
            time.sleep(poll)

    def wait_log(self, pattern, start=0, timeout=30):
        """The index of the first console line from `start` that matches `pattern`."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        while True:
            for i in range(start, len(self.console)):
                if regex.search(self.console[i]):
                    return i
            if time.monotonic() > deadline:
                raise AssertionError(f"waited {timeout} s for a console line /{pattern}/; console:"
                                     "\n  " + "\n  ".join(self.console[start:][-25:]))
            time.sleep(0.05)

    # Input, in CSS pixels of the viewport.
    def tap(self, x, y, hold=0.05):
        point = [{"x": x, "y": y, "id": 1, "radiusX": 4, "radiusY": 4, "force": 1}]
        self.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        time.sleep(hold)
        self.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click(self, x, y):
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1)

    def show(self):
        """Brings the tab to the front: the one shown is visible, every other tab hidden."""
        self.call("Page.bringToFront")

    def screenshot(self, path=None, clip=None):
        """The page as PNG bytes; `clip` (x, y, width, height in whole CSS pixels) takes only
        that part, much quicker to take and to read."""
        # Only the tab in front paints: a hidden one would never answer.
        self.show()
        params = {"format": "png"}
        if clip:
            x, y, w, h = (int(v) for v in clip)
            params["clip"] = {"x": x, "y": y, "width": w, "height": h, "scale": 1}
        data = base64.b64decode(self.call("Page.captureScreenshot", **params)["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    def stored_files(self):
        """Files in the page's IndexedDB, by 'database:store:key', as bytes."""
        files = self.evaluate(_READ_STORED_FILES, await_promise=True)
        return {k: base64.b64decode(v) for k, v in files.items()}

    def close(self):
        self.browser.call("Target.closeTarget", targetId=self.target)
        with self.browser.lock:
            self.browser.sessions.pop(self.session, None)
