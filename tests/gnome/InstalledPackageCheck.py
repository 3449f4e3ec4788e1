#!/usr/bin/python3
"""The installed program on a headless desktop of this system, which grants it its list of windows
only as installed: GNOME Shell through the packaged extension, KWin through the installed desktop
file.

The desktop runs on session and system buses of its own, with HOME and the XDG folders below the
given folder. GNOME Shell has the packaged extension enabled in its settings before it starts (the
only time the shell loads extensions); KWin runs with its permission checks, which grant the
window list to a client whose installed desktop file names it. Once the desktop is up, the
installed /usr/bin/Quandrel starts as a native Wayland client (no X display given) with Qt's
accessibility on; read through AT-SPI as a screen reader reads it, "Get Windows" lists the
program's own window with its handle and its owner, and the program asks for no grant.

    InstalledPackageCheck.py <folder> gnome <extension uuid>
    InstalledPackageCheck.py <folder> kwin
"""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import time

FOLDER, DESKTOP = sys.argv[1], sys.argv[2]
EXTENSION = sys.argv[3] if len(sys.argv) > 3 else ""
PROGRAM = "/usr/bin/Quandrel"
BUS_NAME = "io.github.quandrel.Windows"
SOCKET = "quandrel-installed"


def time_scale():
    try:
        scale = float(os.environ.get("QUANDREL_TEST_TIME_SCALE", "1"))
    except ValueError:
        return 1.0
    return scale if scale > 0 else 1.0


DEADLINE = 60 * time_scale()


class Failure(Exception):
    pass


def die_with_test():
    # In the child before exec: the kernel kills it when this test ends, however it ends.
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGKILL)


def start(arguments, env, **kwargs):
    return subprocess.Popen(arguments, env=env, preexec_fn=die_with_test, **kwargs)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10 * time_scale())
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_for(condition, what, processes=()):
    deadline = time.monotonic() + DEADLINE
    while True:
        value = condition()
        if value:
            return value
        for name, process in processes:
            if process.poll() is not None:
                raise Failure(f"{name} ended (status {process.returncode}) before {what}")
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.05)


def tail(path):
    try:
        with open(path, errors="replace") as log:
            return "".join(log.readlines()[-20:])
    except OSError:
        return ""


def folders():
    dirs = {name: os.path.join(FOLDER, name)
            for name in ["home", "runtime", "data", "config", "cache"]}
    for path in dirs.values():
        os.makedirs(path, mode=0o700)
    return dirs


def start_buses(log, stops):
    bus_env = {"PATH": "/usr/bin:/bin"}
    buses = {}
    for name in ["system-bus", "bus"]:
        path = os.path.join(FOLDER, name)
        bus = start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                     f"--address=unix:path={path}"], bus_env, stdout=log,
                    stderr=subprocess.STDOUT)
        stops.append(lambda bus=bus: stop(bus))
        wait_for(lambda path=path: os.path.exists(path), f"the {name}", [(name, bus)])
        buses[name] = f"unix:path={path}"
    return buses


def session_env(dirs, buses):
    return {"PATH": "/usr/bin:/bin", "HOME": dirs["home"], "XDG_RUNTIME_DIR": dirs["runtime"],
            "XDG_DATA_HOME": dirs["data"], "XDG_CONFIG_HOME": dirs["config"],
            "XDG_CACHE_HOME": dirs["cache"], "DBUS_SESSION_BUS_ADDRESS": buses["bus"],
            "DBUS_SYSTEM_BUS_ADDRESS": buses["system-bus"], "LANG": "C.UTF-8"}


def connect(address, stops):
    from gi.repository import Gio
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    session = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    stops.append(lambda: session.close_sync(None))
    return session


def has_owner(session, name):
    from gi.repository import Gio, GLib
    return session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "NameHasOwner",
                             GLib.Variant("(s)", (name,)), None, Gio.DBusCallFlags.NONE,
                             5000, None).unpack()[0]


def start_gnome(stops):
    """GNOME Shell with the packaged extension: the shell's process, environment and bus."""
    dirs = folders()
    settings = os.path.join(dirs["config"], "glib-2.0", "settings")
    os.makedirs(settings)
    with open(os.path.join(settings, "keyfile"), "w") as keyfile:
        keyfile.write(f"[org/gnome/shell]\nenabled-extensions=['{EXTENSION}']\n")
    installed = f"/usr/share/gnome-shell/extensions/{EXTENSION}/metadata.json"
    if not os.path.isfile(installed):
        raise Failure(f"the package installed no {installed}")

    # What the buses and the shell say goes to one log, shown when the shell does not come up.
    shell_log = os.path.join(FOLDER, "shell.log")
    log = open(shell_log, "w")
    stops.append(log.close)
    buses = start_buses(log, stops)
    env = dict(session_env(dirs, buses), GSETTINGS_BACKEND="keyfile")
    shell = start(["gnome-shell", "--headless", "--wayland", "--wayland-display", SOCKET,
                   "--virtual-monitor", "1024x768"], env, stdout=log, stderr=subprocess.STDOUT)
    stops.append(lambda: stop(shell))
    session = connect(buses["bus"], stops)
    try:
        wait_for(lambda: has_owner(session, BUS_NAME),
                 f"the packaged extension to own {BUS_NAME}", [("gnome-shell", shell)])
    except Failure as failure:
        raise Failure(f"{failure}; the shell's log ends:\n{tail(shell_log)}") from None
    wait_for(lambda: os.path.exists(os.path.join(dirs["runtime"], SOCKET)),
             "the shell's Wayland socket", [("gnome-shell", shell)])
    return ("gnome-shell", shell), env, session


def start_kwin(stops):
    """KWin with its permission checks: its process, environment and bus."""
    dirs = folders()
    desktop_file = "/usr/share/applications/io.github.quandrel.Quandrel.desktop"
    if not os.path.isfile(desktop_file):
        raise Failure(f"the package installed no {desktop_file}")
    # KDE Frameworks 6 index only the applications a menu takes in, and KWin 6 finds a client's
    # desktop file in that index; Plasma's session brings such a menu, a bare KWin has none.
    menus = os.path.join(dirs["config"], "menus")
    os.makedirs(menus)
    with open(os.path.join(menus, "applications.menu"), "w") as menu:
        menu.write("<!DOCTYPE Menu>\n<Menu><Name>Applications</Name><DefaultAppDirs/>"
                   "<DefaultDirectoryDirs/><Include><All/></Include></Menu>\n")
    # The installed binary carries a file capability that a container may not exec: a plain copy
    # runs instead, named as the original is (KWin 6 refuses a copy of another name).
    bin_dir = os.path.join(FOLDER, "bin")
    os.makedirs(bin_dir)
    binary = os.path.join(bin_dir, "kwin_wayland")
    shutil.copy("/usr/bin/kwin_wayland", binary)

    kwin_log = os.path.join(FOLDER, "kwin.log")
    log = open(kwin_log, "w")
    stops.append(log.close)
    buses = start_buses(log, stops)
    env = session_env(dirs, buses)
    kwin = start([binary, "--virtual", "--no-lockscreen", "--socket", SOCKET,
                  "--width", "1024", "--height", "768"],
                 dict(env, KWIN_COMPOSE="Q"), stdout=log, stderr=subprocess.STDOUT)
    stops.append(lambda: stop(kwin))
    session = connect(buses["bus"], stops)
    try:
        wait_for(lambda: os.path.exists(os.path.join(dirs["runtime"], SOCKET))
                 and has_owner(session, "org.kde.KWin"), "KWin's Wayland socket and bus name",
                 [("kwin_wayland", kwin)])
    except Failure as failure:
        raise Failure(f"{failure}; KWin's log ends:\n{tail(kwin_log)}") from None
    return ("kwin_wayland", kwin), env, session


def run(stops):
    if DESKTOP == "gnome":
        compositor, env, session = start_gnome(stops)
        asks = "GNOME Shell lists"
    elif DESKTOP == "kwin":
        compositor, env, session = start_kwin(stops)
        asks = "KWin grants"
    else:
        raise Failure(f"no such desktop: {DESKTOP}")
    from gi.repository import Gio

    # The AT-SPI bus the session activates, as on a desktop.
    a11y_address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                      "GetAddress", None, None, Gio.DBusCallFlags.NONE,
                                      int(DEADLINE * 1000), None).unpack()[0]
    os.environ.update(DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"],
                      AT_SPI_BUS_ADDRESS=a11y_address)
    os.environ.pop("DISPLAY", None)
    import pyatspi

    program_env = dict(env, WAYLAND_DISPLAY=SOCKET, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       XDG_CONFIG_HOME=os.path.join(FOLDER, "program-config"))
    program_log = os.path.join(FOLDER, "program.log")
    errors = open(program_log, "w")
    stops.append(errors.close)
    program = start([PROGRAM], program_env, stderr=errors)
    stops.append(lambda: stop(program))
    watched = [("the installed program", program), compositor]
    desktop = pyatspi.Registry.getDesktop(0)
    try:
        app = wait_for(lambda: next((a for a in desktop if a is not None
                                     and a.get_process_id() == program.pid), None),
                       "the installed program on the AT-SPI bus", watched)
    except Failure as failure:
        raise Failure(f"{failure}; it said:\n{tail(program_log)}") from None

    def descendants(node):
        stack = [node]
        while stack:
            current = stack.pop()
            yield current
            if current.getRole() != pyatspi.ROLE_TABLE:
                stack.extend(child for child in current if child is not None)

    def find(role, name):
        return wait_for(lambda: next((a for a in descendants(app)
                                      if a.getRole() == role and a.name == name), None),
                        f"a {role} named {name!r}", watched)

    grid = find(pyatspi.ROLE_TABLE, "Windows")
    button = find(pyatspi.ROLE_PUSH_BUTTON, "Get Windows")
    action = button.queryAction()
    press = [action.getName(i) for i in range(action.nActions)].index("Press")
    pressed = [0.0]
    seen = [[]]

    # A list built before the desktop has seen the program's window lacks it: "Get Windows" is
    # pressed again, a second apart, until the window is there.
    def own_rows():
        if time.monotonic() - pressed[0] > 1:
            action.doAction(press)
            pressed[0] = time.monotonic()
        table = grid.queryTable()
        rows = [[table.getAccessibleAt(r, c).name for c in range(table.nColumns)]
                for r in range(table.nRows)]
        seen[0] = rows
        return [r for r in rows if r[0] == "Window Manager, titled window" and r[2] == "Quandrel"
                and r[1]]
    try:
        rows = wait_for(own_rows, "the program's own window in its list", watched)
    except Failure as failure:
        raise Failure(f"{failure}; it listed {seen[0]} and said:\n{tail(program_log)}") from None
    if len(rows) != 1:
        raise Failure(f"the program's own window is listed {len(rows)} times: {rows}")
    with open(program_log) as said:
        text = said.read()
    if asks in text:
        raise Failure(f"the program asks for a grant:\n{text}")
    print(f"PASS: the installed program lists its own window on {compositor[0]}: {rows[0]}")


def main():
    # Ends with the shell that runs it, however that ends.
    die_with_test()
    stops = []
    try:
        run(stops)
        return 0
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        for stop_one in reversed(stops):
            stop_one()


if __name__ == "__main__":
    sys.exit(main())
