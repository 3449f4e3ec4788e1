// The window list Quandrel reads under GNOME Shell, and what it may do with a window, as one
// D-Bus service on the session bus. The shell's objects come in as arguments, so that the same
// logic runs under every entry (the legacy one of GNOME 43 and 44) and under small stand-ins in
// the tests.

var BUS_NAME = 'io.github.quandrel.Windows';
var OBJECT_PATH = '/io/github/quandrel/Windows';
var INTERFACE_NAME = 'io.github.quandrel.Windows';
var NO_SUCH_WINDOW = 'io.github.quandrel.Windows.Error.NoSuchWindow';
var ACCESS_DENIED = 'org.freedesktop.DBus.Error.AccessDenied';

var INTERFACE = `<node>
  <interface name="${INTERFACE_NAME}">
    <method name="List"><arg type="s" direction="out" name="windows"/></method>
    <method name="Activate"><arg type="s" direction="in" name="id"/></method>
    <method name="Minimize"><arg type="s" direction="in" name="id"/></method>
    <method name="MoveFrame">
      <arg type="s" direction="in" name="id"/>
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
    </method>
  </interface>
</node>`;

// The kinds of window a user calls windows; menus, tooltips, docks and the shell's own helper
// windows are left out by type, never by title.
var LISTED_TYPES = ['NORMAL', 'DIALOG', 'MODAL_DIALOG', 'UTILITY', 'TOOLBAR', 'SPLASHSCREEN'];

// What the program shows of a window: the id as a string (it is 64 bits), the frame in screen
// coordinates.
function describe(window) {
    const frame = window.get_frame_rect();
    return {
        id: String(window.get_id()),
        title: window.get_title() || '',
        pid: window.get_pid() > 0 ? window.get_pid() : 0,
        wmClass: window.get_wm_class() || '',
        x: frame.x, y: frame.y, width: frame.width, height: frame.height,
        minimized: Boolean(window.minimized),
    };
}

// The windows of the display, top of the stacking order first.
function listWindows(display, Meta) {
    const listed = LISTED_TYPES.map(name => Meta.WindowType[name]);
    const stacked = display.sort_windows_by_stacking(display.list_all_windows());
    return stacked.reverse()
        .filter(window => listed.includes(window.get_window_type()))
        .map(describe);
}

function findWindow(display, id) {
    return display.list_all_windows().find(window => String(window.get_id()) === id) || null;
}

// The device and inode of the file at path, the link followed (a /proc/<pid>/exe too, when the
// file it names has been deleted), as one string: the inode has 64 bits.
function fileIdentity(Gio, path) {
    const info = Gio.File.new_for_path(path).query_info('unix::device,unix::inode',
        Gio.FileQueryInfoFlags.NONE, null);
    const device = info.get_attribute_as_string('unix::device');
    const inode = info.get_attribute_as_string('unix::inode');
    if (!device || !inode)
        throw new Error(`${path} has no device and inode`);
    return `${device}:${inode}`;
}

var DELETED = ' (deleted)';

// shell: {Gio, GLib, Meta, display, now(), programs, readLink(path), fileIdentity(path)};
// programs are the absolute paths of the executables allowed to call: the installed Quandrel.
var WindowService = class {
    constructor(shell) {
        this._shell = shell;
        this._exported = null;
        this._nameId = 0;
        // What is known of each caller by its unique bus name, which the bus never gives again:
        // its process, and the executable it was admitted with.
        this._callers = new Map();
    }

    enable() {
        const {Gio} = this._shell;
        this._exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE, this);
        this._exported.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    disable() {
        if (this._nameId !== 0)
            this._shell.Gio.bus_unown_name(this._nameId);
        this._nameId = 0;
        if (this._exported !== null)
            this._exported.unexport();
        this._exported = null;
        for (const caller of this._callers.values())
            caller.connection.signal_unsubscribe(caller.subscription);
        this._callers.clear();
    }

    // The caller's record, its process asked of the bus once; null when the bus cannot tell.
    _caller(invocation) {
        const {Gio, GLib} = this._shell;
        const sender = invocation.get_sender();
        const known = this._callers.get(sender);
        if (known !== undefined)
            return known;
        const connection = invocation.get_connection();
        let pid;
        try {
            const reply = connection.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
                'org.freedesktop.DBus', 'GetConnectionUnixProcessID',
                new GLib.Variant('(s)', [sender]), null, Gio.DBusCallFlags.NONE, 1000, null);
            [pid] = reply.deep_unpack();
        } catch (e) {
            return null;
        }
        const caller = {pid, admitted: null, connection, subscription: 0};
        // The record goes with the name.
        caller.subscription = connection.signal_subscribe('org.freedesktop.DBus',
            'org.freedesktop.DBus', 'NameOwnerChanged', '/org/freedesktop/DBus', sender,
            Gio.DBusSignalFlags.NONE, (bus, from, path, iface, signal, parameters) => {
                const [, , owner] = parameters.deep_unpack();
                if (owner !== '' || this._callers.get(sender) !== caller)
                    return;
                connection.signal_unsubscribe(caller.subscription);
                this._callers.delete(sender);
            });
        this._callers.set(sender, caller);
        return caller;
    }

    // Whether the caller is the program: its process, as the bus tells it, runs the program's
    // executable, by path and by device and inode (a file of the caller's own mounted over the
    // path has the path, not the inode). A program upgraded under a running caller leaves it
    // running the deleted file: that caller is still admitted when it runs the very file it was
    // admitted with before, at the same path. Any other caller, whatever it claims, is refused.
    callerAllowed(invocation) {
        const {programs, readLink, fileIdentity: identity} = this._shell;
        const caller = this._caller(invocation);
        if (caller === null)
            return false;
        try {
            const exe = `/proc/${caller.pid}/exe`;
            const link = readLink(exe);
            const running = identity(exe);
            if (programs.includes(link) && identity(link) === running) {
                caller.admitted = {path: link, running};
                return true;
            }
            return link.endsWith(DELETED) && caller.admitted !== null &&
                caller.admitted.path === link.slice(0, -DELETED.length) &&
                caller.admitted.running === running && programs.includes(caller.admitted.path);
        } catch (e) {
            return false;
        }
    }

    // Runs body(window) for a caller that may, on the window with that id; the errors go back as
    // D-Bus errors, never as a silent success.
    _act(invocation, id, body) {
        if (!this.callerAllowed(invocation)) {
            invocation.return_dbus_error(ACCESS_DENIED, 'only the installed Quandrel may ask');
            return;
        }
        const window = id === null ? null : findWindow(this._shell.display, id);
        if (id !== null && window === null) {
            invocation.return_dbus_error(NO_SUCH_WINDOW, `no window ${id}`);
            return;
        }
        try {
            invocation.return_value(body(window));
        } catch (e) {
            invocation.return_dbus_error('org.freedesktop.DBus.Error.Failed', String(e));
        }
    }

    ListAsync(params, invocation) {
        const {GLib, Meta, display} = this._shell;
        this._act(invocation, null, () => new GLib.Variant('(s)',
            [JSON.stringify(listWindows(display, Meta))]));
    }

    ActivateAsync([id], invocation) {
        this._act(invocation, id, window => {
            window.activate(this._shell.now());
            return null;
        });
    }

    MinimizeAsync([id], invocation) {
        this._act(invocation, id, window => {
            window.minimize();
            return null;
        });
    }

    MoveFrameAsync([id, x, y], invocation) {
        this._act(invocation, id, window => {
            window.move_frame(true, x, y);
            return null;
        });
    }
};
