// The module entry of GNOME Shell 45 and later, which loads extensions as ES modules: the same
// shared logic (windows.js, there with its names exported), handed the shell's objects.

import GLib from 'gi://GLib';
import Gio from 'gi://Gio';
import Meta from 'gi://Meta';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import {WindowService, fileIdentity} from './windows.js';

export default class QuandrelWindows extends Extension {
    enable() {
        this._service = new WindowService({
            Gio, GLib, Meta,
            display: global.display,
            now: () => global.get_current_time(),
            programs: [].concat(this.metadata['quandrel-programs'] || []),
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
