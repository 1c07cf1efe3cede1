#!/usr/bin/python3
"""The Debian package, tested as installed.

    installed.py KVARNIS_DEB [--screens DIR]

Installs the package onto this machine with apt-get, as a user does, starts
the applications menu's command for a new user under Xvfb and drives it over
AT-SPI (the end-to-end suite's Session): the main window and the tips window
appear, "Компилировать проект" writes Web.html in the per-user working folder
and "Справочная информация" opens help\\help.chm from there. Then it upgrades
to a second package, made from the first by changing one supplied file and
the version, and checks that the users' pages and code files stay as they
are and that the changed file comes only to a user who has none. Last it
removes the package and checks that the users' folders are left alone.

Everything it installed (the package and any package apt brought with it)
is removed again, also on a failure. It needs root, and runs only where
kvarnis is not installed already, so it never replaces a real installation:
CI's machine, which is thrown away after. Exits 0 when all pass, 1 on a
failure, 77 when it cannot run here (not root, or the end-to-end tools are
missing).
"""
import argparse
import fcntl
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import traceback

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e"))

import kvarnis_e2e as e2e  # noqa: E402
from kvarnis_e2e import Session, check, wait_until  # noqa: E402
from scenarios import DEFAULT_PAGE, TIPS, cp1251, file_url  # noqa: E402

DESKTOP_ENTRY = "/usr/share/applications/kvarnis.desktop"
METAINFO = "/usr/share/metainfo/ru.kvarnis.Kvarnis.metainfo.xml"
PROGRAM = "/usr/bin/kvarnis"
SUPPLIED = "/usr/share/kvarnis/supplied"
# The supplied file the upgrade changes: a numbered code file, which users edit.
CHANGED = "update/Code1.txt"
CHANGED_TEXT = cp1251("<!-- Обновлённый файл тэгов -->\r\n")


def run(*command, **kwargs):
    return subprocess.run(command, check=True, **kwargs)


def output(*command):
    return subprocess.run(command, check=True, capture_output=True, text=True).stdout


def installed_packages():
    lines = output("dpkg-query", "-W", "-f", "${Package}:${Architecture} ${db:Status-Abbrev}\n").splitlines()
    return {line.split()[0] for line in lines if line.split()[1:2] == ["ii"]}


def installed_version():
    result = subprocess.run(["dpkg-query", "-W", "-f", "${db:Status-Abbrev} ${Version}", "kvarnis"],
                            capture_output=True, text=True)
    fields = result.stdout.split()
    return fields[1] if result.returncode == 0 and fields[:1] == ["ii"] else None


def apt(*arguments):
    """apt-get, waiting for another's lock; its output only when it fails."""
    result = subprocess.run(["apt-get", "-y", "-q", "-o", "DPkg::Lock::Timeout=600"] + list(arguments),
                            env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"),
                            stdin=subprocess.DEVNULL, capture_output=True, text=True)
    check(result.returncode == 0, "apt-get %s failed:\n%s%s" % (" ".join(arguments), result.stdout, result.stderr))


def apt_install(deb):
    # The recommended viewers and browsers stay out: the test records what
    # is opened, and the dependencies alone must make the program work.
    apt("install", "--no-install-recommends", os.path.abspath(deb))


def apt_purge(*packages):
    apt("purge", *packages)


def repack(deb, folder, out):
    """The next version of the package: the same files, but one supplied file
    changed (dpkg-deb -R, then -b). Returns the first version and the next."""
    root = os.path.join(folder, "next")
    run("dpkg-deb", "-R", deb, root)
    control = os.path.join(root, "DEBIAN", "control")
    with open(control, encoding="utf-8") as f:
        fields = f.read()
    version = [line.split(":", 1)[1].strip() for line in fields.splitlines() if line.startswith("Version:")][0]
    upgraded = version + "+1"
    with open(control, "w", encoding="utf-8") as f:
        f.write(fields.replace("Version: " + version + "\n", "Version: " + upgraded + "\n"))
    changed = SUPPLIED.lstrip("/") + "/" + CHANGED
    with open(os.path.join(root, changed), "ab") as f:
        f.write(CHANGED_TEXT)
    with open(os.path.join(root, changed), "rb") as f:
        digest = hashlib.md5(f.read()).hexdigest()
    md5sums = os.path.join(root, "DEBIAN", "md5sums")
    with open(md5sums, encoding="utf-8") as f:
        sums = f.read().splitlines()
    with open(md5sums, "w", encoding="utf-8") as f:
        f.writelines((digest + "  " + changed if line.endswith("  " + changed) else line) + "\n" for line in sums)
    run("dpkg-deb", "--root-owner-group", "-b", root, out, stdout=subprocess.DEVNULL)
    return version, upgraded


def tree(folder):
    """Every entry below a folder: a file's bytes, a link's target, a folder."""
    entries = {}
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(top, name)
            relative = os.path.relpath(path, folder)
            if os.path.islink(path):
                entries[relative] = ("link", os.readlink(path))
            elif os.path.isdir(path):
                entries[relative] = ("folder",)
            else:
                with open(path, "rb") as f:
                    entries[relative] = ("file", f.read())
    return entries


def check_tree(folder, expected, what):
    now = tree(folder)
    differ = sorted(name for name in set(now) | set(expected) if now.get(name) != expected.get(name))
    check(not differ, "%s: changed %s" % (what, ", ".join(differ)))


def menu_command():
    """The program the applications menu starts: Exec of the installed desktop
    entry, found on PATH as the desktop finds it."""
    with open(DESKTOP_ENTRY, encoding="utf-8") as f:
        exec_lines = [line.split("=", 1)[1].strip() for line in f if line.startswith("Exec=")]
    check(len(exec_lines) == 1 and " " not in exec_lines[0], "Exec of the desktop entry: %r" % exec_lines)
    command = shutil.which(exec_lines[0], path="/usr/local/bin:/usr/bin:/bin")
    check(command is not None, "the menu's command %r is not installed" % exec_lines[0])
    return command


def launch_once(command, data_home):
    """Starts the menu's command for a user without a display and waits
    until it has prepared the working folder and become the program."""
    home = data_home + "-home"
    os.makedirs(home, exist_ok=True)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=data_home, QT_QPA_PLATFORM="offscreen")
    proc = subprocess.Popen([command], cwd=home, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE)
    try:
        def program():
            if proc.poll() is not None:
                raise e2e.Failure("%s ended (%s): %s" % (command, proc.returncode, proc.stderr.read().decode()))
            try:
                return os.readlink("/proc/%d/exe" % proc.pid) == PROGRAM
            except OSError:
                return False
        wait_until(program, 60, 0.05, command + " to start " + PROGRAM)
    finally:
        proc.kill()
        proc.wait()


def validate_desktop_files():
    result = subprocess.run(["desktop-file-validate", DESKTOP_ENTRY], capture_output=True, text=True)
    check(result.returncode == 0 and not (result.stdout + result.stderr).strip(),
          "desktop-file-validate: " + result.stdout + result.stderr)
    result = subprocess.run(["appstreamcli", "validate", "--no-net", METAINFO], capture_output=True, text=True)
    check(result.returncode == 0, "appstreamcli validate: " + result.stdout + result.stderr)


def first_run(command, data_home, screens):
    """A new user starts the menu's command and uses the program."""
    with Session(command, None, screens, data_home=data_home, name="installed") as s:
        work = os.path.join(data_home, "kvarnis", "work")
        check(os.readlink("/proc/%d/exe" % s.proc.pid) == PROGRAM, "the installed program runs")
        check(os.readlink("/proc/%d/cwd" % s.proc.pid) == work, "it runs in the per-user working folder")
        check(os.path.isdir(s.temp), "the launcher made the folder of C:\\temp")
        tips = s.window(TIPS, wait=15)
        s.screenshot("installed", s.main)
        s.close_window(tips)
        s.window_gone(TIPS)

        s.menu("Проект", "Компилировать проект")
        wait_until(lambda: s.exists("Web.html"), 10, 0.05, "Web.html in " + work)
        check(s.read("Web.html") == DEFAULT_PAGE, "Web.html holds the page")
        check(s.wait_opened(1) == [file_url(s, "Web.html")], "the page opens in the browser: %r" % s.opened())

        s.menu("Справка", "Справочная информация")
        check(s.wait_opened(2)[1] == file_url(s, "help/help.chm"), "the help opens: %r" % s.opened())
        with open(os.path.join(SUPPLIED, "help", "help.chm"), "rb") as f:
            check(s.read("help/help.chm") == f.read(), "help\\help.chm is the installed help")

        s.menu("Файл", "Выход")
        wait_until(lambda: not s.running(), 10, 0.05, "the program to end")


def test(deb, folder, screens):
    upgrade = os.path.join(folder, "kvarnis_upgrade.deb")
    version, upgraded = repack(deb, folder, upgrade)

    apt_install(deb)
    check(installed_version() == version, "installed %s, found %s" % (version, installed_version()))
    validate_desktop_files()
    command = menu_command()

    # One user works with the program and edits a code file of their own;
    # another has removed the file the upgrade changes.
    user = os.path.join(folder, "user")
    first_run(command, user, screens)
    work = os.path.join(user, "kvarnis", "work")
    with open(os.path.join(work, CHANGED), "wb") as f:
        f.write(cp1251("<title>Мой заголовок</title>\r\n"))
    other = os.path.join(folder, "other")
    launch_once(command, other)
    other_work = os.path.join(other, "kvarnis", "work")
    os.remove(os.path.join(other_work, CHANGED))
    mine, others = tree(user), tree(other)

    apt_install(upgrade)
    check(installed_version() == upgraded, "upgraded to %s, found %s" % (upgraded, installed_version()))
    with open(os.path.join(SUPPLIED, CHANGED), "rb") as f:
        new_file = f.read()
    check(new_file.endswith(CHANGED_TEXT), "the upgrade brought the changed supplied file")
    launch_once(command, user)
    launch_once(command, other)
    check_tree(user, mine, "the user's folder after the upgrade")
    others[os.path.join("kvarnis", "work", CHANGED)] = ("file", new_file)
    check_tree(other, others, "the other user's folder after the upgrade")

    apt_purge("kvarnis")
    check(installed_version() is None, "kvarnis is removed")
    for path in (PROGRAM, SUPPLIED, DESKTOP_ENTRY):
        check(not os.path.exists(path), path + " is removed")
    check_tree(user, mine, "the user's folder after the removal")
    check_tree(other, others, "the other user's folder after the removal")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("deb")
    parser.add_argument("--screens")
    args = parser.parse_args()
    if os.geteuid() != 0:
        print("skipped: installing the package needs root (CI runs this as root)")
        return e2e.SKIP
    try:
        e2e.require_tools()
    except e2e.Skip as reason:
        print("skipped:", reason)
        return e2e.SKIP

    # One run at a time on a machine; never over a real installation.
    with open(os.path.join(tempfile.gettempdir(), "kvarnis-package-test.lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if installed_version() is not None:
            print("FAIL: kvarnis %s is installed on this machine; this test would replace it. "
                  "Run it where kvarnis is not installed." % installed_version())
            return 1
        before = installed_packages()
        started = time.monotonic()
        with tempfile.TemporaryDirectory(prefix="kvarnis-package-") as folder:
            try:
                test(args.deb, folder, args.screens)
                print("PASS installed package (%.1f s)" % (time.monotonic() - started), flush=True)
                return 0
            except Exception:
                traceback.print_exc()
                print("FAIL installed package (%.1f s)" % (time.monotonic() - started), flush=True)
                return 1
            finally:
                brought = sorted(installed_packages() - before)
                if brought:
                    apt_purge(*brought)


if __name__ == "__main__":
    sys.exit(main())
