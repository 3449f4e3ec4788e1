#!/usr/bin/env bash
# The module entry of GNOME Shell 45 and later, as far as it can be checked without such a shell:
# it loads as an ES module under gjs -m, with the shared logic as a module (windows.js and the
# export of its names), and gives the class the shell instantiates, with enable and disable. The
# shell's own module (resource:///org/gnome/shell/extensions/extension.js) is replaced by a
# stand-in; nothing is enabled, since that needs the shell.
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
import System from 'system';
import QuandrelWindows from './extension.js';
import {WindowService} from './windows.js';

const entry = new QuandrelWindows({'quandrel-programs': ['/usr/bin/Quandrel']});
const methods = ['enable', 'disable'].filter(name => typeof entry[name] !== 'function');
if (methods.length > 0 || typeof WindowService !== 'function') {
    printerr(`FAIL: the module entry lacks ${methods.join(', ') || 'the shared WindowService'}`);
    System.exit(1);
}
print('the module entry loads');
JS
# Meta is mutter's, whose typelibs live in mutter's own folder, as the shell finds them.
typelibs=$(find /usr/lib/*/ -maxdepth 1 -type d -name 'mutter-*' | sort | tail -1)
GI_TYPELIB_PATH=$typelibs${GI_TYPELIB_PATH:+:$GI_TYPELIB_PATH} gjs -m "$work/check.js"
