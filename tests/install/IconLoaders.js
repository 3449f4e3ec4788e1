// The icon as the desktops' image loaders take it: GNOME Shell's icons go through gdk-pixbuf from
// a stream, which picks the loader by the shared MIME database's sniffing of the data alone (no
// file name to go by); an SVG must be told as one by its first bytes.
//
//   gjs IconLoaders.js <icon.svg> <size>

const {Gio, GLib, GdkPixbuf} = imports.gi;
const System = imports.system;

const [path, size] = [ARGV[0], Number(ARGV[1])];
let failures = 0;
function fail(what) {
    failures++;
    printerr(`FAIL: ${path}: ${what}`);
}

const [, data] = GLib.file_get_contents(path);
const [sniffed, uncertain] = Gio.content_type_guess(null, data);
if (sniffed !== 'image/svg+xml' || uncertain)
    fail(`its data alone sniff as ${sniffed}${uncertain ? ' (uncertain)' : ''}, not image/svg+xml`);
for (const [how, load] of [
    ['from a stream', () => GdkPixbuf.Pixbuf.new_from_stream(Gio.File.new_for_path(path).read(null),
        null)],
    ['from the file', () => GdkPixbuf.Pixbuf.new_from_file(path)],
]) {
    try {
        const pixbuf = load();
        if (pixbuf.get_width() !== size || pixbuf.get_height() !== size)
            fail(`gdk-pixbuf ${how}: ${pixbuf.get_width()} x ${pixbuf.get_height()}, not ${size}`);
    } catch (e) {
        fail(`gdk-pixbuf ${how}: ${e.message}`);
    }
}
System.exit(failures > 0 ? 1 : 0);
