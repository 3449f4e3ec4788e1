// The shell extension's shared logic under gjs, with small stand-ins for the shell's objects: the
// list's order and filter, what each window carries, the caller check and the errors.
//
//   gjs ExtensionLogicTest.js <folder of windows.js>

imports.searchPath.unshift(ARGV[0]);
const Windows = imports.windows;
const System = imports.system;

const Meta = {
    WindowType: {
        NORMAL: 0, DESKTOP: 1, DOCK: 2, DIALOG: 3, MODAL_DIALOG: 4, TOOLBAR: 5, MENU: 6,
        UTILITY: 7, SPLASHSCREEN: 8, DROPDOWN_MENU: 9, POPUP_MENU: 10, TOOLTIP: 11,
        NOTIFICATION: 12, COMBO: 13, DND: 14, OVERRIDE_OTHER: 15,
    },
};

let failures = 0;
function check(what, got, expected) {
    const a = JSON.stringify(got);
    const b = JSON.stringify(expected);
    if (a !== b) {
        failures++;
        printerr(`FAIL: ${what}: got ${a}, expected ${b}`);
    }
}

// A window as the shell has it; stack is its place from the bottom.
function window(id, title, type, stack, extra = {}) {
    const done = [];
    return {
        stack, done,
        minimized: extra.minimized || false,
        get_id: () => id,
        get_title: () => title,
        get_pid: () => (extra.pid === undefined ? 100 + stack : extra.pid),
        get_wm_class: () => extra.wmClass || null,
        get_window_type: () => Meta.WindowType[type],
        get_frame_rect: () => extra.frame || {x: 10 * stack, y: 5, width: 300, height: 200},
        activate: time => done.push(['activate', time]),
        minimize: () => done.push(['minimize']),
        move_frame: (user, x, y) => done.push(['move', user, x, y]),
    };
}

const all = [
    window(7, 'Editor', 'NORMAL', 2, {wmClass: 'editor'}),
    window(8, 'Panel', 'DOCK', 0),
    window(9, 'Save as', 'DIALOG', 3),
    window(10, null, 'NORMAL', 1, {pid: -1}),
    window(11, 'Tip', 'TOOLTIP', 4),
    window(12, '', 'OVERRIDE_OTHER', 5),
    window(2 ** 40 + 3, 'Tool', 'UTILITY', 6, {minimized: true}),
];
const display = {
    list_all_windows: () => all.slice(),
    sort_windows_by_stacking: windows => windows.slice().sort((a, b) => a.stack - b.stack),
};

const listed = Windows.listWindows(display, Meta);
check('the order, top first, and the kinds listed', listed.map(w => w.id),
    [String(2 ** 40 + 3), '9', '7', '10']);
check('what a window carries', listed[2],
    {id: '7', title: 'Editor', pid: 102, wmClass: 'editor', x: 20, y: 5, width: 300,
        height: 200, minimized: false});
check('no title and no process', [listed[3].title, listed[3].pid], ['', 0]);
check('minimized', listed[0].minimized, true);

// The bus tells the caller's process; its executable decides.
function invocation(pid) {
    const answer = {error: null, value: undefined};
    return {
        answer,
        get_sender: () => ':1.42',
        get_connection: () => ({
            call_sync: () => {
                if (pid === null) throw new Error('no such name');
                return {deep_unpack: () => [pid]};
            },
        }),
        return_dbus_error: (name, message) => {
            answer.error = name;
            answer.message = message;
        },
        return_value: value => {
            answer.value = value;
        },
    };
}
const links = {'/proc/1/exe': '/usr/bin/Quandrel', '/proc/2/exe': '/usr/bin/gdbus'};
const GLib = {Variant: function (type, values) {
    this.type = type;
    this.values = values;
}};
const service = new Windows.WindowService({
    GLib, Meta, display, Gio: {DBusCallFlags: {NONE: 0}},
    now: () => 1234,
    programs: ['/usr/bin/Quandrel'],
    readLink: path => {
        if (!(path in links)) throw new Error('gone');
        return links[path];
    },
});
check('the installed program may', service.callerAllowed(invocation(1)), true);
check('another program may not', service.callerAllowed(invocation(2)), false);
check('a process that is gone may not', service.callerAllowed(invocation(3)), false);
check('a caller the bus cannot name may not', service.callerAllowed(invocation(null)), false);

let call = invocation(2);
service.MinimizeAsync(['7'], call);
check('a refused caller gets AccessDenied', call.answer.error, Windows.ACCESS_DENIED);
check('and nothing is done', all[0].done, []);
call = invocation(2);
service.ListAsync([], call);
check('nor is anything listed', [call.answer.error, call.answer.value],
    [Windows.ACCESS_DENIED, undefined]);

call = invocation(1);
service.MoveFrameAsync(['7', -150, 600], call);
check('a move', [call.answer.error, all[0].done], [null, [['move', true, -150, 600]]]);
call = invocation(1);
service.ActivateAsync(['9'], call);
check('an activation with the shell time', all[2].done, [['activate', 1234]]);
call = invocation(1);
service.MinimizeAsync(['99'], call);
check('a window that is gone', call.answer.error, Windows.NO_SUCH_WINDOW);
call = invocation(1);
service.ListAsync([], call);
check('the list as one JSON string', JSON.parse(call.answer.value.values[0]).length, 4);

if (failures > 0) {
    printerr(`${failures} checks failed`);
    System.exit(1);
}
print('all checks passed');
