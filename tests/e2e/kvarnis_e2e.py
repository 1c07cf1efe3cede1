"""Drives the built Кварнис from outside, as a person would.

A Session is one run of the program in an environment of its own
(environment.py: a private X server, D-Bus with the accessibility bus, a
local update server, a recording xdg-open and fresh folders) worked by a
driver (driver.py: AT-SPI to find windows and controls, real keys and
clicks to use them, message boxes answered as a person answers them).
Scenarios use the session's helpers of both; this module joins the two.

Scenarios live in scenarios.py; see the README's "End-to-end tests".
"""
import signal

import driver
import environment
from checks import SKIP, Failure, Skip, check, wait_until  # noqa: F401 (the scenarios' imports)
from driver import APP_TITLE, Driver  # noqa: F401
from environment import SCREEN, Environment


def require_tools():
    environment.require_tools()
    driver.require_tools()


def _from_environment(name):
    return property(lambda self: getattr(self.environment, name))


class Session(Driver):
    """One run of the program under a private X server: the driver's helpers
    (menu, window, button, press, type_into, answer_box, ...) on the session
    itself, the environment's as below."""

    def __init__(self, program, supplied, screens=None, server_files=None, env=None, name="session",
                 server_root=None, data_home=None, work_name="work", server_mode="serve", wait_for_main=True):
        """The environment's arguments (see Environment), and:
        screens: the folder for screenshots (none without it);
        wait_for_main: False starts the program without waiting for it on the
        accessibility bus (then call wait_for_program())."""
        super().__init__(screens)
        self.environment = Environment(program, supplied, server_files=server_files, env=env,
                                       server_root=server_root, data_home=data_home, work_name=work_name,
                                       server_mode=server_mode)
        self.name = name
        self.wait_for_main = wait_for_main

    # What the scenarios use of the environment: its folders, the program's
    # process and output, and the records of files and shell-opens.
    work = _from_environment("work")
    work_name = _from_environment("work_name")
    temp = _from_environment("temp")
    tmp = _from_environment("tmp")
    home = _from_environment("home")
    data_home = _from_environment("data_home")
    state_home = _from_environment("state_home")
    proc = _from_environment("proc")
    running = _from_environment("running")
    check_running = _from_environment("check_running")
    program_output = _from_environment("program_output")
    kill_display = _from_environment("kill_display")
    path = _from_environment("path")
    read = _from_environment("read")
    exists = _from_environment("exists")
    opened = _from_environment("opened")
    wait_opened = _from_environment("wait_opened")
    journals = _from_environment("journals")

    # ---- start and stop -------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        require_tools()
        self.environment.start()
        self.connect(self.environment.display, SCREEN)
        self._launch()

    def stop(self):
        self.release()
        self.environment.stop()

    def _launch(self):
        self.environment.launch()
        if self.wait_for_main:
            self.wait_for_program()

    def wait_for_program(self):
        """Waits until the program is on the accessibility bus with its main window."""
        self.attach(self.environment.proc.pid, self.environment.check_running)

    def kill(self, sig=signal.SIGKILL):
        """Ends the program from outside, as a crash or `kill -9` does."""
        self.environment.kill(sig)

    def restart(self):
        """Starts the program again after it ended, in the same working
        folder, state folder, X server and buses: the user's next run."""
        self.environment.wait_ended()
        self._launch()
