// The legacy entry of GNOME Shell 43 and 44: the shell's objects handed to the shared logic.
/* exported init */

const {Gio, GLib, Meta} = imports.gi;
const ExtensionUtils = imports.misc.extensionUtils;

const Me = ExtensionUtils.getCurrentExtension();
const {WindowService, fileIdentity} = Me.imports.windows;

class QuandrelWindows {
    enable() {
        this._service = new WindowService({
            Gio, GLib, Meta,
            display: global.display,
            now: () => global.get_current_time(),
            programs: [].concat(Me.metadata['quandrel-programs'] || []),
            readLink: path => GLib.file_read_link(path),
            fileIdentity: path => fileIdentity(Gio, path),
        });
        this._service.enable();
    }

    disable() {
        this._service.disable();
        this._service = null;
    }
}

function init() {
    return new QuandrelWindows();
}
