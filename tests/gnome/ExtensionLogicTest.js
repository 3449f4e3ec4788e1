// The shell extension's shared logic under gjs, with stand-ins for the shell's objects: the
// list's order and filter, what each window carries, the caller check and the errors. The
// stand-ins answer to every method mutter's real window and display have (mutter's typelib tells
// them): what they do not model is recorded as called, so that logic calling the wrong method
// fails for what it did, not for a method the stand-in lacks.
//
//   GI_TYPELIB_PATH=<mutter's typelibs> gjs ExtensionLogicTest.js <folder of windows.js>

imports.searchPath.unshift(ARGV[0]);
const Windows = imports.windows;
const System = imports.system;
const Meta = imports.gi.Meta;

let failures = 0;
function check(what, got, expected) {
    const a = JSON.stringify(got);
    const b = JSON.stringify(expected);
    if (a !== b) {
        failures++;
        printerr(`FAIL: ${what}: got ${a}, expected ${b}`);
    }
}

// model as the object of type (Meta.Window, Meta.Display): its own members answer, every other
// method of type is recorded in calls with its arguments and answers nothing; names type does not
// have are missing, as on the real object.
function standIn(type, model, calls) {
    return new Proxy(model, {
        get(target, name) {
            if (name in target || typeof name !== 'string')
                return target[name];
            if (typeof type.prototype[name] !== 'function')
                return undefined;
            return (...args) => {
                calls.push([name, ...args]);
            };
        },
    });
}

// A window as the shell has it; stack is its place from the bottom. done holds the calls that
// change it, in order.
function window(id, title, type, stack, extra = {}) {
    const done = [];
    return standIn(Meta.Window, {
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
        move_frame: (user, x, y) => done.push(['move_frame', user, x, y]),
    }, done);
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
const displayCalls = [];
const display = standIn(Meta.Display, {
    list_all_windows: () => all.slice(),
    sort_windows_by_stacking: windows => windows.slice().sort((a, b) => a.stack - b.stack),
}, displayCalls);

// What was done to which window (by id) and to the display since the last look.
function doneSince() {
    const done = {};
    for (const w of all.filter(w => w.done.length > 0))
        done[String(w.get_id())] = w.done.splice(0);
    if (displayCalls.length > 0)
        done.display = displayCalls.splice(0);
    return done;
}

let listed = [];
try {
    listed = Windows.listWindows(display, Meta);
} catch (e) {
    check('the list', String(e), 'a list');
}
check('listing changes nothing', doneSince(), {});
check('the order, top first, and the kinds listed', listed.map(w => w.id),
    [String(2 ** 40 + 3), '9', '7', '10']);
check('what a window carries', listed[2],
    {id: '7', title: 'Editor', pid: 102, wmClass: 'editor', x: 20, y: 5, width: 300,
        height: 200, minimized: false});
check('no title and no process', [listed[3].title, listed[3].pid], ['', 0]);
check('minimized', listed[0].minimized, true);

// The bus tells the caller's process, once per unique name; its executable decides. pids maps
// each sender to its process (null: a name the bus cannot tell); every question is counted, and
// the bus's NameOwnerChanged reaches the subscriptions as it would.
const bus = {pids: {':1.1': 1, ':1.2': 2, ':1.3': 3, ':1.9': null}, asked: [], subscriptions: new Map(), last: 0};
const connection = {
    call_sync: (name, path, iface, method, parameters) => {
        const [sender] = parameters.values;
        bus.asked.push(sender);
        const pid = bus.pids[sender];
        if (pid === null || pid === undefined)
            throw new Error('no such name');
        return {deep_unpack: () => [pid]};
    },
    signal_subscribe: (sender, iface, member, path, arg0, flags, callback) => {
        bus.subscriptions.set(++bus.last, {member, arg0, callback});
        return bus.last;
    },
    signal_unsubscribe: id => bus.subscriptions.delete(id),
};
function nameGone(name) {
    for (const {member, arg0, callback} of [...bus.subscriptions.values()]) {
        if (member === 'NameOwnerChanged' && arg0 === name)
            callback(connection, 'org.freedesktop.DBus', '/org/freedesktop/DBus',
                'org.freedesktop.DBus', member, {deep_unpack: () => [name, name, '']});
    }
}
function invocation(pid, sender = `:1.${pid === null ? 9 : pid}`) {
    const answer = {error: null, value: undefined};
    return {
        answer,
        get_sender: () => sender,
        get_connection: () => connection,
        return_dbus_error: (name, message) => {
            answer.error = name;
            answer.message = message;
        },
        return_value: value => {
            answer.value = value;
        },
    };
}
// Each process's executable as /proc tells it (the link's text, the file's device and inode),
// and the files at their paths; changed by the rows below as a system would change them.
const links = {'/proc/1/exe': '/usr/bin/Quandrel', '/proc/2/exe': '/usr/bin/gdbus'};
const files = {'/proc/1/exe': '8:100', '/proc/2/exe': '8:7', '/usr/bin/Quandrel': '8:100',
    '/usr/bin/gdbus': '8:7'};
const GLib = {Variant: function (type, values) {
    this.type = type;
    this.values = values;
}};
const service = new Windows.WindowService({
    GLib, Meta, display, Gio: {DBusCallFlags: {NONE: 0}, DBusSignalFlags: {NONE: 0}},
    now: () => 1234,
    programs: ['/usr/bin/Quandrel'],
    readLink: path => {
        if (!(path in links)) throw new Error('gone');
        return links[path];
    },
    fileIdentity: path => {
        if (!(path in files)) throw new Error('gone');
        return files[path];
    },
});
check('the installed program may', service.callerAllowed(invocation(1)), true);
check('another program may not', service.callerAllowed(invocation(2)), false);
check('a process that is gone may not', service.callerAllowed(invocation(3)), false);
check('a caller the bus cannot name may not', service.callerAllowed(invocation(null)), false);

// The caller check's rows: what the system shows of the caller's executable, whether that caller
// was admitted before on its bus name, and the verdict.
bus.pids[':1.20'] = 20;
bus.pids[':1.21'] = 21;
bus.pids[':1.22'] = 22;
bus.pids[':1.23'] = 23;
const rows = [
    // A file of the caller's own mounted over the installed path: the path, not the file.
    ['another file at the installed path', ':1.20', '/usr/bin/Quandrel', '8:555', false, false],
    ['the installed file at another path', ':1.20', '/home/u/Quandrel', '8:100', false, false],
    ['the installed file', ':1.21', '/usr/bin/Quandrel', '8:100', false, true],
    // The package replaced the file under the admitted caller: it runs the deleted file.
    ['upgraded under an admitted caller', ':1.21', '/usr/bin/Quandrel (deleted)', '8:100', true,
        true],
    ['a deleted file that is not the one admitted', ':1.21', '/usr/bin/Quandrel (deleted)',
        '8:556', true, false],
    ['a deleted file of another path', ':1.21', '/tmp/Quandrel (deleted)', '8:100', true, false],
    // Never admitted before: the deleted file cannot be told from one of the caller's own.
    ['a deleted file at the path, never admitted', ':1.22', '/usr/bin/Quandrel (deleted)',
        '8:557', true, false],
    ['a path that ends so, never admitted', ':1.23', '/usr/bin/Quandrel (deleted)', '8:100',
        false, false],
];
for (const [what, sender, link, running, upgraded, allowed] of rows) {
    const pid = bus.pids[sender];
    links[`/proc/${pid}/exe`] = link;
    files[`/proc/${pid}/exe`] = running;
    files['/usr/bin/Quandrel'] = upgraded ? '8:101' : '8:100';
    check(what, service.callerAllowed(invocation(pid, sender)), allowed);
}
files['/usr/bin/Quandrel'] = '8:100';

// The bus is asked once per name, again only for a name it has not answered, and forgets a
// name that has gone; nothing is kept past disable.
bus.asked.length = 0;
for (let i = 0; i < 3; i++)
    service.callerAllowed(invocation(1));
service.callerAllowed(invocation(null));
service.callerAllowed(invocation(null));
check('the bus asked once per name it answered', bus.asked, [':1.9', ':1.9']);
nameGone(':1.1');
service.callerAllowed(invocation(1));
check('and again once the name has gone', bus.asked, [':1.9', ':1.9', ':1.1']);
check('one subscription per name', [...bus.subscriptions.values()].map(s => s.arg0).sort(),
    [':1.1', ':1.2', ':1.20', ':1.21', ':1.22', ':1.23', ':1.3']);

doneSince();
let call = invocation(2);
service.MinimizeAsync(['7'], call);
check('a refused caller gets AccessDenied', call.answer.error, Windows.ACCESS_DENIED);
check('and nothing is done', doneSince(), {});
call = invocation(2);
service.ListAsync([], call);
check('nor is anything listed', [call.answer.error, call.answer.value],
    [Windows.ACCESS_DENIED, undefined]);

// Each command reaches its window alone, and a window that is gone gets nothing done.
for (const [what, method, args, answer, done] of [
    ['a move', 'MoveFrameAsync', ['7', -150, 600], null, {7: [['move_frame', true, -150, 600]]}],
    ['an activation with the shell time', 'ActivateAsync', ['9'], null, {9: [['activate', 1234]]}],
    ['a minimize', 'MinimizeAsync', [String(2 ** 40 + 3)], null,
        {[String(2 ** 40 + 3)]: [['minimize']]}],
    ['a minimize of a window that is gone', 'MinimizeAsync', ['99'], Windows.NO_SUCH_WINDOW, {}],
    ['an activation of a window that is gone', 'ActivateAsync', ['99'], Windows.NO_SUCH_WINDOW, {}],
    ['a move of a window that is gone', 'MoveFrameAsync', ['99', 1, 2], Windows.NO_SUCH_WINDOW, {}],
    // An id is the whole number, not a prefix or a number near it.
    ['a minimize of an id that only begins as one', 'MinimizeAsync', ['70'],
        Windows.NO_SUCH_WINDOW, {}],
]) {
    call = invocation(1);
    service[method](args, call);
    check(`${what}: the answer`, call.answer.error, answer);
    check(`${what}: what was done`, doneSince(), done);
}
call = invocation(1);
service.ListAsync([], call);
check('the list as one JSON string', JSON.parse(call.answer.value.values[0]).length, 4);

service.disable();
check('no subscription left by disable', bus.subscriptions.size, 0);

if (failures > 0) {
    printerr(`${failures} checks failed`);
    System.exit(1);
}
print('all checks passed');
