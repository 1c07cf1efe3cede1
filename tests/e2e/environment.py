"""The world the program runs in during an end-to-end session.

An Environment makes a temporary folder with a fresh working folder (a copy
of the supplied files, or one a launcher prepares), the program's data and
state folders and a home folder; starts a private X server (Xvfb), a private
D-Bus session whose accessibility bus starts on demand, a local update
server and a recording xdg-open first on PATH; and starts, ends and starts
again the program itself there. It reads what the program left behind: its
files, its output, its journals, what it asked xdg-open to open.

It never looks at the program's windows: driver.py does that, over the
accessibility bus and with real keys and clicks.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from checks import Failure, Skip, wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))

SCREEN = (1280, 1024)


def require_tools():
    for tool in ("Xvfb", "dbus-daemon"):
        if shutil.which(tool) is None:
            raise Skip(tool + " is not installed")
    launcher = [p for p in ("/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                if os.path.exists(p)]
    if not launcher:
        raise Skip("at-spi2-core is not installed")


class Environment:
    """The folders, servers and processes of one session, and the program."""

    def __init__(self, program, supplied, server_files=None, env=None, server_root=None, data_home=None,
                 work_name="work", server_mode="serve"):
        """Without `supplied`, the program is a launcher that prepares its own
        working folder (kvarnis/work of the data folder, with "C:\\temp");
        `data_home` keeps that data folder beyond the session.
        work_name: the working folder's name, bytes where it is not UTF-8;
        server_mode: how the update server answers (tests/support/httpserver.py)."""
        self.work_name = os.fsdecode(work_name)
        self.server_mode = server_mode
        self.program = os.path.abspath(program)
        self.supplied = supplied and os.path.abspath(supplied)
        self.given_data_home = data_home and os.path.abspath(data_home)
        self.server_files = server_files or {}
        self.server_root = server_root and os.path.abspath(server_root)
        self.extra_env = env or {}
        self.procs = []
        self.proc = None

    # ---- start and stop -------------------------------------------------

    def start(self):
        """Everything but the program: folders, the display, the buses, the
        update server, and the program's environment variables."""
        self.tmp = tempfile.mkdtemp(prefix="kvarnis-e2e-")
        self.data_home = self.given_data_home or os.path.join(self.tmp, "data")
        self.temp = os.path.join(self.data_home, "kvarnis", "drive_c", "temp")  # "C:\temp"
        if self.supplied:
            self.work = os.path.join(self.tmp, self.work_name)
            shutil.copytree(self.supplied, self.work, symlinks=True)
            os.makedirs(self.temp)
        else:
            self.work = os.path.join(self.data_home, "kvarnis", "work")
        # The program's state (the page's journals) stays in the session too.
        self.state_home = os.path.join(self.tmp, "state")
        home = self.home = os.path.join(self.tmp, "home")
        runtime = os.path.join(self.tmp, "runtime")
        bindir = os.path.join(self.tmp, "bin")
        for d in (home, runtime, bindir):
            os.makedirs(d, mode=0o700)
        # Shell-open of documents and addresses reaches xdg-open: record it.
        self.open_log = os.path.join(self.tmp, "xdg-open.log")
        opener = os.path.join(bindir, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' % self.open_log)
        os.chmod(opener, 0o755)

        # The accessibility bus puts its socket in the runtime folder.
        os.environ["XDG_RUNTIME_DIR"] = runtime
        self._start_x()
        self._start_dbus()
        self._start_server()
        env = dict(os.environ)
        for var in ("http_proxy", "HTTP_PROXY", "https_proxy", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY",
                    "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION"):
            env.pop(var, None)
        env.update({
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": self.bus,
            "QT_QPA_PLATFORM": "xcb",
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "XDG_DATA_HOME": self.data_home,
            "XDG_STATE_HOME": self.state_home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "HOME": home,
            "PATH": bindir + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
            "LC_ALL": "C.UTF-8",
            "http_proxy": "http://127.0.0.1:%d" % self.server_port,
        })
        env.update(self.extra_env)
        self.env = env
        self.log_path = os.path.join(self.tmp, "program.log")
        self.log = open(self.log_path, "wb")

    def _start_x(self):
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx24" % SCREEN, "-nolisten", "tcp"],
                                pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        self.procs.append(xvfb)
        number = b""
        end = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < end:
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        if not number.strip():
            raise Failure("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.xvfb = xvfb
        os.environ["DISPLAY"] = self.display

    def _start_dbus(self):
        # A private session bus; the accessibility bus (at-spi-bus-launcher)
        # and its registry are started on demand by D-Bus activation. The
        # driver's accessibility library, in this process, finds it through
        # the variables set here.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.procs.append(bus)
        self.bus = bus.stdout.readline().decode().strip()
        if not self.bus:
            raise Failure("dbus-daemon did not start")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.bus
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

    def _start_server(self):
        """The update server: serves self.server_files (path -> bytes) to proxy
        requests. KVARNIS_E2E_UPDATE_SERVER names another server program that
        takes the same arguments (ROOT serve) and prints its port first. With
        a server_root, the project's own scripts/update-server serves that
        folder instead."""
        if self.server_root:
            command = [sys.executable, os.path.join(SOURCE, "scripts", "update-server"), "--port", "0",
                       "--root", self.server_root]
            self.server_log = open(os.path.join(self.tmp, "update-server.log"), "wb")
            server = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=self.server_log)
            self.procs.append(server)
            self.server_port = int(server.stdout.readline())
            return
        root = os.path.join(self.tmp, "server")
        os.makedirs(root)
        for path, data in self.server_files.items():
            full = os.path.join(root, path.lstrip("/"))
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "wb") as f:
                f.write(data)
        command = os.environ.get("KVARNIS_E2E_UPDATE_SERVER")
        command = command.split() if command else [sys.executable, os.path.join(SOURCE, "tests", "support", "httpserver.py")]
        server = subprocess.Popen(command + [root, self.server_mode], stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.procs.append(server)
        self.server_port = int(server.stdout.readline())

    def stop(self):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                try:
                    proc.send_signal(signal.SIGTERM)
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        self.procs = []
        for log in (getattr(self, "log", None), getattr(self, "server_log", None)):
            if log:
                log.close()
        if getattr(self, "tmp", None) and not os.environ.get("KVARNIS_E2E_KEEP"):
            shutil.rmtree(self.tmp, ignore_errors=True)

    # ---- the program -----------------------------------------------------

    def launch(self):
        """Starts the program; a launcher finds its working folder itself, so
        it starts in the home folder."""
        self.proc = subprocess.Popen([self.program], cwd=self.work if self.supplied else self.home, env=self.env,
                                     stdout=self.log, stderr=subprocess.STDOUT)
        self.procs.append(self.proc)

    def running(self):
        return self.proc is not None and self.proc.poll() is None

    def kill(self, sig=signal.SIGKILL):
        """Ends the program from outside, as a crash or `kill -9` does."""
        self.proc.send_signal(sig)
        self.proc.wait(10)

    def wait_ended(self):
        wait_until(lambda: not self.running(), 10, 0.05, "the program to end")

    def kill_display(self, sig=signal.SIGKILL):
        """The X server goes away under the program, as at a logout or a
        dropped ssh -X session. Nothing here talks to it afterwards."""
        self.xvfb.send_signal(sig)
        self.xvfb.wait(10)

    def program_output(self):
        self.log.flush()
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def check_running(self, where=""):
        if not self.running():
            raise Failure("the program ended (exit code %s) %s\n%s" % (self.proc.returncode, where, self.program_output()[-4000:]))

    # ---- files and records ----------------------------------------------

    def journals(self):
        """What the page's journals of every run hold (the state folder has
        one folder, for the session's working folder)."""
        found = []
        root = os.path.join(self.state_home, "kvarnis")
        for folder, _, names in os.walk(root):
            for name in sorted(names):
                if name.startswith("run-") and name.endswith(".html"):
                    with open(os.path.join(folder, name), "rb") as f:
                        found.append(f.read())
        return found

    def path(self, relative):
        return os.path.join(self.work, relative)

    def read(self, relative):
        with open(self.path(relative), "rb") as f:
            return f.read()

    def exists(self, relative):
        return os.path.exists(self.path(relative))

    def opened(self):
        """What the program asked xdg-open to open, in order."""
        if not os.path.exists(self.open_log):
            return []
        with open(self.open_log, encoding="utf-8", errors="replace") as f:
            return [line.rstrip("\n") for line in f]

    def wait_opened(self, count, wait=10.0):
        return wait_until(lambda: len(self.opened()) >= count and self.opened(), wait, 0.05,
                          "%d shell-open(s), got %r" % (count, self.opened()))
