// A caller of Quandrel's shell extension for the caller check's tests: once it is on the session
// bus it says "ready", then for every line it reads it asks the extension for the list and says
// "done" or the name of the D-Bus error it got. The check looks at the caller's executable only,
// so the tests run gjs itself from the paths they put it at.
//
//   <gjs at some path> ExtensionCaller.js

const {Gio, GLib} = imports.gi;

const bus = Gio.DBus.session;
const input = new Gio.DataInputStream({base_stream: new Gio.UnixInputStream({fd: 0})});
print('ready');
for (;;) {
    const [line] = input.read_line_utf8(null);
    if (line === null)
        break;
    try {
        bus.call_sync('io.github.quandrel.Windows', '/io/github/quandrel/Windows',
            'io.github.quandrel.Windows', 'List', null, new GLib.VariantType('(s)'),
            Gio.DBusCallFlags.NONE, 10000, null);
        print('done');
    } catch (e) {
        print(Gio.DBusError.get_remote_error(e) || `failed: ${e.message}`);
    }
}
