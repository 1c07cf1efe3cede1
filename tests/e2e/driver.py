"""The hands and eyes of the end-to-end suite: it finds the program's windows
and controls and acts on them as a person would.

Widgets are found over AT-SPI by role and accessible name (the caption, or
the caption of the label beside a text box); buttons are pressed through
AT-SPI or clicked with the real mouse (xdotool) where stacked controls
decide which one takes the click; menus are opened and chosen with the
mouse; text is typed with the keyboard. Message and error boxes are answered
with Enter, Esc or a click on "OK". Text from another program reaches the
clipboard through xclip.

A Driver is given an X display before the program starts (connect) and the
program's process once it runs (attach); everything else about the session,
its folders, servers and processes, is environment.py's.
"""
import ctypes
import os
import shutil
import subprocess
import time

from checks import Failure, Skip, check, wait_until

APP_TITLE = "Кварнис"
OK_NAMES = ("OK", "ОК")  # the second in Cyrillic, as a translation may spell it


def require_tools():
    if shutil.which("xdotool") is None:
        raise Skip("xdotool is not installed")
    # Only looked for: importing it connects to the session bus, which the environment starts later.
    import importlib.util
    if importlib.util.find_spec("pyatspi") is None:
        raise Skip("python3-pyatspi is not installed")


class Xlib:
    """The calls of libX11 that xdotool has no command for."""

    def __init__(self, display):
        lib = ctypes.CDLL("libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.lib = lib
        self.dpy = lib.XOpenDisplay(display.encode())
        if not self.dpy:
            raise Failure("cannot open display " + display)

    def add_keys(self):
        """Puts the Cyrillic letters and "é" (the letters the scenarios type
        that the keyboard lacks) on spare keys before the program starts, so
        that typing them needs no remapping on the fly: the program may read
        such a key after xdotool has taken it away again, and lose it."""
        lib = self.lib
        lib.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
        lib.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        lib.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
        lib.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        low, high = ctypes.c_int(), ctypes.c_int()
        lib.XDisplayKeycodes(self.dpy, ctypes.byref(low), ctypes.byref(high))
        per = ctypes.c_int()
        count = high.value - low.value + 1
        table = lib.XGetKeyboardMapping(self.dpy, low.value, count, ctypes.byref(per))
        syms = [[table[i * per.value + j] for j in range(per.value)] for i in range(count)]
        # Xvfb leaves only 19 keys empty, and xdotool needs empty ones for
        # anything else it types; the keys of multimedia keyboards (XF86
        # keysyms), which nothing here presses, are enough for all the letters.
        multimedia = [low.value + i for i in range(count)
                      if any(syms[i]) and all(s == 0 or 0x1008FF00 <= s <= 0x1008FFFF for s in syms[i])]
        pairs = [(0x6c0 + i, 0x6e0 + i) for i in range(32)] + [(0x6a3, 0x6b3)]  # а..я, ё with their capitals
        pairs.append((0xe9, 0xc9))  # é, É
        if len(multimedia) < len(pairs):
            raise Failure("the X server's keyboard has %d spare keys for %d letters" % (len(multimedia), len(pairs)))
        for code, (lower, upper) in zip(multimedia, pairs):
            letter = (ctypes.c_ulong * 2)(lower, upper)
            lib.XChangeKeyboardMapping(self.dpy, code, 2, letter, 1)
        lib.XSync(self.dpy, 0)

    def selection_owner(self, name="CLIPBOARD"):
        """The X window that owns a selection (0: nobody, e.g. an empty clipboard)."""
        lib = self.lib
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XGetSelectionOwner.restype = ctypes.c_ulong
        lib.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        return lib.XGetSelectionOwner(self.dpy, lib.XInternAtom(self.dpy, name.encode(), 0))

    def focus_nothing(self):
        # No window has the keyboard: none of the program's windows is active.
        self.lib.XSetInputFocus(self.dpy, 0, 0, 0)  # None, RevertToNone, CurrentTime
        self.lib.XSync(self.dpy, 0)

    def close(self, window):
        """Asks a window to close, as a window manager does for its close box
        (WM_PROTOCOLS / WM_DELETE_WINDOW)."""
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("l", ctypes.c_long * 5), ("pad", ctypes.c_long * 16)]
        lib = self.lib
        lib.XInternAtom.restype = ctypes.c_ulong
        lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        event = ClientMessage()
        event.type = 33  # ClientMessage
        event.window = window
        event.message_type = lib.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        event.format = 32
        event.l[0] = lib.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        event.l[1] = 0  # CurrentTime
        lib.XSendEvent(self.dpy, window, 0, 0, ctypes.byref(event))
        lib.XSync(self.dpy, 0)



class Driver:
    """Finds and works the program's windows on one X display."""

    def __init__(self, screens=None):
        """screens: the folder for screenshot(); without it, none is taken."""
        self.screens = screens
        self.app = None
        self.main = None
        self.helpers = []  # other programs started for the person, as xclip

    def connect(self, display, screen):
        """Takes the X display (of `screen`, width and height) before the
        program starts there, and puts the letters xdotool would have to map
        on the fly on its keyboard now, so the program sees them from its
        start."""
        self.display = display
        self.screen = screen
        self.x = Xlib(display)
        self.x.add_keys()

    def attach(self, pid, check_running):
        """Waits until the program of process `pid` is on the accessibility
        bus with its main window. check_running(where) fails when the
        program has ended; the driver calls it where a step may end it."""
        import pyatspi
        self.atspi = pyatspi
        self.pid = pid
        self._check_program = check_running
        def found():
            check_running("at start")
            return self._find_app()
        self.app = wait_until(found, 60, 0.1, "the program on the accessibility bus")
        self.main = wait_until(lambda: self.window(APP_TITLE, wait=0), 30, 0.1, "the main window")

    def release(self):
        for proc in reversed(self.helpers):
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        self.helpers = []

    def _find_app(self):
        desktop = self.atspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.pid:
                    return app
            except Exception:
                continue
        return None

    # ---- finding things --------------------------------------------------

    def states(self, acc):
        try:
            return acc.getState()
        except Exception:
            return None

    def showing(self, acc):
        s = self.states(acc)
        return s is not None and s.contains(self.atspi.STATE_SHOWING)

    def windows(self):
        result = []
        try:
            for i in range(self.app.childCount):
                w = self.app.getChildAtIndex(i)
                if w is not None and self.showing(w):
                    result.append(w)
        except Exception:
            pass
        return result

    def window(self, name, wait=10.0, role=None):
        def find():
            for w in self.windows():
                if w.name == name and (role is None or w.getRoleName() == role):
                    return w
            return None
        if not wait:
            return find()
        return wait_until(find, wait, 0.05, "the window " + repr(name))

    def window_gone(self, name, wait=10.0):
        wait_until(lambda: self.window(name, wait=0) is None, wait, 0.05, "the window %r to close" % name)

    def find_all(self, root, role=None, name=None, showing=True):
        found = []

        def walk(acc, depth):
            if acc is None or depth > 12:
                return
            try:
                if (role is None or acc.getRoleName() == role) and (name is None or acc.name == name) \
                        and (not showing or self.showing(acc)):
                    found.append(acc)
                if showing and depth > 0 and not self.showing(acc) and acc.getRoleName() not in ("menu", "popup menu", "menu item"):
                    return
                for i in range(acc.childCount):
                    walk(acc.getChildAtIndex(i), depth + 1)
            except Exception:
                return
        walk(root, 0)
        return found

    def find(self, root, role=None, name=None, index=0, wait=10.0):
        def look():
            items = self.find_all(root, role, name)
            return items[index] if len(items) > index else None
        return wait_until(look, wait, 0.05, "%s %r" % (role or "control", name))

    def button(self, window, name, index=0):
        return self.find(window, "push button", name, index)

    def text_box(self, window, name, index=0):
        return self.find(window, "text", name, index)

    def text(self, acc):
        t = acc.queryText()
        return t.getText(0, t.characterCount)

    def extents(self, acc):
        e = acc.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    def enabled(self, acc):
        s = self.states(acc)
        return s is not None and s.contains(self.atspi.STATE_ENABLED)

    # ---- acting ----------------------------------------------------------

    def xdotool(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], check=True, env=dict(os.environ, DISPLAY=self.display))

    def click_at(self, x, y):
        # (--sync would wait for ever when the pointer is there already)
        self.xdotool("mousemove", x, y, "sleep", "0.05", "click", "1")

    def click(self, acc, dx=None, dy=None):
        """A real mouse click in the middle of the control (or at dx, dy within it)."""
        x, y, w, h = self.extents(acc)
        self.click_at(x + (w // 2 if dx is None else dx), y + (h // 2 if dy is None else dy))

    def press(self, acc):
        """Presses a button through the accessibility bus (the program clicks
        it a moment later, so a box it opens does not block this call)."""
        action = acc.queryAction()
        for i in range(action.nActions):
            if action.getName(i) in ("Press", "press", "click"):
                action.doAction(i)
                return
        action.doAction(0)

    def type_into(self, acc, text, replace=True):
        """Clicks into a text box, waits until it has the keyboard, and types
        `text` over its whole content (replace) or at the cursor. Like a
        person, it looks at the result and types again over a lost key."""
        self.raise_window(self.top_window(acc))
        self.click(acc)
        wait_until(lambda: self.states(acc) is not None and self.states(acc).contains(self.atspi.STATE_FOCUSED),
                   5, 0.05, "the keyboard in the text box " + repr(acc.name))
        for attempt in range(3):
            if replace:
                self.key("ctrl+a", "Delete")
            self.type(text)
            # The program takes keys and accessibility requests by different
            # roads: wait until it has seen all the keys before anything else.
            try:
                wait_until(lambda: self.text(acc) == text if replace else text in self.text(acc),
                           3, 0.05, "the typed text", lambda: self.text(acc))
                return
            except Failure:
                if attempt == 2 or not replace:
                    raise

    def top_window(self, acc):
        """The window a control lies in."""
        while acc.parent is not None and acc.parent.getRoleName() != "application":
            acc = acc.parent
        return acc

    def key(self, *keys):
        self.xdotool("key", "--delay", "30", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "30", "--", text)

    def focus_nothing(self):
        self.x.focus_nothing()
        time.sleep(0.1)

    def menu(self, *path):
        """Chooses a menu item of the main window with the mouse, as in
        menu("Файл", "Новый...", "Проект")."""
        self.raise_window(self.main)
        bar = self.find(self.main, "menu bar")
        item = self.find(bar, "menu item", path[0])
        self.click(item)
        parent = item
        for step in path[1:]:
            entry = wait_until(lambda: self._menu_entry(parent, step), 5, 0.05, "the menu item " + repr(step))
            if step is path[-1]:
                self.click(entry)
            else:
                self.xdotool("mousemove", *self._centre(entry))
                time.sleep(0.3)
                self.click(entry)  # a click on a submenu's item also opens it
            parent = entry

    def _centre(self, acc):
        x, y, w, h = self.extents(acc)
        return x + w // 2, y + h // 2

    def _menu_entry(self, parent, caption):
        for popup in self.find_all(parent, "popup menu", showing=False):
            if not self.showing(popup):
                continue
            for entry in range(popup.childCount):
                child = popup.getChildAtIndex(entry)
                if child is not None and child.name == caption and self.showing(child):
                    x, y, w, h = self.extents(child)
                    if w > 0 and h > 0 and x >= 0 and y >= 0:
                        return child
        return None

    def close_menus(self):
        self.key("Escape", "Escape", "Escape")

    # ---- boxes -----------------------------------------------------------

    def is_box(self, w):
        """A message or error box: the application title, one "OK"."""
        try:
            return w.name == APP_TITLE and w.getRoleName() in ("dialog", "alert") and self.ok_button(w) is not None
        except Exception:
            return False

    def ok_button(self, w):
        for name in OK_NAMES:
            found = self.find_all(w, "push button", name)
            if found:
                return found[0]
        return None

    def box(self, wait=10.0):
        """The open message or error box: (window, its text)."""
        def find():
            for w in self.windows():
                if self.is_box(w):
                    return w
            return None
        w = wait_until(find, wait, 0.05, "a message box")
        labels = [self.text_or_name(l) for l in self.find_all(w, "label")]
        labels = [l for l in labels if l]
        return w, "\n".join(labels)

    def text_or_name(self, acc):
        try:
            return self.text(acc)
        except Exception:
            return acc.name

    def no_box(self):
        return not [w for w in self.windows() if self.is_box(w)]

    def answer_box(self, how="enter", expect=None):
        """Answers the open box as a person does: Enter (the box has the
        keyboard when it opens), Esc, or a click on "OK". Returns its text."""
        w, text = self.box()
        x, y, width, height = self.extents(w)
        check(abs(x + width / 2 - self.screen[0] / 2) <= 2 and abs(y + height / 2 - self.screen[1] / 2) <= 2,
              "the box is centred on the screen: %r" % ((x, y, width, height),))
        if expect is not None:
            check(expect in text, "box says %r, expected %r" % (text, expect))
        if how == "click":
            self.click(self.ok_button(w))
        elif how == "escape":
            self.key("Escape")
        else:
            self.key("Return")
        wait_until(lambda: not [b for b in self.windows() if b == w], 10, 0.05, "the box to close")
        self._check_program("after a box closed")
        return text

    # ---- the clipboard, the screen and X windows ---------------------------

    def set_clipboard(self, text):
        """Puts text on the X clipboard as another program does (xclip keeps
        offering it until someone else takes the clipboard)."""
        if shutil.which("xclip") is None:
            raise Skip("xclip is not installed")
        clip = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard", "-t", "UTF8_STRING"],
                                stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                env=dict(os.environ, DISPLAY=self.display))
        self.helpers.append(clip)
        clip.stdin.write(text.encode("utf-8"))
        clip.stdin.close()
        wait_until(lambda: self.x.selection_owner() != 0, 5, 0.05, "the text on the clipboard")

    def screenshot(self, name, window=None):
        """A picture of the screen, or of the part that `window` covers (with a
        margin), into the screens folder as NAME.png. There is no window
        manager, so no title bar is drawn."""
        if not self.screens or shutil.which("import") is None:  # ImageMagick
            return
        os.makedirs(self.screens, exist_ok=True)
        time.sleep(0.3)
        crop = []
        if window is not None:
            x, y, w, h = self.extents(window)
            left, top = max(0, x - 8), max(0, y - 8)
            crop = ["-crop", "%dx%d+%d+%d" % (w + 16, h + 16, left, top), "+repage"]
        subprocess.run(["import", "-window", "root"] + crop + [os.path.join(self.screens, name + ".png")],
                       env=dict(os.environ, DISPLAY=self.display), check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def xid(self, window):
        """The X window of a top-level window of the program."""
        x, y, w, h = self.extents(window)
        env = dict(os.environ, DISPLAY=self.display)
        ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.pid)],
                             capture_output=True, text=True, env=env).stdout.split()
        best = None
        for wid in ids:
            geo = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True,
                                 env=env).stdout
            values = dict(line.split("=", 1) for line in geo.split() if "=" in line)
            distance = abs(int(values.get("X", -999)) - x) + abs(int(values.get("Y", -999)) - y) \
                + abs(int(values.get("WIDTH", -999)) - w) + abs(int(values.get("HEIGHT", -999)) - h)
            if best is None or distance < best[0]:
                best = (distance, int(wid))
        if best is None or best[0] > 8:
            raise Failure("no X window for " + repr(window.name))
        return best[1]

    def close_window(self, window):
        """Closes a window as its close box does (there is no window manager
        here, so the request is sent as a window manager sends it)."""
        self.x.close(self.xid(window))

    def raise_window(self, window):
        """Brings a window to the front, as a click on its title bar does."""
        self.xdotool("windowraise", self.xid(window))
        time.sleep(0.1)
