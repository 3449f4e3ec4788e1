#!/usr/bin/env bash
# The module entry of GNOME Shell 45 and later, as far as it can be checked without such a shell:
# it loads as an ES module under gjs -m, with the shared logic as a module (windows.js and the
# export of its names), and gives the class the shell instantiates, with enable and disable. The
# shell's own module (resource:///org/gnome/shell/extensions/extension.js) and its global object
# are replaced by stand-ins, and the entry is enabled on a session bus of its own: the programs
# it reads from its metadata decide which caller gets the list, and disabled it gives up its name.
#
#   ModuleEntryTest.sh <folder of the extension's sources>
set -euo pipefail
source_dir=$1
work=$(mktemp -d -t quandrel-module.XXXXXX)
trap 'rm -rf "$work"' EXIT
{
  cat "$source_dir/windows.js"
  echo 'export {BUS_NAME, OBJECT_PATH, INTERFACE, WindowService, fileIdentity, listWindows};'
} >"$work/windows.js"
sed "s|'resource:///org/gnome/shell/extensions/extension.js'|'./shell-extension.js'|" \
  "$source_dir/extension-module.js" >"$work/extension.js"
grep -q "'./shell-extension.js'" "$work/extension.js" || {
  echo "FAIL: the module entry does not import the shell's Extension class" >&2
  exit 1
}
cat >"$work/shell-extension.js" <<'JS'
export class Extension {
    constructor(metadata) {
        this.metadata = metadata;
    }
}
JS
cat >"$work/check.js" <<'JS'
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import System from 'system';
import QuandrelWindows from './extension.js';
import {WindowService} from './windows.js';

const [caller] = ARGV;
let failures = 0;
function check(what, got, expected) {
    if (JSON.stringify(got) !== JSON.stringify(expected)) {
        failures++;
        printerr(`FAIL: ${what}: got ${JSON.stringify(got)}, expected ${JSON.stringify(expected)}`);
    }
}

const probe = new QuandrelWindows({'quandrel-programs': [caller]});
const methods = ['enable', 'disable'].filter(name => typeof probe[name] !== 'function');
if (methods.length > 0 || typeof WindowService !== 'function') {
    printerr(`FAIL: the module entry lacks ${methods.join(', ') || 'the shared WindowService'}`);
    System.exit(1);
}

// The shell's global object, as far as the entry reaches it: one window on the display.
const frame = {x: 3, y: 4, width: 50, height: 60};
const standIn = {
    get_id: () => 5, get_title: () => 'Stand-in', get_pid: () => 77,
    get_wm_class: () => 'standin', get_window_type: () => Meta.WindowType.NORMAL,
    get_frame_rect: () => frame, minimized: false,
};
globalThis.global = {
    display: {list_all_windows: () => [standIn], sort_windows_by_stacking: windows => windows},
    get_current_time: () => 42,
};

const loop = new GLib.MainLoop(null, false);
function owned() {
    const [has] = Gio.DBus.session.call_sync('org.freedesktop.DBus', '/org/freedesktop/DBus',
        'org.freedesktop.DBus', 'NameHasOwner', new GLib.Variant('(s)', ['io.github.quandrel.Windows']),
        null, Gio.DBusCallFlags.NONE, 5000, null).deep_unpack();
    return has;
}
// Spins the loop until the bus name is owned or not, as wanted; whether it came to that.
function untilOwned(wanted) {
    const deadline = GLib.get_monotonic_time() + 10000000;
    while (owned() !== wanted && GLib.get_monotonic_time() < deadline)
        GLib.MainContext.default().iteration(false) || GLib.usleep(10000);
    return owned() === wanted;
}
// The allowed caller, a separate process, asks for the list; its words and exit status.
function list() {
    const process = Gio.Subprocess.new([caller, 'call', '--session', '--dest',
        'io.github.quandrel.Windows', '--object-path', '/io/github/quandrel/Windows', '--method',
        'io.github.quandrel.Windows.List'],
    Gio.SubprocessFlags.STDOUT_PIPE | Gio.SubprocessFlags.STDERR_MERGE);
    let said = null;
    process.communicate_utf8_async(null, null, (source, result) => {
        [, said] = source.communicate_utf8_finish(result);
        loop.quit();
    });
    loop.run();
    return [process.get_exit_status(), said];
}

// The programs the entry reads from its metadata decide who may call: the allowed caller gets
// the stand-in's window, and with other programs named it is refused.
for (const [what, programs, allowed] of [
    ['the caller the metadata names', [caller], true],
    ['a caller the metadata does not name', ['/usr/bin/Quandrel'], false],
]) {
    const entry = new QuandrelWindows({'quandrel-programs': programs});
    entry.enable();
    check(`${what}: the name owned once enabled`, untilOwned(true), true);
    const [status, said] = list();
    if (allowed) {
        check(`${what}: answered`, status, 0);
        const match = /^\('(.*)',\)$/.exec(said.trim());
        check(`${what}: the list`, match && JSON.parse(match[1]),
            [{id: '5', title: 'Stand-in', pid: 77, wmClass: 'standin', x: 3, y: 4, width: 50,
                height: 60, minimized: false}]);
    } else {
        check(`${what}: refused`, [status !== 0, said.includes('org.freedesktop.DBus.Error.AccessDenied')],
            [true, true]);
    }
    entry.disable();
    check(`${what}: the name given up once disabled`, untilOwned(false), true);
}
if (failures > 0)
    System.exit(1);
print('the module entry enables, reads its allowed programs and disables');
JS
# Meta is mutter's, whose typelibs live in mutter's own folder, as the shell finds them. The
# entry owns its name on a session bus of this test's own.
typelibs=$(find /usr/lib/*/ -maxdepth 1 -type d -name 'mutter-*' | sort | tail -1)
GI_TYPELIB_PATH=$typelibs${GI_TYPELIB_PATH:+:$GI_TYPELIB_PATH} \
  dbus-run-session -- gjs -m "$work/check.js" "$(readlink -f "$(command -v gdbus)")"
