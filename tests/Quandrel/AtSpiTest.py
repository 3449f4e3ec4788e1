#!/usr/bin/python3
"""The real program read by assistive technology through AT-SPI, as a screen reader reads it.

The program runs on the test display with a private D-Bus session bus (started here, with the
AT-SPI bus the session activates) and Qt's accessibility switched on. Through pyatspi the test
reads the names of the controls and panels, finds nothing in the window that is not on the
screen, reads the window list as a table (column headers, rows, cells, the selected row, where
a cell is as a screen reader says it: "row 3 of 17"), builds the list with "Get Windows", moves
the selection with the keyboard and hears the selection and focus events, hears a rebuild's new
row count, reads a modal box and presses its button.

    AtSpiTest.py <program> <window helper>

Run by the system's python3: pyatspi is a Debian package of it.
"""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.parse

PROGRAM, HELPER = sys.argv[1], sys.argv[2]
HELPER_TITLE = "AT-SPI helper window"
NO_TITLE = " < No window title >"
HEADERS = ["Window Title", "Window Handle", "Owner Application"]
PANELS = ["Commands", "Selected window", "Columns"]
BUTTONS = ["Get Windows", "Exit", "Close Selected", "Show Selected", "Minimize Selected",
           "Move Selected To :"]
CLOSE_FAILURE = "There was a problem closeing the selected window. Error code : 1400"


def time_scale():
    try:
        scale = float(os.environ.get("QUANDREL_TEST_TIME_SCALE", "1"))
    except ValueError:
        return 1.0
    return scale if scale > 0 else 1.0


DEADLINE = 10 * time_scale()


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def check_equal(expected, actual, what):
    check(expected == actual, f"{what}: expected {expected!r}, got {actual!r}")


def die_with_test():
    # In the child before exec: the kernel kills it when this test ends, however it ends.
    libc = ctypes.CDLL(None, use_errno=True)
    pr_set_pdeathsig = 1
    libc.prctl(pr_set_pdeathsig, signal.SIGKILL)


def start(arguments, env, **kwargs):
    return subprocess.Popen(arguments, env=env, preexec_fn=die_with_test, **kwargs)


def stop(process, how=signal.SIGTERM):
    """Ends a process this test started and waits for it; killed when it takes too long."""
    if process.poll() is None:
        process.send_signal(how)
        try:
            process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def read_line(stream, what):
    """One line from a child's pipe within the deadline: a child that hangs without answering
    fails the test instead of holding it until ctest gives up. Read a byte at a time, past the
    stream's buffer, so that nothing of the next line is taken along."""
    deadline = time.monotonic() + DEADLINE
    line = b""
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([stream], [], [], left)[0]:
            raise Failure(f"timed out waiting for {what}")
        byte = os.read(stream.fileno(), 1)
        if not byte:
            break
        line += byte
    return line.decode()


def pump():
    from gi.repository import GLib
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def gone_from_bus(error):
    """Whether error says an accessible left the bus while it was being read: a box that closes,
    a cell dropped by a rebuild."""
    return "No such object path" in str(error)


def wait_for(condition, what):
    """Polls condition until it answers something true, handling the events that come meanwhile
    (the AT-SPI library learns of new applications and windows through them). An accessible
    that goes while the condition reads it only means that the answer is not there yet."""
    from gi.repository import GLib
    deadline = time.monotonic() + DEADLINE
    while True:
        pump()
        try:
            result = condition()
        except GLib.Error as error:
            if not gone_from_bus(error):
                raise
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}")
        time.sleep(0.02)


class SessionBus:
    """A private session bus, and the AT-SPI bus it activates (with its registry)."""

    def __init__(self, workdir):
        # Without DISPLAY the bus launcher leaves the shared test display's root window alone.
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        env.pop("AT_SPI_BUS_ADDRESS", None)
        self.session = None
        self.daemon = start(["dbus-daemon", "--session", "--nofork", "--nopidfile",
                             "--print-address=1"], env, stdout=subprocess.PIPE, cwd=workdir)
        self.address = read_line(self.daemon.stdout, "the session bus's address").strip()
        check(self.address, "the session bus did not start")
        self.helpers = []  # the bus launcher, the AT-SPI bus and its registry, by pid
        try:
            self._connect()
        except BaseException:
            self.close()
            raise

    def _connect(self):
        from gi.repository import Gio
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        self.session = Gio.DBusConnection.new_for_address_sync(self.address, flags, None, None)
        self.a11y_address = self._call(self.session, "org.a11y.Bus", "/org/a11y/bus",
                                       "org.a11y.Bus", "GetAddress", None)[0]
        self.helpers.append(self._pid(self.session, "org.a11y.Bus"))
        a11y = Gio.DBusConnection.new_for_address_sync(self.a11y_address, flags, None, None)
        self.helpers.append(self._pid(a11y, "org.freedesktop.DBus"))
        # The registry is started on the AT-SPI bus on first demand.
        self._call(a11y, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                   "org.freedesktop.DBus.Peer", "Ping", None)
        self.helpers.append(self._pid(a11y, "org.a11y.atspi.Registry"))
        a11y.close_sync(None)

    def _call(self, connection, name, path, interface, method, arguments):
        from gi.repository import Gio
        reply = connection.call_sync(name, path, interface, method, arguments, None,
                                     Gio.DBusCallFlags.NONE, int(DEADLINE * 1000), None)
        return reply.unpack()

    def _pid(self, connection, name):
        from gi.repository import GLib
        return self._call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                          GLib.Variant("(s)", (name,)))[0]

    def close(self):
        if self.session is not None:
            self.session.close_sync(None)
        stop(self.daemon)
        # The launcher ends with its session bus and takes the AT-SPI bus and the registry with
        # it; what is left after the deadline is ended here.
        deadline = time.monotonic() + DEADLINE
        for pid in self.helpers:
            while alive(pid) and time.monotonic() < deadline:
                time.sleep(0.02)
            if alive(pid):
                os.kill(pid, signal.SIGKILL)


def alive(pid):
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except (FileNotFoundError, IndexError):
        return False


class Helper:
    """The tests' window helper: makes real windows on request."""

    def __init__(self, env):
        self.process = start([HELPER], env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)

    def command(self, line):
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()
        answer = read_line(self.process.stdout, f"the helper's answer to {line!r}").split()
        check(answer and answer[0] == "ok", f"the helper answered {answer!r} to {line!r}")
        return answer[1:]

    def create(self, title=None):
        line = "create" if title is None else "create net=" + urllib.parse.quote(title)
        return int(self.command(line)[0])

    def close(self):
        stop(self.process)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=True, stdout=subprocess.DEVNULL, timeout=DEADLINE)


def main_window_id(pid):
    listing = subprocess.run(["wmctrl", "-lp"], capture_output=True, text=True, timeout=DEADLINE)
    for line in listing.stdout.splitlines():
        fields = line.split(None, 4)
        if len(fields) == 5 and fields[2] == str(pid) and fields[4] == "Window Manager":
            return int(fields[0], 16)
    return 0


def descendants(node, skip_tables=True):
    """Node and every accessible below it in reading order; a table's cells are read through its
    table interface instead."""
    import pyatspi
    stack = [node]
    while stack:
        current = stack.pop()
        yield current
        if skip_tables and current.getRole() == pyatspi.ROLE_TABLE:
            continue
        stack.extend(reversed([child for child in current if child is not None]))


class Events:
    """The AT-SPI events of interest, noted as they come (their sources do not outlive them)."""

    def __init__(self):
        import pyatspi
        self.seen = []
        self.types = ["object:state-changed:selected", "focus:",
                      "object:property-change:accessible-description"]
        pyatspi.Registry.registerEventListener(self.note, *self.types)

    def note(self, event):
        import pyatspi
        source = event.source
        try:
            role = source.getRole()
            index = source.getIndexInParent()
            name = source.name
            description = source.description
            position = row_position(source) if role == pyatspi.ROLE_TABLE_CELL else None
        except Exception:  # a source gone meanwhile
            role, index, name, description, position = None, -1, "", "", None
        self.seen.append({"type": event.type, "detail1": event.detail1, "role": role,
                          "index": index, "name": name, "description": description,
                          "cell": role == pyatspi.ROLE_TABLE_CELL, "position": position})

    def clear(self):
        self.seen.clear()

    def close(self):
        import pyatspi
        pyatspi.Registry.deregisterEventListener(self.note, *self.types)


def row_position(cell):
    """Where a cell is, as Orca 43 says it ("row 3 of 17"), taken the way it takes it: the table
    is the nearest ancestor with a Table interface; the cell's index is its table-cell-index
    attribute, or else its index in its parent; the table gives the row at that index and the
    number of rows. (Orca would ask a TableCell interface first; Qt 6.4 offers none.)"""
    import pyatspi
    table = cell.parent
    while table is not None and "Table" not in pyatspi.listInterfaces(table):
        table = table.parent
    if table is None:
        return None
    attributes = dict(a.split(":", 1) for a in cell.getAttributes() if ":" in a)
    index = int(attributes.get("table-cell-index", cell.getIndexInParent()))
    t = table.queryTable()
    return f"row {t.getRowAtIndex(index) + 1} of {t.nRows}"


def off_screen(root):
    """The accessibles below root that a reader walks but that are not on the screen: no size,
    or not showing, or not visible."""
    import pyatspi
    found = []
    for a in descendants(root):
        extents = a.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        state = a.getState()
        if (extents.width <= 0 or extents.height <= 0 or not state.contains(pyatspi.STATE_SHOWING)
                or not state.contains(pyatspi.STATE_VISIBLE)):
            found.append((a.getRoleName(), a.name,
                          (extents.x, extents.y, extents.width, extents.height)))
    return found


def handles_of(table):
    """The handle column; None while a rebuild changes the rows under the reading."""
    t = table.queryTable()
    cells = [t.getAccessibleAt(r, 1) for r in range(t.nRows)]
    return None if None in cells else [cell.name for cell in cells]


def rows_of(table):
    t = table.queryTable()
    return [[t.getAccessibleAt(r, c).name for c in range(t.nColumns)] for r in range(t.nRows)]


def find(root, role, name):
    return wait_for(lambda: next((a for a in descendants(root)
                                  if a.getRole() == role and a.name == name), None),
                    f"a {role} named {name!r}")


def press(accessible):
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    check("Press" in names, f"{accessible.name!r} offers no press action but {names}")
    action.doAction(names.index("Press"))


def run(workdir):
    bus = SessionBus(workdir)
    cleanups = [bus.close]
    try:
        # The program finds the AT-SPI bus as on a desktop, through the session bus. (Qt 6.4
        # connects to a bus named in AT_SPI_BUS_ADDRESS but never registers the application there.)
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=bus.address)
        env.pop("AT_SPI_BUS_ADDRESS", None)
        os.environ.update(DBUS_SESSION_BUS_ADDRESS=bus.address,
                          AT_SPI_BUS_ADDRESS=bus.a11y_address)
        import pyatspi

        helper = Helper(env)
        cleanups.append(helper.close)
        helper.create(HELPER_TITLE)
        untitled = helper.create()

        program_env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           XDG_CONFIG_HOME=os.path.join(workdir, "config"))
        errors = open(os.path.join(workdir, "program.log"), "w+")
        cleanups.append(errors.close)
        program = start([PROGRAM], program_env, stderr=errors)
        cleanups.append(lambda: stop(program, signal.SIGKILL))
        window = wait_for(lambda: main_window_id(program.pid), "the main window")

        desktop = pyatspi.Registry.getDesktop(0)
        app = wait_for(lambda: next((a for a in desktop if a is not None
                                     and a.get_process_id() == program.pid), None),
                       "the program on the AT-SPI bus")
        check_equal("Quandrel", app.name, "the application's name")
        frame = find(app, pyatspi.ROLE_FRAME, "Window Manager")

        # The controls by name: every button, the two coordinate fields, the header sections.
        named = {(a.getRole(), a.name) for a in descendants(frame)}
        for button in BUTTONS:
            check((pyatspi.ROLE_PUSH_BUTTON, button) in named, f"no button named {button!r}")
        unnamed = [a for a in descendants(frame)
                   if a.getRole() == pyatspi.ROLE_PUSH_BUTTON and not a.name]
        check(not unnamed, "a button without a name")
        for field in ["X", "Y"]:
            check(any(role in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and name == field
                      for role, name in named), f"no text field named {field!r}")
        sections = [a.name for a in descendants(frame) if a.getRole() == pyatspi.ROLE_TABLE_COLUMN_HEADER]
        check_equal(HEADERS, sections, "the header sections")
        panels = [a.name for a in descendants(frame) if a.getRole() == pyatspi.ROLE_PANEL]
        check_equal(PANELS, panels, "the panels")

        # Nothing a reader walks lies off the screen: the hidden pictures that lend the list its
        # marks, say, are no nodes at 0,0 without a size.
        check_equal([], off_screen(frame), "the accessibles not on the screen")

        # The list as a table: its columns named by the header sections, one empty row at first.
        grid = find(frame, pyatspi.ROLE_TABLE, "Windows")
        table = grid.queryTable()
        check_equal(3, table.nColumns, "the number of columns")
        check_equal(HEADERS, [table.getColumnHeader(c).name for c in range(3)],
                    "the column headers")
        check_equal([["", "", ""]], rows_of(grid), "the list before it is built")

        events = Events()
        cleanups.append(events.close)
        grid.name  # a round trip: the program has heard of the listeners before anything happens

        # "Get Windows", pressed through AT-SPI, builds the list; the new row count is announced.
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Get Windows"))
        wait_for(lambda: table.nRows > 1, "the list to be built")
        rows = table.nRows
        check_equal(f"{rows} rows", grid.description, "the table's description")
        wait_for(lambda: any(e["type"].endswith("accessible-description")
                             and e["description"] == f"{rows} rows" for e in events.seen),
                 "the row count to be announced")

        listed = rows_of(grid)
        own = [r for r in listed if r[1] == str(window)]
        check_equal([["Window Manager, titled window", str(window), "Quandrel"]], own,
                    "the program's own row")
        helper_rows = [r for r in listed if r[2] == os.path.basename(HELPER)]
        check([f"{HELPER_TITLE}, titled window"] in [r[:1] for r in helper_rows],
              f"no titled row of the helper among {helper_rows}")
        check([f"{NO_TITLE}, untitled window", str(untitled)] in [r[:2] for r in helper_rows],
              f"no untitled row of the helper among {helper_rows}")
        check_equal([0], list(table.getSelectedRows()), "the selected rows after the build")

        # Where a cell is, as a screen reader says it, in the first, a middle and the last row.
        check_equal(rows, grid.childCount // table.nColumns, "the rows by the table's cells")
        for row in [0, 2, rows - 1]:
            for column in range(table.nColumns):
                check_equal(f"row {row + 1} of {rows}",
                            row_position(table.getAccessibleAt(row, column)),
                            f"the position of the cell at row {row}, column {column}")
        check(table.isRowSelected(0) and not table.isRowSelected(1), "row 0 alone is selected")

        # Down on the keyboard selects the next row: a selection event for its cells, the focus
        # on its first cell.
        events.clear()
        xdotool("windowactivate", "--sync", str(window))
        xdotool("key", "--clearmodifiers", "Down")
        wait_for(lambda: list(table.getSelectedRows()) == [1], "row 1 to be selected")
        wait_for(lambda: any(e["type"] == "object:state-changed:selected" and e["detail1"] == 1
                             and e["cell"] and e["index"] // 3 == 1 for e in events.seen),
                 "the selection event of row 1")
        wait_for(lambda: any(e["type"].startswith("focus") and e["cell"] and e["index"] == 3
                             for e in events.seen),
                 "the focus on row 1's first cell")
        focused = [e["position"] for e in events.seen
                   if e["type"].startswith("focus") and e["cell"] and e["index"] == 3]
        check_equal(f"row 2 of {rows}", focused[-1], "the position of the focused cell")
        check(any(e["type"] == "object:state-changed:selected" and e["detail1"] == 0
                  and e["cell"] and e["index"] // 3 == 0 for e in events.seen),
              "no event says that row 0 is no longer selected")

        # A rebuild without a window announces the new count. A manager that lists its frame
        # as a top-level window of its own (kwin) takes the frame away with the window: the count
        # may fall by more than one.
        helper.command(f"destroy {untitled}")
        events.clear()
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Get Windows"))
        wait_for(lambda: str(untitled) not in (handles_of(grid) or [str(untitled)]),
                 "the destroyed window's row to go")
        fewer = table.nRows
        check(fewer < rows, f"{fewer} rows after a window went, {rows} before")
        wait_for(lambda: any(e["type"].endswith("accessible-description")
                             and e["description"] == f"{fewer} rows" for e in events.seen),
                 "the smaller row count to be announced")

        # A modal box is read out: its caption and its text; its button is pressed through AT-SPI.
        # The row selected through AT-SPI holds a window that goes before "Close Selected".
        gone = helper.create()
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Get Windows"))
        wait_for(lambda: any(r[1] == str(gone) for r in rows_of(grid)), "the new window's row")
        row = next(i for i, r in enumerate(rows_of(grid)) if r[1] == str(gone))
        check(table.addRowSelection(row), "the table refused to select a row")
        wait_for(lambda: list(table.getSelectedRows()) == [row], "the row to be selected")
        helper.command(f"destroy {gone}")
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Close Selected"))
        box = wait_for(lambda: next((a for a in app if a is not None
                                     and a.getRole() == pyatspi.ROLE_ALERT), None),
                       "the message box")
        check_equal("Quandrel", box.name, "the box's caption")
        texts = [a.name for a in descendants(box) if a.getRole() == pyatspi.ROLE_LABEL]
        check(CLOSE_FAILURE in texts, f"the box's text is not among its labels {texts}")
        press(find(box, pyatspi.ROLE_PUSH_BUTTON, "OK"))
        wait_for(lambda: not any(a is not None and a.getRole() == pyatspi.ROLE_ALERT
                                 for a in app), "the box to go")

        # "Exit" through AT-SPI ends the program normally.
        press(find(frame, pyatspi.ROLE_PUSH_BUTTON, "Exit"))
        try:
            status = program.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end after Exit")
        errors.seek(0)
        check(status == 0, f"the program ended with status {status}:\n{errors.read()}")
        print("PASS: the window list read through AT-SPI")
    finally:
        for cleanup in cleanups[::-1]:
            try:
                cleanup()
            except Exception as error:  # cleaning up goes on
                print(f"cleanup: {error}", file=sys.stderr)


def main():
    workdir = tempfile.mkdtemp(prefix="quandrel-atspi.")
    try:
        run(workdir)
    except Failure as failure:
        print(f"FAIL: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(workdir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
