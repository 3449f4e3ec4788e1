# Sourced by the install tests: what an install holds and the checks they share.

# The files an install puts under its prefix, one a line, for the application id $1 and the
# GNOME Shell extension's uuid $2.
install_layout() {
  local id=$1 extension=$2
  printf '%s\n' \
    "share/gnome-shell/extensions/$extension/metadata.json" \
    "share/gnome-shell/extensions/$extension/extension.js" \
    "share/gnome-shell/extensions/$extension/windows.js" \
    "bin/Quandrel" \
    "share/applications/$id.desktop" \
    "share/metainfo/$id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$id.svg" \
    "share/icons/hicolor/48x48/apps/$id.png" \
    "share/man/man1/Quandrel.1.gz" \
    "share/doc/quandrel/changelog.gz" \
    "share/doc/quandrel/copyright" | sort
}

# Fails the test with a message.
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Fails unless the two texts are equal, showing both.
expect_equal() {
  local what=$1 expected=$2 actual=$3
  if [[ $expected != "$actual" ]]; then
    echo "FAIL: $what" >&2
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$actual") >&2 || true
    exit 1
  fi
}

# The tests' time limits, scaled as every limit of the tests (QUANDREL_TEST_TIME_SCALE).
scaled_seconds() {
  awk -v s="${QUANDREL_TEST_TIME_SCALE:-1}" -v t="$1" \
    'BEGIN { if (s + 0 <= 0) s = 1; printf "%d\n", t * s + 0.999 }'
}

# Fails unless the extension in folder $1 is the one of this machine's GNOME Shell: the module
# entry with its shared logic as a module from 45 on, the legacy entry before, declaring the
# shell's release among its versions.
expect_extension_for_shell() {
  local dir=$1 major
  major=$(gnome-shell --version | sed -n 's/^GNOME Shell \([0-9]*\).*/\1/p')
  [[ -n $major ]] || fail "gnome-shell --version names no release"
  if ((major >= 45)); then
    grep -q '^export default class' "$dir/extension.js" ||
      fail "GNOME Shell $major gets no module entry"
    grep -q '^export {.*WindowService' "$dir/windows.js" ||
      fail "GNOME Shell $major gets the shared logic without its exports"
  else
    grep -q '^function init()' "$dir/extension.js" || fail "GNOME Shell $major gets no legacy entry"
    ! grep -q '^export' "$dir/windows.js" || fail "GNOME Shell $major gets the shared logic as a module"
  fi
  python3 -c 'import json, sys; sys.exit(sys.argv[2] not in json.load(open(sys.argv[1]))["shell-version"])' \
    "$dir/metadata.json" "$major" || fail "the extension does not declare GNOME Shell $major"
}
