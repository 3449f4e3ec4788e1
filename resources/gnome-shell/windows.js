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

// shell: {Gio, GLib, Meta, display, now(), programs, readLink(path)}; programs are the absolute
// paths of the executables allowed to call: the installed Quandrel.
var WindowService = class {
    constructor(shell) {
        this._shell = shell;
        this._exported = null;
        this._nameId = 0;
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
    }

    // Whether the caller is the program: its process, as the bus tells it, runs the program's
    // executable. Any other caller, whatever it claims, is refused.
    callerAllowed(invocation) {
        const {Gio, GLib} = this._shell;
        try {
            const reply = invocation.get_connection().call_sync('org.freedesktop.DBus',
                '/org/freedesktop/DBus', 'org.freedesktop.DBus', 'GetConnectionUnixProcessID',
                new GLib.Variant('(s)', [invocation.get_sender()]), null,
                Gio.DBusCallFlags.NONE, 1000, null);
            const [pid] = reply.deep_unpack();
            return this._shell.programs.includes(this._shell.readLink(`/proc/${pid}/exe`));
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
