"""A real browser engine for the end-to-end scenarios: Debian's chromium,
headless, in a fresh profile, driven over its DevTools protocol through a
pipe (--remote-debugging-pipe: JSON messages ended by a zero byte, read by
the browser from descriptor 3 and written to descriptor 4). Python's
standard library only.
"""
import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

from checks import Failure, Skip

FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--no-proxy-server", "--window-size=800,600"]


class Chromium:
    def __init__(self, log=None):
        self.program = shutil.which("chromium")
        if self.program is None:
            raise Skip("chromium is not installed")
        self.log = log
        self.proc = None

    def __enter__(self):
        self.profile = tempfile.mkdtemp(prefix="kvarnis-chromium-")
        commands, self._to_browser = os.pipe()
        self._from_browser, answers = os.pipe()
        # Out of the way of 3 and 4, which the browser's ends become.
        high = [fcntl.fcntl(fd, fcntl.F_DUPFD, 100) for fd in (commands, answers)]
        for fd in (commands, answers):
            os.close(fd)

        def as_3_and_4():
            os.dup2(high[0], 3)
            os.dup2(high[1], 4)
        env = {k: v for k, v in os.environ.items() if k.lower() not in ("http_proxy", "https_proxy", "all_proxy")}
        log = open(self.log, "ab") if self.log else subprocess.DEVNULL
        self.proc = subprocess.Popen([self.program] + FLAGS + ["--user-data-dir=" + self.profile,
                                                               "--remote-debugging-pipe", "about:blank"],
                                     preexec_fn=as_3_and_4, pass_fds=(3, 4), env=env, stdin=subprocess.DEVNULL,
                                     stdout=log, stderr=log)
        if self.log:
            log.close()
        for fd in high:
            os.close(fd)
        self._buffer = b""
        self._id = 0
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        self.session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return self

    def __exit__(self, *exc):
        if self.proc and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for fd in (self._to_browser, self._from_browser):
            os.close(fd)
        shutil.rmtree(self.profile, ignore_errors=True)
        return False

    def send(self, method, params=None, timeout=30):
        """Sends one command and returns its result (events are skipped)."""
        self._id += 1
        message = {"id": self._id, "method": method, "params": params or {}}
        if method not in ("Target.createTarget", "Target.attachToTarget"):
            message["sessionId"] = self.session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        end = time.monotonic() + timeout
        while True:
            while b"\0" in self._buffer:
                raw, self._buffer = self._buffer.split(b"\0", 1)
                answer = json.loads(raw)
                if answer.get("id") == self._id:
                    if "error" in answer:
                        raise Failure("%s: %s" % (method, answer["error"]))
                    return answer["result"]
            left = end - time.monotonic()
            if left <= 0:
                raise Failure("chromium did not answer " + method)
            if select.select([self._from_browser], [], [], left)[0]:
                chunk = os.read(self._from_browser, 1 << 16)
                if not chunk:
                    raise Failure("chromium ended (exit code %s)" % self.proc.poll())
                self._buffer += chunk

    def open(self, url):
        self.send("Page.navigate", {"url": url})

    def evaluate(self, expression):
        """The value of a script expression in the page shown now; None while
        no page is there to ask (between two pages)."""
        try:
            result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        except Failure as error:
            if "context" in str(error).lower():
                return None
            raise
        if "exceptionDetails" in result:
            return None
        return result["result"].get("value")
