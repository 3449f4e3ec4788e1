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
