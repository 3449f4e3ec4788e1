#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the tree holds the program, the desktop entry, the
# AppStream metadata and both icons under the application id, the manual page, the changelog and
# the copyright file, and nothing else; the validators
# accept the installed entry and metadata (and reject each with a known fault put in, so that
# their verdict counts); the entry, the metadata and the icons name each other; the SVG icon loads
# as the desktops load it (gdk-pixbuf by the sniffed type, the thumbnailer, libmagic); the entry
# and the metadata say what the program does; the manual page matches --help; and the entry's
# command starts the installed program, whose window class is the entry's StartupWMClass.
#
#   InstalledTreeTest.sh <build dir> <application id> <extension uuid>
set -euo pipefail
build=$(cd "$1" && pwd)
id=$2
extension=$3
# shellcheck source=tests/install/InstallLayout.sh
source "$(dirname "$0")/InstallLayout.sh"

work=$(mktemp -d -t quandrel-install.XXXXXX)
program_pid=""
cleanup() {
  if [[ -n $program_pid ]]; then
    kill -9 "$program_pid" 2>/dev/null || true
    wait "$program_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  fail "cmake --install failed"
}

# Every file, and only these.
expect_equal "the installed files" "$(install_layout "$id" "$extension")" \
  "$(cd "$prefix" && find . -type f -printf '%P\n' -o -type l -printf '%P\n' | sort)"
[[ -x $prefix/bin/Quandrel ]] || fail "the installed program is not executable"
expect_extension_for_shell "$prefix/share/gnome-shell/extensions/$extension"

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml

# desktop-file-validate reports some faults as errors without failing, so its words count too.
desktop_valid() {
  local out
  out=$(desktop-file-validate "$1" 2>&1) || { echo "$out"; return 1; }
  if grep -Eqi 'error|warning' <<<"$out"; then
    echo "$out"
    return 1
  fi
}
metainfo_valid() {
  appstreamcli validate --no-net "$1" >"$work/appstream.log" 2>&1 || {
    cat "$work/appstream.log"
    return 1
  }
}

desktop_valid "$desktop" >&2 || fail "desktop-file-validate rejects the installed desktop entry"
metainfo_valid "$metainfo" >&2 || fail "appstreamcli rejects the installed metadata"

# Each fault (a sed script) must make its validator say no.
check_rejected() {
  local validator=$1 file=$2 fault=$3 script=$4
  mkdir -p "$work/faulty"
  local copy
  copy=$work/faulty/$(basename "$file")
  sed -e "$script" "$file" >"$copy"
  if cmp -s "$file" "$copy"; then
    fail "the fault '$fault' changed nothing in $(basename "$file")"
  fi
  if "$validator" "$copy" >/dev/null; then
    fail "$validator accepts $(basename "$file") with $fault"
  fi
}
check_rejected desktop_valid "$desktop" "no Type key" '/^Type=/d'
check_rejected desktop_valid "$desktop" "an icon name with an extension" 's/^Icon=.*/&.png/'
check_rejected metainfo_valid "$metainfo" "no summary" '/<summary>/d'
check_rejected metainfo_valid "$metainfo" "a component id that is no reverse domain name" \
  's|<id>[^<]*</id>|<id>Quandrel</id>|'

# The names tie together: entry -> program and icon, metadata -> entry and program.
entry() { sed -n "s/^$1=//p" "$desktop"; }
expect_equal "the entry's Name" "Quandrel" "$(entry Name)"
expect_equal "the entry's Icon" "$id" "$(entry Icon)"
expect_equal "the entry's StartupWMClass" "Quandrel" "$(entry StartupWMClass)"
exec_line=$(entry Exec)
path=${exec_line%% *}
command=${path##*/}
[[ -x $prefix/bin/$command ]] || fail "the entry's command '$command' is not the installed program"
# KWin grants its window list to the program its entry names by absolute path, with the interface.
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
expect_equal "the entry's Exec" "$configured/bin/Quandrel" "$path"
expect_equal "the entry's Wayland interfaces" "org_kde_plasma_window_management" \
  "$(entry X-KDE-Wayland-Interfaces)"
expect_equal "the metadata's id" "$id" "$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")"
expect_equal "the metadata's launchable" "$id.desktop" \
  "$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
expect_equal "the metadata's binary" "$command" \
  "$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")"

# What the entry and the metadata promise is what the program does: its Close minimizes, so the
# entry promises no closing, and it runs on Wayland as on X11. Software centres find its home
# page, its developer and a screenshot.
if grep -qiw close <<<"$(entry Comment)"; then
  fail "the entry's Comment promises to close windows: $(entry Comment)"
fi
grep -q 'Wayland' "$metainfo" || fail "the metadata does not say that the program runs on Wayland"
for element in '<url type="homepage">' '<developer_name>' '<screenshot type="default">'; do
  grep -qF "$element" "$metainfo" || fail "the metadata has no $element"
done

# The manual page: man reads it without a warning; it names every option that --help names (which
# needs no display), the settings file and the environment variables the program reads.
manual=$prefix/share/man/man1/Quandrel.1.gz
man_text=$(LC_ALL=C MANWIDTH=200 man --warnings -l "$manual" 2>"$work/man.log") ||
  fail "man cannot read the manual page"
if [[ -s $work/man.log ]]; then
  cat "$work/man.log" >&2
  fail "man warns about the manual page"
fi
help_text=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/Quandrel" --help) ||
  fail "the installed program's --help failed"
mapfile -t options < <(grep -oE -- '(^|[ ,(])--?[a-z][a-z-]*' <<<"$help_text" | tr -d ' ,(' | sort -u)
((${#options[@]} >= 4)) || fail "--help names fewer options than it has: ${options[*]}"
for option in "${options[@]}"; do
  grep -qF -- "$option" <<<"$man_text" || fail "the manual page does not name $option"
done
for name in Quandrel.ini XDG_CONFIG_HOME DISPLAY WAYLAND_DISPLAY SWAYSOCK DBUS_SESSION_BUS_ADDRESS \
  QT_QPA_PLATFORM; do
  grep -qF "$name" <<<"$man_text" || fail "the manual page does not mention $name"
done

# The bitmap icon is 48 x 48 (a PNG's width and height follow its 16-byte signature and header).
png=$prefix/share/icons/hicolor/48x48/apps/$id.png
expect_equal "the PNG icon's size" "48 48" \
  "$(od -An -j16 -N8 -tu1 "$png" | awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, \
                                             $5*16777216 + $6*65536 + $7*256 + $8 }')"
# The SVG icon as the desktops' loaders take it (a dash shows an empty slot for an icon they do not
# tell as an SVG): gdk-pixbuf and the shared MIME database's sniffing, gdk-pixbuf's thumbnailer
# as a file manager runs it, and libmagic.
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
gjs "$(dirname "$0")/IconLoaders.js" "$svg" 48 || fail "the desktops' image loaders do not take the SVG icon"
gdk-pixbuf-thumbnailer -s 48 "$svg" "$work/thumbnail.png" 2>"$work/thumbnailer.log" || {
  cat "$work/thumbnailer.log" >&2
  fail "gdk-pixbuf-thumbnailer cannot read the SVG icon"
}
expect_equal "the SVG icon's type by its contents" "image/svg+xml" "$(file -b --mime-type "$svg")"

# The entry's command starts the installed program on the test display, as a menu would run it,
# with the entry's words; the entry names the program at the prefix it was built for, and this
# install lies elsewhere, so the program is the one here. It must die with this test, however
# that ends.
mkdir -p "$work/config"
read -r -a words <<<"$exec_line"
words[0]=$prefix/bin/$command
XDG_CONFIG_HOME="$work/config" \
  setpriv --pdeathsig KILL -- "${words[@]}" >"$work/program.log" 2>&1 &
program_pid=$!

deadline=$((SECONDS + $(scaled_seconds 30)))
window=""
until [[ -n $window ]]; do
  window=$(wmctrl -lp 2>/dev/null | awk -v pid="$program_pid" '$3 == pid && / Window Manager$/ { print $1 }')
  if [[ -z $window ]]; then
    if ((SECONDS > deadline)) || ! kill -0 "$program_pid" 2>/dev/null; then
      cat "$work/program.log" >&2
      fail "the installed program's window did not appear"
    fi
    sleep 0.05
  fi
done
expect_equal "the window's class" "WM_CLASS(STRING) = \"Quandrel\", \"$(entry StartupWMClass)\"" \
  "$(xprop -id "$window" WM_CLASS)"

# Closed through its close box, it ends normally.
wmctrl -ic "$window"
deadline=$((SECONDS + $(scaled_seconds 30)))
while kill -0 "$program_pid" 2>/dev/null && [[ $(ps -o stat= -p "$program_pid") != Z* ]]; do
  ((SECONDS <= deadline)) || fail "the installed program did not end after its close box"
  sleep 0.05
done
status=0
wait "$program_pid" || status=$?
program_pid=""
if ((status != 0)); then
  cat "$work/program.log" >&2
  fail "the installed program ended with status $status"
fi
echo "PASS: the installed tree of $id"
